// Where the one-booth guard keeps its lock and socket: only in a folder that is this user's alone,
// whatever the runtime folder is and whatever others have put in the temporary folder. And the
// real booth with its guard: no client of its socket, however many or however talkative, keeps it
// from answering the next start.
#include "boothprocess.h"
#include "shell/app/guardfolder.h"
#include "shell/app/singleinstance.h"

#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>
#include <vector>

#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace boothprocess;

namespace {

constexpr int kAnswerMs = 1000; // how soon the running booth answers a start, whatever came before

constexpr uid_t kOtherUser = 65534; // "nobody"

bool makeFolder(const QString& path, mode_t mode)
{
    const QByteArray name = QFile::encodeName(path);
    return ::mkdir(name.constData(), 0700) == 0 && ::chmod(name.constData(), mode) == 0;
}

bool giveAway(const QString& path)
{
    return ::lchown(QFile::encodeName(path).constData(), kOtherUser, kOtherUser) == 0;
}

// The address of the Unix socket at `path`.
sockaddr_un socketAddress(const QString& path)
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    qstrncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof address.sun_path);
    return address;
}

// Sockets of the test's own, closed when it lets go of them.
class Sockets
{
public:
    Sockets() = default;
    ~Sockets()
    {
        for (const int fd : m_fds)
            ::close(fd);
    }
    Sockets(const Sockets&) = delete;
    Sockets& operator=(const Sockets&) = delete;

    // Connects a new socket to `path`, waiting up to 10 s for room in the listener's queue. The
    // descriptor, or -1 with errno set.
    int connectTo(const QString& path)
    {
        const sockaddr_un address = socketAddress(path);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return -1;
        m_fds.push_back(fd);
        const timeval wait = {10, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        return ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ? fd : -1;
    }
    const std::vector<int>& fds() const { return m_fds; }

private:
    std::vector<int> m_fds;
};

// What went out over a socket, and why sending stopped (0 when all of it went).
struct Sent
{
    qint64 bytes = 0;
    int error = 0;
};

// Sends `chunk` over `fd` again and again until `total` bytes went out or sending failed.
Sent sendRepeatedly(int fd, const QByteArray& chunk, qint64 total)
{
    Sent sent;
    while (sent.bytes < total) {
        const ssize_t n =
            ::send(fd, chunk.constData(), size_t(std::min<qint64>(chunk.size(), total - sent.bytes)), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            sent.error = n < 0 ? errno : EPIPE;
            break;
        }
        sent.bytes += n;
    }
    return sent;
}

// Waits until the other end has closed every socket of `fds`, calling `meanwhile` now and then;
// false when one is still open at the deadline.
bool allClosedByPeer(const std::vector<int>& fds, int deadlineMs, const std::function<void()>& meanwhile = {})
{
    std::vector<pollfd> open;
    for (const int fd : fds)
        open.push_back({fd, POLLIN, 0});
    const QDeadlineTimer deadline(deadlineMs);
    while (!open.empty() && !deadline.hasExpired()) {
        if (::poll(open.data(), open.size(), 100) < 0 && errno != EINTR)
            return false;
        if (meanwhile)
            meanwhile();
        std::erase_if(open, [](const pollfd& p) {
            char buffer[64];
            return p.revents != 0 && ::recv(p.fd, buffer, sizeof buffer, MSG_DONTWAIT) <= 0;
        });
    }
    return open.empty();
}

// The running booth's answer to a request to come to the front, as far as it came within `ms`.
QByteArray askToFront(const QString& socketPath, int ms)
{
    const QDeadlineTimer deadline(ms);
    Sockets sockets;
    const int fd = sockets.connectTo(socketPath);
    if (fd < 0 || ::send(fd, "activate\n", 9, MSG_NOSIGNAL) != 9)
        return {};
    QByteArray answer;
    while (!answer.contains('\n') && !deadline.hasExpired()) {
        pollfd readable = {fd, POLLIN, 0};
        if (::poll(&readable, 1, static_cast<int>(deadline.remainingTime())) <= 0)
            continue;
        char buffer[64];
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got <= 0)
            break;
        answer.append(buffer, got);
    }
    return deadline.hasExpired() ? QByteArray() : answer;
}

// The number of descriptors that process `pid` has open.
int openDescriptors(qint64 pid)
{
    return static_cast<int>(QDir(QStringLiteral("/proc/%1/fd").arg(pid))
                                .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                                .size());
}

// The resident memory of process `pid`, in KiB.
qint64 residentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// What another user leaves where the guard would make its folder: the folder, a lock file in it and
// a socket that listens and never answers. The socket listens as long as the squatter lives.
class Squatter
{
public:
    static constexpr uid_t kUid = 65534; // "nobody"

    Squatter(const QString& folder, const QString& key)
    {
        const QByteArray name = QFile::encodeName(folder);
        if (::mkdir(name.constData(), 0700) != 0)
            return;
        QFile lock(folder + u'/' + key + QStringLiteral(".lock"));
        if (!lock.open(QIODevice::WriteOnly) || lock.write(QByteArray::number(::getpid()) + "\nframebooth\n") < 0)
            return;
        lock.close();
        const QString socketPath = folder + u'/' + key + QStringLiteral(".socket");
        const sockaddr_un address = socketAddress(socketPath);
        m_socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        m_ready = ::bind(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                  ::listen(m_socket, 4) == 0 &&
                  ::lchown(QFile::encodeName(lock.fileName()).constData(), kUid, kUid) == 0 &&
                  ::lchown(QFile::encodeName(socketPath).constData(), kUid, kUid) == 0 &&
                  ::lchown(name.constData(), kUid, kUid) == 0;
        m_entries = QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    }
    ~Squatter()
    {
        if (m_socket >= 0)
            ::close(m_socket);
    }
    Squatter(const Squatter&) = delete;
    Squatter& operator=(const Squatter&) = delete;

    bool ready() const { return m_ready; }
    // The names in the squatter's folder when it was made.
    const QStringList& entries() const { return m_entries; }

private:
    int m_socket = -1;
    bool m_ready = false;
    QStringList m_entries;
};

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void guardFolder_data();
    void guardFolder();
    void guardHolds_data();
    void guardHolds();

private:
    // What the clients of the guard's socket at `socketPath` do to the booth `pid` in guardHolds().
    void openIdleClients(qint64 pid, const QString& socketPath);
    void sendHugeLine(qint64 pid, const QString& socketPath);
    void floodWithRequests(const QString& socketPath);

    xcb_connection_t* m_x = nullptr;
};

void TestSingleInstance::initTestCase()
{
    m_x = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    QVERIFY(m_x);
}

void TestSingleInstance::guardFolder_data()
{
    QTest::addColumn<QString>("runtime"); // what XDG_RUNTIME_DIR names
    QTest::addColumn<QString>("name");    // what stands at the guard's name in the temporary folder
    QTest::addColumn<bool>("cacheBlocked");
    QTest::addColumn<QString>("chosen"); // "runtime", "temp", "cache", or "" for none
    QTest::addColumn<QString>("notice");

    const QString kept = QStringLiteral(", so the booth's lock and socket are kept in ");
    QTest::newRow("private runtime folder") << "private"
                                            << "free" << false << "runtime" << QString();
    QTest::newRow("no runtime folder") << "unset"
                                       << "free" << false << "temp" << QString();
    QTest::newRow("runtime folder open to others")
        << "open"
        << "free" << false << "temp"
        << "XDG_RUNTIME_DIR (@runtime) is open to other users" + kept + "@temp";
    QTest::newRow("runtime folder open to its group")
        << "group"
        << "free" << false << "temp"
        << "XDG_RUNTIME_DIR (@runtime) is open to other users" + kept + "@temp";
    QTest::newRow("runtime folder that is a link") << "link"
                                                   << "free" << false << "temp"
                                                   << "XDG_RUNTIME_DIR (@runtime) is a link" + kept + "@temp";
    QTest::newRow("runtime folder of another user")
        << "other user"
        << "free" << false << "temp"
        << "XDG_RUNTIME_DIR (@runtime) belongs to another user" + kept + "@temp";
    QTest::newRow("runtime folder that does not exist") << "missing"
                                                        << "free" << false << "temp"
                                                        << "XDG_RUNTIME_DIR (@runtime) does not exist" + kept + "@temp";
    QTest::newRow("runtime folder in a folder others may change")
        << "in open folder"
        << "free" << false << "temp"
        << "XDG_RUNTIME_DIR (@runtime) lies in @base/shared, which others may change" + kept + "@temp";
    QTest::newRow("temporary folder named through a link") << "unset"
                                                           << "free, through a link" << false << "temp" << QString();
    QTest::newRow("folder of an earlier booth") << "unset"
                                                << "own" << false << "temp" << QString();
    QTest::newRow("name taken by another user") << "unset"
                                                << "other user" << false << "cache"
                                                << "@temp belongs to another user" + kept + "@cache";
    QTest::newRow("name taken by a link") << "unset"
                                          << "link" << false << "cache"
                                          << "@temp is a link" + kept + "@cache";
    QTest::newRow("name taken by a file") << "unset"
                                          << "file" << false << "cache"
                                          << "@temp is not a folder" + kept + "@cache";
    QTest::newRow("name taken by a folder open to others") << "unset"
                                                           << "open" << false << "cache"
                                                           << "@temp is open to other users" + kept + "@cache";
    QTest::newRow("temporary folder without the sticky bit")
        << "unset"
        << "not sticky" << false << "cache"
        << "@temp lies in @base/tmp, which others may change" + kept + "@cache";
    QTest::newRow("open runtime folder and name taken")
        << "open"
        << "link" << false << "cache"
        << "XDG_RUNTIME_DIR (@runtime) is open to other users and @temp is a link" + kept + "@cache";
    QTest::newRow("no private folder anywhere")
        << "open"
        << "link" << true << ""
        << "XDG_RUNTIME_DIR (@runtime) is open to other users, @temp is a link and @cache cannot be made: Not a "
           "directory, so no folder is private to this user and a second start will open a second booth";
}

void TestSingleInstance::guardFolder()
{
    QFETCH(QString, runtime);
    QFETCH(QString, name);
    QFETCH(bool, cacheBlocked);
    QFETCH(QString, chosen);
    QFETCH(QString, notice);

    const bool root = ::getuid() == 0;
    if (!root && (runtime == "other user" || name == "other user"))
        QSKIP("a folder of another user needs root to make");
    const auto uid = static_cast<unsigned>(::getuid());

    QTemporaryDir base;
    QVERIFY(base.isValid());
    // A temporary folder as /tmp is, and the user's cache folder.
    const QString tmp = base.filePath("tmp");
    QVERIFY(makeFolder(tmp, name == "not sticky" ? 0777 : 01777));
    const QString cache = base.filePath("cache");
    if (cacheBlocked) {
        QFile file(cache);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    QString runtimePath = base.filePath("run");
    if (runtime == "unset")
        runtimePath.clear();
    else if (runtime == "private")
        QVERIFY(makeFolder(runtimePath, 0700));
    else if (runtime == "open")
        QVERIFY(makeFolder(runtimePath, 0777));
    else if (runtime == "group")
        QVERIFY(makeFolder(runtimePath, 0750));
    else if (runtime == "link")
        QVERIFY(makeFolder(base.filePath("real"), 0700) && QFile::link(base.filePath("real"), runtimePath));
    else if (runtime == "other user")
        QVERIFY(makeFolder(runtimePath, 0700) && giveAway(runtimePath));
    else if (runtime == "in open folder")
        QVERIFY(makeFolder(base.filePath("shared"), 0777) &&
                makeFolder(runtimePath = base.filePath("shared/run"), 0700));

    const QString temp = tmp + QStringLiteral("/framebooth-%1").arg(uid);
    if (name == "own") {
        QVERIFY(makeFolder(temp, 0700));
    } else if (name == "other user") {
        QVERIFY(makeFolder(temp, 0700) && giveAway(temp));
    } else if (name == "link") {
        // Planted where the guard would make its folder, pointing at a folder that looks right.
        QVERIFY(makeFolder(base.filePath("planted"), 0700) && QFile::link(base.filePath("planted"), temp));
    } else if (name == "file") {
        QFile file(temp);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (name == "open") {
        QVERIFY(makeFolder(temp, 0777));
    }

    // The guard gives the path without links.
    const QString tempGiven = name.endsWith("through a link") ? base.filePath("tmp-link") : tmp;
    if (tempGiven != tmp)
        QVERIFY(QFile::link(tmp, tempGiven));
    const QString cached = cache + QStringLiteral("/framebooth-") + QSysInfo::machineHostName();
    const QString expected = chosen == "runtime" ? runtimePath
                             : chosen == "temp"  ? temp
                             : chosen == "cache" ? cached
                                                 : QString();
    const GuardFolder folder = GuardFolder::choose(runtimePath, tempGiven, cache, uid);
    QCOMPARE(folder.path, expected);
    notice.replace("@runtime", runtimePath).replace("@temp", temp).replace("@cache", cached);
    QCOMPARE(folder.notice, notice.replace("@base", base.path()));

    if (!expected.isEmpty()) {
        // The chosen folder is a real folder of this user that no one else may enter.
        struct stat st = {};
        QCOMPARE(::lstat(QFile::encodeName(expected).constData(), &st), 0);
        QVERIFY(S_ISDIR(st.st_mode));
        QCOMPARE(st.st_uid, uid);
        QCOMPARE(st.st_mode & 0777, 0700u);
    }
    // Nothing is made where the guard does not go.
    if (chosen == "runtime")
        QCOMPARE(QFileInfo::exists(temp), name != "free");
    if (chosen == "runtime" || chosen == "temp")
        QVERIFY(!QFileInfo::exists(cache));
}

void TestSingleInstance::guardHolds_data()
{
    QTest::addColumn<QString>("runtime"); // the runtime folder: "private", "open" (mode 0777) or "unset"
    QTest::addColumn<bool>("squatted");   // another user has taken the guard's name in the temporary folder
    QTest::addColumn<QString>("abuse");   // what clients of the socket do before the next start
    QTest::addColumn<QString>("kept");    // where the lock and the socket are: "runtime", "temp" or "cache"
    QTest::addColumn<QString>("err");     // a line that the running booth's standard error holds

    const QString kept = QStringLiteral(", so the booth's lock and socket are kept in ");
    QTest::newRow("no runtime folder") << "unset" << false << ""
                                       << "temp" << QString();
    QTest::newRow("runtime folder others may write")
        << "open" << false << ""
        << "temp"
        << "framebooth: XDG_RUNTIME_DIR (@runtime) is open to other users" + kept + "@temp";
    QTest::newRow("name squatted by another user with a lock and a socket")
        << "unset" << true << ""
        << "cache"
        << "framebooth: @temp belongs to another user" + kept + "@cache";
    QTest::newRow("2000 idle clients past the descriptor limit") << "private" << false << "idle clients"
                                                                 << "runtime" << QString();
    QTest::newRow("768 MiB without a newline") << "private" << false << "huge line"
                                               << "runtime" << QString();
    QTest::newRow("300,000 activate lines") << "private" << false << "activate flood"
                                            << "runtime" << QString();
}

void TestSingleInstance::guardHolds()
{
    QFETCH(QString, runtime);
    QFETCH(bool, squatted);
    QFETCH(QString, abuse);
    QFETCH(QString, kept);
    QFETCH(QString, err);

    if (squatted && ::getuid() != 0)
        QSKIP("a folder of another user needs root to make");
    // The test holds all its idle clients open at once; its own limit is put back afterwards.
    rlimit own = {};
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &own), 0);
    const auto restoreLimit = qScopeGuard([own] { ::setrlimit(RLIMIT_NOFILE, &own); });
    if (const rlim_t needed = 2200; abuse == "idle clients" && own.rlim_cur < needed) {
        if (own.rlim_max < needed)
            QSKIP("the test needs 2200 descriptors");
        const rlimit raised = {needed, own.rlim_max};
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &raised), 0);
    }

    // A temporary folder as /tmp is, the user's cache folder, and the runtime folder.
    QTemporaryDir base;
    QVERIFY(base.isValid());
    const QString tmp = base.filePath("tmp");
    QVERIFY(QDir().mkdir(tmp) && ::chmod(QFile::encodeName(tmp).constData(), 01777) == 0);
    const QString cache = base.filePath("cache");
    const QString runtimePath = base.filePath("run");
    QStringList environment = {"TMPDIR=" + tmp, "XDG_CACHE_HOME=" + cache};
    if (runtime == "unset") {
        environment << "XDG_RUNTIME_DIR";
    } else {
        QVERIFY(QDir().mkdir(runtimePath));
        QCOMPARE(::chmod(QFile::encodeName(runtimePath).constData(), runtime == "open" ? 0777 : 0700), 0);
        environment << "XDG_RUNTIME_DIR=" + runtimePath;
    }
    const auto uid = static_cast<unsigned>(::getuid());
    const QString key = SingleInstance::keyFor(uid, qEnvironmentVariable("DISPLAY"));
    const QString temp = tmp + QStringLiteral("/framebooth-%1").arg(uid);
    const QString cached = cache + QStringLiteral("/framebooth-") + QSysInfo::machineHostName();
    std::unique_ptr<Squatter> squatter;
    if (squatted) {
        squatter = std::make_unique<Squatter>(temp, key);
        QVERIFY(squatter->ready());
    }

    const auto first = startBooth({}, environment);
    if (!waitForBooth(*first, m_x)) {
        const QString state = first->state() == QProcess::NotRunning
                                  ? QStringLiteral("it ended with status %1").arg(first->exitCode())
                                  : QStringLiteral("it still runs");
        QFAIL(qPrintable(QStringLiteral("no booth window; %1; standard error: %2")
                             .arg(state, QString::fromLocal8Bit(first->readAllStandardError()))));
    }
    if (!err.isEmpty()) {
        err.replace("@runtime", runtimePath).replace("@temp", temp).replace("@cache", cached);
        QString got;
        QTRY_VERIFY2_WITH_TIMEOUT(
            (got += QString::fromLocal8Bit(first->readAllStandardError())).split(u'\n').contains(err), qPrintable(got),
            kStartCapMs);
    }
    const QString folder = kept == "runtime" ? runtimePath : kept == "temp" ? temp : cached;
    const QString socketPath = folder + u'/' + key + QStringLiteral(".socket");
    QVERIFY(QFileInfo::exists(folder + u'/' + key + QStringLiteral(".lock")));
    QVERIFY(QFileInfo::exists(socketPath));
    // Nothing of the guard lies where others could remove it.
    if (runtime == "open") {
        QVERIFY(!QFileInfo::exists(runtimePath + u'/' + key + QStringLiteral(".lock")));
        QVERIFY(!QFileInfo::exists(runtimePath + u'/' + key + QStringLiteral(".socket")));
    }

    // The booth has finished starting: its event loop runs.
    QCOMPARE(askToFront(socketPath, kStartCapMs), QByteArray("activated\n"));

    if (abuse == "idle clients")
        openIdleClients(first->processId(), socketPath);
    else if (abuse == "huge line")
        sendHugeLine(first->processId(), socketPath);
    else if (abuse == "activate flood")
        floodWithRequests(socketPath);
    if (QTest::currentTestFailed())
        return;

    // The running booth answers at once, and the next start brings it to the front and says so.
    QCOMPARE(askToFront(socketPath, kAnswerMs), QByteArray("activated\n"));
    const auto second = startBooth({}, environment);
    QVERIFY(second->waitForFinished(kStartCapMs));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    const QStringList secondErr = QString::fromLocal8Bit(second->readAllStandardError()).split(u'\n');
    QVERIFY2(secondErr.contains(kBroughtToFront), qPrintable(secondErr.join(u'\n')));
    QCOMPARE(second->exitCode(), SingleInstance::BroughtToFrontStatus);
    QCOMPARE(first->state(), QProcess::Running);
    QCOMPARE(count(viewableWindows(m_x), kBooth), 1);
    if (squatter)
        QCOMPARE(QDir(temp).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), squatter->entries());
}

void TestSingleInstance::openIdleClients(qint64 pid, const QString& socketPath)
{
    // With descriptors to spare, the booth still serves only a few clients at once.
    const int used = openDescriptors(pid);
    QVERIFY(used > 0);
    {
        Sockets some;
        for (int i = 0; i < 100; ++i)
            QVERIFY(some.connectTo(socketPath) >= 0);
        int most = 0;
        QVERIFY2(allClosedByPeer(some.fds(), kStartCapMs, [&] { most = std::max(most, openDescriptors(pid)); }),
                 "the booth keeps idle clients");
        // The 8 clients served at once, and one just taken that pushes out the oldest.
        QVERIFY2(most <= used + 8 + 1,
                 qPrintable(QStringLiteral("%1 descriptors open, %2 before").arg(most).arg(used)));
    }

    // Left only a few descriptors more than it has open, fewer than the clients it serves at once,
    // the booth runs out of descriptors.
    rlimit limit = {};
    QCOMPARE(::prlimit(pid_t(pid), RLIMIT_NOFILE, nullptr, &limit), 0);
    limit.rlim_cur = rlim_t(used) + 3;
    QCOMPARE(::prlimit(pid_t(pid), RLIMIT_NOFILE, &limit, nullptr), 0);

    // A booth that stopped accepting, or accepted only as idle clients leave, would keep most of
    // them waiting far longer than this.
    const QDeadlineTimer deadline(kStartCapMs);
    Sockets idle;
    for (int i = 0; i < 2000; ++i) {
        QVERIFY2(idle.connectTo(socketPath) >= 0,
                 qPrintable(QStringLiteral("connection %1 of 2000: %2").arg(i + 1).arg(qt_error_string(errno))));
        QVERIFY2(!deadline.hasExpired(), qPrintable(QStringLiteral("only %1 of 2000 clients got in").arg(i + 1)));
    }
    // Each is let go in the end: pushed out by newer ones, or dropped for saying nothing.
    QVERIFY2(allClosedByPeer(idle.fds(), kStartCapMs), "the booth keeps idle clients");
}

void TestSingleInstance::sendHugeLine(qint64 pid, const QString& socketPath)
{
    const qint64 residentBefore = residentKiB(pid);
    Sockets talker;
    const int fd = talker.connectTo(socketPath);
    QVERIFY(fd >= 0);
    const qint64 total = qint64(768) << 20;
    const Sent sent = sendRepeatedly(fd, QByteArray(1 << 20, 'x'), total);
    // The booth hangs up after a line's worth, long before the end.
    QVERIFY2(
        sent.bytes < total && (sent.error == EPIPE || sent.error == ECONNRESET),
        qPrintable(QStringLiteral("%1 bytes went out, then: %2").arg(sent.bytes).arg(qt_error_string(sent.error))));
    const qint64 grown = residentKiB(pid) - residentBefore;
    QVERIFY2(grown < 64 * 1024, qPrintable(QStringLiteral("the booth grew by %1 KiB").arg(grown)));
}

void TestSingleInstance::floodWithRequests(const QString& socketPath)
{
    // One client, one request: the booth answers the first line and hangs up on the others.
    Sockets flood;
    const int fd = flood.connectTo(socketPath);
    QVERIFY(fd >= 0);
    const QByteArray lines = QByteArray("activate\n").repeated(300000);
    const Sent sent = sendRepeatedly(fd, lines, lines.size());
    QVERIFY2(sent.bytes < lines.size(),
             qPrintable(QStringLiteral("the booth read all %1 lines").arg(lines.size() / 9)));
    char answer[64] = {};
    QCOMPARE(QByteArray(answer, int(std::max<ssize_t>(0, ::recv(fd, answer, sizeof answer, 0)))),
             QByteArray("activated\n"));

    // Many clients, each with its request, all answered and let go.
    Sockets many;
    for (int i = 0; i < 2000; ++i) {
        const int client = many.connectTo(socketPath);
        QVERIFY2(client >= 0,
                 qPrintable(QStringLiteral("connection %1 of 2000: %2").arg(i + 1).arg(qt_error_string(errno))));
        ::send(client, "activate\n", 9, MSG_NOSIGNAL);
    }
    QVERIFY2(allClosedByPeer(many.fds(), kStartCapMs), "the booth keeps clients it has answered");
}

QTEST_MAIN(TestSingleInstance)

#include "tst_singleinstance.moc"
