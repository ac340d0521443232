#include "shell/framework/files/devicewriter.h"

#include "shell/framework/files/filewriter.h"
#include "shell/framework/files/writetarget.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace fw {

namespace {

// One wait for a device: the longest a cancel or the stall timeout waits to be seen.
constexpr int kSliceMs = 100;

} // namespace

// The descriptor stays non-blocking and every wait is one slice of poll().
bool writeDevice(const QString& path, const WriteTarget& target, const QByteArray& data, WriteControl& control)
{
    const int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK;
    UniqueFd fd(target.file.get() >= 0 ? ::open(procPath(target.file.get()).constData(), flags)
                                       : ::openat(target.dir.get(), target.name.constData(), flags | O_NOFOLLOW));
    if (fd.get() < 0)
        failCreate(path, errno);
    qsizetype done = 0;
    int refusals = 0;
    while (done < data.size()) {
        if (control.abandoned())
            return false;
        const ssize_t n = ::write(fd.get(), data.constData() + done,
                                  static_cast<size_t>(std::min(kWritePieceBytes, data.size() - done)));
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

} // namespace fw
