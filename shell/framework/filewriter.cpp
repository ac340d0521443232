#include "shell/framework/filewriter.h"

#include "shell/framework/error.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fw {

namespace {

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
    // Closes now and tells whether the close succeeded: some file systems report a failed write
    // only here.
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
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

// Short, so that the temporary name fits wherever the target's name does.
QByteArray randomHiddenName()
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name(".fb", 3);
    for (int i = 0; i < 8; ++i)
        name.append(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))]);
    return name;
}

bool writeAll(int fd, const QByteArray& data)
{
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

// Follows symbolic links from `path` to the file they finally name, which may not exist yet, so
// that a save onto a link replaces the file it points to and keeps the link.
QByteArray resolveLinks(const QString& path, int& err)
{
    QByteArray current = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st
        {
        };
        if (::lstat(current.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        char buffer[PATH_MAX];
        const ssize_t n = ::readlink(current.constData(), buffer, sizeof buffer - 1);
        if (n < 0)
            return current;
        QByteArray target(buffer, n);
        if (!target.startsWith('/')) {
            const qsizetype slash = current.lastIndexOf('/');
            target = current.left(slash + 1) + target;
        }
        current = target;
    }
    err = ELOOP;
    return {};
}

int openFolder(const QByteArray& folder)
{
    return ::open(folder.isEmpty() ? "/" : folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Writes to a character device (a printer port, /dev/null) in place: it cannot be replaced.
void writeDevice(const QString& path, const QByteArray& native, const QByteArray& data)
{
    Fd fd(::open(native.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0)
        throw Error(cannotCreateFileText(path, errno));
    // Back to blocking writes: O_NONBLOCK only kept the open from waiting.
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    if (!writeAll(fd.get(), data) || !fd.close())
        throw Error(QString::fromLatin1(kStreamWriteError));
}

// An unnamed file in the folder (O_TMPFILE): a process killed while writing leaves nothing
// behind. -1 where the file system cannot make one, with errno set.
int openUnnamed(int dirFd, mode_t mode)
{
#ifdef O_TMPFILE
    return ::openat(dirFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
#else
    Q_UNUSED(dirFd);
    Q_UNUSED(mode);
    errno = EOPNOTSUPP;
    return -1;
#endif
}

// Gives the unnamed file `fd` a temporary name in the folder.
bool linkUnnamed(int fd, int dirFd, TempName& temp)
{
    const QByteArray procPath = "/proc/self/fd/" + QByteArray::number(fd);
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QByteArray name = randomHiddenName();
        if (::linkat(AT_FDCWD, procPath.constData(), dirFd, name.constData(), AT_SYMLINK_FOLLOW) == 0) {
            temp.set(dirFd, name);
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// A named temporary file in the folder, for file systems without unnamed files.
int openNamed(int dirFd, mode_t mode, TempName& temp)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QByteArray name = randomHiddenName();
        const int fd = ::openat(dirFd, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            temp.set(dirFd, name);
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

bool unnamedUnsupported(int err)
{
    return err == EOPNOTSUPP || err == EISDIR || err == EINVAL || err == ENOENT;
}

} // namespace

void writeFileReplacing(const QString& path, const QByteArray& data)
{
    int loopError = 0;
    const QByteArray native = resolveLinks(path, loopError);
    if (native.isEmpty())
        throw Error(cannotCreateFileText(path, loopError));

    struct stat st
    {
    };
    const bool exists = ::stat(native.constData(), &st) == 0;
    if (exists) {
        if (S_ISCHR(st.st_mode)) {
            writeDevice(path, native, data);
            return;
        }
        if (S_ISDIR(st.st_mode))
            throw Error(cannotCreateFileText(path, EISDIR));
        if (!S_ISREG(st.st_mode)) {
            // A FIFO or socket would block or swallow the picture; neither can be replaced safely.
            throw Error(QStringLiteral("Cannot create file \"%1\". It is not a regular file").arg(path));
        }
        if (::access(native.constData(), W_OK) != 0)
            throw Error(cannotCreateFileText(path, errno));
    }

    const qsizetype slash = native.lastIndexOf('/');
    const QByteArray folder = native.left(slash);
    const QByteArray fileName = native.mid(slash + 1);
    Fd dir(openFolder(folder));
    if (dir.get() < 0)
        throw Error(cannotCreateFileText(path, errno));

    // An existing file keeps its permissions; a new one gets the usual ones under the umask.
    const mode_t mode = exists ? (st.st_mode & 07777) : 0666;
    TempName temp;
    Fd fd;
    // Opens the new content's file (unnamed, or else under a temporary name) and writes it.
    const auto writeContent = [&](bool tryUnnamed) {
        fd.reset(tryUnnamed ? openUnnamed(dir.get(), mode) : -1);
        if (fd.get() < 0) {
            if (tryUnnamed && !unnamedUnsupported(errno))
                throw Error(cannotCreateFileText(path, errno));
            fd.reset(openNamed(dir.get(), mode, temp));
            if (fd.get() < 0)
                throw Error(cannotCreateFileText(path, errno));
        }
        if (exists)
            ::fchmod(fd.get(), mode);
        if (!writeAll(fd.get(), data) || ::fsync(fd.get()) != 0)
            throw Error(QString::fromLatin1(kStreamWriteError));
    };
    writeContent(true);
    // Without /proc an unnamed file cannot be linked in: it is written again under a name.
    if (!temp.isSet() && !linkUnnamed(fd.get(), dir.get(), temp))
        writeContent(false);
    if (!fd.close())
        throw Error(QString::fromLatin1(kStreamWriteError));
    if (::renameat(dir.get(), temp.name(), dir.get(), fileName.constData()) != 0)
        throw Error(cannotCreateFileText(path, errno));
    temp.release();
    // The new name must survive a power cut as well as the content.
    ::fsync(dir.get());
}

} // namespace fw
