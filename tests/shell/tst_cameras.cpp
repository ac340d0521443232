// The cameras the booth sees and the one it takes: two cameras of a device provider registered by
// the test stand in for a built-in and a USB camera, each giving a source with a pattern of its own.
#include "booth/capture/capture.h"
#include "booth/capture/capturesource.h"
#include "shell/framework/media/gst.h"

#include <QtTest>

#include <gst/gst.h>

namespace {

constexpr int kBlack = 2; // videotestsrc patterns
constexpr int kWhite = 3;

struct FakeCamera
{
    const char* name;
    const char* path;
    int pattern;
};
const FakeCamera kCameras[] = {{"Integrated Camera", "/dev/fake-video0", kBlack},
                               {"USB Camera", "/dev/fake-video2", kWhite}};

} // namespace

// A camera whose element is a test source with its pattern.
struct FbFakeDevice
{
    GstDevice parent;
    int pattern;
};
struct FbFakeDeviceClass
{
    GstDeviceClass parent_class;
};
G_DEFINE_TYPE(FbFakeDevice, fb_fake_device, GST_TYPE_DEVICE)

static GstElement* fb_fake_device_create_element(GstDevice* device, const gchar* name)
{
    GstElement* source = gst_element_factory_make("videotestsrc", name);
    g_object_set(source, "pattern", reinterpret_cast<FbFakeDevice*>(device)->pattern, nullptr);
    return source;
}
static void fb_fake_device_class_init(FbFakeDeviceClass* klass)
{
    GST_DEVICE_CLASS(klass)->create_element = fb_fake_device_create_element;
}
static void fb_fake_device_init(FbFakeDevice*)
{
}

// The provider of the two cameras.
struct FbFakeProvider
{
    GstDeviceProvider parent;
};
struct FbFakeProviderClass
{
    GstDeviceProviderClass parent_class;
};
G_DEFINE_TYPE(FbFakeProvider, fb_fake_provider, GST_TYPE_DEVICE_PROVIDER)

static GList* fb_fake_provider_probe(GstDeviceProvider*)
{
    GList* devices = nullptr;
    for (const FakeCamera& camera : kCameras) {
        const auto caps = fw::GstPtr<GstCaps>::adopt(gst_caps_new_empty_simple("video/x-raw"));
        const fw::GstStructureHandle properties(
            gst_structure_new("v4l2deviceprovider", "device.path", G_TYPE_STRING, camera.path, nullptr));
        auto* device = static_cast<FbFakeDevice*>(g_object_new(fb_fake_device_get_type(), "display-name", camera.name,
                                                               "device-class", "Video/Source", "caps", caps.get(),
                                                               "properties", properties.get(), nullptr));
        device->pattern = camera.pattern;
        devices = g_list_append(devices, device);
    }
    return devices;
}
static void fb_fake_provider_class_init(FbFakeProviderClass* klass)
{
    GST_DEVICE_PROVIDER_CLASS(klass)->probe = fb_fake_provider_probe;
    gst_device_provider_class_set_static_metadata(GST_DEVICE_PROVIDER_CLASS(klass), "Test cameras", "Source/Video",
                                                  "Two cameras for the tests", "Framebooth");
}
static void fb_fake_provider_init(FbFakeProvider*)
{
}

static gboolean registerFakeCameras(GstPlugin* plugin)
{
    // Above every real provider, so that the test's cameras come first.
    return gst_device_provider_register(plugin, "fbfakecameras", GST_RANK_PRIMARY + 100, fb_fake_provider_get_type());
}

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
    gst_init(nullptr, nullptr);
    QVERIFY(gst_plugin_register_static(GST_VERSION_MAJOR, GST_VERSION_MINOR, "fbfakecameras", "Test cameras",
                                       registerFakeCameras, "1.0", "LGPL", "tests", "framebooth", "tests"));
    capture::useDeviceMonitor();
}

void TestCameras::cleanup()
{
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

    QTest::newRow("none: the first camera") << "" << 0 << kBlack;
    QTest::newRow("by name") << "USB Camera" << 0 << kWhite;
    QTest::newRow("by device path") << "/dev/fake-video2" << 0 << kWhite;
    QTest::newRow("the first one by name") << "Integrated Camera" << 0 << kBlack;
    QTest::newRow("not plugged in: the first camera") << "HD Webcam C920" << 0 << kBlack;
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
    int actual = -1;
    g_object_get(source.get(), "pattern", &actual, nullptr);
    QCOMPARE(actual, pattern);
}

QTEST_GUILESS_MAIN(TestCameras)

#include "tst_cameras.moc"
