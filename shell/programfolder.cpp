#include "shell/programfolder.h"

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
