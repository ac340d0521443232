#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>

namespace fw {

// What a running write shares with whoever watches it from another thread: the bytes written so
// far, when it last made progress, and the watcher's wish to give it up. The writer calls the
// second group; a watcher only the first.
class WriteControl
{
public:
    WriteControl();
    WriteControl(const WriteControl&) = delete;
    WriteControl& operator=(const WriteControl&) = delete;

    // Asks the write to stop where it is and leave the target as it was. True when that is sure
    // to happen; false when the new content is already being put in place, which then completes.
    bool abandon();
    qint64 written() const { return m_written.load(); }
    // How long the write has made no progress.
    std::chrono::milliseconds idleFor() const;
    // Called on the writing thread after each piece written, with the bytes written so far.
    void setProgressHook(std::function<void(qint64 written)> hook) { m_hook = std::move(hook); }

    bool abandoned() const { return m_abandoned.load(); }
    void progressed(qint64 bytes);
    // A new step (the flush to disk) counts as progress.
    void touch();
    // The point of no return: false when the write was abandoned before it.
    bool beginCommit();

private:
    std::mutex m_mutex; // orders abandon() against beginCommit()
    bool m_committing = false;
    std::atomic<bool> m_abandoned{false};
    std::atomic<qint64> m_written{0};
    std::atomic<std::chrono::steady_clock::rep> m_lastProgress;
    std::function<void(qint64)> m_hook;
};

// The one way the program writes a file. The bytes go to a new file in the target's folder
// (unnamed where the file system allows), which replaces the target only after everything, the
// last flush and fsync included, succeeded; on any failure the old file stays as it was and no
// partial file is left.
// - Links are followed as the kernel follows them for this user: a link that the kernel's
//   protection of sticky world-writable folders (fs.protected_symlinks) forbids is refused with
//   the kernel's reason, also where it points to a file that does not exist yet. The file a link
//   names is replaced; the link stays.
// - A character device (/dev/null, a printer port) is written in place, without ever blocking for
//   long: a device that takes nothing for writeStallTimeout() fails with "Stream write error".
// - A FIFO, socket, block device or folder is refused at once, without blocking.
// - An existing file keeps its permissions, and its owner and group as far as this user may give
//   them (root keeps both; others keep the group where they belong to it). A file with several
//   hard links is replaced under the chosen name only; its other names keep the old content.
// - The folder must be writable: a writable file in a read-only folder is refused rather than
//   overwritten in place, since an in-place write that fails part-way would lose the old file.
// - Where the file system has no unnamed files (FAT), or the name leaves no room for a temporary
//   name derived from it, the new content is written under a hidden temporary name (see
//   isTemporaryName) that a killed writer may leave; every later write into the folder removes
//   such leftovers.
// Throws fw::Error with "Cannot create file "%s". %s" or "Stream write error".
void writeFileReplacing(const QString& path, const QByteArray& data);
// The same, watched through `control`: false when it was abandoned, the target untouched.
bool writeFileReplacing(const QString& path, const QByteArray& data, WriteControl& control);

// Whether `name` is one the writer gives its temporary files: ".framebooth-", twelve lower-case
// letters or digits, ".part".
bool isTemporaryName(const char* name);

// How long a write may make no progress before it fails. 30 s by default: a printer waking from
// standby or a USB stick flushing its cache may take nothing for ten or twenty seconds and then
// go on, while a device that has taken nothing for half a minute is not going to finish while the
// user waits (who may cancel earlier).
std::chrono::milliseconds writeStallTimeout();
void setWriteStallTimeout(std::chrono::milliseconds timeout);

} // namespace fw
