// The kiosk script with the real booth: the booth shows at its place, comes back when it is
// killed, and its power button, clicked through the X server, ends the kiosk. Also: a booth killed
// while its camera is on leaves the X server's screen saver working.
#include "boothwindow.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <xcb/screensaver.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kCapMs = 60000; // generous: the booth starts after its splash, on a busy machine too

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

// Waits for a condition, polling, up to the generous cap.
template <typename Condition> bool waitFor(Condition condition)
{
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
        if (waited.elapsed() > kCapMs)
            return false;
        QTest::qWait(50);
    }
    return true;
}

// The kiosk script, started by the test and ended by it if a check fails half-way.
class Kiosk
{
public:
    explicit Kiosk(const QProcessEnvironment& env, const QStringList& arguments)
    {
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(FB_KIOSK), arguments + QStringList{QStringLiteral(FB_BOOTH)});
    }
    ~Kiosk()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            m_process.waitForFinished(kCapMs);
        }
    }
    Kiosk(const Kiosk&) = delete;
    Kiosk& operator=(const Kiosk&) = delete;

    // The display the kiosk runs on, from its first line of output.
    QString display() { return reported(QStringLiteral("^kiosk: display (\\S+)$")); }

    // The process of the X server the kiosk started, as it reports it after its display.
    pid_t serverPid() { return static_cast<pid_t>(reported(QStringLiteral("^kiosk: X server pid (\\d+)$")).toInt()); }

    bool finished() { return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(50); }
    int exitCode() const { return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1; }

private:
    // What the kiosk reported in the first line of its output that matches `pattern`, once it is
    // there (empty if the kiosk ends first).
    QString reported(const QString& pattern)
    {
        const QRegularExpression line(pattern, QRegularExpression::MultilineOption);
        QRegularExpressionMatch match;
        waitFor([&] {
            m_output += m_process.readAllStandardOutput();
            match = line.match(QString::fromLocal8Bit(m_output));
            return match.hasMatch() || m_process.state() == QProcess::NotRunning;
        });
        return match.captured(1);
    }

    QProcess m_process;
    QByteArray m_output;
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

QTEST_GUILESS_MAIN(TestKiosk)
#include "tst_kiosk.moc"
