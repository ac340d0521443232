#include "shell/framework/files/filewriter.h"

#include "shell/framework/files/error.h"

#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fw {

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<qint64> g_stallTimeoutMs{30000};

// One wait for a device: the longest a cancel or the stall timeout waits to be seen.
constexpr int kSliceMs = 100;
// Files are written in pieces of this size, so that progress shows and a cancel is seen between
// them. Small enough that a medium as slow as 2 KiB/s still shows progress within the stall timeout.
constexpr qsizetype kPieceBytes = 64 * 1024;
// As many links as the kernel follows in one path.
constexpr int kMaxLinks = 40;

constexpr char kTempPrefix[] = ".framebooth-";
constexpr char kTempSuffix[] = ".part";
constexpr int kTempRandomLength = 12;
constexpr char kTempLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";

class Fd
{
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    void reset(int fd)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    int release() { return std::exchange(m_fd, -1); }
    // Closes now and tells whether the close succeeded: some file systems report a failed write
    // only here.
    bool close()
    {
        const int fd = std::exchange(m_fd, -1);
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_fd;
};

// A name in the folder that exists only while the new content is being put in place.
class TempName
{
public:
    TempName() = default;
    ~TempName() { remove(); }
    TempName(const TempName&) = delete;
    TempName& operator=(const TempName&) = delete;

    void set(int dirFd, QByteArray name)
    {
        m_dirFd = dirFd;
        m_name = std::move(name);
    }
    const char* name() const { return m_name.constData(); }
    bool isSet() const { return !m_name.isEmpty(); }
    void remove()
    {
        if (!m_name.isEmpty())
            ::unlinkat(m_dirFd, m_name.constData(), 0);
        m_name.clear();
    }
    // The name now belongs to the target.
    void release() { m_name.clear(); }

private:
    int m_dirFd = -1;
    QByteArray m_name;
};

[[noreturn]] void failCreate(const QString& path, int err)
{
    throw Error(cannotCreateFileText(path, err));
}

[[noreturn]] void failWrite()
{
    throw Error(QString::fromLatin1(kStreamWriteError));
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

QByteArray randomTemporaryName()
{
    QByteArray name(kTempPrefix);
    for (int i = 0; i < kTempRandomLength; ++i)
        name.append(kTempLetters[QRandomGenerator::global()->bounded(int(sizeof kTempLetters - 1))]);
    return name + kTempSuffix;
}

// The folder part of a path as open() takes it, and the last name.
QByteArray folderPart(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

QByteArray namePart(const QByteArray& path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

QByteArray procPath(int fd)
{
    return "/proc/self/fd/" + QByteArray::number(fd);
}

// Where the content goes: a name in a folder, and what is there now.
struct Target
{
    Fd dir;          // the folder that holds the file (not opened for a device)
    QByteArray name; // the file's name in it
    Fd file;         // the file as the kernel found it (O_PATH), where it did
    bool exists = false;
    struct stat st
    {
    }; // the file's status where it exists; never a link
};

// The kernel's switch for fs.protected_symlinks. Where it cannot be read the protection counts as
// on, as the distribution sets it.
bool linksProtected()
{
    Fd fd(::open("/proc/sys/fs/protected_symlinks", O_RDONLY | O_CLOEXEC));
    char value = '1';
    if (fd.get() >= 0 && ::read(fd.get(), &value, 1) != 1)
        value = '1';
    return value != '0';
}

// The kernel's rule for following a link under fs.protected_symlinks: in a sticky folder that
// everybody may write, only a link owned by the follower or by the folder's owner is followed.
bool mayFollow(const struct stat& folder, const struct stat& link)
{
    if ((folder.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH))
        return true;
    if (link.st_uid == ::geteuid() || link.st_uid == folder.st_uid)
        return true;
    return !linksProtected();
}

// Follows the links that end the path by hand, the folders on the way through the kernel, for a
// link to a file that does not exist yet, which the kernel does not follow to an end. Each link
// is followed only where the kernel would follow it.
void followLastLinks(Target& target, const QString& path, QByteArray name)
{
    for (int hops = 0;; ++hops) {
        if (name.isEmpty())
            failCreate(path, EISDIR);
        struct stat st
        {
        };
        if (::fstatat(target.dir.get(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                failCreate(path, errno);
            target.name = name;
            return;
        }
        if (!S_ISLNK(st.st_mode)) {
            target.name = name;
            target.exists = true;
            target.st = st;
            return;
        }
        if (hops == kMaxLinks)
            failCreate(path, ELOOP);
        struct stat folder
        {
        };
        if (::fstat(target.dir.get(), &folder) != 0)
            failCreate(path, errno);
        if (!mayFollow(folder, st))
            failCreate(path, EACCES);
        char buffer[PATH_MAX];
        const ssize_t n = ::readlinkat(target.dir.get(), name.constData(), buffer, sizeof buffer);
        if (n < 0)
            failCreate(path, errno);
        if (n == sizeof buffer)
            failCreate(path, ENAMETOOLONG);
        const QByteArray next(buffer, n);
        const int dir = ::openat(target.dir.get(), folderPart(next).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir < 0)
            failCreate(path, errno);
        target.dir.reset(dir);
        name = namePart(next);
    }
}

// An existing file, with every link on the way followed by the kernel for this user; it then says
// where it landed. False where the file does not exist (or /proc cannot say where it is).
bool findExisting(Target& target, const QString& path, const QByteArray& native)
{
    Fd file(::open(native.constData(), O_PATH | O_CLOEXEC));
    if (file.get() < 0) {
        if (errno == ENOENT)
            return false;
        failCreate(path, errno);
    }
    struct stat st
    {
    };
    if (::fstat(file.get(), &st) != 0)
        failCreate(path, errno);
    if (S_ISDIR(st.st_mode))
        failCreate(path, EISDIR);
    if (!S_ISREG(st.st_mode)) {
        // Written in place or refused: the folder does not matter.
        target.exists = true;
        target.st = st;
        target.file.reset(file.release());
        return true;
    }
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink(procPath(file.get()).constData(), buffer, sizeof buffer);
    if (n <= 0 || n == sizeof buffer || buffer[0] != '/')
        return false;
    const QByteArray where(buffer, n);
    Fd dir(::open(folderPart(where).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat named
    {
    };
    if (dir.get() < 0 || ::fstatat(dir.get(), namePart(where).constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !sameFile(named, st))
        return false; // moved or removed meanwhile
    target.dir.reset(dir.release());
    target.name = namePart(where);
    target.file.reset(file.release());
    target.exists = true;
    target.st = st;
    return true;
}

void resolveTarget(Target& target, const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty())
        failCreate(path, ENOENT);
    if (findExisting(target, path, native))
        return;
    target.dir.reset(::open(folderPart(native).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (target.dir.get() < 0)
        failCreate(path, errno);
    followLastLinks(target, path, namePart(native));
}

// Writes to a character device (a printer port, /dev/null) in place: it cannot be replaced. The
// descriptor stays non-blocking and every wait is one slice of poll(), so that a cancel and a
// device that takes nothing any more are both seen.
bool writeDevice(const QString& path, const Target& target, const QByteArray& data, WriteControl& control)
{
    const int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK;
    Fd fd(target.file.get() >= 0 ? ::open(procPath(target.file.get()).constData(), flags)
                                 : ::openat(target.dir.get(), target.name.constData(), flags | O_NOFOLLOW));
    if (fd.get() < 0)
        failCreate(path, errno);
    qsizetype done = 0;
    int refusals = 0;
    while (done < data.size()) {
        if (control.abandoned())
            return false;
        const ssize_t n =
            ::write(fd.get(), data.constData() + done, static_cast<size_t>(std::min(kPieceBytes, data.size() - done)));
        if (n > 0) {
            done += n;
            control.progressed(n);
            refusals = 0;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
            failWrite();
        if (control.idleFor() >= writeStallTimeout())
            failWrite();
        // A driver without poll() reports ready at once: a pause keeps that from spinning.
        if (++refusals > 1)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        pollfd ready{fd.get(), POLLOUT, 0};
        ::poll(&ready, 1, kSliceMs);
    }
    if (!fd.close())
        failWrite();
    return true;
}

// A temporary file that a killed writer (or a power cut) left behind: one of the writer's names, a
// regular file of this user's with no other name, that nobody holds locked. A writer holds an
// flock on its temporary file for as long as the file has a name, so one that can be locked
// without waiting is nobody's work any more. Anything else is left alone.
void removeLeftovers(int dirFd)
{
    Fd listing(::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    DIR* const folder = listing.get() >= 0 ? ::fdopendir(listing.get()) : nullptr;
    if (!folder)
        return;
    listing.release();
    const std::unique_ptr<DIR, int (*)(DIR*)> closer(folder, ::closedir);
    while (const dirent* entry = ::readdir(folder)) {
        if (!isTemporaryName(entry->d_name))
            continue;
        struct stat named
        {
        };
        // Looked at before it is opened: opening a device can have effects of its own.
        if (::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode))
            continue;
        Fd file(::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat st
        {
        };
        if (file.get() < 0 || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
            st.st_nlink != 1 || ::flock(file.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        if (::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(named, st))
            ::unlinkat(dirFd, entry->d_name, 0);
    }
}

// Takes the writer's lock on its new file. Where the file system has no locks at all the file goes
// without: a later write cannot lock it either, and leaves it alone.
bool lockNew(int fd)
{
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0 || (errno != EWOULDBLOCK && errno != EINTR);
}

// An unnamed file in the folder (O_TMPFILE): a process killed while writing leaves nothing
// behind. -1 where the file system cannot make one, with errno set.
int openUnnamed(int dirFd, mode_t mode)
{
#ifdef O_TMPFILE
    Fd fd(::openat(dirFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
    if (fd.get() >= 0)
        lockNew(fd.get()); // nobody else can reach it before it has a name
    return fd.release();
#else
    Q_UNUSED(dirFd);
    Q_UNUSED(mode);
    errno = EOPNOTSUPP;
    return -1;
#endif
}

// Gives the unnamed file `fd` a temporary name in the folder; it is locked already.
bool linkUnnamed(int fd, int dirFd, TempName& temp)
{
    const QByteArray source = procPath(fd);
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QByteArray name = randomTemporaryName();
        if (::linkat(AT_FDCWD, source.constData(), dirFd, name.constData(), AT_SYMLINK_FOLLOW) == 0) {
            temp.set(dirFd, name);
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// A named temporary file in the folder, for file systems without unnamed files, locked. Another
// write may take a new name for a leftover in the moment between its creation and the lock: a
// name that is not this file's any more once locked is given up for a new one.
int openNamed(int dirFd, mode_t mode, TempName& temp)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QByteArray name = randomTemporaryName();
        Fd fd(::openat(dirFd, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
        if (fd.get() < 0) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        struct stat mine
        {
        };
        struct stat named
        {
        };
        if (lockNew(fd.get()) && ::fstat(fd.get(), &mine) == 0 &&
            ::fstatat(dirFd, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(mine, named)) {
            temp.set(dirFd, name);
            return fd.release();
        }
    }
    errno = EEXIST;
    return -1;
}

bool unnamedUnsupported(int err)
{
    return err == EOPNOTSUPP || err == EISDIR || err == EINVAL || err == ENOENT;
}

enum class Outcome
{
    Done,
    Abandoned,
    Failed
};

Outcome writePieces(int fd, const QByteArray& data, WriteControl& control)
{
    qsizetype done = 0;
    while (done < data.size()) {
        if (control.abandoned())
            return Outcome::Abandoned;
        const ssize_t n =
            ::write(fd, data.constData() + done, static_cast<size_t>(std::min(kPieceBytes, data.size() - done)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Outcome::Failed;
        }
        if (n == 0)
            return Outcome::Failed;
        done += n;
        control.progressed(n);
    }
    return control.abandoned() ? Outcome::Abandoned : Outcome::Done;
}

// The old file's owner, group and permissions go to its replacement: root keeps them all; another
// user keeps the group where they belong to it. The set-user-ID bit goes only with the owner.
// Changing the owner clears that bit, so the permissions come after it.
void keepOwnerAndMode(int fd, const struct stat& old)
{
    struct stat now
    {
    };
    if (::fstat(fd, &now) != 0)
        return;
    bool ownerKept = now.st_uid == old.st_uid;
    if (!ownerKept || now.st_gid != old.st_gid) {
        if (::fchown(fd, old.st_uid, old.st_gid) == 0)
            ownerKept = true;
        else if (now.st_gid != old.st_gid && ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
            // Not a member of the file's group: the new file keeps this user's.
        }
    }
    mode_t mode = old.st_mode & 07777;
    if (!ownerKept)
        mode &= ~S_ISUID;
    ::fchmod(fd, mode);
}

bool replaceFile(const QString& path, const Target& target, const QByteArray& data, WriteControl& control)
{
    const int dir = target.dir.get();
    removeLeftovers(dir);
    if (control.abandoned())
        return false;
    // Readable and writable by its owner while it is written, so that a later write can lock and
    // remove it should this one be killed; the old file's permissions come at the end.
    const mode_t createMode = target.exists ? (target.st.st_mode & 07777) | S_IRUSR | S_IWUSR : 0666;
    Fd fd;
    Fd lock;
    TempName temp; // removed first on the way out, while the lock still holds
    // Opens the new content's file (unnamed, or else under a temporary name) and writes it.
    const auto writeContent = [&](bool tryUnnamed) {
        fd.reset(tryUnnamed ? openUnnamed(dir, createMode) : -1);
        if (fd.get() < 0) {
            if (tryUnnamed && !unnamedUnsupported(errno))
                failCreate(path, errno);
            fd.reset(openNamed(dir, createMode, temp));
            if (fd.get() < 0)
                failCreate(path, errno);
        }
        const Outcome outcome = writePieces(fd.get(), data, control);
        if (outcome == Outcome::Abandoned)
            return false;
        if (outcome == Outcome::Failed)
            failWrite();
        if (target.exists)
            keepOwnerAndMode(fd.get(), target.st);
        control.touch();
        if (::fsync(fd.get()) != 0)
            failWrite();
        return true;
    };
    if (!writeContent(true))
        return false;
    // Without /proc an unnamed file cannot be linked in: it is written again under a name.
    if (!temp.isSet() && !linkUnnamed(fd.get(), dir, temp) && !writeContent(false))
        return false;
    // A second descriptor keeps the lock while the first is closed for the file system's last word.
    lock.reset(::fcntl(fd.get(), F_DUPFD_CLOEXEC, 0));
    if (!fd.close())
        failWrite();
    if (!control.beginCommit())
        return false;
    if (::renameat(dir, temp.name(), dir, target.name.constData()) != 0)
        failCreate(path, errno);
    temp.release();
    // The new name must survive a power cut as well as the content.
    ::fsync(dir);
    return true;
}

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
    const Clock::time_point last{Clock::duration(m_lastProgress.load())};
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - last);
}

void WriteControl::progressed(qint64 bytes)
{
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

bool isTemporaryName(const char* name)
{
    const size_t prefix = sizeof kTempPrefix - 1;
    const size_t suffix = sizeof kTempSuffix - 1;
    if (std::strlen(name) != prefix + kTempRandomLength + suffix || std::strncmp(name, kTempPrefix, prefix) != 0 ||
        std::strcmp(name + prefix + kTempRandomLength, kTempSuffix) != 0)
        return false;
    return std::all_of(name + prefix, name + prefix + kTempRandomLength,
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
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
    WriteControl control;
    writeFileReplacing(path, data, control);
}

bool writeFileReplacing(const QString& path, const QByteArray& data, WriteControl& control)
{
    Target target;
    resolveTarget(target, path);
    if (target.exists) {
        if (S_ISCHR(target.st.st_mode))
            return writeDevice(path, target, data, control);
        if (S_ISDIR(target.st.st_mode))
            failCreate(path, EISDIR);
        if (!S_ISREG(target.st.st_mode)) {
            // A FIFO or socket would block or swallow the picture; neither can be replaced safely.
            throw Error(QStringLiteral("Cannot create file \"%1\". It is not a regular file").arg(path));
        }
        if (::faccessat(target.dir.get(), target.name.constData(), W_OK, 0) != 0)
            failCreate(path, errno);
    }
    return replaceFile(path, target, data, control);
}

} // namespace fw
