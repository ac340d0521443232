#pragma once

#include "shell/framework/files/uniquefd.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>

class QDeadlineTimer;
class QSocketNotifier;

// The socket of the running booth, and the request that a later start sends it: "activate", one
// line, answered with "activated" once the booth has taken it. Written on plain sockets rather than
// with QLocalServer because QLocalServer closes its listening socket for good on any failed
// accept(), such as one for want of a descriptor when many clients connect, and bounds neither its
// clients nor what they send. Here a failed accept never closes anything: a descriptor is taken
// back from the oldest client, or accepting rests a moment while connections wait in the queue. Only
// a few clients are served at once, each for a short while and for one short request.
class GuardServer
{
public:
    // `activate` brings the booth to the front; it runs on a later turn of the event loop.
    explicit GuardServer(std::function<void()> activate);
    ~GuardServer();
    GuardServer(const GuardServer&) = delete;
    GuardServer& operator=(const GuardServer&) = delete;

    // Listens on `path`, replacing whatever is there: the caller holds the guard's lock, so a
    // socket left there is a crashed owner's. Says why it cannot; empty when it listens.
    QString listen(const QString& path);

    // Asks the booth that listens on `path` to come to the front; true once it has answered.
    static bool activateRunning(const QString& path, const QDeadlineTimer& deadline);

private:
    struct Client;
    using Clients = std::deque<std::unique_ptr<Client>>;

    void acceptClients();
    void addClient(int fd);
    bool readRequest(Client& client);
    void dropClient(Clients::iterator client);
    void removeClient(const Client* client);
    void dropExpiredClients();
    void requestActivation();

    std::function<void()> m_activate;
    QByteArray m_path;
    fw::UniqueFd m_listener;
    std::unique_ptr<QSocketNotifier> m_listening;
    Clients m_clients; // oldest first
    QTimer m_resume;
    QTimer m_sweep;
    QTimer m_activation;
    QElapsedTimer m_lastActivation;
};
