#pragma once
// A private CUPS scheduler for the print tests: its own configuration, spool, logs and socket in a
// temporary folder, PDF queues that write each job's output to a file, and the jobs' attributes
// read back over IPP. No system service and no network port are involved.

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <optional>

namespace fixture {

// One paper of a PPD: its keyword, the name shown, its size in points.
struct PpdPaper
{
    QByteArray key;
    QByteArray text;
    double widthPt = 0;
    double heightPt = 0;
};

// A PDF printer's PPD: A4 (its default) and Letter, then `extraPapers`, each with a printable area
// of `marginPt` on every side; custom sizes when `customSizes`. The PDF goes to the device as it
// leaves CUPS's own pdftopdf filter, which places the pages on the job's paper.
QByteArray pdfPrinterPpd(bool customSizes, const QList<PpdPaper>& extraPapers, double marginPt);

struct PrintedJob
{
    static constexpr int kCompleted = 9;

    int id = 0;
    int state = 0;   // IPP job-state: 9 completed, 7 cancelled, 8 aborted
    QString name;    // job-name
    QString media;   // the job's media
    QString scaling; // the job's print-scaling
};

class CupsScheduler
{
public:
    CupsScheduler();
    ~CupsScheduler();
    CupsScheduler(const CupsScheduler&) = delete;
    CupsScheduler& operator=(const CupsScheduler&) = delete;

    // Starts cupsd on a socket in its folder and points this process and its children at it
    // (CUPS_SERVER). False, with the reason in reason(), where it cannot run.
    bool start();
    const QString& reason() const { return m_reason; }

    // Adds an enabled queue that writes each job to outputPath(name).
    bool addQueue(const QString& name, const QByteArray& ppd, bool makeDefault);
    QString outputPath(const QString& queue) const;

    // The newest job id of the queue, 0 when it has none.
    int lastJobId(const QString& queue) const;
    // Waits, up to `cap`, for a job newer than `afterId` on the queue to have ended.
    std::optional<PrintedJob> waitForJob(const QString& queue, int afterId, std::chrono::seconds cap) const;

    // The end of the scheduler's error log, for failure messages.
    QString logTail() const;

private:
    QList<PrintedJob> jobs(const QString& queue) const;
    bool run(const QString& program, const QStringList& arguments);

    QTemporaryDir m_dir;
    QProcess m_cupsd;
    QString m_socket;
    QString m_reason;
};

} // namespace fixture
