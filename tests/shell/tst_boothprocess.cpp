// The real executable as a desktop starts it: its windows are X11 windows at their places even in a
// Wayland session, and there is one booth per user and display: a second start brings the running
// booth to the front and ends, a crashed booth does not block the next, two displays each get one.
// The guard's lock and socket stay out of other users' reach, and no client of the socket, however
// many or however talkative, keeps the booth from answering the next start.
#include "shell/app/singleinstance.h"

#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QRect kBooth(242, 206, 613, 446);
const QRect kOverlay(267, 231, 241, 181);
constexpr int kStartCapMs = 60000; // a start takes its 2 s splash and more on a busy machine
constexpr int kAnswerMs = 1000;    // how soon the running booth answers a start, whatever came before
const QString kBroughtToFront =
    QStringLiteral("framebooth: another booth already runs on this display; it was brought to the front");

// A top-level window as the X server sees it.
struct XWindow
{
    xcb_window_t id = 0;
    QRect geometry;
    qint64 pid = 0;
};

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, strlen(name), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return result;
}

// The mapped children of the root, bottom to top, with their geometry and owning process.
QList<XWindow> viewableWindows(xcb_connection_t* c)
{
    QList<XWindow> windows;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_atom_t pidAtom = atom(c, "_NET_WM_PID");
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, screen->root), nullptr);
    if (!tree)
        return windows;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        free(attributes);
        xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, children[i]), nullptr);
        xcb_get_property_reply_t* pid =
            xcb_get_property_reply(c, xcb_get_property(c, 0, children[i], pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        if (viewable && geometry) {
            XWindow window{children[i], QRect(geometry->x, geometry->y, geometry->width, geometry->height), 0};
            if (pid && xcb_get_property_value_length(pid) == 4)
                window.pid = *static_cast<const uint32_t*>(xcb_get_property_value(pid));
            windows << window;
        }
        free(pid);
        free(geometry);
    }
    free(tree);
    return windows;
}

// Index in `windows` of the window of `pid` with `geometry` (any process for pid 0); -1 when none.
int find(const QList<XWindow>& windows, const QRect& geometry, qint64 pid = 0)
{
    for (qsizetype i = 0; i < windows.size(); ++i) {
        if (windows[i].geometry == geometry && (pid == 0 || windows[i].pid == pid))
            return static_cast<int>(i);
    }
    return -1;
}

int count(const QList<XWindow>& windows, const QRect& geometry)
{
    return static_cast<int>(
        std::count_if(windows.begin(), windows.end(), [&](const XWindow& w) { return w.geometry == geometry; }));
}

// A private X server for a second display, ended with the test.
class SecondDisplay
{
public:
    SecondDisplay()
    {
        m_server.start(QStringLiteral("Xvfb"),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp")});
        while (m_server.state() != QProcess::NotRunning && !m_server.canReadLine())
            m_server.waitForReadyRead(kStartCapMs);
        const QByteArray number = m_server.readLine().trimmed();
        if (!number.isEmpty())
            m_name = QStringLiteral(":") + QString::fromLatin1(number);
    }
    ~SecondDisplay()
    {
        m_server.terminate();
        m_server.waitForFinished(kStartCapMs);
    }
    const QString& name() const { return m_name; }

private:
    QProcess m_server;
    QString m_name;
};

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

// A booth process, killed and reaped when the test lets go of it.
struct KillBooth
{
    void operator()(QProcess* booth) const
    {
        booth->kill();
        booth->waitForFinished(kStartCapMs);
        delete booth;
    }
};
using Booth = std::unique_ptr<QProcess, KillBooth>;

} // namespace

class TestBoothProcess : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void windowsAtTheirPlaces_data();
    void windowsAtTheirPlaces();
    void secondStartBringsTheBoothToFront();
    void crashedBoothDoesNotBlock();
    void twoStartsAtOnceGiveOneBooth();
    void eachDisplayHasItsBooth();
    void guardHolds_data();
    void guardHolds();

private:
    // A booth process started from the program folder with the test's environment plus `changes`
    // ("NAME=value" sets, "NAME" removes).
    Booth startBooth(const QStringList& arguments = {}, const QStringList& changes = {});
    // Waits until the booth window of `booth` is mapped on `c` (the test's display by default).
    bool waitForBooth(QProcess& booth, xcb_connection_t* c = nullptr);
    // What the clients of the guard's socket at `socketPath` do to the booth `pid` in guardHolds().
    void openIdleClients(qint64 pid, const QString& socketPath);
    void sendHugeLine(qint64 pid, const QString& socketPath);
    void floodWithRequests(const QString& socketPath);

    xcb_connection_t* m_x = nullptr;
    std::unique_ptr<QTemporaryDir> m_runtime;
};

void TestBoothProcess::initTestCase()
{
    m_x = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    QVERIFY(m_x);
}

void TestBoothProcess::init()
{
    // Each test its own runtime folder: locks and sockets of one test never meet the next.
    m_runtime = std::make_unique<QTemporaryDir>();
    QVERIFY(m_runtime->isValid());
}

Booth TestBoothProcess::startBooth(const QStringList& arguments, const QStringList& changes)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime->path());
    for (const QString& change : changes) {
        if (change.contains(u'='))
            env.insert(change.section(u'=', 0, 0), change.section(u'=', 1));
        else
            env.remove(change);
    }
    Booth booth(new QProcess);
    booth->setProcessEnvironment(env);
    booth->setWorkingDirectory(QFileInfo(QStringLiteral(FB_PROGRAM_EXE)).absolutePath());
    booth->start(QStringLiteral(FB_PROGRAM_EXE), arguments);
    booth->waitForStarted(kStartCapMs);
    return booth;
}

bool TestBoothProcess::waitForBooth(QProcess& booth, xcb_connection_t* c)
{
    c = c ? c : m_x;
    QDeadlineTimer deadline(kStartCapMs);
    while (!deadline.hasExpired() && booth.state() == QProcess::Running) {
        if (find(viewableWindows(c), kBooth, booth.processId()) >= 0)
            return true;
        QTest::qWait(50);
    }
    return false;
}

void TestBoothProcess::windowsAtTheirPlaces_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QString>("err"); // a line that standard error holds

    // A Wayland session as a desktop gives it, XWayland beside it; the user chose no Qt platform.
    QTest::newRow("Wayland session with XWayland")
        << QStringList{} << QStringList{"QT_QPA_PLATFORM", "WAYLAND_DISPLAY=wayland-7", "XDG_SESSION_TYPE=wayland"}
        << QString();
    QTest::newRow("X session") << QStringList{} << QStringList{"QT_QPA_PLATFORM", "XDG_SESSION_TYPE=x11"} << QString();
    QTest::newRow("camera that is not plugged in")
        << QStringList{"--camera", "No Such Camera"} << QStringList{"QT_QPA_PLATFORM"}
        << "framebooth: camera \"No Such Camera\" not found; the first camera is used";
}

void TestBoothProcess::windowsAtTheirPlaces()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, environment);
    QFETCH(QString, err);

    const auto booth = startBooth(arguments, environment);
    if (!waitForBooth(*booth))
        QFAIL(booth->readAllStandardError().constData());
    QTRY_VERIFY_WITH_TIMEOUT(find(viewableWindows(m_x), kOverlay, booth->processId()) >= 0, kStartCapMs);
    const QList<XWindow> windows = viewableWindows(m_x);
    // The overlay lies over the booth's preview area, above the booth.
    QVERIFY(find(windows, kOverlay, booth->processId()) > find(windows, kBooth, booth->processId()));
    if (!err.isEmpty()) {
        const QStringList lines = QString::fromLocal8Bit(booth->readAllStandardError()).split(u'\n');
        QVERIFY2(lines.contains(err), qPrintable(lines.join(u'\n')));
    }
}

void TestBoothProcess::secondStartBringsTheBoothToFront()
{
    const auto first = startBooth();
    QVERIFY(waitForBooth(*first));

    // Another program's window over the booth, with the keyboard focus.
    QWidget cover;
    cover.setWindowFlag(Qt::FramelessWindowHint);
    cover.setGeometry(200, 150, 800, 600);
    cover.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cover));
    const auto coverId = static_cast<xcb_window_t>(cover.winId());
    auto indexOf = [this](xcb_window_t id) {
        const QList<XWindow> windows = viewableWindows(m_x);
        for (qsizetype i = 0; i < windows.size(); ++i) {
            if (windows[i].id == id)
                return static_cast<int>(i);
        }
        return -1;
    };
    auto boothIndex = [this, &first] { return find(viewableWindows(m_x), kBooth, first->processId()); };
    QTRY_VERIFY_WITH_TIMEOUT(indexOf(coverId) > boothIndex(), kStartCapMs);

    const auto second = startBooth();
    QVERIFY(second->waitForFinished(kStartCapMs));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), SingleInstance::BroughtToFrontStatus);
    const QStringList err = QString::fromLocal8Bit(second->readAllStandardError()).split(u'\n');
    QVERIFY2(err.contains(kBroughtToFront), qPrintable(err.join(u'\n')));
    QCOMPARE(count(viewableWindows(m_x), kBooth), 1);
    QCOMPARE(first->state(), QProcess::Running);

    // The running booth came to the front with its overlay above it, and has the focus.
    QTRY_VERIFY_WITH_TIMEOUT(boothIndex() > indexOf(coverId), kStartCapMs);
    QTRY_VERIFY_WITH_TIMEOUT(find(viewableWindows(m_x), kOverlay, first->processId()) > boothIndex(), kStartCapMs);
    const xcb_window_t boothId = viewableWindows(m_x).at(boothIndex()).id;
    auto focus = [this] {
        xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(m_x, xcb_get_input_focus(m_x), nullptr);
        const xcb_window_t window = reply ? reply->focus : xcb_window_t(XCB_WINDOW_NONE);
        free(reply);
        return window;
    };
    QTRY_COMPARE_WITH_TIMEOUT(focus(), boothId, kStartCapMs);
}

void TestBoothProcess::crashedBoothDoesNotBlock()
{
    const auto crashed = startBooth();
    QVERIFY(waitForBooth(*crashed));
    crashed->kill();
    QVERIFY(crashed->waitForFinished(kStartCapMs));
    // What the crash left behind: the lock and the socket of a dead owner.
    const QString key = SingleInstance::keyFor(static_cast<unsigned>(::getuid()), qEnvironmentVariable("DISPLAY"));
    QVERIFY(QFileInfo::exists(m_runtime->filePath(key + ".lock")));
    QVERIFY(QFileInfo::exists(m_runtime->filePath(key + ".socket")));

    const auto next = startBooth();
    if (!waitForBooth(*next))
        QFAIL(next->readAllStandardError().constData());
    QCOMPARE(count(viewableWindows(m_x), kBooth), 1);
}

void TestBoothProcess::twoStartsAtOnceGiveOneBooth()
{
    const auto one = startBooth();
    const auto other = startBooth();
    QTRY_VERIFY_WITH_TIMEOUT(one->state() == QProcess::NotRunning || other->state() == QProcess::NotRunning,
                             kStartCapMs);
    QProcess& ended = one->state() == QProcess::NotRunning ? *one : *other;
    QProcess& running = &ended == one.get() ? *other : *one;
    QCOMPARE(ended.exitStatus(), QProcess::NormalExit);
    QCOMPARE(ended.exitCode(), SingleInstance::BroughtToFrontStatus);
    QVERIFY(waitForBooth(running));
    QCOMPARE(count(viewableWindows(m_x), kBooth), 1);
}

void TestBoothProcess::eachDisplayHasItsBooth()
{
    const SecondDisplay display;
    QVERIFY(!display.name().isEmpty());
    const QByteArray name = display.name().toLatin1();
    xcb_connection_t* second = xcb_connect(name.constData(), nullptr);
    const auto disconnect = qScopeGuard([second] { xcb_disconnect(second); });
    QVERIFY(!xcb_connection_has_error(second));

    const auto here = startBooth();
    QVERIFY(waitForBooth(*here));
    const auto there = startBooth({}, {"DISPLAY=" + display.name()});
    if (!waitForBooth(*there, second))
        QFAIL(there->readAllStandardError().constData());
    QCOMPARE(here->state(), QProcess::Running);
    QCOMPARE(count(viewableWindows(m_x), kBooth), 1);
    QCOMPARE(count(viewableWindows(second), kBooth), 1);
}

void TestBoothProcess::guardHolds_data()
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

void TestBoothProcess::guardHolds()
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
    if (!waitForBooth(*first))
        QFAIL(first->readAllStandardError().constData());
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

void TestBoothProcess::openIdleClients(qint64 pid, const QString& socketPath)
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

void TestBoothProcess::sendHugeLine(qint64 pid, const QString& socketPath)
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

void TestBoothProcess::floodWithRequests(const QString& socketPath)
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

QTEST_MAIN(TestBoothProcess)

#include "tst_boothprocess.moc"
