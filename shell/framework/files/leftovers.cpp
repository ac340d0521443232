/*
 * Gives temporary files their names and locks, and clears away those whose writer has died. The
 * flock tells the two apart: NamedTemporary::create takes it on a new file, and removeLeftovers
 * deletes only what it can lock itself. Both compare name and descriptor again once they hold the
 * lock, because the name may have changed hands before that.
 */
#include "shell/framework/files/leftovers.h"

#include "shell/framework/files/filewriter.h"
#include "shell/framework/files/writetarget.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fw {

namespace {

constexpr char kTempPrefix[] = ".framebooth-";
constexpr char kTempSuffix[] = ".part";
constexpr int kTempRandomLength = 12;
constexpr char kTempLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";

} // namespace

QByteArray randomTemporaryName()
{
    QByteArray name(kTempPrefix);
    // The array's size counts its closing NUL; less one it is 36, so the index runs from 0 to 35.
    for (int i = 0; i < kTempRandomLength; ++i)
        name.append(kTempLetters[QRandomGenerator::global()->bounded(int(sizeof kTempLetters - 1))]);
    return name + kTempSuffix;
}

bool lockNew(int fd)
{
    // Only a lock held elsewhere or an interrupted call counts as failure; any other error passes
    // as a file system without locks.
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0 || (errno != EWOULDBLOCK && errno != EINTR);
}

bool isTemporaryName(const char* name)
{
    const size_t prefix = sizeof kTempPrefix - 1;
    const size_t suffix = sizeof kTempSuffix - 1;
    // The length must be 12 + 12 + 5 = 29 and is tested first, which keeps the offsets used below
    // inside the string.
    if (std::strlen(name) != prefix + kTempRandomLength + suffix || std::strncmp(name, kTempPrefix, prefix) != 0 ||
        std::strcmp(name + prefix + kTempRandomLength, kTempSuffix) != 0)
        return false;
    return std::all_of(name + prefix, name + prefix + kTempRandomLength,
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
}

void removeLeftovers(int dirFd)
{
    UniqueFd listing(::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    DIR* const folder = listing.get() >= 0 ? ::fdopendir(listing.get()) : nullptr;
    if (!folder)
        return;
    // From here the DIR owns the descriptor and closedir closes it; without the release it would
    // be closed twice.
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
        UniqueFd file(::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat st
        {
        };
        // The checks are repeated on the open file, since the name may have been given to another
        // one after the first look. Closing the descriptor at the end of each round also drops the
        // lock.
        if (file.get() < 0 || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
            st.st_nlink != 1 || ::flock(file.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        if (::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(named, st))
            ::unlinkat(dirFd, entry->d_name, 0);
    }
}

// Another write may take a new name for a leftover in the moment between its creation and the
// lock: a name that is not this file's any more once locked is given up for a new one.
int NamedTemporary::create(int dirFd, mode_t mode)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QByteArray name = randomTemporaryName();
        // O_EXCL makes an existing name fail with EEXIST, links included, so a file already there
        // is never opened or truncated.
        UniqueFd fd(::openat(dirFd, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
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
            m_dirFd = dirFd;
            m_name = name;
            return fd.release();
        }
    }
    // The last round may have failed for another reason or left errno unset, so the caller gets a
    // definite value.
    errno = EEXIST;
    return -1;
}

void NamedTemporary::remove()
{
    if (!m_name.isEmpty())
        ::unlinkat(m_dirFd, m_name.constData(), 0);
    // An empty name marks that nothing is owned, so a second call or the destructor after
    // release() deletes nothing.
    m_name.clear();
}

} // namespace fw
