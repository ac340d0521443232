// The real booth under the window manager the runner started (FB_WINDOW_MANAGER): the booth is the
// program's one entry in the window switcher and keeps the keyboard at start, after Alt-Tab, after
// a second start and after a click on its overlay; its stay-on-top windows drop below another
// program's window that is clicked, and come back when the booth is clicked again. The test's own
// windows play the other program.
#include "boothprocess.h"
#include "shell/app/singleinstance.h"
#include "wmhelpers.h"

#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <memory>

using namespace boothprocess;

namespace {

const QRect kPanel(160, 96, 754, 576);
// A point on the booth's result image, where a click does nothing but bring the booth forward.
const QPoint kOnResultImage = kBooth.topLeft() + QPoint(336 + 120, 24 + 90);
// The other program's window covers the overlay's top left corner, not the result image.
const QRect kCover(230, 200, 120, 90);
const QColor kCoverColour(0, 0, 255);

// The mapped window of `pid` at `geometry` (0 when none), as a client of the window manager.
uint32_t windowAt(qint64 pid, const QRect& geometry)
{
    for (uint32_t window : wm::clientList()) {
        if (wm::contains(wm::property32(window, "_NET_WM_PID"), static_cast<uint32_t>(pid)) &&
            wm::screenGeometry(window) == geometry && wm::mapped(window))
            return window;
    }
    return 0;
}

std::vector<uint32_t> windowsOf(qint64 pid)
{
    std::vector<uint32_t> windows;
    for (uint32_t window : wm::clientList()) {
        if (wm::contains(wm::property32(window, "_NET_WM_PID"), static_cast<uint32_t>(pid)))
            windows.push_back(window);
    }
    return windows;
}

// The window that has the keyboard: the one the window manager calls active and the X server's
// input focus agree on.
uint32_t keyboardWindow()
{
    const uint32_t active = wm::activeWindow();
    return active != 0 && wm::inputFocus() == active ? active : 0;
}

QColor screenColour(QPoint at)
{
    return QColor(wm::screenPixels(QRect(at, QSize(1, 1))).pixel(0, 0));
}

} // namespace

class TestWindowManagerKeyboard : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void switcherHasOneEntry();
    void keyboardStaysWithTheBooth_data();
    void keyboardStaysWithTheBooth();
    void stayOnTopDropsForAnotherWindow();

private:
    // Waits until the window manager has handled everything sent to it so far, where it answers the
    // request that tells (fluxbox answers it only for windows it manages); elsewhere each step waits
    // for the window it expects to have the keyboard.
    bool settled() const { return !m_answersProbe || wm::windowManagerSettled(); }
    // The other program: an ordinary window over the overlay's corner, given the keyboard by a click.
    void showCoverAndClickIt();

    std::unique_ptr<QTemporaryDir> m_runtime;
    Booth m_booth;
    uint32_t m_boothWindow = 0;
    uint32_t m_overlayWindow = 0;
    std::unique_ptr<QWidget> m_cover;
    bool m_answersProbe = false;
};

void TestWindowManagerKeyboard::initTestCase()
{
    qInfo() << "window manager:" << qEnvironmentVariable("FB_WINDOW_MANAGER");
    QVERIFY(!wm::property32(wm::root(), "_NET_SUPPORTING_WM_CHECK").empty());
    m_answersProbe = wm::windowManagerSettled();
    if (!m_answersProbe)
        qInfo("the window manager does not answer frame extent requests for windows it does not manage");
}

void TestWindowManagerKeyboard::init()
{
    m_runtime = std::make_unique<QTemporaryDir>();
    QVERIFY(m_runtime->isValid());
    m_booth = startBooth({}, {"XDG_RUNTIME_DIR=" + m_runtime->path()});
    const qint64 pid = m_booth->processId();
    QTRY_VERIFY_WITH_TIMEOUT((m_boothWindow = windowAt(pid, kBooth)) != 0, kStartCapMs);
    QTRY_VERIFY_WITH_TIMEOUT((m_overlayWindow = windowAt(pid, kOverlay)) != 0, kStartCapMs);
    QVERIFY(settled());
    QTRY_COMPARE_WITH_TIMEOUT(keyboardWindow(), m_boothWindow, kStartCapMs);
}

void TestWindowManagerKeyboard::cleanup()
{
    m_cover.reset();
    // Ended as a person ends it, its windows closed one by one: fluxbox has been seen to keep a
    // window of a killed booth in its list for good, and to offer it to the next case's switches.
    if (m_booth) {
        m_booth->terminate();
        m_booth->waitForFinished(kStartCapMs);
    }
    m_booth.reset();
}

void TestWindowManagerKeyboard::showCoverAndClickIt()
{
    m_cover = std::make_unique<QWidget>();
    m_cover->setWindowTitle(QStringLiteral("another program"));
    m_cover->setWindowFlag(Qt::FramelessWindowHint);
    m_cover->setAutoFillBackground(true);
    QPalette palette = m_cover->palette();
    palette.setColor(QPalette::Window, kCoverColour);
    m_cover->setPalette(palette);
    m_cover->setGeometry(kCover);
    m_cover->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_cover.get(), kStartCapMs));
    QVERIFY(settled());
    const uint32_t cover = wm::id(m_cover.get());
    QTRY_VERIFY_WITH_TIMEOUT(wm::managed(m_cover.get()) && wm::screenGeometry(cover) == kCover, kStartCapMs);
    // Its corner outside the overlay, which stays in front while the booth is active.
    wm::click(kCover.topLeft() + QPoint(8, 8));
    QTRY_COMPARE_WITH_TIMEOUT(keyboardWindow(), cover, kStartCapMs);
}

// Taskbars list the windows not skipped; window switchers also leave out those that take no input.
// Of the booth's windows only the booth is listed; the overlay takes no input and does not offer to
// take the focus itself, so no window manager gives it the keyboard.
void TestWindowManagerKeyboard::switcherHasOneEntry()
{
    const std::vector<uint32_t> windows = windowsOf(m_booth->processId());
    QCOMPARE(windows.size(), size_t(2));
    for (uint32_t window : windows) {
        const bool booth = window == m_boothWindow;
        QCOMPARE(wm::hasState(window, "_NET_WM_STATE_SKIP_TASKBAR"), !booth);
        QCOMPARE(wm::hasState(window, "_NET_WM_STATE_SKIP_PAGER"), !booth);
        QCOMPARE(wm::acceptsInput(window), booth);
        QCOMPARE(wm::hasProtocol(window, "WM_TAKE_FOCUS"), booth);
    }
}

void TestWindowManagerKeyboard::keyboardStaysWithTheBooth_data()
{
    QTest::addColumn<QString>("before");
    QTest::newRow("at start") << "start";
    QTest::newRow("after Alt-Tab with no other program") << "switch alone";
    QTest::newRow("after Alt-Tab from another program") << "switch";
    QTest::newRow("after a second start over another program") << "second start";
    QTest::newRow("after a click on the overlay") << "overlay click";
}

// Whatever brought the booth forward, it has the keyboard: Space presses its focused button, the
// photo sheet button, and the panel opens.
void TestWindowManagerKeyboard::keyboardStaysWithTheBooth()
{
    QFETCH(QString, before);
    if (before == u"switch alone") {
        // Nothing else is on offer: each switch leaves the keyboard where it was. (The booth of the
        // case before may still be going on a loaded machine: its windows would be on offer.)
        const qint64 pid = m_booth->processId();
        if (!QTest::qWaitFor([pid] { return wm::clientList() == windowsOf(pid); }, kStartCapMs))
            QSKIP("the window manager still lists a window of a program that is gone");
        for (int round = 0; round < 2; ++round) {
            wm::switchWindow();
            QVERIFY(settled());
            QTRY_COMPARE_WITH_TIMEOUT(keyboardWindow(), m_boothWindow, kStartCapMs);
        }
    } else if (before == u"switch") {
        showCoverAndClickIt();
        if (QTest::currentTestFailed())
            return;
        const uint32_t cover = wm::id(m_cover.get());
        // Each switch goes between the two programs; the booth's other windows are never on offer.
        for (const uint32_t expected : {m_boothWindow, cover, m_boothWindow}) {
            wm::switchWindow();
            QVERIFY(settled());
            QTRY_COMPARE_WITH_TIMEOUT(keyboardWindow(), expected, kStartCapMs);
        }
    } else if (before == u"second start") {
        showCoverAndClickIt();
        if (QTest::currentTestFailed())
            return;
        const auto second = startBooth({}, {"XDG_RUNTIME_DIR=" + m_runtime->path()});
        QVERIFY(second->waitForFinished(kStartCapMs));
        QCOMPARE(second->exitCode(), SingleInstance::BroughtToFrontStatus);
        QTRY_COMPARE_WITH_TIMEOUT(keyboardWindow(), m_boothWindow, kStartCapMs);
    } else if (before == u"overlay click") {
        // On the border's edge, which the colour key keeps: the click reaches the overlay itself.
        wm::click(kOverlay.topLeft() + QPoint(2, 2));
        QVERIFY(settled());
        QCOMPARE(keyboardWindow(), m_boothWindow);
    }
    QVERIFY(settled());

    // The toolkit settles a change of focus before it hands keys to the focused control: a Space
    // pressed at that very moment (seen on a loaded machine right after a second start) reaches the
    // window, not the button, and is pressed again. A booth without the keyboard fails every press.
    const qint64 pid = m_booth->processId();
    const auto panelShown = [pid] { return windowAt(pid, kPanel) != 0; };
    for (int press = 0; press < 3 && !panelShown(); ++press) {
        wm::xdotool({QStringLiteral("key"), QStringLiteral("space")});
        if (QTest::qWaitFor(panelShown, kStartCapMs / 3))
            break;
    }
    QVERIFY(panelShown());
}

// While another program is active the overlay is an ordinary window: the other program's window
// shows in front of it. A click on the booth brings the overlay back on top of everything.
void TestWindowManagerKeyboard::stayOnTopDropsForAnotherWindow()
{
    const QPoint corner = kOverlay.topLeft() + QPoint(2, 2);
    // The border once it is drawn: not the white of the colour key, not the cover, and not the black
    // of a window the booth has not painted yet (seen on a loaded machine).
    const auto drawnBorder = [&] {
        const QColor colour = screenColour(corner);
        return colour != QColor(Qt::white) && colour != kCoverColour && colour != QColor(Qt::black);
    };
    QTRY_VERIFY_WITH_TIMEOUT(drawnBorder(), kStartCapMs);
    const QColor border = screenColour(corner);

    showCoverAndClickIt();
    if (QTest::currentTestFailed())
        return;
    QTRY_COMPARE_WITH_TIMEOUT(screenColour(corner), kCoverColour, kStartCapMs);
    // The window manager may restack before it updates the state.
    QTRY_VERIFY_WITH_TIMEOUT(!wm::hasState(m_overlayWindow, "_NET_WM_STATE_ABOVE"), kStartCapMs);

    wm::click(kOnResultImage);
    QTRY_COMPARE_WITH_TIMEOUT(keyboardWindow(), m_boothWindow, kStartCapMs);
    QTRY_COMPARE_WITH_TIMEOUT(screenColour(corner), border, kStartCapMs);
    QTRY_VERIFY_WITH_TIMEOUT(wm::hasState(m_overlayWindow, "_NET_WM_STATE_ABOVE"), kStartCapMs);
}

QTEST_MAIN(TestWindowManagerKeyboard)

#include "tst_wmkeyboard.moc"
