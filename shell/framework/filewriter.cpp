#include "shell/framework/filewriter.h"

#include "shell/framework/error.h"

#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fw {

namespace {

class Fd
{
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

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
        p += n;
        left -= n;
    }
    return true;
}

} // namespace

void writeFileReplacing(const QString& path, const QByteArray& data)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st
    {
    };
    const bool exists = ::stat(native.constData(), &st) == 0;

    if (exists && !S_ISREG(st.st_mode)) {
        Fd fd(::open(native.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC));
        if (fd.get() < 0)
            throw Error(cannotCreateFileText(path, errno));
        if (!writeAll(fd.get(), data))
            throw Error(QString::fromLatin1(kStreamWriteError));
        return;
    }
    if (exists && ::access(native.constData(), W_OK) != 0)
        throw Error(cannotCreateFileText(path, errno));

    // The new content goes to a hidden file in the same folder, so the final rename is atomic.
    const QFileInfo info(path);
    QByteArray pattern =
        QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    Fd fd(::mkostemp(pattern.data(), O_CLOEXEC));
    if (fd.get() < 0)
        throw Error(cannotCreateFileText(path, errno));
    const mode_t mode = exists ? (st.st_mode & 07777) : [] {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return static_cast<mode_t>(0666 & ~mask);
    }();
    ::fchmod(fd.get(), mode);

    const bool written = writeAll(fd.get(), data) && ::fsync(fd.get()) == 0;
    const bool closed = ::close(fd.release()) == 0;
    if (!written || !closed) {
        ::unlink(pattern.constData());
        throw Error(QString::fromLatin1(kStreamWriteError));
    }
    if (::rename(pattern.constData(), native.constData()) != 0) {
        const int err = errno;
        ::unlink(pattern.constData());
        throw Error(cannotCreateFileText(path, err));
    }
}

} // namespace fw
