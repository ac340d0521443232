// The window set under a real window manager (openbox): one taskbar and switcher entry, the other
// windows belonging to the booth, exact placement without frames, close requests, the colour key
// and stay-on-top as the window manager stacks them.
#include "../booth/boothfixture.h"
#include "wmhelpers.h"

#include "booth/f_getpic.h"
#include "shell/framework/widgets/imagecontrol.h"

#include <QSignalSpy>
#include <QtTest>

#include <functional>

namespace {

using Show = std::function<void()>;

Tfrm_getpic* compositor()
{
    return Frm_main->Compositor;
}

fw::Form* formNamed(const QString& name)
{
    if (name == u"booth")
        return Frm_main;
    if (name == u"overlay")
        return frm_border;
    if (name == u"compositor")
        return compositor();
    if (name == u"panel")
        return Frm_Images;
    return frm_select;
}

// Shows a window of the set the way the program does.
void showForm(const QString& name)
{
    if (name == u"overlay") {
        Frm_main->Image_peopleClick();
    } else if (name == u"compositor") {
        compositor()->show();
    } else if (name == u"panel") {
        Frm_main->BtnshowClick();
    } else if (name == u"marker") {
        Frm_main->BtnshowClick();
        Frm_Images->ImagesDragDrop(Frm_Images->SlotImages[1], Frm_Images->SlotImages[1]);
    }
}

// Waits until the window manager has taken the shown window on and placed it, and the program has
// heard where: its own idea of the geometry agrees with the X server's.
bool settledOnScreen(const QWidget* form)
{
    QElapsedTimer waited;
    waited.start();
    const auto placed = [form] {
        return wm::managed(form) && wm::mapped(form) && form->geometry() == wm::screenGeometry(form);
    };
    while (!placed() && waited.elapsed() < 30000)
        QTest::qWait(10);
    if (!wm::windowManagerSettled())
        return false;
    QTest::qWait(0);
    while (!placed() && waited.elapsed() < 30000)
        QTest::qWait(10);
    if (!placed())
        qWarning() << form->objectName() << "managed" << wm::managed(form) << "mapped" << wm::mapped(form) << "geometry"
                   << form->geometry() << "on the X server" << wm::screenGeometry(form);
    return placed();
}

QRgb screenPixel(QPoint at)
{
    return wm::screenPixels(QRect(at, QSize(1, 1))).pixel(0, 0) | 0xFF000000u;
}

} // namespace

class TestWindowManager : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void theProgramIsOneTaskbarEntry(); // first: runs the real program before this one shows windows
    void windowsBelongToTheBooth_data();
    void windowsBelongToTheBooth();
    void taskbarListsOnlyTheBooth();
    void windowsStayWhereTheyWerePut_data();
    void windowsStayWhereTheyWerePut();
    void setFollowsTheAvailableArea();
    void switcherOffersOnlyTheBooth_data();
    void switcherOffersOnlyTheBooth();
    void closeRequestHides_data();
    void closeRequestHides();
    void overlayComesBackOnTheNextClick_data();
    void overlayComesBackOnTheNextClick();
    void colourKeySeeThroughAndClickThrough();
    void markerShowsTheSlotThrough();
    void stayOnTopAboveAnOrdinaryWindow();
};

void TestWindowManager::initTestCase()
{
    fixture::makeCatalogue(fixture::range(1, 176));
}

void TestWindowManager::init()
{
    if (QByteArray(QTest::currentTestFunction()) != "theProgramIsOneTaskbarEntry") {
        fixture::startBooth();
        QVERIFY(settledOnScreen(Frm_main));
        QVERIFY(settledOnScreen(frm_border));
    }
}

void TestWindowManager::cleanup()
{
    if (!Frm_main)
        return;
    compositor()->hide();
    Frm_Images->RzShapeButton1Click();
    Frm_main->Image_peopleClick();
}

void TestWindowManager::theProgramIsOneTaskbarEntry()
{
    QProcess program;
    program.setWorkingDirectory(QFileInfo(QStringLiteral(FRAMEBOOTH_EXE)).absolutePath());
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(FRAMEBOOTH_EXE), {});
    QVERIFY(program.waitForStarted());
    const auto pid = static_cast<uint32_t>(program.processId());
    const auto windowsOfProgram = [pid] {
        std::vector<uint32_t> windows;
        for (uint32_t window : wm::clientList()) {
            if (wm::contains(wm::property32(window, "_NET_WM_PID"), pid))
                windows.push_back(window);
        }
        return windows;
    };
    // The booth and its overlay, once the splash has gone.
    QTRY_VERIFY_WITH_TIMEOUT(windowsOfProgram().size() == 2 && wm::windowManagerSettled(), 30000);

    std::vector<uint32_t> entries;
    for (uint32_t window : windowsOfProgram()) {
        if (!wm::hasState(window, "_NET_WM_STATE_SKIP_TASKBAR"))
            entries.push_back(window);
    }
    QCOMPARE(entries.size(), size_t(1));
    const uint32_t booth = entries.front();
    QCOMPARE(wm::propertyText(booth, "_NET_WM_NAME"), QStringLiteral("framebooth"));
    QCOMPARE(wm::propertyText(booth, "WM_NAME"), QStringLiteral("framebooth"));
    for (uint32_t window : windowsOfProgram()) {
        if (window != booth)
            QCOMPARE(wm::property32(window, "WM_TRANSIENT_FOR"), std::vector<uint32_t>{booth});
    }

    // A close request from the window system ends the program.
    wm::askWindowManager(booth, "_NET_CLOSE_WINDOW", {XCB_CURRENT_TIME, 2});
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

void TestWindowManager::windowsBelongToTheBooth_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("overlay") << "overlay" << QRect(267, 231, 241, 181);
    QTest::newRow("compositor") << "compositor" << QRect(578, 230, 240, 180);
    QTest::newRow("panel") << "panel" << QRect(160, 96, 754, 576);
    QTest::newRow("marker") << "marker" << QRect(160 + 160, 96 + 12, 150, 120);
}

void TestWindowManager::windowsBelongToTheBooth()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    showForm(name);
    fw::Form* form = formNamed(name);
    QVERIFY(settledOnScreen(form));

    const xcb_window_t window = wm::id(form);
    QCOMPARE(wm::property32(window, "WM_TRANSIENT_FOR"), std::vector<uint32_t>{wm::id(Frm_main)});
    QVERIFY(wm::hasState(window, "_NET_WM_STATE_SKIP_TASKBAR"));
    QVERIFY(wm::hasState(window, "_NET_WM_STATE_SKIP_PAGER"));
    QVERIFY(wm::hasState(window, "_NET_WM_STATE_ABOVE"));
    QCOMPARE(wm::propertyText(window, "_NET_WM_NAME"), fw::Application::title());
    // No frame, and the client area exactly where the window table puts it.
    QCOMPARE(wm::property32(window, "_NET_FRAME_EXTENTS"), std::vector<uint32_t>(4, 0));
    QCOMPARE(wm::screenGeometry(form), geometry);
    QCOMPARE(form->geometry(), geometry);
}

void TestWindowManager::taskbarListsOnlyTheBooth()
{
    for (const char* name : {"compositor", "marker"})
        showForm(QString::fromLatin1(name));
    for (fw::Form* form : {static_cast<fw::Form*>(frm_border), static_cast<fw::Form*>(compositor()),
                           static_cast<fw::Form*>(Frm_Images), static_cast<fw::Form*>(frm_select)})
        QVERIFY(settledOnScreen(form));

    QCOMPARE(wm::taskbarEntries(), std::vector<uint32_t>{wm::id(Frm_main)});
    const xcb_window_t booth = wm::id(Frm_main);
    QCOMPARE(wm::propertyText(booth, "_NET_WM_NAME"), fw::Application::title());
    QCOMPARE(wm::propertyText(booth, "WM_NAME"), fw::Application::title());
    QVERIFY(wm::property32(booth, "WM_TRANSIENT_FOR").empty());
    QVERIFY(!wm::hasState(booth, "_NET_WM_STATE_SKIP_PAGER"));
    QCOMPARE(wm::property32(booth, "_NET_FRAME_EXTENTS"), std::vector<uint32_t>(4, 0));
    QCOMPARE(wm::screenGeometry(Frm_main), QRect(242, 206, 613, 446));
}

void TestWindowManager::windowsStayWhereTheyWerePut_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("booth") << "booth" << QRect(242, 206, 613, 446);
    QTest::newRow("overlay") << "overlay" << QRect(267, 231, 241, 181);
    QTest::newRow("panel") << "panel" << QRect(160, 96, 754, 576);
}

// A window manager may report a place the window is not at (one from before it placed its frame,
// or its own choice): the window goes back, and the program's idea of where it is stays right.
void TestWindowManager::windowsStayWhereTheyWerePut()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    showForm(name);
    fw::Form* form = formNamed(name);
    QVERIFY(settledOnScreen(form));
    QCOMPARE(form->geometry(), geometry);

    QSignalSpy moved(form->windowHandle(), &QWindow::xChanged);
    wm::reportPosition(form, QPoint(0, 0));
    QVERIFY(moved.wait(20000) || !moved.isEmpty());
    QVERIFY(settledOnScreen(form));
    QCOMPARE(form->geometry(), geometry);
    QCOMPARE(wm::screenGeometry(form), geometry);
}

// A desktop panel that appears on the left leaves too little room for the set at its own places:
// the whole set moves right by the same amount, and back when the panel goes.
void TestWindowManager::setFollowsTheAvailableArea()
{
    showForm(QStringLiteral("marker"));
    const std::vector<std::pair<QWidget*, QRect>> set = {
        {Frm_main, QRect(242, 206, 613, 446)},
        {frm_border, QRect(267, 231, 241, 181)},
        {Frm_Images, QRect(160, 96, 754, 576)},
        {frm_select, QRect(320, 108, 150, 120)},
    };
    const QRect full(0, 0, 1280, 1024);
    QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), full);
    for (const auto& [window, geometry] : set)
        QVERIFY(settledOnScreen(window));

    const int reserved = 200; // the set's left edge is at 160: it must move 40 to the right
    {
        wm::LeftPanel panel(reserved, 1024);
        QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::primaryScreen()->availableGeometry(),
                                  QRect(reserved, 0, 1280 - reserved, 1024), 20000);
        for (const auto& [window, geometry] : set) {
            QTRY_COMPARE_WITH_TIMEOUT(window->geometry(), geometry.translated(40, 0), 20000);
            QVERIFY(settledOnScreen(window));
        }
    }
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::primaryScreen()->availableGeometry(), full, 20000);
    for (const auto& [window, geometry] : set) {
        QTRY_COMPARE_WITH_TIMEOUT(window->geometry(), geometry, 20000);
        QVERIFY(settledOnScreen(window));
    }
}

void TestWindowManager::switcherOffersOnlyTheBooth_data()
{
    QTest::addColumn<QString>("from");
    QTest::newRow("from the booth") << "booth";
    QTest::newRow("from the overlay") << "overlay";
    QTest::newRow("from the panel") << "panel";
    QTest::newRow("from the marker") << "marker";
}

void TestWindowManager::switcherOffersOnlyTheBooth()
{
    QFETCH(QString, from);
    showForm(from);
    fw::Form* form = formNamed(from);
    QVERIFY(settledOnScreen(form));
    // The overlay and the marker never take the keyboard: the window beneath them keeps it.
    fw::Form* beneath = from == u"marker" ? static_cast<fw::Form*>(Frm_Images) : Frm_main;
    fw::Form* keyboard = form->takesKeyboard() ? form : beneath;
    keyboard->takeKeyboard();
    QTRY_COMPARE_WITH_TIMEOUT(wm::activeWindow(), wm::id(keyboard), 20000);

    // Each switch goes to the booth and stays there: nothing else is on offer.
    for (int round = 0; round < 2; ++round) {
        wm::switchWindow();
        QVERIFY(wm::windowManagerSettled());
        QCOMPARE(wm::activeWindow(), wm::id(Frm_main));
    }
}

void TestWindowManager::closeRequestHides_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("untouched");
    QTest::newRow("overlay") << "overlay"
                             << "booth";
    QTest::newRow("compositor") << "compositor"
                                << "overlay";
    QTest::newRow("panel, marker stays") << "panel"
                                         << "marker";
    QTest::newRow("marker, panel stays") << "marker"
                                         << "panel";
}

void TestWindowManager::closeRequestHides()
{
    QFETCH(QString, name);
    QFETCH(QString, untouched);
    showForm(name);
    showForm(untouched);
    fw::Form* form = formNamed(name);
    fw::Form* other = formNamed(untouched);
    QVERIFY(settledOnScreen(form));
    QVERIFY(settledOnScreen(other));
    // A window that takes the keyboard is closed while it has it; the others while the booth has it.
    fw::Form* keyboard = form->takesKeyboard() ? form : Frm_main;
    keyboard->takeKeyboard();
    QTRY_COMPARE_WITH_TIMEOUT(wm::activeWindow(), wm::id(keyboard), 20000);

    wm::requestClose(form);
    QTRY_VERIFY_WITH_TIMEOUT(form->isHidden() && !wm::mapped(form), 20000);
    QVERIFY(wm::windowManagerSettled());
    QVERIFY(other->isVisible());
    QVERIFY(wm::mapped(other));
    QVERIFY(Frm_main->isVisible());
    QVERIFY(wm::mapped(Frm_main));
}

void TestWindowManager::overlayComesBackOnTheNextClick_data()
{
    QTest::addColumn<QPoint>("click");
    QTest::newRow("on the result image") << QPoint(336 + 120, 24 + 90);
    QTest::newRow("on the preview area") << QPoint(25 + 120, 25 + 90);
}

void TestWindowManager::overlayComesBackOnTheNextClick()
{
    QFETCH(QPoint, click);
    wm::requestClose(frm_border);
    QTRY_VERIFY_WITH_TIMEOUT(frm_border->isHidden() && !wm::mapped(frm_border), 20000);

    wm::click(Frm_main->geometry().topLeft() + click);
    QTRY_VERIFY_WITH_TIMEOUT(frm_border->isVisible(), 20000);
    QVERIFY(settledOnScreen(frm_border));
    QCOMPARE(wm::screenGeometry(frm_border), QRect(267, 231, 241, 181));
}

void TestWindowManager::colourKeySeeThroughAndClickThrough()
{
    QSignalSpy overlayClicks(frm_border->Image_border, &fw::ImageControl::clicked);
    QSignalSpy previewClicks(Frm_main->Image_people, &fw::ImageControl::clicked);
    const QPoint overlay = frm_border->geometry().topLeft();
    const QPoint onBorder = overlay + QPoint(10, 10);
    const QPoint onWhite = overlay + QPoint(120, 90);

    // The border shows; its white shows the booth's own picture beneath (waiting for the paint).
    QTRY_COMPARE_WITH_TIMEOUT(QColor(screenPixel(onBorder)), QColor(fixture::borderColour(176)), 20000);
    const QRgb beneath =
        Frm_main->clientPixels(QRect(onWhite - Frm_main->geometry().topLeft(), QSize(1, 1))).pixel(0, 0);
    QVERIFY(beneath != qRgb(255, 255, 255));
    QTRY_COMPARE_WITH_TIMEOUT(QColor(screenPixel(onWhite)), QColor(beneath), 20000);

    wm::click(onBorder);
    QTRY_COMPARE_WITH_TIMEOUT(overlayClicks.count(), 1, 20000);
    wm::click(onWhite);
    QTRY_COMPARE_WITH_TIMEOUT(previewClicks.count(), 1, 20000);
    QCOMPARE(overlayClicks.count(), 1);
}

void TestWindowManager::markerShowsTheSlotThrough()
{
    const QColor slotColour(200, 30, 60);
    QImage filled(240, 180, QImage::Format_RGB32);
    filled.fill(slotColour);
    Frm_Images->SlotImages[1]->setPicture(fw::Picture(filled));
    showForm(QStringLiteral("marker"));
    QVERIFY(settledOnScreen(frm_select));

    // The interior shows the slot; the edge shows the marker's own drawing (waiting for the paint).
    const QPoint marker = frm_select->geometry().topLeft();
    const QPoint edge(1, 60);
    const QColor edgePixel(frm_select->clientPixels(QRect(edge, QSize(1, 1))).pixel(0, 0));
    QVERIFY(edgePixel != slotColour && edgePixel != QColor(Qt::white));
    QTRY_COMPARE_WITH_TIMEOUT(QColor(screenPixel(marker + edge)), edgePixel, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(QColor(screenPixel(marker + QPoint(75, 60))), slotColour, 20000);
}

void TestWindowManager::stayOnTopAboveAnOrdinaryWindow()
{
    for (const char* name : {"compositor", "marker"})
        showForm(QString::fromLatin1(name));
    const std::vector<fw::Form*> onTop = {frm_border, compositor(), Frm_Images, frm_select};
    for (fw::Form* form : onTop)
        QVERIFY(settledOnScreen(form));

    // An ordinary window of the program, brought to the front over the whole set.
    QWidget ordinary;
    ordinary.setWindowFlag(Qt::FramelessWindowHint);
    ordinary.setAutoFillBackground(true);
    QPalette palette = ordinary.palette();
    palette.setColor(QPalette::Window, QColor(0, 0, 255));
    ordinary.setPalette(palette);
    ordinary.setGeometry(100, 50, 900, 700);
    ordinary.show();
    QVERIFY(settledOnScreen(&ordinary));
    ordinary.activateWindow();
    ordinary.raise();
    QTRY_COMPARE_WITH_TIMEOUT(wm::activeWindow(), wm::id(&ordinary), 20000);
    QVERIFY(wm::windowManagerSettled());

    const std::vector<uint32_t> stacking = wm::property32(wm::root(), "_NET_CLIENT_LIST_STACKING");
    const auto level = [&stacking](const QWidget* w) {
        return std::find(stacking.begin(), stacking.end(), wm::id(w)) - stacking.begin();
    };
    QVERIFY(level(Frm_main) < level(&ordinary));
    for (fw::Form* form : onTop)
        QVERIFY2(level(form) > level(&ordinary), qPrintable(form->objectName()));
    // The panel, shown last, is in front of the ordinary window.
    const QPoint inPanel(500, 560);
    const QColor panelPixel(Frm_Images->clientPixels(QRect(inPanel, QSize(1, 1))).pixel(0, 0));
    QVERIFY(panelPixel != QColor(0, 0, 255));
    QTRY_COMPARE_WITH_TIMEOUT(QColor(screenPixel(Frm_Images->geometry().topLeft() + inPanel)), panelPixel, 20000);
}

FIXTURE_MAIN(TestWindowManager)
#include "tst_wm.moc"
