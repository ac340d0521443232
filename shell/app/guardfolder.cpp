#include "shell/app/guardfolder.h"

#include "shell/framework/files/uniquefd.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStringList>
#include <QSysInfo>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct FreeDeleter
{
    void operator()(char* memory) const { std::free(memory); }
};

// Why the folder `path` is not private to `uid`; empty when it is, with `canonical` set to its path
// without links. The folder itself must be a real folder (not a link) of `uid` with no access for
// group and others; every folder above it (links resolved) must belong to `uid` or root and be
// writable by no one else, or be sticky (like /tmp) with the entry below it belonging to `uid` or
// root, so that no one else can rename the folder away and put their own in its place. The guard
// then uses the path without links, which no one else can redirect.
QString privacyProblem(const QString& path, uid_t uid, QString& canonical)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st = {};
    const fw::UniqueFd folder(::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.isValid()) {
        const int error = errno;
        if (::lstat(name.constData(), &st) == 0 && S_ISLNK(st.st_mode))
            return QStringLiteral("is a link");
        if (error == ENOTDIR)
            return QStringLiteral("is not a folder");
        if (error == ENOENT)
            return QStringLiteral("does not exist");
        return qt_error_string(error);
    }
    if (::fstat(folder.get(), &st) != 0)
        return qt_error_string(errno);
    if (st.st_uid != uid)
        return QStringLiteral("belongs to another user");
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return QStringLiteral("is open to other users");

    const std::unique_ptr<char, FreeDeleter> resolved(::realpath(name.constData(), nullptr));
    if (!resolved)
        return qt_error_string(errno);
    const QByteArray target(resolved.get());
    // The folder checked above is the one at the path without links.
    struct stat there = {};
    if (::lstat(target.constData(), &there) != 0 || there.st_dev != st.st_dev || there.st_ino != st.st_ino)
        return QStringLiteral("changed while it was checked");
    QByteArray below = target;
    uid_t belowOwner = st.st_uid;
    while (below != "/") {
        const qsizetype slash = below.lastIndexOf('/');
        const QByteArray above = slash > 0 ? below.left(slash) : QByteArrayLiteral("/");
        struct stat up = {};
        if (::lstat(above.constData(), &up) != 0)
            return qt_error_string(errno);
        const bool othersWrite = (up.st_mode & (S_IWGRP | S_IWOTH)) != 0;
        const bool ownersOnly = up.st_uid == 0 || up.st_uid == uid;
        const bool sticky = (up.st_mode & S_ISVTX) != 0;
        if (!ownersOnly || (othersWrite && !(sticky && (belowOwner == 0 || belowOwner == uid))))
            return QStringLiteral("lies in %1, which others may change").arg(QFile::decodeName(above));
        below = above;
        belowOwner = up.st_uid;
    }
    canonical = QFile::decodeName(target);
    return {};
}

// Makes the folder `path` with mode 0700 where it does not exist, and says why it is not private
// to `uid` (empty when it is, with `canonical` set).
QString makePrivateFolder(const QString& path, uid_t uid, QString& canonical)
{
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST)
        return QStringLiteral("cannot be made: %1").arg(qt_error_string(errno));
    return privacyProblem(path, uid, canonical);
}

// "a", "a and b", "a, b and c".
QString listed(const QStringList& items)
{
    if (items.size() < 2)
        return items.join(QString());
    return items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + items.last();
}

} // namespace

GuardFolder GuardFolder::choose(const QString& runtime, const QString& temp, const QString& cache, unsigned uid)
{
    QStringList passedOver;
    if (!runtime.isEmpty()) {
        QString canonical;
        const QString problem = privacyProblem(runtime, uid, canonical);
        if (problem.isEmpty())
            return {canonical, {}};
        passedOver << QStringLiteral("XDG_RUNTIME_DIR (%1) %2").arg(runtime, problem);
    }
    QString chosen;
    const auto usable = [&](const QString& candidate) {
        const QString problem = makePrivateFolder(candidate, uid, chosen);
        if (!problem.isEmpty())
            passedOver << candidate + u' ' + problem;
        return problem.isEmpty();
    };
    bool found = !temp.isEmpty() && usable(temp + QStringLiteral("/framebooth-%1").arg(uid));
    if (!found && !cache.isEmpty()) {
        // Made only when needed. A home shared by several machines has a folder for each.
        QDir().mkpath(cache);
        found = usable(cache + QStringLiteral("/framebooth-") + fileNamePart(QSysInfo::machineHostName()));
    }
    if (!found) {
        return {{},
                QStringLiteral("%1, so no folder is private to this user and a second start will open a second booth")
                    .arg(listed(passedOver))};
    }
    if (passedOver.isEmpty())
        return {chosen, {}};
    return {chosen,
            QStringLiteral("%1, so the booth's lock and socket are kept in %2").arg(listed(passedOver), chosen)};
}

GuardFolder GuardFolder::choose()
{
    return choose(qEnvironmentVariable("XDG_RUNTIME_DIR"), QDir::tempPath(),
                  QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation),
                  static_cast<unsigned>(::getuid()));
}

QString GuardFolder::fileNamePart(QString name)
{
    for (QChar& c : name) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'.' && c != u'-')
            c = u'_';
    }
    return name;
}
