#include "shell/app/guardserver.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLocalSocket>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QByteArray kActivate = QByteArrayLiteral("activate\n");
const QByteArray kActivated = QByteArrayLiteral("activated\n");
// A request is one short line; a client that sends more without a newline is dropped.
constexpr qsizetype kMaxLine = 64;
// Clients served at once; a new one beyond these pushes out the oldest.
constexpr size_t kMaxClients = 8;
// A client has this long to send its request.
constexpr qint64 kClientLifeMs = 1000;
constexpr int kSweepMs = 200;
// Connections waiting to be accepted; more wait in connect() until there is room.
constexpr int kBacklog = 32;
// Accepts per turn of the event loop, so that a stream of connections leaves the window its turns.
constexpr int kAcceptsPerTurn = 64;
// How long accepting rests when the process has no descriptor left and no client to give one back.
constexpr int kAcceptPauseMs = 100;
// Bringing the booth to the front at most this often, however many requests come.
constexpr int kActivationGapMs = 250;

} // namespace

// A connection and its request so far; ending it closes the connection.
struct GuardServer::Client
{
    explicit Client(int socket) : fd(socket) { age.start(); }

    fw::UniqueFd fd;
    // Declared after the descriptor it watches, so that it goes first.
    std::unique_ptr<QSocketNotifier> notifier;
    QByteArray line;
    QElapsedTimer age;
};

GuardServer::GuardServer(std::function<void()> activate) : m_activate(std::move(activate))
{
    m_resume.setSingleShot(true);
    m_resume.setInterval(kAcceptPauseMs);
    QObject::connect(&m_resume, &QTimer::timeout, [this] {
        m_listening->setEnabled(true);
        acceptClients();
    });
    m_sweep.setInterval(kSweepMs);
    QObject::connect(&m_sweep, &QTimer::timeout, [this] { dropExpiredClients(); });
    m_activation.setSingleShot(true);
    QObject::connect(&m_activation, &QTimer::timeout, [this] {
        m_lastActivation.start();
        m_activate();
    });
}

GuardServer::~GuardServer()
{
    m_clients.clear();
    if (m_listener.isValid()) {
        m_listening.reset();
        m_listener.reset();
        ::unlink(m_path.constData());
    }
}

QString GuardServer::listen(const QString& path)
{
    m_path = QFile::encodeName(path);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (m_path.size() >= qsizetype(sizeof address.sun_path))
        return QStringLiteral("the socket's name %1 is too long").arg(path);
    std::copy(m_path.begin(), m_path.end(), address.sun_path);
    fw::UniqueFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!listener.isValid())
        return qt_error_string(errno);
    ::unlink(m_path.constData());
    if (::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener.get(), kBacklog) != 0)
        return qt_error_string(errno);
    m_listener = std::move(listener);
    m_listening = std::make_unique<QSocketNotifier>(m_listener.get(), QSocketNotifier::Read);
    QObject::connect(m_listening.get(), &QSocketNotifier::activated, [this] { acceptClients(); });
    return {};
}

bool GuardServer::activateRunning(const QString& path, const QDeadlineTimer& deadline)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(static_cast<int>(deadline.remainingTime())))
        return false;
    socket.write(kActivate);
    // The running booth answers once it has taken the request, which may be only after its
    // start-up: until then the connection waits in its queue.
    while (!socket.canReadLine() && socket.state() == QLocalSocket::ConnectedState && !deadline.hasExpired())
        socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
    return socket.canReadLine() && socket.readLine(kMaxLine) == kActivated;
}

void GuardServer::acceptClients()
{
    for (int i = 0; i < kAcceptsPerTurn; ++i) {
        const int fd = ::accept4(m_listener.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            addClient(fd);
            continue;
        }
        if (errno == EINTR || errno == ECONNABORTED)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return;
        if ((errno == EMFILE || errno == ENFILE) && !m_clients.empty()) {
            dropClient(m_clients.begin());
            continue;
        }
        m_listening->setEnabled(false);
        m_resume.start();
        return;
    }
}

void GuardServer::addClient(int fd)
{
    if (m_clients.size() >= kMaxClients)
        dropClient(m_clients.begin());
    auto client = std::make_unique<Client>(fd);
    // The request may have come with the connection.
    if (!readRequest(*client))
        return;
    Client* const raw = client.get();
    client->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(client->notifier.get(), &QSocketNotifier::activated, [this, raw] {
        if (!readRequest(*raw))
            removeClient(raw);
    });
    m_clients.push_back(std::move(client));
    if (!m_sweep.isActive())
        m_sweep.start();
}

// Reads what `client` has sent; false when it is done with: its request answered, or too long, or
// the client gone.
bool GuardServer::readRequest(Client& client)
{
    char buffer[kMaxLine + 1];
    for (;;) {
        const auto room = static_cast<size_t>(kMaxLine + 1 - client.line.size());
        const ssize_t got = ::recv(client.fd.get(), buffer, room, MSG_DONTWAIT);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK;
        if (got == 0)
            return false;
        client.line.append(buffer, got);
        const qsizetype end = client.line.indexOf('\n');
        if (end >= 0) {
            if (client.line.first(end + 1) == kActivate) {
                ::send(client.fd.get(), kActivated.constData(), size_t(kActivated.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
                requestActivation();
            }
            return false;
        }
        if (client.line.size() > kMaxLine)
            return false;
    }
}

// Ends a client; a request it has sent in full is answered first.
void GuardServer::dropClient(Clients::iterator client)
{
    readRequest(**client);
    m_clients.erase(client);
    if (m_clients.empty())
        m_sweep.stop();
}

void GuardServer::removeClient(const Client* client)
{
    const auto found = std::find_if(m_clients.begin(), m_clients.end(),
                                    [client](const std::unique_ptr<Client>& c) { return c.get() == client; });
    if (found != m_clients.end())
        m_clients.erase(found);
    if (m_clients.empty())
        m_sweep.stop();
}

void GuardServer::dropExpiredClients()
{
    while (!m_clients.empty() && m_clients.front()->age.hasExpired(kClientLifeMs))
        dropClient(m_clients.begin());
}

// The booth comes to the front on the next turn of the event loop, or, if it came to the front just
// now, once kActivationGapMs have passed since; requests in between add nothing.
void GuardServer::requestActivation()
{
    if (m_activation.isActive())
        return;
    const qint64 since = m_lastActivation.isValid() ? m_lastActivation.elapsed() : kActivationGapMs;
    m_activation.start(static_cast<int>(std::max<qint64>(0, kActivationGapMs - since)));
}
