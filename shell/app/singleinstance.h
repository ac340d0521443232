#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

class QLocalServer;
class QLocalSocket;

// One booth per user and display. The first process holds a lock file and listens on a local socket
// beside it; a later one finds the lock held and sends "activate" over the socket instead of opening
// a second set of windows. The lock belongs to a live process: one that crashed leaves a lock and a
// socket that the next start recognises as stale and takes over.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Claim
    {
        First,     // this process runs the booth
        Activated, // a running booth was asked to come to the front; this process ends
        NoAnswer   // a running booth holds the lock but did not answer
    };

    // `directory` holds the lock and the socket; `key` names the booth (see keyFor()).
    SingleInstance(const QString& directory, const QString& key);
    ~SingleInstance() override;

    // The name of the booth of user `uid` on `display`: screens of one X display (":0", ":0.0")
    // share it, other displays do not.
    static QString keyFor(unsigned uid, const QString& display);
    // The user's runtime folder (XDG_RUNTIME_DIR), or the temporary folder where there is none.
    static QString runtimeDirectory();

    // Claims the booth for this process, or asks the process that has it to come to the front.
    // A process that has the lock but is not listening yet (it started at the same moment) is given
    // up to `patience` to answer.
    Claim claim(std::chrono::milliseconds patience = std::chrono::seconds(10));

    QString lockPath() const { return m_lockPath; }
    QString serverName() const { return m_serverName; }

signals:
    // Another start asked the running booth to come to the front.
    void activationRequested();

private:
    bool listen();
    bool sendActivate() const;
    void readRequests(QLocalSocket* socket);

    QString m_lockPath;
    QString m_serverName;
    QLockFile m_lock;
    std::unique_ptr<QLocalServer> m_server;
};
