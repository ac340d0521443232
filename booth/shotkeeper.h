#pragma once

#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <deque>

// Keeps a copy of every shot as a PNG file in a folder the operator chose, named by the date and
// time of the shot and a counter ("shot_2024-05-01_14-03-22_001.png"), never replacing a file
// that is there. The pictures are encoded and written on a thread of the keeper's own, through the
// program's one writer; the window's thread only hands the shot over. A folder that fails (full,
// read-only, gone with its USB stick) is reported once in the error box, then each shot that
// cannot be kept only on standard error; the shots wait, up to a limit, and are written as soon as
// the folder works again (tried with every new shot and every few seconds).
class ShotKeeper : public QObject
{
    Q_OBJECT
public:
    // The folder is not made: a missing one is a failure like any other, until it is there.
    explicit ShotKeeper(const QString& folder, int retryMs = 5000);
    // Finishes the write under way; shots still waiting are given up, said on standard error.
    ~ShotKeeper() override;

    const QString& folder() const { return m_folder; }

    // Keeps a shot taken now (or at `taken`). Called on the window's thread; returns at once.
    void keep(const QImage& shot) { keep(shot, QDateTime::currentDateTime()); }
    void keep(const QImage& shot, const QDateTime& taken);

    // Waits until every write asked for so far is done.
    void waitForWrites();

    // The name of a shot taken at `taken` with the counter `n` (1, 2, … for shots of one second).
    static QString fileName(const QDateTime& taken, int n);

    // Shots waiting for the folder at most; beyond it the oldest is given up.
    static constexpr int kMaxWaiting = 250;

private:
    struct Waiting
    {
        QImage shot;
        QDateTime taken;
        QByteArray png; // encoded once, on the keeper's thread
    };

    QString writeWaiting();
    void failed(const QString& message);
    void recovered();

    QString m_folder;
    QTimer m_retry;
    bool m_failing = false; // window's thread: the folder fails since the last report
    // Touched only by the tasks of m_writer, which run one at a time.
    std::deque<Waiting> m_waiting;
    bool m_writerFailing = false;
    QThreadPool m_writer;
};
