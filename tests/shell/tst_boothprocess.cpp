// The real executable as a desktop starts it: its windows are X11 windows at their places even in a
// Wayland session, and there is one booth per user and display: a second start brings the running
// booth to the front and ends, a crashed booth does not block the next, two displays each get one.
#include "boothprocess.h"
#include "shell/app/singleinstance.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <xcb/xcb.h>

#include <memory>

#include <unistd.h>

using namespace boothprocess;

namespace {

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

private:
    // A booth process started from the program folder with the test's environment plus `changes`
    // ("NAME=value" sets, "NAME" removes).
    Booth startBooth(const QStringList& arguments = {}, const QStringList& changes = {});
    // Waits until the booth window of `booth` is mapped on `c` (the test's display by default).
    bool waitForBooth(QProcess& booth, xcb_connection_t* c = nullptr);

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
    return boothprocess::startBooth(arguments, QStringList{"XDG_RUNTIME_DIR=" + m_runtime->path()} + changes);
}

bool TestBoothProcess::waitForBooth(QProcess& booth, xcb_connection_t* c)
{
    return boothprocess::waitForBooth(booth, c ? c : m_x);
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

QTEST_MAIN(TestBoothProcess)

#include "tst_boothprocess.moc"
