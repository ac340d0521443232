#include "shell/framework/files/filereader.h"

#include "shell/framework/files/error.h"
#include "shell/framework/files/uniquefd.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fw {

namespace {

// Why a file that opened is still refused, in the words of the system where it has some.
QString refusalText(const QString& path, const struct stat& st, qint64 maxBytes)
{
    if (S_ISDIR(st.st_mode))
        return cannotOpenFileText(path, EISDIR);
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("Cannot open file \"%1\". It is not a regular file").arg(path);
    if (st.st_size > maxBytes)
        return cannotOpenFileText(path, EFBIG);
    return {};
}

// Opens without blocking (O_NONBLOCK keeps a FIFO with no writer from hanging the open) and
// checks what was opened, so that the check and the read concern the same file.
void openChecked(UniqueFd& fd, const QString& path, qint64 maxBytes, struct stat& st)
{
    const QByteArray native = QFile::encodeName(path);
    fd.reset(::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0)
        throw Error(cannotOpenFileText(path, errno));
    if (::fstat(fd.get(), &st) != 0)
        throw Error(cannotOpenFileText(path, errno));
    const QString refused = refusalText(path, st, maxBytes);
    if (!refused.isEmpty())
        throw Error(refused);
}

} // namespace

QByteArray readRegularFile(const QString& path, qint64 maxBytes)
{
    UniqueFd fd;
    struct stat st
    {
    };
    openChecked(fd, path, maxBytes, st);

    // The size from fstat is only a hint: a file may grow while it is read, so the limit is also
    // kept while reading.
    QByteArray data;
    data.reserve(static_cast<qsizetype>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw Error(cannotOpenFileText(path, errno));
        }
        if (n == 0)
            break;
        if (data.size() + n > maxBytes)
            throw Error(cannotOpenFileText(path, EFBIG));
        data.append(buffer, n);
    }
    return data;
}

void checkRegularFile(const QString& path, qint64 maxBytes)
{
    UniqueFd fd;
    struct stat st
    {
    };
    openChecked(fd, path, maxBytes, st);
}

bool isReadableRegularFile(const QString& path, qint64 maxBytes) noexcept
{
    try {
        checkRegularFile(path, maxBytes);
        return true;
    } catch (const Error&) {
        return false;
    }
}

} // namespace fw
