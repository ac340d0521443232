/*
 * Sends each write down one of two paths and keeps the state a watcher shares with it. The target
 * is looked up first: a character device is written in place, anything else goes to replaceFile.
 * In WriteControl the mutex decides between abandon() and beginCommit(), so whichever succeeds
 * first makes the other return false; the progress values are atomics read without it.
 */
#include "shell/framework/files/filewriter.h"

#include "shell/framework/files/devicewriter.h"
#include "shell/framework/files/replacingwriter.h"
#include "shell/framework/files/writetarget.h"

namespace fw {

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<qint64> g_stallTimeoutMs{30000};

} // namespace

WriteControl::WriteControl() : m_lastProgress(Clock::now().time_since_epoch().count())
{
}

bool WriteControl::abandon()
{
    const std::lock_guard<std::mutex> locker(m_mutex);
    if (m_committing)
        return false;
    m_abandoned = true;
    return true;
}

std::chrono::milliseconds WriteControl::idleFor() const
{
    // The atomic holds raw steady_clock ticks, so setting the system time does not disturb the
    // idle time.
    const Clock::time_point last{Clock::duration(m_lastProgress.load())};
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - last);
}

void WriteControl::progressed(qint64 bytes)
{
    // The sum comes from the atomic addition itself: pieces of 100 and 50 bytes give the hook 100,
    // then 150.
    const qint64 written = m_written += bytes;
    touch();
    if (m_hook)
        m_hook(written);
}

void WriteControl::touch()
{
    m_lastProgress = Clock::now().time_since_epoch().count();
}

bool WriteControl::beginCommit()
{
    const std::lock_guard<std::mutex> locker(m_mutex);
    if (m_abandoned)
        return false;
    m_committing = true;
    return true;
}

std::chrono::milliseconds writeStallTimeout()
{
    return std::chrono::milliseconds(g_stallTimeoutMs.load());
}

void setWriteStallTimeout(std::chrono::milliseconds timeout)
{
    g_stallTimeoutMs = timeout.count();
}

void writeFileReplacing(const QString& path, const QByteArray& data)
{
    // No watcher gets this control, so nobody can abandon the write and the result may be dropped.
    WriteControl control;
    writeFileReplacing(path, data, control);
}

bool writeFileReplacing(const QString& path, const QByteArray& data, WriteControl& control)
{
    const WriteTarget target = findWriteTarget(path);
    if (target.kind == WriteTarget::Kind::CharacterDevice)
        return writeDevice(path, target, data, control);
    return replaceFile(path, target, data, control);
}

} // namespace fw
