// The screen stays awake while the camera preview runs: through a screen-saver service on the
// session bus where one answers (a stand-in on a private bus records its calls), otherwise through
// the X server's own screen saver, whose activation is watched with a one-second timeout.
#include "boothwindow.h"
#include "tests/booth/boothfixture.h"
#include "xhelpers.h"

#include "booth/capture/capture.h"
#include "shell/framework/platform/screenawake.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QMutex>
#include <QThread>
#include <QtTest>

#include <xcb/screensaver.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kStandInConnection = QStringLiteral("stand-in");

// A session bus of our own, started before the application object (whose platform plugin may
// already look for a session bus) and ended by its process id.
class PrivateSessionBus
{
public:
    PrivateSessionBus()
    {
        FILE* out = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
        if (!out)
            return;
        char address[512] = {};
        char pid[32] = {};
        if (fgets(address, sizeof address, out) && fgets(pid, sizeof pid, out)) {
            m_address = QString::fromLocal8Bit(address).trimmed();
            m_pid = atoi(pid);
        }
        pclose(out);
        if (!m_address.isEmpty())
            qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toLocal8Bit());
    }
    ~PrivateSessionBus()
    {
        if (m_pid > 0)
            kill(m_pid, SIGTERM);
    }
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    bool started() const { return !m_address.isEmpty() && m_pid > 0; }
    QString address() const { return m_address; }

private:
    QString m_address;
    pid_t m_pid = 0;
};

// Stands in for the desktop's screen-saver service and records the calls it gets, one line each.
// It lives on a thread of its own: the booth waits for the answer on the UI thread.
class ScreenSaverStandIn : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    std::atomic<bool> refuse = false;

    QStringList calls() const
    {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }
    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_calls.clear();
        m_lastCookie = 40;
    }

public slots:
    uint Inhibit(const QString& application, const QString& reason)
    {
        QMutexLocker lock(&m_mutex);
        if (refuse) {
            m_calls << QStringLiteral("Inhibit %1: %2 refused").arg(application, reason);
            sendErrorReply(QDBusError::NotSupported, QStringLiteral("not now"));
            return 0;
        }
        const uint cookie = ++m_lastCookie;
        m_calls << QStringLiteral("Inhibit %1: %2 -> %3").arg(application, reason).arg(cookie);
        return cookie;
    }
    void UnInhibit(uint cookie)
    {
        QMutexLocker lock(&m_mutex);
        m_calls << QStringLiteral("UnInhibit %1").arg(cookie);
    }

private:
    mutable QMutex m_mutex;
    QStringList m_calls;
    uint m_lastCookie = 40;
};

QString inhibit(uint cookie)
{
    return QStringLiteral("Inhibit %1: Camera preview -> %2").arg(QCoreApplication::applicationName()).arg(cookie);
}

QString unInhibit(uint cookie)
{
    return QStringLiteral("UnInhibit %1").arg(cookie);
}

// The X server's screen-saver settings, read back through the test's own connection.
struct SaverSettings
{
    int timeout = 0;
    int interval = 0;
    int preferBlanking = 0;
    int allowExposures = 0;
    bool operator==(const SaverSettings&) const = default;
};

char* toString(const SaverSettings& s)
{
    return qstrdup(QStringLiteral("timeout %1 interval %2 blanking %3 exposures %4")
                       .arg(s.timeout)
                       .arg(s.interval)
                       .arg(s.preferBlanking)
                       .arg(s.allowExposures)
                       .toLatin1());
}

xcb_window_t root()
{
    return xcb_setup_roots_iterator(xcb_get_setup(xtest::connection())).data->root;
}

SaverSettings saverSettings()
{
    xcb_connection_t* c = xtest::connection();
    SaverSettings s;
    if (xcb_get_screen_saver_reply_t* r = xcb_get_screen_saver_reply(c, xcb_get_screen_saver(c), nullptr)) {
        s = {r->timeout, r->interval, r->prefer_blanking, r->allow_exposures};
        free(r);
    }
    return s;
}

void setSaverSettings(const SaverSettings& s)
{
    xcb_set_screen_saver(xtest::connection(), int16_t(s.timeout), int16_t(s.interval), uint8_t(s.preferBlanking),
                         uint8_t(s.allowExposures));
    xtest::flush();
}

// Input-idle time of the server and whether its screen saver is on.
struct SaverInfo
{
    bool on = false;
    quint32 idleMs = 0;
};

SaverInfo saverInfo()
{
    xcb_connection_t* c = xtest::connection();
    SaverInfo info;
    if (auto* r = xcb_screensaver_query_info_reply(c, xcb_screensaver_query_info(c, root()), nullptr)) {
        info = {r->state == XCB_SCREENSAVER_STATE_ON, r->ms_since_user_input};
        free(r);
    }
    return info;
}

void resetSaver()
{
    xcb_force_screen_saver(xtest::connection(), XCB_SCREEN_SAVER_RESET);
    xtest::flush();
}

// With the one-second timeout of these tests: has the screen saver stayed off while the server
// was idle for three times that long? The wait is for the server's own idle count, capped.
bool saverStaysOff()
{
    resetSaver();
    QElapsedTimer waited;
    waited.start();
    while (saverInfo().idleMs < 3000 && waited.elapsed() < 30000)
        QTest::qWait(50);
    return saverInfo().idleMs >= 3000 && !saverInfo().on;
}

// Does the screen saver come on after the timeout, once the server is left idle?
bool saverComesOn()
{
    resetSaver();
    QElapsedTimer waited;
    waited.start();
    while (!saverInfo().on && waited.elapsed() < 30000)
        QTest::qWait(50);
    const bool on = saverInfo().on;
    resetSaver();
    return on;
}

const SaverSettings kQuickSaver{1, 0, XCB_BLANKING_PREFERRED, XCB_EXPOSURES_ALLOWED};

} // namespace

enum class Service
{
    Answers,
    Refuses,
    Absent
};
Q_DECLARE_METATYPE(Service)
Q_DECLARE_METATYPE(fw::ScreenAwake::Route)

class TestScreenAwake : public QObject
{
    Q_OBJECT
public:
    explicit TestScreenAwake(QString busAddress) : m_busAddress(std::move(busAddress)) {}

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void boothClosedWithCameraOnReleases();
    void routeFollowsWhatAnswers_data();
    void routeFollowsWhatAnswers();
    void cameraInhibitsThroughDesktopService();
    void cameraSuspendsXScreenSaver();
    void failedStartKeepsNothingAwake_data();
    void failedStartKeepsNothingAwake();

private:
    void setService(Service service);

    QString m_busAddress;
    SaverSettings m_original;
    QThread m_serviceThread;
    ScreenSaverStandIn* m_standIn = nullptr; // lives on m_serviceThread, deleted when it finishes
    bool m_registered = false;
};

void TestScreenAwake::initTestCase()
{
    QDBusConnection standIn = QDBusConnection::connectToBus(m_busAddress, kStandInConnection);
    QVERIFY2(standIn.isConnected(), qPrintable(standIn.lastError().message()));
    m_standIn = new ScreenSaverStandIn;
    m_standIn->moveToThread(&m_serviceThread);
    connect(&m_serviceThread, &QThread::finished, m_standIn, &QObject::deleteLater);
    m_serviceThread.start();
    QVERIFY(standIn.registerObject(kPath, m_standIn, QDBusConnection::ExportAllSlots));

    m_original = saverSettings();
    fixture::makeCatalogue({176});
    capture::setSourceDescription(QStringLiteral("videotestsrc is-live=true"));
}

void TestScreenAwake::cleanupTestCase()
{
    setService(Service::Absent);
    QDBusConnection::disconnectFromBus(kStandInConnection);
    m_serviceThread.quit();
    m_serviceThread.wait();
    setSaverSettings(m_original);
}

void TestScreenAwake::setService(Service service)
{
    m_standIn->refuse = service == Service::Refuses;
    QDBusConnection standIn(kStandInConnection);
    if (service == Service::Absent && m_registered)
        m_registered = !standIn.unregisterService(kService);
    else if (service != Service::Absent && !m_registered)
        m_registered = standIn.registerService(kService);
}

void TestScreenAwake::init()
{
    fixture::errors().clear();
    fixture::makeSounds(true);
    setService(Service::Answers);
    m_standIn->clear();
    setSaverSettings(kQuickSaver);
}

void TestScreenAwake::cleanup()
{
    if (Frm_main && Frm_main->CameraOn)
        Frm_main->bBtnstartClick();
    setSaverSettings(m_original);
}

void TestScreenAwake::routeFollowsWhatAnswers_data()
{
    QTest::addColumn<Service>("service");
    QTest::addColumn<fw::ScreenAwake::Route>("route");
    QTest::addColumn<QStringList>("whileHeld");
    QTest::addColumn<QStringList>("afterwards");

    const QString refused =
        QStringLiteral("Inhibit %1: Camera preview refused").arg(QCoreApplication::applicationName());
    QTest::newRow("a service answers: the desktop keeps the screen on")
        << Service::Answers << fw::ScreenAwake::Route::DesktopService << QStringList{inhibit(41)}
        << QStringList{inhibit(41), unInhibit(41)};
    QTest::newRow("the service refuses: the X server's saver")
        << Service::Refuses << fw::ScreenAwake::Route::XServer << QStringList{refused} << QStringList{refused};
    QTest::newRow("no service on the bus: the X server's saver")
        << Service::Absent << fw::ScreenAwake::Route::XServer << QStringList{} << QStringList{};
}

void TestScreenAwake::routeFollowsWhatAnswers()
{
    QFETCH(Service, service);
    QFETCH(fw::ScreenAwake::Route, route);
    QFETCH(QStringList, whileHeld);
    QFETCH(QStringList, afterwards);
    setService(service);

    auto awake = std::make_unique<fw::ScreenAwake>(QStringLiteral("Camera preview"));
    QCOMPARE(awake->route(), route);
    QCOMPARE(m_standIn->calls(), whileHeld);
    if (route == fw::ScreenAwake::Route::XServer) {
        QVERIFY2(saverStaysOff(), "the X server's screen saver came on while the screen was held awake");
        QCOMPARE(saverSettings(), kQuickSaver);
    }

    awake.reset();
    QCOMPARE(m_standIn->calls(), afterwards);
    QCOMPARE(saverSettings(), kQuickSaver);
    QVERIFY2(saverComesOn(), "the X server's screen saver no longer comes on after the release");
}

// The real program in a process of its own (before this process shows its booth at the same place),
// its buttons clicked through the X server: closed by its power button while the camera is on, it
// gives the inhibition back on its way out.
void TestScreenAwake::boothClosedWithCameraOnReleases()
{
    QProcess booth;
    booth.setWorkingDirectory(QFileInfo(QStringLiteral(FB_BOOTH)).path());
    booth.setProcessChannelMode(QProcess::ForwardedChannels);
    booth.start(QStringLiteral(FB_BOOTH));
    const QString inhibited = QStringLiteral("Inhibit framebooth: Camera preview -> 41");
    QVERIFY(booth.waitForStarted());
    // The camera button, clicked once the booth has been painted at its place (after its splash).
    QTRY_VERIFY_WITH_TIMEOUT(boothwindow::shownBoothPid(xtest::connection()) == booth.processId(), 60000);
    xtest::click(boothwindow::kCameraButton.x(), boothwindow::kCameraButton.y());
    QTRY_COMPARE_WITH_TIMEOUT(m_standIn->calls(), QStringList{inhibited}, 60000);

    xtest::click(boothwindow::kPowerButton.x(), boothwindow::kPowerButton.y());
    QTRY_COMPARE_WITH_TIMEOUT(booth.state(), QProcess::NotRunning, 60000);
    QCOMPARE(booth.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_standIn->calls(), (QStringList{inhibited, unInhibit(41)}));
}

void TestScreenAwake::cameraInhibitsThroughDesktopService()
{
    fixture::startBooth();
    Frm_main->bBtnstartClick(); // start
    QVERIFY(Frm_main->CameraOn);
    QCOMPARE(m_standIn->calls(), QStringList{inhibit(41)});

    Frm_main->bBtnstartClick(); // stop
    QCOMPARE(m_standIn->calls(), (QStringList{inhibit(41), unInhibit(41)}));

    Frm_main->bBtnstartClick(); // a second round asks afresh and gives back its own cookie
    Frm_main->bBtnstartClick();
    QCOMPARE(m_standIn->calls(), (QStringList{inhibit(41), unInhibit(41), inhibit(42), unInhibit(42)}));
    QVERIFY(fixture::errors().isEmpty());
}

void TestScreenAwake::cameraSuspendsXScreenSaver()
{
    fixture::startBooth();
    setService(Service::Absent);
    QVERIFY2(saverComesOn(), "the X server's screen saver does not come on by itself");

    Frm_main->bBtnstartClick(); // start
    QVERIFY(Frm_main->CameraOn);
    QVERIFY2(saverStaysOff(), "the screen saver came on while the camera was on");
    QCOMPARE(saverSettings(), kQuickSaver);

    Frm_main->bBtnstartClick(); // stop
    QVERIFY(!Frm_main->CameraOn);
    QCOMPARE(saverSettings(), kQuickSaver);
    QVERIFY2(saverComesOn(), "the screen saver stayed suspended after the camera stopped");
    QVERIFY(m_standIn->calls().isEmpty());
}

void TestScreenAwake::failedStartKeepsNothingAwake_data()
{
    QTest::addColumn<Service>("service");
    QTest::newRow("with a service on the bus") << Service::Answers;
    QTest::newRow("with the X server's saver only") << Service::Absent;
}

void TestScreenAwake::failedStartKeepsNothingAwake()
{
    QFETCH(Service, service);
    setService(service);
    fixture::startBooth();
    fixture::makeSounds(false); // the start cue cannot be opened: the camera stays off

    fixture::press(Frm_main->bBtnstart);
    QTRY_COMPARE(fixture::errors().size(), 1);
    QVERIFY(!Frm_main->CameraOn);
    QVERIFY(m_standIn->calls().isEmpty());
    QVERIFY2(saverComesOn(), "the screen saver was held although the camera did not start");
}

int main(int argc, char** argv)
{
    PrivateSessionBus bus;
    if (!bus.started()) {
        fprintf(stderr, "could not start a private session bus (dbus-daemon)\n");
        return 1;
    }
    fw::Application app(argc, argv);
    TestScreenAwake test(bus.address());
    return QTest::qExec(&test, argc, argv);
}

#include "tst_screenawake.moc"
