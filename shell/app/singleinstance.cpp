#include "shell/app/singleinstance.h"

#include "shell/app/guardfolder.h"
#include "shell/app/guardserver.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QThread>

#include <cstdio>

SingleInstance::SingleInstance(const QString& directory, const QString& key)
    : m_lockPath(directory.isEmpty() ? QString() : directory + u'/' + key + QStringLiteral(".lock")),
      m_serverName(directory.isEmpty() ? QString() : directory + u'/' + key + QStringLiteral(".socket")),
      m_lock(m_lockPath)
{
    // Only a dead owner makes the lock stale, never its age: a booth runs for days.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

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
    return QStringLiteral("framebooth-%1-%2").arg(uid).arg(GuardFolder::fileNamePart(name));
}

SingleInstance::Claim SingleInstance::claim(std::chrono::milliseconds patience)
{
    // Without a private folder the booth runs unguarded (GuardFolder has said so).
    if (m_lockPath.isEmpty())
        return Claim::First;
    const QDeadlineTimer deadline(patience);
    for (;;) {
        if (m_lock.tryLock(0)) {
            m_server = std::make_unique<GuardServer>([this] { emit activationRequested(); });
            if (const QString problem = m_server->listen(m_serverName); !problem.isEmpty())
                std::fprintf(stderr, "framebooth: a second start cannot reach this booth: %s\n", qPrintable(problem));
            return Claim::First;
        }
        if (m_lock.error() != QLockFile::LockFailedError) {
            // The folder does not take the lock: run without the guard rather than not at all.
            std::fprintf(stderr, "framebooth: cannot create %s; a second start will open a second booth\n",
                         qPrintable(m_lockPath));
            return Claim::First;
        }
        if (GuardServer::activateRunning(m_serverName, deadline))
            return Claim::Activated;
        if (deadline.hasExpired())
            return Claim::NoAnswer;
        // The owner is between taking the lock and listening, or has just ended.
        QThread::msleep(20);
    }
}
