#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

class GuardServer;

// One booth per user and display. The first process holds a lock file and listens on a local socket
// beside it; a later one finds the lock held and sends "activate" over the socket instead of opening
// a second set of windows, and the running booth answers "activated". The lock belongs to a live
// process: one that crashed leaves a lock and a socket that the next start recognises as stale and
// takes over. Both live only in a folder that is this user's alone (see GuardFolder), so no other
// user can take the booth's name, remove its lock or talk to its socket; the socket is a GuardServer.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Claim
    {
        First,     // this process runs the booth
        Activated, // a running booth came to the front; this process ends
        NoAnswer   // a running booth holds the lock but did not answer
    };

    // Exit status of a start that brought the running booth to the front instead of running.
    static constexpr int BroughtToFrontStatus = 3;

    // `directory` holds the lock and the socket (none: the booth runs unguarded; GuardFolder::choose()
    // gives it); `key` names the booth (see keyFor()).
    SingleInstance(const QString& directory, const QString& key);
    ~SingleInstance() override;

    // The name of the booth of user `uid` on `display`: screens of one X display (":0", ":0.0")
    // share it, other displays do not.
    static QString keyFor(unsigned uid, const QString& display);

    // Claims the booth for this process, or asks the process that has it to come to the front.
    // A process that has the lock but does not answer yet (it started at the same moment and is
    // still starting up) is given up to `patience` to answer.
    Claim claim(std::chrono::milliseconds patience = std::chrono::seconds(10));

signals:
    // Another start asked the running booth to come to the front. Requests that come close
    // together give one signal.
    void activationRequested();

private:
    QString m_lockPath;
    QString m_serverName;
    QLockFile m_lock;
    std::unique_ptr<GuardServer> m_server;
};
