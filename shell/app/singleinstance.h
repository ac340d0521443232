#pragma once

#include <QDeadlineTimer>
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
// takes over. Both live only in a folder that is this user's alone (see guardFolder()), so no other
// user can take the booth's name, remove its lock or talk to its socket.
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

    // Where the lock and the socket live, and why other places were passed over.
    struct Folder
    {
        QString path;   // empty when there is no folder that is the user's alone
        QString notice; // one line for standard error, empty when nothing needs saying
    };

    // `directory` holds the lock and the socket (none: the booth runs unguarded); `key` names the
    // booth (see keyFor()).
    SingleInstance(const QString& directory, const QString& key);
    ~SingleInstance() override;

    // The name of the booth of user `uid` on `display`: screens of one X display (":0", ":0.0")
    // share it, other displays do not.
    static QString keyFor(unsigned uid, const QString& display);

    // The first folder of these that is private to user `uid`: the runtime folder when it is a
    // folder of that user (not a link) that no one else may enter; else "framebooth-<uid>" in the
    // temporary folder, made with mode 0700 where it does not exist; else "framebooth-<host>" in
    // the user's cache folder, likewise. A folder counts as private when it is a real folder owned by
    // `uid` with no access for group and others, and no one else can rename it or any folder above
    // it. The path is given without links, so no one can redirect it later. An empty `runtime` is
    // simply skipped; every other place passed over is named in the notice.
    static Folder guardFolder(const QString& runtime, const QString& temp, const QString& cache, unsigned uid);
    // The same for this process: XDG_RUNTIME_DIR, the temporary folder and the cache folder
    // (XDG_CACHE_HOME or ~/.cache).
    static Folder guardFolder();

    // Claims the booth for this process, or asks the process that has it to come to the front.
    // A process that has the lock but does not answer yet (it started at the same moment and is
    // still starting up) is given up to `patience` to answer.
    Claim claim(std::chrono::milliseconds patience = std::chrono::seconds(10));

    QString lockPath() const { return m_lockPath; }
    QString serverName() const { return m_serverName; }

signals:
    // Another start asked the running booth to come to the front. Requests that come close
    // together give one signal.
    void activationRequested();

private:
    // Asks the booth that listens to come to the front; true once it has answered.
    bool sendActivate(const QDeadlineTimer& deadline) const;

    QString m_lockPath;
    QString m_serverName;
    QLockFile m_lock;
    std::unique_ptr<GuardServer> m_server;
};
