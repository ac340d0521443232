/*
 * Finds the user's state folder and makes sure that a given folder is private to this user.
 * usePrivateFolder creates the folder if asked, then checks type, owner and write permission in
 * that order, and only then takes the remaining rights from others. Failures come back as a result
 * with a reason, never as an exception.
 */
#include "shell/framework/files/privatefolder.h"

#include "shell/framework/files/error.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace fw {

QString stateHome()
{
    const QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // The base directory rules ignore a relative path.
    if (!state.isEmpty() && QDir::isAbsolutePath(state))
        return QDir::cleanPath(state);
    return QDir::homePath() + QStringLiteral("/.local/state");
}

namespace {

PrivateFolderCheck refused(const QString& problem)
{
    return {PrivateFolderCheck::Result::Refused, problem};
}

// Makes `native` and its missing parents, each new one with mode 0700; existing parents are left
// as they are.
bool makeFolders(const QByteArray& native)
{
    if (native.isEmpty() || native == "/")
        return true;
    struct stat st
    {
    };
    if (::stat(native.constData(), &st) == 0)
        return true;
    const qsizetype slash = native.lastIndexOf('/');
    // Parents are made first, from the top down: for /a/b/c the calls reach /a, whose slash is at
    // 0, and the recursion ends there.
    if (slash > 0 && !makeFolders(native.left(slash)))
        return false;
    // EEXIST is accepted because another process may have made the folder since the stat; if the
    // name is a plain file, the caller's folder check refuses it.
    return ::mkdir(native.constData(), 0700) == 0 || errno == EEXIST;
}

} // namespace

PrivateFolderCheck usePrivateFolder(const QString& path, bool create) noexcept
{
    try {
        const QByteArray native = QFile::encodeName(QDir::cleanPath(path));
        struct stat st
        {
        };
        // A link is followed: what counts is the folder it leads to.
        if (::stat(native.constData(), &st) != 0) {
            const int err = errno;
            if (err != ENOENT)
                return refused(systemErrorText(err));
            if (!create)
                return {PrivateFolderCheck::Result::Missing, {}};
            if (!makeFolders(native))
                return refused(systemErrorText(errno));
            if (::stat(native.constData(), &st) != 0)
                return refused(systemErrorText(errno));
        }
        if (!S_ISDIR(st.st_mode))
            return refused(QStringLiteral("it is not a folder"));
        if (st.st_uid != ::geteuid())
            return refused(QStringLiteral("it belongs to another user"));
        // This is refused, not repaired: tightening the mode now would not undo what others may
        // already have put there.
        if (st.st_mode & (S_IWGRP | S_IWOTH))
            return refused(QStringLiteral("others may write to it"));
        // A folder with mode 0755 leaves 055 here and is set to 0700; one with 0700 is not
        // touched.
        if ((st.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0)
            return refused(systemErrorText(errno));
        return {PrivateFolderCheck::Result::Usable, {}};
    } catch (...) {
        // The literal's text is built at compile time, so reporting the failure needs no memory
        // for it.
        return refused(QStringLiteral("out of memory"));
    }
}

} // namespace fw
