// The cameras the booth sees and the one it takes: two cameras of a device provider registered by
// the test (fakecameras.h) stand in for a built-in and a USB camera.
#include "booth/capture/capture.h"
#include "booth/capture/capturesource.h"
#include "fakecameras.h"
#include "shell/framework/media/gst.h"

#include <QtTest>

using fakecameras::kBlue;
using fakecameras::kWhite;

// Checks the order and the identity of the cameras, then which one a preference and a device
// number lead to. The provider is registered once, before the first test, and both tests rely on
// its two cameras coming first in the list. The cameras are told apart by the test pattern of the
// source made for them, so no picture has to be taken.
class TestCameras : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void listed();
    void chosen_data();
    void chosen();
};

void TestCameras::initTestCase()
{
    QVERIFY(fakecameras::registerProvider());
    capture::useDeviceMonitor();
}

void TestCameras::cleanup()
{
    // The preference outlives a row, so it is emptied after each one.
    capture::setPreferredCamera(QString());
}

void TestCameras::listed()
{
    const QList<capture::CameraInfo> cameras = capture::listCameras();
    QVERIFY(cameras.size() >= 2);
    QCOMPARE(cameras[0].name, QStringLiteral("Integrated Camera"));
    QCOMPARE(cameras[0].path, QStringLiteral("/dev/fake-video0"));
    QCOMPARE(cameras[1].name, QStringLiteral("USB Camera"));
    QCOMPARE(cameras[1].path, QStringLiteral("/dev/fake-video2"));
}

void TestCameras::chosen_data()
{
    QTest::addColumn<QString>("preferred");
    QTest::addColumn<int>("device");
    QTest::addColumn<int>("pattern");

    QTest::newRow("none: the first camera") << "" << 0 << kBlue;
    QTest::newRow("by name") << "USB Camera" << 0 << kWhite;
    QTest::newRow("by device path") << "/dev/fake-video2" << 0 << kWhite;
    QTest::newRow("the first one by name") << "Integrated Camera" << 0 << kBlue;
    QTest::newRow("not plugged in: the first camera") << "HD Webcam C920" << 0 << kBlue;
    // A preference counts for device 0 here; device 1 gives the second camera whatever is
    // preferred.
    QTest::newRow("camera number 1 stays itself") << "Integrated Camera" << 1 << kWhite;
}

void TestCameras::chosen()
{
    QFETCH(QString, preferred);
    QFETCH(int, device);
    QFETCH(int, pattern);

    capture::setPreferredCamera(preferred);
    const fw::GstPtr<GstElement> source = capture::createSource(device);
    QVERIFY(source);
    // Stays -1 if the source has no "pattern" property, which then fails the comparison.
    int actual = -1;
    g_object_get(source.get(), "pattern", &actual, nullptr);
    QCOMPARE(actual, pattern);
}

QTEST_GUILESS_MAIN(TestCameras)

#include "tst_cameras.moc"
