#include "shell/programfolder.h"

#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

#include <fcntl.h>
#include <unistd.h>

#include <vector>

QString ProgramFolder()
{
    // readlink does not say how long the path is, so grow the buffer until it fits.
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return QStringLiteral("./");
        if (static_cast<size_t>(n) < buffer.size()) {
            const QString exe = QString::fromLocal8Bit(buffer.data(), n);
            const qsizetype slash = exe.lastIndexOf(u'/');
            return slash < 0 ? QStringLiteral("./") : exe.left(slash + 1);
        }
        buffer.resize(buffer.size() * 2);
    }
}

namespace {

// Opens the folder `path` (native bytes) as a handle that paths can be resolved through, or gives -1
// when it is no folder or cannot be searched.
int openSearchableFolder(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (::faccessat(fd, ".", X_OK, 0) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

ProgramSubfolder::ProgramSubfolder(const QString& name)
{
    const QString folder = ProgramFolder();
    m_shown = folder + name + u'/';
    m_reached = m_shown;
    if (QFileInfo(m_shown).isDir())
        return;
    QStringEncoder toGbk("GBK");
    const QByteArray gbkName = toGbk(name);
    if (!toGbk.isValid() || toGbk.hasError() || gbkName == name.toUtf8())
        return;
    m_handle = openSearchableFolder(QFile::encodeName(folder) + gbkName);
    // The folder is reached through its handle: the entry in /proc names the folder itself, whatever
    // bytes its name has.
    if (m_handle >= 0)
        m_reached = QStringLiteral("/proc/self/fd/%1/").arg(m_handle);
}

ProgramSubfolder::~ProgramSubfolder()
{
    if (m_handle >= 0)
        ::close(m_handle);
}

QString ProgramSubfolder::shownPath(const QString& name, const QString& file)
{
    return ProgramFolder() + name + u'/' + file;
}

QString ProgramSubfolder::filePath(const QString& file) const
{
    return m_reached + file;
}

QString ProgramSubfolder::shownMessage(const QString& message) const
{
    if (!isGbkName())
        return message;
    QString shown = message;
    return shown.replace(m_reached, m_shown);
}
