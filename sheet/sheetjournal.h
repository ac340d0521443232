#pragma once

#include "sheet/journalformat.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QThreadPool>

#include <array>
#include <atomic>

// The journal of the photo sheet: every shot is written, as it is taken, into one file in a folder
// of the user's alone, so that a booth that ends abnormally (a crash, a kill, a power cut, a
// signal) gets its sheet back at the next start; a normal close forgets it. The pictures are
// encoded and the file is written on a thread of the journal's own, through the program's one
// writer, which replaces the file only once the new one is whole on disk; the window's thread only
// hands the shot over.
class SheetJournal
{
public:
    // The journal `fileName` in `folder`; the folder is made, mode 0700, on the first shot.
    SheetJournal(QString folder, QString fileName);
    // Finishes the writes under way and keeps the journal.
    ~SheetJournal();
    SheetJournal(const SheetJournal&) = delete;
    SheetJournal& operator=(const SheetJournal&) = delete;

    QString path() const { return m_folder + u'/' + m_fileName; }

    // What the last run left, read once at start, with the line for standard error that says what
    // became of it (empty when there was nothing). Restored shots stay in the journal; a journal
    // that cannot be used is left alone and the next shot replaces it. A folder that cannot be
    // used turns the journal off for this run.
    struct Restored
    {
        QList<journal::Shot> shots;
        QString message;
    };
    Restored restore();

    // Records the state after a shot. Called on the window's thread; returns at once.
    void record(int slot, int cursor, bool saveVisible, const QString& counter, const QImage& picture);

    // Waits until every shot recorded so far is on disk (or its write has failed).
    void waitForWrites();
    // Ends the journal and removes it, so that a normal close leaves nothing behind.
    void forget();

private:
    void write(int slot, const journal::Shot& shot);
    void report(const QString& problem);

    QString m_folder;
    QString m_fileName;
    bool m_off = false;   // the folder cannot be used
    bool m_owned = false; // the file there is this journal's (restored or written)
    // Touched only by the tasks of m_writer, which run one at a time.
    std::array<QByteArray, 11> m_entries;
    QList<int> m_order; // slots in the order of their shots
    QString m_problem;  // the write failure last reported
    std::atomic<int> m_queued{0};
    std::atomic<bool> m_forgotten{false};
    QThreadPool m_writer;
};
