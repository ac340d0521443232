#include "shell/app/singleinstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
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

// The socket of the running booth. Written on plain sockets rather than with QLocalServer because
// QLocalServer closes its listening socket for good on any failed accept(), such as one for want of
// a descriptor when many clients connect, and bounds neither its clients nor what they send.
// Here a failed accept never closes anything: a descriptor is taken back from the oldest client,
// or accepting rests a moment while connections wait in the queue. At most kMaxClients are served
// at once, each for at most kClientLifeMs, each for one request of at most kMaxLine bytes.
class GuardServer
{
public:
    explicit GuardServer(std::function<void()> activate) : m_activate(std::move(activate))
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

    ~GuardServer()
    {
        m_clients.clear();
        if (m_listener >= 0) {
            m_listening.reset();
            ::close(m_listener);
            ::unlink(m_path.constData());
        }
    }

    GuardServer(const GuardServer&) = delete;
    GuardServer& operator=(const GuardServer&) = delete;

    // Listens on `path`, replacing whatever is there. Says why it cannot; empty when it listens.
    QString listen(const QString& path)
    {
        m_path = QFile::encodeName(path);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        if (m_path.size() >= qsizetype(sizeof address.sun_path))
            return QStringLiteral("the socket's name %1 is too long").arg(path);
        std::copy(m_path.begin(), m_path.end(), address.sun_path);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return qt_error_string(errno);
        // The caller holds the lock: a socket left here is a crashed owner's.
        ::unlink(m_path.constData());
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(fd, kBacklog) != 0) {
            const int error = errno;
            ::close(fd);
            return qt_error_string(error);
        }
        m_listener = fd;
        m_listening = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(m_listening.get(), &QSocketNotifier::activated, [this] { acceptClients(); });
        return {};
    }

private:
    // A connection and its request so far; ending it closes the connection.
    struct Client
    {
        explicit Client(int socket) : fd(socket) { age.start(); }
        ~Client()
        {
            notifier.reset();
            ::close(fd);
        }
        Client(const Client&) = delete;
        Client& operator=(const Client&) = delete;

        int fd;
        std::unique_ptr<QSocketNotifier> notifier;
        QByteArray line;
        QElapsedTimer age;
    };
    using Clients = std::deque<std::unique_ptr<Client>>;

    void acceptClients()
    {
        for (int i = 0; i < kAcceptsPerTurn; ++i) {
            const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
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

    void addClient(int fd)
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

    // Reads what `client` has sent; false when it is done with: its request answered, or too long,
    // or the client gone.
    bool readRequest(Client& client)
    {
        char buffer[kMaxLine + 1];
        for (;;) {
            const auto room = static_cast<size_t>(kMaxLine + 1 - client.line.size());
            const ssize_t got = ::recv(client.fd, buffer, room, MSG_DONTWAIT);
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
                    ::send(client.fd, kActivated.constData(), size_t(kActivated.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
                    requestActivation();
                }
                return false;
            }
            if (client.line.size() > kMaxLine)
                return false;
        }
    }

    // Ends a client; a request it has sent in full is answered first.
    void dropClient(Clients::iterator client)
    {
        readRequest(**client);
        m_clients.erase(client);
        if (m_clients.empty())
            m_sweep.stop();
    }

    void removeClient(const Client* client)
    {
        for (auto it = m_clients.begin(); it != m_clients.end(); ++it) {
            if (it->get() == client) {
                m_clients.erase(it);
                break;
            }
        }
        if (m_clients.empty())
            m_sweep.stop();
    }

    void dropExpiredClients()
    {
        while (!m_clients.empty() && m_clients.front()->age.hasExpired(kClientLifeMs))
            dropClient(m_clients.begin());
    }

    // The booth comes to the front on the next turn of the event loop, or, if it came to the front
    // just now, once kActivationGapMs have passed since; requests in between add nothing.
    void requestActivation()
    {
        if (m_activation.isActive())
            return;
        const qint64 since = m_lastActivation.isValid() ? m_lastActivation.elapsed() : kActivationGapMs;
        m_activation.start(static_cast<int>(std::max<qint64>(0, kActivationGapMs - since)));
    }

    std::function<void()> m_activate;
    QByteArray m_path;
    int m_listener = -1;
    std::unique_ptr<QSocketNotifier> m_listening;
    Clients m_clients; // oldest first
    QTimer m_resume;
    QTimer m_sweep;
    QTimer m_activation;
    QElapsedTimer m_lastActivation;
};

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
        found = usable(cache + QStringLiteral("/framebooth-") + safeForFileName(QSysInfo::machineHostName()));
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
        if (sendActivate(deadline))
            return Claim::Activated;
        if (deadline.hasExpired())
            return Claim::NoAnswer;
        // The owner is between taking the lock and listening, or has just ended.
        QThread::msleep(20);
    }
}

bool SingleInstance::sendActivate(const QDeadlineTimer& deadline) const
{
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(static_cast<int>(deadline.remainingTime())))
        return false;
    socket.write(kActivate);
    // The running booth answers once it has taken the request, which may be only after its
    // start-up: until then the connection waits in its queue.
    while (!socket.canReadLine() && socket.state() == QLocalSocket::ConnectedState && !deadline.hasExpired())
        socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
    return socket.canReadLine() && socket.readLine(kMaxLine) == kActivated;
}
