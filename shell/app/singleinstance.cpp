#include "shell/app/singleinstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kActivate = QByteArrayLiteral("activate\n");
constexpr int kSocketWaitMs = 2000;

// Letters, digits, dots and dashes as they are; anything else, folder separators included, as '_'.
QString safeForFileName(QString name)
{
    for (QChar& c : name) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'.' && c != u'-')
            c = u'_';
    }
    return name;
}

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
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (::lstat(name.constData(), &st) == 0 && S_ISLNK(st.st_mode))
            return QStringLiteral("is a link");
        if (error == ENOTDIR)
            return QStringLiteral("is not a folder");
        if (error == ENOENT)
            return QStringLiteral("does not exist");
        return qt_error_string(error);
    }
    const int statted = ::fstat(fd, &st);
    ::close(fd);
    if (statted != 0)
        return qt_error_string(errno);
    if (st.st_uid != uid)
        return QStringLiteral("belongs to another user");
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return QStringLiteral("is open to other users");

    char* resolved = ::realpath(name.constData(), nullptr);
    if (!resolved)
        return qt_error_string(errno);
    const QByteArray target(resolved);
    std::free(resolved);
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

SingleInstance::SingleInstance(const QString& directory, const QString& key)
    : m_lockPath(directory.isEmpty() ? QString() : directory + u'/' + key + QStringLiteral(".lock")),
      m_serverName(directory.isEmpty() ? QString() : directory + u'/' + key + QStringLiteral(".socket")),
      m_lock(m_lockPath)
{
    // Only a dead owner makes the lock stale, never its age: a booth runs for days.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
}

QString SingleInstance::keyFor(unsigned uid, const QString& display)
{
    // "host:display.screen": the screen number does not make another display, nor does the
    // "unix" host, which is the local one.
    static const QRegularExpression screen(QStringLiteral("^(.*:\\d+)\\.\\d+$"));
    QString name = display;
    if (const auto match = screen.match(name); match.hasMatch())
        name = match.captured(1);
    if (name.startsWith(QLatin1String("unix:")))
        name.remove(0, 4);
    return QStringLiteral("framebooth-%1-%2").arg(uid).arg(safeForFileName(name));
}

// Qt's own runtime location (QStandardPaths::RuntimeLocation) is not used: it follows links, looks
// at no folder above, changes the mode of a runtime folder it finds open and warns in words of its
// own, and its fallback in the temporary folder can be taken by another user just the same.
SingleInstance::Folder SingleInstance::guardFolder(const QString& runtime, const QString& temp, const QString& cache,
                                                   unsigned uid)
{
    QStringList passedOver;
    if (!runtime.isEmpty()) {
        QString canonical;
        const QString problem = privacyProblem(runtime, uid, canonical);
        if (problem.isEmpty())
            return {canonical, {}};
        passedOver << QStringLiteral("XDG_RUNTIME_DIR (%1) %2").arg(runtime, problem);
    }
    QStringList candidates;
    if (!temp.isEmpty())
        candidates << temp + QStringLiteral("/framebooth-%1").arg(uid);
    if (!cache.isEmpty()) {
        // A home shared by several machines has a folder for each.
        QDir().mkpath(cache);
        candidates << cache + QStringLiteral("/framebooth-") + safeForFileName(QSysInfo::machineHostName());
    }
    for (const QString& candidate : candidates) {
        QString canonical;
        const QString problem = makePrivateFolder(candidate, uid, canonical);
        if (problem.isEmpty()) {
            if (passedOver.isEmpty())
                return {canonical, {}};
            return {
                canonical,
                QStringLiteral("%1, so the booth's lock and socket are kept in %2").arg(listed(passedOver), canonical)};
        }
        passedOver << candidate + u' ' + problem;
    }
    return {{},
            QStringLiteral("%1, so no folder is private to this user and a second start will open a second booth")
                .arg(listed(passedOver))};
}

SingleInstance::Folder SingleInstance::guardFolder()
{
    return guardFolder(qEnvironmentVariable("XDG_RUNTIME_DIR"), QDir::tempPath(),
                       QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation),
                       static_cast<unsigned>(::getuid()));
}

SingleInstance::Claim SingleInstance::claim(std::chrono::milliseconds patience)
{
    // Without a private folder the booth runs unguarded (guardFolder() has said so).
    if (m_lockPath.isEmpty())
        return Claim::First;
    const QDeadlineTimer deadline(patience);
    for (;;) {
        if (m_lock.tryLock(0)) {
            if (!listen())
                std::fprintf(stderr, "framebooth: a second start cannot reach this booth: %s\n",
                             qPrintable(m_server->errorString()));
            return Claim::First;
        }
        if (m_lock.error() != QLockFile::LockFailedError) {
            // The folder does not take the lock: run without the guard rather than not at all.
            std::fprintf(stderr, "framebooth: cannot create %s; a second start will open a second booth\n",
                         qPrintable(m_lockPath));
            return Claim::First;
        }
        if (sendActivate())
            return Claim::Activated;
        if (deadline.hasExpired())
            return Claim::NoAnswer;
        // The owner is between taking the lock and listening, or has just ended.
        QThread::msleep(20);
    }
}

bool SingleInstance::listen()
{
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Holding the lock, any socket left here is a crashed owner's.
    QLocalServer::removeServer(m_serverName);
    if (!m_server->listen(m_serverName))
        return false;
    connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequests(socket); });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            // The request may have come with the connection.
            readRequests(socket);
        }
    });
    return true;
}

void SingleInstance::readRequests(QLocalSocket* socket)
{
    while (socket->canReadLine()) {
        if (socket->readLine(64) == kActivate)
            emit activationRequested();
    }
}

bool SingleInstance::sendActivate() const
{
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(kSocketWaitMs))
        return false;
    socket.write(kActivate);
    const bool sent = socket.waitForBytesWritten(kSocketWaitMs) || socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kSocketWaitMs);
    return sent;
}
