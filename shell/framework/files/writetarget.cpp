#include "shell/framework/files/writetarget.h"

#include "shell/framework/files/error.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <unistd.h>

namespace fw {

namespace {

// As many links as the kernel follows in one path.
constexpr int kMaxLinks = 40;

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

// Something is there; findWriteTarget() sorts out what.
void setExisting(WriteTarget& target, const struct stat& st)
{
    target.kind = WriteTarget::Kind::RegularFile;
    target.st = st;
}

// The kernel's switch for fs.protected_symlinks. Where it cannot be read the protection counts as
// on, as the distribution sets it.
bool linksProtected()
{
    UniqueFd fd(::open("/proc/sys/fs/protected_symlinks", O_RDONLY | O_CLOEXEC));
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
void followLastLinks(WriteTarget& target, const QString& path, QByteArray name)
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
            setExisting(target, st);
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
bool findExisting(WriteTarget& target, const QString& path, const QByteArray& native)
{
    UniqueFd file(::open(native.constData(), O_PATH | O_CLOEXEC));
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
    if (!S_ISREG(st.st_mode)) {
        // Written in place or refused: the folder does not matter.
        setExisting(target, st);
        target.file = std::move(file);
        return true;
    }
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink(procPath(file.get()).constData(), buffer, sizeof buffer);
    if (n <= 0 || n == sizeof buffer || buffer[0] != '/')
        return false;
    const QByteArray where(buffer, n);
    UniqueFd dir(::open(folderPart(where).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat named
    {
    };
    if (dir.get() < 0 || ::fstatat(dir.get(), namePart(where).constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !sameFile(named, st))
        return false; // moved or removed meanwhile
    target.dir = std::move(dir);
    target.name = namePart(where);
    target.file = std::move(file);
    setExisting(target, st);
    return true;
}

} // namespace

[[noreturn]] void failCreate(const QString& path, int err)
{
    throw Error(cannotCreateFileText(path, err));
}

[[noreturn]] void failWrite()
{
    throw Error(QString::fromLatin1(kStreamWriteError));
}

QByteArray procPath(int fd)
{
    return "/proc/self/fd/" + QByteArray::number(fd);
}

WriteTarget findWriteTarget(const QString& path)
{
    WriteTarget target;
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty())
        failCreate(path, ENOENT);
    if (!findExisting(target, path, native)) {
        target.dir.reset(::open(folderPart(native).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (target.dir.get() < 0)
            failCreate(path, errno);
        followLastLinks(target, path, namePart(native));
    }
    if (!target.exists())
        return target;
    if (S_ISCHR(target.st.st_mode)) {
        target.kind = WriteTarget::Kind::CharacterDevice;
        return target;
    }
    if (S_ISDIR(target.st.st_mode))
        failCreate(path, EISDIR);
    if (!S_ISREG(target.st.st_mode)) {
        // A FIFO or socket would block or swallow the picture; neither can be replaced safely.
        throw Error(QStringLiteral("Cannot create file \"%1\". It is not a regular file").arg(path));
    }
    if (::faccessat(target.dir.get(), target.name.constData(), W_OK, 0) != 0)
        failCreate(path, errno);
    return target;
}

} // namespace fw
