// The kiosk script with the real booth: the booth shows at its place, comes back when it is
// killed, and its power button, clicked through the X server, ends the kiosk. Also: a booth killed
// while its camera is on leaves the X server's screen saver working. With a stand-in for the booth:
// what each of the booth's exit statuses makes of the kiosk, that failing starts back off and end it,
// and that a display that goes away ends it after a bounded number of tries.
#include "boothwindow.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <xcb/screensaver.h>
#include <xcb/xcb.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <optional>

namespace {

constexpr int kCapMs = 60000; // generous: the booth starts after its splash, on a busy machine too
// Generous too, for a kiosk that ends only after its back-off waits (half a minute in all) and a
// booth stand-in's run of half a minute, on a machine short of memory too.
constexpr int kGiveUpCapMs = 600000;

struct XcbDisconnect
{
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};
using Connection = std::unique_ptr<xcb_connection_t, XcbDisconnect>;

// A connection to the kiosk's display, as any other client of it.
class Display
{
public:
    explicit Display(const QString& name) : m_name(name), m_connection(xcb_connect(qPrintable(name), nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(c())).data->root;
    }

    bool ok() const { return !xcb_connection_has_error(m_connection.get()); }

    // Process id of the booth window shown at its place, or 0 while there is none.
    pid_t boothPid() const { return boothwindow::shownBoothPid(c()); }

    bool saverOn() const
    {
        auto info =
            boothwindow::adopt(xcb_screensaver_query_info_reply(c(), xcb_screensaver_query_info(c(), m_root), nullptr));
        return info && info->state == XCB_SCREENSAVER_STATE_ON;
    }

    quint32 idleMs() const
    {
        auto info =
            boothwindow::adopt(xcb_screensaver_query_info_reply(c(), xcb_screensaver_query_info(c(), m_root), nullptr));
        return info ? info->ms_since_user_input : 0;
    }

    void setSaverTimeout(int seconds) const
    {
        xcb_set_screen_saver(c(), int16_t(seconds), 0, XCB_BLANKING_DEFAULT, XCB_EXPOSURES_DEFAULT);
        resetSaver();
    }

    void resetSaver() const
    {
        xcb_force_screen_saver(c(), XCB_SCREEN_SAVER_RESET);
        free(xcb_get_input_focus_reply(c(), xcb_get_input_focus(c()), nullptr));
    }

    // Process id of the booth window shown at `place` (device pixels), or 0 while there is none.
    pid_t boothPidAt(const QRect& place) const
    {
        return boothwindow::shownBoothPid(c(), place.topLeft(), place.size());
    }

    // A real click through the X server.
    void click(QPoint at) const { xdotool({QStringLiteral("click"), QStringLiteral("1")}, at); }

    // A real pointer move through the X server; the server has handled it when this returns.
    void move(QPoint to) const
    {
        xdotool({}, to);
        free(xcb_get_input_focus_reply(c(), xcb_get_input_focus(c()), nullptr));
    }

private:
    xcb_connection_t* c() const { return m_connection.get(); }

    void xdotool(const QStringList& then, QPoint at) const
    {
        QProcess xdotool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_name);
        xdotool.setProcessEnvironment(env);
        xdotool.start(QStringLiteral("xdotool"),
                      QStringList{QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())} +
                          then);
        xdotool.waitForFinished();
    }

    QString m_name;
    Connection m_connection;
    xcb_window_t m_root = XCB_WINDOW_NONE;
};

// Waits for a condition, polling, up to a generous cap.
template <typename Condition> bool waitFor(Condition condition, int capMs = kCapMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
        if (waited.elapsed() > capMs)
            return false;
        QTest::qWait(50);
    }
    return true;
}

// The kiosk script, started by the test and ended by it if a check fails half-way. What it writes
// on its standard error is kept for the checks and passed on to the test's.
class Kiosk
{
public:
    explicit Kiosk(const QProcessEnvironment& env, const QStringList& arguments,
                   const QString& program = QStringLiteral(FB_BOOTH))
    {
        m_process.setProcessEnvironment(env);
        m_process.start(QStringLiteral(FB_KIOSK), arguments + QStringList{program});
    }
    ~Kiosk()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            m_process.waitForFinished(kCapMs);
        }
        readOutput();
        if (QTest::currentTestFailed())
            qInfo("The kiosk's output:\n%s", m_output.constData());
    }
    Kiosk(const Kiosk&) = delete;
    Kiosk& operator=(const Kiosk&) = delete;

    // The display the kiosk runs on, from its first line of output.
    QString display() { return reported(QStringLiteral("^kiosk: display (\\S+)$")); }

    // The process of the X server the kiosk started, as it reports it after its display.
    pid_t serverPid() { return static_cast<pid_t>(reported(QStringLiteral("^kiosk: X server pid (\\d+)$")).toInt()); }

    // The booth the kiosk started last, as it reports it.
    pid_t boothPid()
    {
        return static_cast<pid_t>(reported(QStringLiteral("^kiosk: booth started, pid (\\d+)$")).toInt());
    }

    // The scale the kiosk chose for the booth with --fill.
    QString scale() { return reported(QStringLiteral("^kiosk: scale (\\S+)$")); }

    bool finished() { return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(50); }
    int exitCode() const { return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1; }

    // Every line the kiosk has written so far, on its standard output and then on its standard error.
    QStringList lines()
    {
        readOutput();
        return QString::fromLocal8Bit(m_output + m_errors).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    void readOutput()
    {
        m_output += m_process.readAllStandardOutput();
        const QByteArray errors = m_process.readAllStandardError();
        fputs(errors.constData(), stderr);
        m_errors += errors;
    }

    // What the kiosk reported in the first line of its output that matches `pattern`, once it is
    // there (empty if the kiosk ends first).
    QString reported(const QString& pattern)
    {
        const QRegularExpression line(pattern, QRegularExpression::MultilineOption);
        QRegularExpressionMatch match;
        waitFor([&] {
            readOutput();
            match = line.match(QString::fromLocal8Bit(m_output));
            return match.hasMatch() || m_process.state() == QProcess::NotRunning;
        });
        return match.captured(1);
    }

    QProcess m_process;
    QByteArray m_output;
    QByteArray m_errors;
};

// A stand-in for the booth, for the kiosk to run. Each start notes its time in the file "starts"
// and then does what the line of its plan for that start says (the last line, for any later start):
//   exit N   exits with status N
//   abort    ends by SIGABRT at once, as a booth that crashes while starting
//   run S    runs S seconds, then ends by SIGABRT
//   hold     waits for a status from the test (release()), then exits with it
//   watch    stays a client of its display until the display goes, then exits 1 as the booth does
class BoothStandIn
{
public:
    explicit BoothStandIn(const QStringList& plan)
    {
        write(QStringLiteral("plan"), plan.join(QLatin1Char('\n')).toUtf8() + '\n');
        write(QStringLiteral("booth"), R"(#!/bin/sh
ulimit -c 0
dir=$(dirname "$0")
date +%s.%N >>"$dir/starts"
action=$(sed -n "$(wc -l <"$dir/starts")p" "$dir/plan")
[ -n "$action" ] || action=$(tail -n 1 "$dir/plan")
set -- $action
case $1 in
exit) exit "$2" ;;
abort) kill -ABRT $$ ;;
run) sleep "$2" && kill -ABRT $$ ;;
hold) read -r status <"$dir/release" && exit "$status" ;;
watch) exec xprop -root -spy >/dev/null 2>&1 ;;
esac
exit 70
)");
        QDir(m_dir.path()).mkdir(QStringLiteral("bin"));
        write(QStringLiteral("bin/xdpyinfo"), "#!/bin/sh\nexit 0\n");
        for (const QString& name : {QStringLiteral("booth"), QStringLiteral("bin/xdpyinfo")})
            QFile::setPermissions(m_dir.filePath(name), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ::mkfifo(qPrintable(m_dir.filePath(QStringLiteral("release"))), 0600);
    }

    // `env` with a stand-in for the kiosk's display check that always answers. Where the display
    // stays up, a check that a starved X server misses on a machine short of memory would count as
    // a failed try and upset the count of starts; the real check is tried where the display goes.
    QProcessEnvironment everyDisplayAnswers(QProcessEnvironment env) const
    {
        env.insert(QStringLiteral("PATH"),
                   m_dir.filePath(QStringLiteral("bin")) + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
        return env;
    }

    QString program() const { return m_dir.filePath(QStringLiteral("booth")); }

    // When each start began, in seconds.
    QList<double> starts() const
    {
        QFile file(m_dir.filePath(QStringLiteral("starts")));
        QList<double> times;
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray& line : file.readAll().split('\n'))
                if (!line.isEmpty())
                    times.append(line.toDouble());
        return times;
    }

    // Hands `status` to the start that holds, once one does; false if the kiosk ends first.
    bool release(int status, Kiosk& kiosk)
    {
        const QByteArray fifo = QFile::encodeName(m_dir.filePath(QStringLiteral("release")));
        int fd = -1;
        // A writer's open without waiting succeeds only once the start holding has the pipe open.
        waitFor([&] {
            return (fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) >= 0 || kiosk.finished();
        });
        if (fd < 0)
            return false;
        const QByteArray line = QByteArray::number(status) + '\n';
        const bool written = ::write(fd, line.constData(), size_t(line.size())) == line.size();
        ::close(fd);
        return written;
    }

private:
    void write(const QString& name, const QByteArray& content)
    {
        QFile file(m_dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QTemporaryDir m_dir;
};

// An X server of the test's own that the test can end. It takes a display number far above the lowest
// free ones, which every other X server of the suite takes, so that once it has gone no other server
// answers at its name while the kiosk keeps trying it.
class Server
{
public:
    Server()
    {
        m_process.setStandardErrorFile(QProcess::nullDevice());
        for (int number = 4000 + int(getpid() % 1000), tries = 0; tries < 50 && m_name.isEmpty(); ++number, ++tries) {
            m_process.start(QStringLiteral("Xvfb"),
                            {QStringLiteral(":%1").arg(number), QStringLiteral("-screen"), QStringLiteral("0"),
                             QStringLiteral("640x480x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                             QStringLiteral("-displayfd"), QStringLiteral("1")});
            // Xvfb writes its number once it takes clients, and ends at once when the number is in use.
            if (m_process.waitForReadyRead(kCapMs))
                m_name = QStringLiteral(":%1").arg(number);
            else
                stop();
        }
    }
    ~Server() { stop(); }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    QString name() const { return m_name; }

    void stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            m_process.waitForFinished(kCapMs);
        }
    }

private:
    QProcess m_process;
    QString m_name;
};

// The pixels of `area` in the framebuffer file that Xvfb keeps with -fbdir (an XWD dump, 32 bits a
// pixel): what the screen shows, the pointer included, unlike a GetImage request.
QByteArray framePixels(const QString& file, QRect area)
{
    QFile dump(file);
    if (!dump.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = dump.readAll();
    if (data.size() < 100)
        return {};
    auto field = [&](int index) { return qFromBigEndian<quint32>(data.constData() + 4 * index); };
    const qint64 start = qint64(field(0)) + qint64(field(19)) * 12; // header, then the colour map
    const qint64 bytesPerLine = field(12);
    QByteArray pixels;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const qint64 at = start + y * bytesPerLine + area.left() * 4;
        if (at + area.width() * 4 > data.size())
            return {};
        pixels += data.mid(at, area.width() * 4);
    }
    return pixels;
}

QProcessEnvironment kioskEnvironment(const QString& display, const QString& frameDir = QString())
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // No session bus: the booth keeps the screen awake through the X server.
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    // The kiosk decides by the booth's exit status, which a sanitizer build's leak report at exit would
    // change; the booth's leaks are the in-process tests' business.
    if (env.contains(QStringLiteral("ASAN_OPTIONS")))
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    if (display.isEmpty()) {
        env.remove(QStringLiteral("FRAMEBOOTH_KIOSK_DISPLAY"));
        env.insert(QStringLiteral("FRAMEBOOTH_KIOSK_SERVER"),
                   QStringLiteral("Xvfb -screen 0 1280x1024x24 -nolisten tcp -fbdir ") + frameDir);
    } else {
        env.insert(QStringLiteral("FRAMEBOOTH_KIOSK_DISPLAY"), display);
    }
    return env;
}

} // namespace

class TestKiosk : public QObject
{
    Q_OBJECT
private slots:
    void restartsUntilPowerButton_data();
    void restartsUntilPowerButton();
    void boothKilledWithCameraOnLeavesSaverWorking();
    void boothStatusDecides_data();
    void boothStatusDecides();
    void givesUpWhenDisplayGoes_data();
    void givesUpWhenDisplayGoes();
    void fillsTheScreen();
};

void TestKiosk::restartsUntilPowerButton_data()
{
    QTest::addColumn<bool>("ownServer");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("pointerShown");
    QTest::newRow("on a running X server") << false << QStringList{} << true;
    QTest::newRow("on an X server of its own") << true << QStringList{} << true;
    QTest::newRow("on an X server of its own, pointer hidden")
        << true << QStringList{QStringLiteral("--no-pointer")} << false;
}

void TestKiosk::restartsUntilPowerButton()
{
    QFETCH(bool, ownServer);
    QFETCH(QStringList, arguments);
    QFETCH(bool, pointerShown);

    QTemporaryDir frameDir;
    Kiosk kiosk(kioskEnvironment(ownServer ? QString() : qEnvironmentVariable("DISPLAY"), frameDir.path()), arguments);
    const QString name = kiosk.display();
    QVERIFY2(!name.isEmpty(), "the kiosk did not say its display");
    if (!ownServer)
        QCOMPARE(name, qEnvironmentVariable("DISPLAY"));
    Display display(name);
    QVERIFY(display.ok());
    // The server is told by its process, not by its display: once it is gone, a server of another
    // test may take the same display number.
    const pid_t server = ownServer ? kiosk.serverPid() : 0;
    if (ownServer)
        QVERIFY2(server > 0, "the kiosk did not say its X server's process");

    pid_t first = 0;
    QVERIFY2(waitFor([&] { return (first = display.boothPid()) != 0; }), "the booth did not show at its place");

    if (ownServer) {
        // The pointer's picture appears where it is moved to (a free spot of the screen) and goes with it.
        const QString frame = frameDir.filePath(QStringLiteral("Xvfb_screen0"));
        const QRect spot(100, 100, 24, 24);
        display.move(QPoint(20, 20));
        const QByteArray without = framePixels(frame, spot);
        QVERIFY(!without.isEmpty());
        display.move(spot.topLeft());
        if (pointerShown)
            QVERIFY2(waitFor([&] { return framePixels(frame, spot) != without; }), "the pointer is not shown");
        else
            QVERIFY2(framePixels(frame, spot) == without, "the pointer is shown");
    }

    kill(first, SIGKILL);
    pid_t second = 0;
    QVERIFY2(waitFor([&] { return (second = display.boothPid()) != 0 && second != first; }),
             "a killed booth did not come back");
    QVERIFY(!kiosk.finished());

    // The power button ends the kiosk. A click that arrives before the new booth takes input is
    // lost, so the click is repeated until the kiosk has ended.
    QVERIFY2(waitFor([&] {
                 if (display.boothPid() == second)
                     display.click(boothwindow::kPowerButton);
                 return kiosk.finished();
             }),
             "the power button did not end the kiosk");
    QCOMPARE(kiosk.exitCode(), 0);
    if (ownServer)
        QVERIFY2(::kill(server, 0) != 0 && errno == ESRCH, "the kiosk left its X server running");
}

void TestKiosk::boothKilledWithCameraOnLeavesSaverWorking()
{
    Display display(qEnvironmentVariable("DISPLAY"));
    display.setSaverTimeout(1);
    Kiosk kiosk(kioskEnvironment(qEnvironmentVariable("DISPLAY")), {});
    pid_t first = 0;
    QVERIFY2(waitFor([&] { return (first = display.boothPid()) != 0; }), "the booth did not show at its place");

    // The camera is on once the screen saver no longer comes on with the server idle past its timeout.
    // A click that arrives before the booth takes input is lost: click until the saver is held.
    QVERIFY2(waitFor([&] {
                 display.click(boothwindow::kCameraButton);
                 display.resetSaver();
                 QElapsedTimer idle;
                 idle.start();
                 while (display.idleMs() < 3000 && idle.elapsed() < kCapMs)
                     QTest::qWait(50);
                 return !display.saverOn();
             }),
             "the camera did not keep the screen awake");

    kill(first, SIGKILL);
    display.resetSaver();
    QVERIFY2(waitFor([&] { return display.saverOn(); }), "the killed booth left the screen saver suspended");
    display.resetSaver();
    display.setSaverTimeout(600);
}

void TestKiosk::boothStatusDecides_data()
{
    QTest::addColumn<QStringList>("plan");
    QTest::addColumn<int>("release"); // the status handed to the start that holds; -1: none holds
    QTest::addColumn<int>("starts");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");  // %1: the display
    QTest::addColumn<QList<int>>("waits"); // least seconds from each start to the next

    const QString powerButton = QStringLiteral("kiosk: the booth was closed by its power button");
    const QString gaveUp =
        QStringLiteral("kiosk: the booth ended with status %1; giving up after 5 failed tries in a row");
    QTest::newRow("power button") << QStringList{QStringLiteral("exit 0")} << -1 << 1 << 0 << powerButton
                                  << QList<int>{};
    QTest::newRow("another booth runs on the display")
        << QStringList{QStringLiteral("exit 3")} << -1 << 1 << 3
        << QStringLiteral("kiosk: another booth already runs on display %1") << QList<int>{};
    QTest::newRow("bad option") << QStringList{QStringLiteral("exit 2")} << -1 << 1 << 4
                                << QStringLiteral("kiosk: the booth refused its command line (status 2); giving up")
                                << QList<int>{};
    QTest::newRow("never starts: could not start, then crashes at once")
        << QStringList{QStringLiteral("exit 1"), QStringLiteral("abort")} << -1 << 5 << 4
        << gaveUp.arg(QStringLiteral("134 soon after its start")) << QList<int>{2, 4, 8, 16};
    QTest::newRow("starts at the third try")
        << QStringList{QStringLiteral("exit 1"), QStringLiteral("abort"), QStringLiteral("hold")} << 0 << 3 << 0
        << powerButton << QList<int>{2, 4};
    // Two failures, a booth that ran half a minute, then three more: with the count begun anew at the
    // long run, the seventh start comes; counted on, the kiosk would give up at the fifth failure.
    QTest::newRow("a long run begins the count anew")
        << QStringList{QStringLiteral("exit 1"), QStringLiteral("exit 1"), QStringLiteral("run 31"),
                       QStringLiteral("exit 1"), QStringLiteral("exit 1"), QStringLiteral("exit 1"),
                       QStringLiteral("hold")}
        << 0 << 7 << 0 << powerButton << QList<int>{2, 4, 31, 2, 4, 8};
}

void TestKiosk::boothStatusDecides()
{
    QFETCH(QStringList, plan);
    QFETCH(int, release);
    QFETCH(int, starts);
    QFETCH(int, status);
    QFETCH(QString, message);
    QFETCH(QList<int>, waits);

    BoothStandIn booth(plan);
    const QString display = qEnvironmentVariable("DISPLAY");
    Kiosk kiosk(booth.everyDisplayAnswers(kioskEnvironment(display)), {}, booth.program());
    if (release >= 0) {
        QVERIFY2(waitFor([&] { return booth.starts().size() >= starts || kiosk.finished(); }, kGiveUpCapMs),
                 "the kiosk did not start the booth often enough");
        QVERIFY2(booth.release(release, kiosk), "the kiosk ended before the start that holds");
    }
    QVERIFY2(waitFor([&] { return kiosk.finished(); }, kGiveUpCapMs), "the kiosk did not end");

    const QStringList lines = kiosk.lines();
    QCOMPARE(kiosk.exitCode(), status);
    QVERIFY2(lines.contains(QString(message).replace(QStringLiteral("%1"), display)),
             qPrintable(lines.join(QLatin1Char('\n'))));
    if (status != 0)
        QVERIFY(!lines.contains(QStringLiteral("kiosk: the booth was closed by its power button")));
    const QList<double> times = booth.starts();
    QCOMPARE(times.size(), starts);
    // The kiosk backs off between failed starts. Only the least wait is checked: load makes it longer.
    for (int i = 0; i < waits.size() && i + 1 < times.size(); ++i)
        QVERIFY2(times[i + 1] - times[i] >= waits[i],
                 qPrintable(QStringLiteral("start %1 came %2 s after the one before, not %3 s")
                                .arg(i + 2)
                                .arg(times[i + 1] - times[i])
                                .arg(waits[i])));
}

void TestKiosk::givesUpWhenDisplayGoes_data()
{
    QTest::addColumn<bool>("ownServer");
    QTest::addColumn<bool>("goneBeforeStart");
    QTest::addColumn<int>("starts");
    QTest::addColumn<int>("silentChecks"); // tries that found the display silent
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message"); // %1: the display

    const QString gaveUp = QStringLiteral("kiosk: display %1 does not answer; giving up after 5 failed tries in a row");
    QTest::newRow("display gone before the first start") << false << true << 0 << 5 << 1 << gaveUp;
    QTest::newRow("display gone under the booth") << false << false << 1 << 4 << 1 << gaveUp;
    QTest::newRow("own X server gone under the booth")
        << true << false << 1 << 0 << 1 << QStringLiteral("kiosk: the X server has gone");
}

void TestKiosk::givesUpWhenDisplayGoes()
{
    QFETCH(bool, ownServer);
    QFETCH(bool, goneBeforeStart);
    QFETCH(int, starts);
    QFETCH(int, silentChecks);
    QFETCH(int, status);
    QFETCH(QString, message);

    BoothStandIn booth({QStringLiteral("watch")});
    std::optional<Server> server;
    if (!ownServer) {
        server.emplace();
        QVERIFY2(!server->name().isEmpty(), "no X server of the test's own");
        if (goneBeforeStart)
            server->stop();
    }
    QTemporaryDir frameDir;
    // The kiosk's own server is told gone by its process, which the display check need not see.
    const QProcessEnvironment env = kioskEnvironment(server ? server->name() : QString(), frameDir.path());
    Kiosk kiosk(server ? env : booth.everyDisplayAnswers(env), {}, booth.program());
    const QString display = kiosk.display();
    QVERIFY2(!display.isEmpty(), "the kiosk did not say its display");
    const pid_t kioskServer = ownServer ? kiosk.serverPid() : 0;
    if (!goneBeforeStart) {
        QVERIFY2(waitFor([&] { return !booth.starts().isEmpty() || kiosk.finished(); }), "the booth did not start");
        if (server)
            server->stop();
        else
            kill(kioskServer, SIGTERM);
    }
    QVERIFY2(waitFor([&] { return kiosk.finished(); }, kGiveUpCapMs), "the kiosk did not end");

    const QStringList lines = kiosk.lines();
    QCOMPARE(kiosk.exitCode(), status);
    QVERIFY2(lines.contains(QString(message).replace(QStringLiteral("%1"), display)),
             qPrintable(lines.join(QLatin1Char('\n'))));
    QCOMPARE(booth.starts().size(), starts);
    const QRegularExpression silent(
        QStringLiteral("^kiosk: display %1 does not answer[,;] ").arg(QRegularExpression::escape(display)));
    QCOMPARE(lines.filter(silent).size(), silentChecks);
}

void TestKiosk::fillsTheScreen()
{
    // 1920 x 1080: the set (754 x 576) fits up to 1080 / 576 = 1.875, where it is as high as the
    // screen; at scale 1 the booth would be a 613 x 446 window in the middle of it.
    QTemporaryDir frameDir;
    QTemporaryDir shots;
    QProcessEnvironment env = kioskEnvironment(QString());
    env.insert(QStringLiteral("FRAMEBOOTH_KIOSK_SERVER"),
               QStringLiteral("Xvfb -screen 0 1920x1080x24 -nolisten tcp -fbdir ") + frameDir.path());
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("1.25")); // replaced, not multiplied
    Kiosk kiosk(env, {QStringLiteral("--fill"), QStringLiteral("--keep-shots"), shots.path()});
    const QString name = kiosk.display();
    QVERIFY2(!name.isEmpty(), "the kiosk did not say its display");
    QCOMPARE(kiosk.scale(), QStringLiteral("1.875"));
    const pid_t booth = kiosk.boothPid();
    QVERIFY(booth > 0);
    Display display(name);
    QVERIFY(display.ok());

    // The set moved up by its 96 pixels above the booth to fit: the booth at (242, 110), scaled.
    const double scale = 1.875;
    const auto device = [scale](double logical) { return qRound(logical * scale); };
    const QPoint origin(device(242), device(110));
    QVERIFY2(waitFor([&] { return display.boothPidAt(QRect(origin, QSize(device(613), device(446)))) == booth; }),
             "the booth is not shown at its scaled place");

    // A shot: 240 x 180, and on the screen the result image shows what the preview area showed.
    const QString frame = frameDir.filePath(QStringLiteral("Xvfb_screen0"));
    const QSize area(device(240), device(180));
    const QRect preview(origin + QPoint(device(25), device(25)), area);
    QByteArray shown;
    QVERIFY(waitFor([&] {
        const QByteArray before = shown;
        shown = framePixels(frame, preview);
        return !shown.isEmpty() && shown == before;
    }));
    display.click(origin + QPoint(device(96 + 48), device(216 + 52)));
    const QDir folder(shots.path());
    QVERIFY2(waitFor([&] { return !folder.entryList(QDir::Files).isEmpty(); }), "no shot was kept");
    QFile kept(folder.filePath(folder.entryList(QDir::Files).first()));
    QVERIFY(waitFor([&] { return kept.size() > 24; }));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    const QByteArray header = kept.read(24); // a PNG: its signature, then the header chunk's width and height
    QCOMPARE(qFromBigEndian<quint32>(header.constData() + 16), 240u);
    QCOMPARE(qFromBigEndian<quint32>(header.constData() + 20), 180u);
    const QRect result(origin + QPoint(device(336), device(24)), area);
    // Both read at once: a slow booth (the sanitizer build) may still be putting the border's shape
    // on the screen when the preview was first read.
    QVERIFY2(waitFor([&] {
                 const QByteArray now = framePixels(frame, preview);
                 return !now.isEmpty() && framePixels(frame, result) == now;
             }),
             "the result differs from the preview");
}

QTEST_GUILESS_MAIN(TestKiosk)
#include "tst_kiosk.moc"
