// The preview follows the cameras coming and going: the test's device provider (fakecameras.h)
// pulls cameras out and plugs them in again while a capture surface shows one of them.
#include "../shell/fakecameras.h"
#include "booth/capture/capture.h"
#include "booth/capture/capturesource.h"
#include "capturemessages.h"
#include "stderrcapture.h"

#include <QWidget>
#include <QtTest>

namespace {

// Runs a capture surface on fake cameras and checks, as they are unplugged and plugged in, the
// colour at the middle of the preview and the lines on standard error. The colour tells which
// camera is showing: white for the USB one, blue for the built-in one, black for none. Each test
// gets a new booth window, while the plugged state and the preferred camera outlast it and are put
// back in cleanup().
const QRect kPreviewRect(25, 25, 240, 180);
constexpr int kSlowMs = 30000; // a cap for a busy machine, never an expectation
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kBlue = qRgb(0, 0, 255);

} // namespace

class TestCameraWatch : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void previewComesBackWithTheCamera_data();
    void previewComesBackWithTheCamera();
    void preferredCameraTakesOverWhenPluggedIn();

private:
    // Creates the surface and sends it the start messages in order. The booth window is its parent
    // and deletes it, so callers must not.
    CaptureSurface* startPreview()
    {
        CaptureSurface* surface = win32::capCreateCaptureWindowA(
            "My Own Capture Window", win32::WS_CHILD | win32::WS_VISIBLE, kPreviewRect.x(), kPreviewRect.y(),
            kPreviewRect.width(), kPreviewRect.height(), m_booth.get(), 0);
        for (const CapMessage& m : kStartMessages)
            win32::SendMessage(surface, m.msg, m.wParam, m.lParam);
        return surface;
    }
    // QRect's centre rounds down for even sizes, so this reads (144, 114).
    QRgb centre() const { return m_booth->grab(QRect(kPreviewRect.center(), QSize(1, 1))).toImage().pixel(0, 0); }

    std::unique_ptr<QWidget> m_booth;
};

void TestCameraWatch::initTestCase()
{
    // The provider is registered before capture turns to the device monitor, because the cameras
    // used here exist only through it.
    QVERIFY(fakecameras::registerProvider());
    capture::useDeviceMonitor();
}

void TestCameraWatch::init()
{
    m_booth = showBoothStandIn();
    QVERIFY(QTest::qWaitForWindowExposed(m_booth.get(), kSlowMs));
}

void TestCameraWatch::cleanup()
{
    // The booth goes first and takes the surface with it, so plugging the cameras back in cannot
    // restart a preview from the finished test.
    m_booth.reset();
    capture::setPreferredCamera(QString());
    fakecameras::setPlugged(fakecameras::kIntegrated, true);
    fakecameras::setPlugged(fakecameras::kUsb, true);
}

void TestCameraWatch::previewComesBackWithTheCamera_data()
{
    QTest::addColumn<bool>("pluggedAtStart");
    QTest::addColumn<bool>("readingFails"); // before the camera leaves the device list
    QTest::addColumn<QString>("line");      // on standard error
    QTest::newRow("no camera at the start")
        << false << false << "framebooth: no camera found; the preview stays dark until one is plugged in";
    QTest::newRow("pulled out") << true << false << "framebooth: camera \"USB Camera\": the camera was unplugged";
    QTest::newRow("pulled out, reading fails first")
        << true << true << "framebooth: camera \"USB Camera\": Could not read from resource.";
}

void TestCameraWatch::previewComesBackWithTheCamera()
{
    QFETCH(bool, pluggedAtStart);
    QFETCH(bool, readingFails);
    QFETCH(QString, line);
    const StderrCapture stderrLines;
    // With the built-in camera out, a white preview can come only from the USB camera, and the
    // first row really starts with no camera.
    fakecameras::setPlugged(fakecameras::kIntegrated, false);
    fakecameras::setPlugged(fakecameras::kUsb, pluggedAtStart);
    CaptureSurface* surface = startPreview();
    if (pluggedAtStart) {
        QTRY_COMPARE_WITH_TIMEOUT(centre(), kWhite, kSlowMs);
        if (readingFails) {
            fakecameras::failReading(fakecameras::kUsb);
            // Waiting for the read error here fixes the order: the failure is reported before the
            // camera leaves the list.
            QTRY_COMPARE_WITH_TIMEOUT(stderrLines.lines(), QStringList{line}, kSlowMs);
        }
        fakecameras::setPlugged(fakecameras::kUsb, false);
    }
    QTRY_COMPARE_WITH_TIMEOUT(stderrLines.lines(), QStringList{line}, kSlowMs);
    // Checked without waiting: the surface must already be dark when the line is out.
    QCOMPARE(centre(), kBlack);
    QVERIFY(!surface->isPreviewing());

    // No start message is sent again; the same surface has to pick the camera up by itself.
    fakecameras::setPlugged(fakecameras::kUsb, true);
    QTRY_COMPARE_WITH_TIMEOUT(centre(), kWhite, kSlowMs);
    QVERIFY(surface->isPreviewing());
    QCOMPARE(stderrLines.lines(), QStringList{line}); // a camera pulled out and failing is told once
}

void TestCameraWatch::preferredCameraTakesOverWhenPluggedIn()
{
    const StderrCapture stderrLines;
    capture::setPreferredCamera(QStringLiteral("USB Camera"));
    fakecameras::setPlugged(fakecameras::kUsb, false);
    startPreview();
    QTRY_COMPARE_WITH_TIMEOUT(centre(), kBlue, kSlowMs); // the built-in camera stands in
    fakecameras::setPlugged(fakecameras::kUsb, true);
    QTRY_COMPARE_WITH_TIMEOUT(centre(), kWhite, kSlowMs);
    // Neither standing in for the preferred camera nor handing over to it prints a line.
    QVERIFY(stderrLines.lines().isEmpty());
    // Still watching after the change of camera.
    fakecameras::setPlugged(fakecameras::kUsb, false);
    QTRY_COMPARE_WITH_TIMEOUT(stderrLines.lines(),
                              QStringList{"framebooth: camera \"USB Camera\": the camera was unplugged"}, kSlowMs);
    // The built-in camera is still plugged in, yet the preview is black when the line appears.
    QCOMPARE(centre(), kBlack);
}

QTEST_MAIN(TestCameraWatch)
#include "tst_camerawatch.moc"
