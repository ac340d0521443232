#include "booth/shotkeeper.h"

#include "sheet/journalformat.h"
#include "shell/framework/files/error.h"
#include "shell/framework/files/filewriter.h"
#include "shell/framework/widgets/errorreport.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <sys/stat.h>

namespace {

void printLine(const QString& line)
{
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

// True when anything, a dangling link included, has the name: the writer would write through it.
bool taken(const QString& path)
{
    struct stat st
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

} // namespace

ShotKeeper::ShotKeeper(const QString& folder, int retryMs) : m_folder(QDir(folder).absolutePath())
{
    // One thread, so the shots are written in the order they were taken.
    m_writer.setMaxThreadCount(1);
    m_writer.setExpiryTimeout(-1);
    m_retry.setInterval(retryMs);
    connect(&m_retry, &QTimer::timeout, this, [this] { m_writer.start([this]() noexcept { writeWaiting(); }); });
}

ShotKeeper::~ShotKeeper()
{
    m_retry.stop();
    m_writer.waitForDone();
    if (!m_waiting.empty())
        printLine(QStringLiteral("framebooth: %1 shots could not be kept in %2").arg(m_waiting.size()).arg(m_folder));
}

QString ShotKeeper::fileName(const QDateTime& taken, int n)
{
    return QStringLiteral("shot_%1_%2.png")
        .arg(taken.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")))
        .arg(n, 3, 10, QLatin1Char('0'));
}

void ShotKeeper::keep(const QImage& shot, const QDateTime& taken)
{
    // The picture is shared, not copied: the window's thread replaces pictures, never paints into them.
    m_writer.start([this, shot, taken]() noexcept {
        try {
            m_waiting.push_back({shot, taken, {}});
            if (m_waiting.size() > size_t(kMaxWaiting)) {
                m_waiting.pop_front();
                printLine(QStringLiteral("framebooth: too many shots wait for %1; the oldest of them is given up")
                              .arg(m_folder));
            }
        } catch (...) {
            printLine(QStringLiteral("framebooth: a shot was not kept: out of memory"));
        }
        const QString problem = writeWaiting();
        if (!problem.isEmpty())
            printLine(QStringLiteral("framebooth: a shot waits to be kept in %1: %2").arg(m_folder, problem));
    });
}

// Writes the waiting shots in order and stops at the first that fails, which waits for the next
// try; returns why it failed.
QString ShotKeeper::writeWaiting()
{
    bool wrote = false;
    QString problem;
    while (!m_waiting.empty()) {
        Waiting& next = m_waiting.front();
        try {
            if (next.png.isEmpty()) {
                next.png = journal::encodePng(next.shot);
                next.shot = QImage();
            }
            QString path;
            for (int n = 1; path.isEmpty() || taken(path); ++n)
                path = m_folder + u'/' + fileName(next.taken, n);
            fw::writeFileReplacing(path, next.png);
        } catch (const fw::Error& e) {
            problem = e.message();
        } catch (const std::exception& e) {
            problem = QString::fromLocal8Bit(e.what());
        }
        if (!problem.isEmpty()) {
            m_writerFailing = true;
            QMetaObject::invokeMethod(
                this, [this, problem] { failed(problem); }, Qt::QueuedConnection);
            return problem;
        }
        m_waiting.pop_front();
        wrote = true;
    }
    if (wrote && m_writerFailing) {
        m_writerFailing = false;
        QMetaObject::invokeMethod(
            this, [this] { recovered(); }, Qt::QueuedConnection);
    }
    return problem;
}

// The first failure since the folder last worked is shown in the error box; every shot that waits
// is said on standard error by the keeper's thread.
void ShotKeeper::failed(const QString& message)
{
    m_retry.start();
    if (m_failing)
        return;
    m_failing = true;
    fw::ErrorReport::showException(
        message +
        QStringLiteral("\nThe shots are not kept in %1 until it works again; the booth goes on.").arg(m_folder));
}

void ShotKeeper::recovered()
{
    m_retry.stop();
    if (!m_failing)
        return;
    m_failing = false;
    printLine(QStringLiteral("framebooth: the shots are kept in %1 again").arg(m_folder));
}

void ShotKeeper::waitForWrites()
{
    m_writer.waitForDone();
}
