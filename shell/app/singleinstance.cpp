#include "shell/app/singleinstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QThread>

#include <cstdio>

namespace {

const QByteArray kActivate = QByteArrayLiteral("activate\n");
constexpr int kSocketWaitMs = 2000;

} // namespace

SingleInstance::SingleInstance(const QString& directory, const QString& key)
    : m_lockPath(directory + u'/' + key + QStringLiteral(".lock")),
      m_serverName(directory + u'/' + key + QStringLiteral(".socket")), m_lock(m_lockPath)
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
    // Only characters that are safe in a file name.
    for (QChar& c : name) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'.' && c != u'-')
            c = u'_';
    }
    return QStringLiteral("framebooth-%1-%2").arg(uid).arg(name);
}

QString SingleInstance::runtimeDirectory()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return runtime;
    return QDir::tempPath();
}

SingleInstance::Claim SingleInstance::claim(std::chrono::milliseconds patience)
{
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
