// The capture surface and its messages, with a synthetic camera in place of a device.
#include "booth/capture/capture.h"
#include "booth/capture/capturemode.h"
#include "capturemessages.h"
#include "shell/framework/media/gst.h"
#include "stderrcapture.h"
#include "tests/shell/screenpixels.h"

#include <QGuiApplication>
#include <QWidget>
#include <QtTest>

#include <gst/base/gstpushsrc.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

using Mode = capture::CaptureMode;
using Encoding = capture::CaptureMode::Encoding;
Q_DECLARE_METATYPE(Mode)

namespace {

using win32::capCreateCaptureWindowA;
using win32::SendMessage;
using win32::WM_CAP_DRIVER_CONNECT;
using win32::WM_CAP_DRIVER_DISCONNECT;
using win32::WS_CHILD;
using win32::WS_VISIBLE;

const QRect kPreviewRect(25, 25, 240, 180);
const QString kSmpte = QStringLiteral("videotestsrc is-live=true pattern=smpte");
// This source claims small MJPEG frames it cannot give: the preview has to move on to what it has.
const QString kLargeMjpeg = QStringLiteral(
    "videotestsrc is-live=true pattern=smpte ! video/x-raw,width=1280,height=720,framerate=30/1 ! jpegenc");
// How long a picture may take on a machine whose every core is busy: a cap, never an expectation.
constexpr int kSlowMs = 30000;

// Watches the bus of every capture pipeline built while it lives, on the threads that post to it:
// it counts the pipelines, and it follows the first error on a bus at once by an end of stream, both
// on the bus before the streaming thread goes on, as a failing chain leaves them on a busy machine.
// A test can wait for that without letting its own thread handle a single event meanwhile.
class PipelineTap
{
public:
    PipelineTap()
    {
        fw::ensureGstreamer();
        s_tap = this;
        m_class = g_type_class_ref(GST_TYPE_PIPELINE);
        m_hook = g_signal_add_emission_hook(g_signal_lookup("element-added", GST_TYPE_BIN), 0, &PipelineTap::onAdded,
                                            nullptr, nullptr);
    }
    ~PipelineTap()
    {
        g_signal_remove_emission_hook(g_signal_lookup("element-added", GST_TYPE_BIN), m_hook);
        for (const auto& bus : m_buses)
            gst_bus_set_sync_handler(bus.get(), nullptr, nullptr, nullptr);
        g_type_class_unref(m_class);
        s_tap = nullptr;
    }
    PipelineTap(const PipelineTap&) = delete;
    PipelineTap& operator=(const PipelineTap&) = delete;

    int pipelines() const { return int(m_buses.size()); }
    // Blocks this thread, events and all, until a pipeline's bus holds its first error and the end
    // of stream after it; false when no error came within kSlowMs.
    bool waitForErrorAndEnd()
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(kSlowMs), [this] { return m_failed; });
    }

private:
    // Elements are added to a pipeline on the thread that builds it: the test's.
    static gboolean onAdded(GSignalInvocationHint*, guint, const GValue* values, gpointer)
    {
        auto* bin = static_cast<GstElement*>(g_value_get_object(&values[0]));
        if (!s_tap || !GST_IS_PIPELINE(bin))
            return TRUE;
        auto bus = fw::GstPtr<GstBus>::adopt(gst_element_get_bus(bin));
        auto& buses = s_tap->m_buses;
        if (std::any_of(buses.begin(), buses.end(), [&](const auto& known) { return known.get() == bus.get(); }))
            return TRUE;
        gst_bus_set_sync_handler(bus.get(), &PipelineTap::onMessage, s_tap, nullptr);
        buses.push_back(std::move(bus));
        return TRUE;
    }
    static GstBusSyncReply onMessage(GstBus* bus, GstMessage* message, gpointer self)
    {
        thread_local bool posting = false;
        auto* tap = static_cast<PipelineTap*>(self);
        if (posting || GST_MESSAGE_TYPE(message) != GST_MESSAGE_ERROR)
            return GST_BUS_PASS; // the message goes on to the bus as always
        const std::lock_guard lock(tap->m_mutex);
        if (tap->m_failed)
            return GST_BUS_PASS;
        // The error itself is queued only after this handler; posted again from here, the error and
        // the end of stream are both queued, in this order, before the waiting test goes on.
        posting = true;
        gst_bus_post(bus, gst_message_ref(message));
        gst_bus_post(bus, gst_message_new_eos(GST_MESSAGE_SRC(message)));
        posting = false;
        tap->m_failed = true;
        tap->m_changed.notify_all();
        return GST_BUS_DROP;
    }

    static inline PipelineTap* s_tap = nullptr;
    gpointer m_class = nullptr;
    gulong m_hook = 0;
    std::vector<fw::GstPtr<GstBus>> m_buses;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_failed = false; // guarded by m_mutex
};

void sendStartMessages(CaptureSurface* surface)
{
    for (const CapMessage& m : kStartMessages)
        SendMessage(surface, m.msg, m.wParam, m.lParam);
}

bool isAllBlack(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if ((image.pixel(x, y) & 0xFFFFFF) != 0)
                return false;
        }
    }
    return true;
}

bool near(QRgb actual, QRgb expected, int tolerance = 24)
{
    return std::abs(qRed(actual) - qRed(expected)) <= tolerance &&
           std::abs(qGreen(actual) - qGreen(expected)) <= tolerance &&
           std::abs(qBlue(actual) - qBlue(expected)) <= tolerance;
}

// The seven colour bars across the top of videotestsrc's SMPTE pattern.
bool showsSmpteBars(const QImage& image, int tolerance = 24)
{
    const QRgb bars[] = {qRgb(255, 255, 255), qRgb(255, 255, 0), qRgb(0, 255, 255), qRgb(0, 255, 0),
                         qRgb(255, 0, 255),   qRgb(255, 0, 0),   qRgb(0, 0, 255)};
    for (int i = 0; i < 7; ++i) {
        if (!near(image.pixel((2 * i + 1) * image.width() / 14, image.height() / 4), bars[i], tolerance))
            return false;
    }
    return true;
}

} // namespace

// A camera that another program holds: it opens, tells its modes, and refuses to stream, as a V4L2
// device does when it is in use.
struct FbBusySrc
{
    GstPushSrc parent;
};
struct FbBusySrcClass
{
    GstPushSrcClass parent_class;
};
G_DEFINE_TYPE(FbBusySrc, fb_busy_src, GST_TYPE_PUSH_SRC)

static gboolean fb_busy_src_start(GstBaseSrc* source)
{
    GST_ELEMENT_ERROR(source, RESOURCE, BUSY, ("Device '/dev/video7' is busy"), (nullptr));
    return FALSE;
}
static void fb_busy_src_class_init(FbBusySrcClass* klass)
{
    static GstStaticPadTemplate src =
        GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS,
                                GST_STATIC_CAPS("video/x-raw,format=YUY2,width=320,height=240,framerate=30/1"));
    gst_element_class_add_static_pad_template(GST_ELEMENT_CLASS(klass), &src);
    gst_element_class_set_static_metadata(GST_ELEMENT_CLASS(klass), "Busy camera", "Source/Video",
                                          "A camera in use by another program", "Framebooth");
    GST_BASE_SRC_CLASS(klass)->start = fb_busy_src_start;
}
static void fb_busy_src_init(FbBusySrc* source)
{
    gst_base_src_set_live(GST_BASE_SRC(source), TRUE);
}

class TestCapture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void modeChoice_data();
    void modeChoice();
    void previewAppearsInParentReadBack();
    void screenShowsWhatTheShotReads_data();
    void screenShowsWhatTheShotReads();
    void uncoveredPreviewShowsTheNewestFrame_data();
    void uncoveredPreviewShowsTheNewestFrame();
    void camerasOfEveryKindGiveThePreview_data();
    void camerasOfEveryKindGiveThePreview();
    void failedFormatsLateMessagesDoNotStopTheNextFormat();
    void disconnectStopsFramesAndKeepsTheLast();
    void noPictureLeavesTheSurfaceBlack_data();
    void noPictureLeavesTheSurfaceBlack();
    void cameraThatStopsLeavesTheSurfaceBlack_data();
    void cameraThatStopsLeavesTheSurfaceBlack();
    void creationFailures();
    void hiddenUnlessVisibleStyle();

private:
    QImage readBack() const { return m_booth->grab(kPreviewRect).toImage(); }
    CaptureSurface* createSurface(unsigned style = WS_CHILD | WS_VISIBLE)
    {
        return capCreateCaptureWindowA("My Own Capture Window", style, kPreviewRect.x(), kPreviewRect.y(),
                                       kPreviewRect.width(), kPreviewRect.height(), m_booth.get(), 0);
    }

    // A shown surface with the camera of `description` started, as the camera button does.
    CaptureSurface* startCamera(const QString& description)
    {
        capture::setSourceDescription(description);
        CaptureSurface* surface = createSurface();
        if (surface)
            sendStartMessages(surface);
        return surface;
    }

    // Starts a second, hidden camera beside the surface under test and waits until it has delivered
    // `frames` frames: time enough for the surface under test to get whatever its own camera gives.
    void letAnotherCameraDeliver(int frames)
    {
        capture::setSourceDescription(kSmpte);
        CaptureSurface* other = createSurface(WS_CHILD);
        QVERIFY(other);
        sendStartMessages(other);
        QTRY_VERIFY_WITH_TIMEOUT(other->frameCount() >= frames, kSlowMs);
        SendMessage(other, WM_CAP_DRIVER_DISCONNECT, 0, 0);
    }

    std::unique_ptr<QWidget> m_booth;
    std::optional<PipelineTap> m_tap; // goes after the surfaces, whose pipelines it watches
};

void TestCapture::initTestCase()
{
    fw::ensureGstreamer();
    QVERIFY(gst_element_register(nullptr, "fbbusysrc", GST_RANK_NONE, fb_busy_src_get_type()));
}

void TestCapture::init()
{
    m_booth = showBoothStandIn();
    QVERIFY(QTest::qWaitForWindowExposed(m_booth.get(), kSlowMs));
    capture::setSourceDescription(kSmpte);
}

void TestCapture::cleanup()
{
    m_booth.reset();
    m_tap.reset();
    capture::useDeviceMonitor();
}

void TestCapture::previewAppearsInParentReadBack()
{
    CaptureSurface* surface = createSurface();
    QVERIFY(surface);
    QCOMPARE(surface->parentWidget(), m_booth.get());
    QCOMPARE(surface->geometry(), kPreviewRect);
    QVERIFY(surface->isVisible());
    QVERIFY(isAllBlack(readBack()));

    sendStartMessages(surface);
    QCOMPARE(surface->receivedMessages(), kStartMessages);
    QVERIFY(surface->isPreviewing());
    QTRY_VERIFY_WITH_TIMEOUT(showsSmpteBars(readBack()), kSlowMs);
    QCOMPARE(surface->lastFrame().size(), kPreviewRect.size());
}

void TestCapture::screenShowsWhatTheShotReads_data()
{
    QTest::addColumn<QString>("camera");
    QTest::addColumn<bool>("scale");
    // Fine detail shows a pixel out of place; colours show channels swapped; a raw camera smaller and
    // larger than the surface and an MJPEG one reach the surface by different chains.
    QTest::newRow("colour bars") << kSmpte << true;
    QTest::newRow("pixel checkers, not scaled") << "videotestsrc is-live=true pattern=checkers-1" << false;
    QTest::newRow("small camera, scaled up")
        << "videotestsrc is-live=true pattern=smpte ! video/x-raw,width=160,height=120" << true;
    QTest::newRow("MJPEG camera") << kLargeMjpeg << true;
}

void TestCapture::screenShowsWhatTheShotReads()
{
    QFETCH(QString, camera);
    QFETCH(bool, scale);
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        QSKIP("the screen is read through the X server");
    CaptureSurface* surface = startCamera(camera);
    QVERIFY(surface);
    SendMessage(surface, win32::WM_CAP_SET_SCALE, scale ? 1 : 0, 0);
    QTRY_VERIFY_WITH_TIMEOUT(surface->frameCount() >= 3, kSlowMs);
    // The camera's picture does not move: the screen, once it has caught up, equals the read-back.
    const QImage shot = readBack().convertToFormat(QImage::Format_RGB32);
    QVERIFY(!isAllBlack(shot));
    const QRect onScreen(surface->mapToGlobal(QPoint(0, 0)), surface->size());
    QTRY_COMPARE_WITH_TIMEOUT(screenpixels::grab(x11->connection(), onScreen), shot, kSlowMs);
}

void TestCapture::uncoveredPreviewShowsTheNewestFrame_data()
{
    QTest::addColumn<QString>("camera");
    QTest::addColumn<bool>("stop");
    // A camera that gives its next frame only after the test has ended: whatever the screen shows
    // once the cover is gone was put there for the uncovering, not by the camera.
    QTest::newRow("camera running") << "videotestsrc is-live=true pattern=smpte ! video/x-raw,framerate=1/300" << false;
    QTest::newRow("preview stopped") << kSmpte << true;
}

void TestCapture::uncoveredPreviewShowsTheNewestFrame()
{
    QFETCH(QString, camera);
    QFETCH(bool, stop);
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        QSKIP("the screen is read through the X server");
    CaptureSurface* surface = startCamera(camera);
    QVERIFY(surface);
    const QRect onScreen(surface->mapToGlobal(QPoint(0, 0)), surface->size());
    QTRY_VERIFY_WITH_TIMEOUT(surface->frameCount() >= 1, kSlowMs);
    QTRY_VERIFY_WITH_TIMEOUT(showsSmpteBars(screenpixels::grab(x11->connection(), onScreen)), kSlowMs);
    if (stop)
        QCOMPARE(SendMessage(surface, win32::WM_CAP_SET_PREVIEW, 0, 0), intptr_t(1));
    const QImage frame = surface->lastFrame().convertToFormat(QImage::Format_RGB32);

    // Another window over the preview, then gone: the server asks the booth to draw that part again.
    QWidget cover;
    cover.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    cover.setAutoFillBackground(true);
    cover.setPalette(QPalette(Qt::green));
    cover.setGeometry(onScreen.adjusted(-5, -5, 5, 5));
    cover.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cover, kSlowMs));
    QTRY_COMPARE_WITH_TIMEOUT(screenpixels::grab(x11->connection(), onScreen).pixel(100, 100), qRgb(0, 255, 0),
                              kSlowMs);
    cover.hide();
    QTRY_COMPARE_WITH_TIMEOUT(screenpixels::grab(x11->connection(), onScreen), frame, kSlowMs);
    QCOMPARE(surface->lastFrame().convertToFormat(QImage::Format_RGB32), frame);
}

void TestCapture::modeChoice_data()
{
    QTest::addColumn<QString>("offered");
    QTest::addColumn<Mode>("first");
    const auto raw = [](int w, int h) { return Mode{Encoding::Raw, QSize(w, h)}; };
    const auto jpeg = [](int w, int h) { return Mode{Encoding::Jpeg, QSize(w, h)}; };
    const auto h264 = [](int w, int h) { return Mode{Encoding::H264, QSize(w, h)}; };

    QTest::newRow("raw: the smallest that fills the surface")
        << "video/x-raw,format=YUY2,width=640,height=480,framerate=30/1;"
           "video/x-raw,format=YUY2,width=320,height=240,framerate=30/1"
        << raw(320, 240);
    QTest::newRow("raw: a smaller one is passed over")
        << "video/x-raw,width=160,height=120; video/x-raw,width=640,height=480" << raw(640, 480);
    QTest::newRow("raw: none fills it, the largest")
        << "video/x-raw,width=160,height=120; video/x-raw,width=176,height=144" << raw(176, 144);
    QTest::newRow("raw: the aspect before the size")
        << "video/x-raw,width=320,height=180; video/x-raw,width=640,height=480; video/x-raw,width=1280,height=720"
        << raw(640, 480);
    QTest::newRow("raw: only wide modes, the smallest")
        << "video/x-raw,width=1280,height=720; video/x-raw,width=640,height=360" << raw(640, 360);
    QTest::newRow("raw: a mode slower than the preview is passed over")
        << "video/x-raw,width=320,height=240,framerate=5/1; video/x-raw,width=640,height=480,framerate={30/1,15/1}"
        << raw(640, 480);
    QTest::newRow("raw: any size, the surface's")
        << "video/x-raw,width=[1,4096],height=[1,4096],framerate=[0/1,60/1]" << raw(240, 180);
    QTest::newRow("raw: sizes in steps, the first step that fills it")
        << "video/x-raw,width=[160,1280,32],height=[128,960,32]" << raw(256, 192);
    QTest::newRow("raw: frames in other memory are passed over")
        << "video/x-raw(memory:DMABuf),width=320,height=240; video/x-raw,width=640,height=480" << raw(640, 480);
    QTest::newRow("MJPEG: the smallest that fills the surface")
        << "image/jpeg,width=1280,height=720; image/jpeg,width=640,height=480; image/jpeg,width=160,height=120"
        << jpeg(640, 480);
    QTest::newRow("MJPEG only at a large size") << "image/jpeg,width=1280,height=720,framerate=30/1" << jpeg(1280, 720);
    QTest::newRow("raw before MJPEG up to 640x480")
        << "image/jpeg,width=320,height=240; video/x-raw,width=640,height=480" << raw(640, 480);
    QTest::newRow("MJPEG before raw above 640x480")
        << "video/x-raw,width=1920,height=1080; image/jpeg,width=1920,height=1080; image/jpeg,width=320,height=240"
        << jpeg(320, 240);
    QTest::newRow("H.264 only: the smallest that fills the surface")
        << "video/x-h264,width=1920,height=1080; video/x-h264,width=640,height=480" << h264(640, 480);
    QTest::newRow("H.264 after any raw size")
        << "video/x-h264,width=320,height=240; video/x-raw,width=1920,height=1080" << raw(1920, 1080);
}

void TestCapture::modeChoice()
{
    QFETCH(QString, offered);
    QFETCH(Mode, first);
    fw::ensureGstreamer();
    const auto caps = fw::GstPtr<GstCaps>::adopt(gst_caps_from_string(offered.toUtf8().constData()));
    QVERIFY(caps);
    const std::vector<Mode> modes = capture::captureModes(caps.get(), kPreviewRect.size(), 15);
    QVERIFY(!modes.empty());
    QCOMPARE(modes.front().encoding, first.encoding);
    QCOMPARE(modes.front().size, first.size);
    // Last, for a camera that claims sizes it cannot give: its encodings without a size.
    QVERIFY(modes.back().size.isEmpty());
}

void TestCapture::camerasOfEveryKindGiveThePreview_data()
{
    // A camera of several modes delivers only the one it is asked for; the others show black, so the
    // colour bars show that the preview took its frames from the mode it chose.
    QTest::addColumn<QStringList>("modes");
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<int>("tolerance"); // JPEG compression moves the colours a little
    const QString bars = QStringLiteral("videotestsrc is-live=true pattern=smpte ! ");
    const QString black = QStringLiteral("videotestsrc is-live=true pattern=black ! ");
    const QString x264 = QStringLiteral(" ! x264enc tune=zerolatency speed-preset=ultrafast");
    QTest::newRow("only a high resolution") << QStringList{bars + "video/x-raw,width=1920,height=1080,framerate=30/1"}
                                            << Mode{Encoding::Raw, QSize(1920, 1080)} << 24;
    QTest::newRow("raw, 640x480 and 320x240: 320x240")
        << QStringList{black + "video/x-raw,width=640,height=480,framerate=30/1",
                       bars + "video/x-raw,width=320,height=240,framerate=30/1"}
        << Mode{Encoding::Raw, QSize(320, 240)} << 24;
    QTest::newRow("raw, 160x120 and 640x480: 640x480")
        << QStringList{black + "video/x-raw,width=160,height=120,framerate=30/1",
                       bars + "video/x-raw,width=640,height=480,framerate=30/1"}
        << Mode{Encoding::Raw, QSize(640, 480)} << 24;
    // The encoders claim every size; the size the camera really gives comes after that fails.
    QTest::newRow("only MJPEG, large, claiming every size")
        << QStringList{kLargeMjpeg} << Mode{Encoding::Jpeg, QSize()} << 48;
    QTest::newRow("only MJPEG, 1280x720")
        << QStringList{bars + "video/x-raw,width=1280,height=720,framerate=30/1 ! jpegenc ! "
                              "image/jpeg,width=1280,height=720"}
        << Mode{Encoding::Jpeg, QSize(1280, 720)} << 48;
    QTest::newRow("MJPEG, 1280x720 and 640x480: 640x480")
        << QStringList{black + "video/x-raw,width=1280,height=720 ! jpegenc ! image/jpeg,width=1280,height=720",
                       bars + "video/x-raw,width=640,height=480 ! jpegenc ! image/jpeg,width=640,height=480"}
        << Mode{Encoding::Jpeg, QSize(640, 480)} << 48;
    QTest::newRow("a small picture") << QStringList{bars + "video/x-raw,width=160,height=120"}
                                     << Mode{Encoding::Raw, QSize(160, 120)} << 24;
    QTest::newRow("another pixel format")
        << QStringList{bars + "video/x-raw,format=YUY2"} << Mode{Encoding::Raw, QSize(240, 180)} << 24;
    QTest::newRow("only H.264, claiming every size")
        << QStringList{bars + "video/x-raw,width=320,height=240" + x264} << Mode{Encoding::H264, QSize()} << 48;
    QTest::newRow("only H.264, 640x480") << QStringList{bars + "video/x-raw,width=640,height=480" + x264 +
                                                        " ! video/x-h264,width=640,height=480"}
                                         << Mode{Encoding::H264, QSize(640, 480)} << 48;
}

void TestCapture::camerasOfEveryKindGiveThePreview()
{
    QFETCH(QStringList, modes);
    QFETCH(Mode, mode);
    QFETCH(int, tolerance);
    if (modes.size() == 1)
        capture::setSourceDescription(modes.front());
    else
        capture::setSourceModes(modes);
    CaptureSurface* surface = createSurface();
    sendStartMessages(surface);
    QVERIFY(surface->isPreviewing());
    // Scaled to the surface: the colour bars across the whole preview area.
    QTRY_VERIFY_WITH_TIMEOUT(showsSmpteBars(readBack(), tolerance), kSlowMs);
    QCOMPARE(surface->lastFrame().size(), kPreviewRect.size());
    const std::optional<Mode> taken = surface->captureMode();
    QVERIFY(taken);
    QCOMPARE(taken->encoding, mode.encoding);
    QCOMPARE(taken->size, mode.size);
}

void TestCapture::failedFormatsLateMessagesDoNotStopTheNextFormat()
{
    // As on a busy machine: the chain of the format that failed has posted its error and its end of
    // stream before this thread gets round to its bus.
    PipelineTap& tap = m_tap.emplace();
    capture::setSourceDescription(kLargeMjpeg);
    CaptureSurface* surface = createSurface();
    sendStartMessages(surface);
    QVERIFY(tap.waitForErrorAndEnd());
    QTRY_VERIFY_WITH_TIMEOUT(showsSmpteBars(readBack(), 48), kSlowMs);
    QVERIFY(surface->isPreviewing());
    QCOMPARE(tap.pipelines(), 2); // the claimed format, then the one the camera has
}

void TestCapture::disconnectStopsFramesAndKeepsTheLast()
{
    // The bouncing ball changes every frame.
    capture::setSourceDescription("videotestsrc is-live=true pattern=ball");
    CaptureSurface* surface = createSurface();
    sendStartMessages(surface);
    QTRY_VERIFY_WITH_TIMEOUT(surface->frameCount() >= 2, kSlowMs);

    QCOMPARE(SendMessage(surface, WM_CAP_DRIVER_DISCONNECT, 0, 0), intptr_t(1));
    QCOMPARE(surface->receivedMessages().last(), (CapMessage{WM_CAP_DRIVER_DISCONNECT, 0, 0}));
    QVERIFY(!surface->isConnected());
    const qint64 frames = surface->frameCount();
    const QImage last = readBack();
    QVERIFY(!isAllBlack(last));
    letAnotherCameraDeliver(3);
    QCOMPARE(surface->frameCount(), frames);
    QCOMPARE(readBack(), last);
}

void TestCapture::noPictureLeavesTheSurfaceBlack_data()
{
    QTest::addColumn<QString>("source"); // empty: no device at all
    QTest::addColumn<QString>("line");   // on standard error
    QTest::newRow("no camera") << QString()
                               << "framebooth: no camera found; the preview stays dark until one is plugged in";
    QTest::newRow("camera that cannot be opened")
        << "v4l2src device=nosuchcamera"
        << "framebooth: camera \"v4l2src device=nosuchcamera\": Cannot identify device 'nosuchcamera'.";
    QTest::newRow("busy camera") << "fbbusysrc"
                                 << "framebooth: camera \"fbbusysrc\": Device '/dev/video7' is busy";
    QTest::newRow("unknown source element") << "nosuchcamerasrc"
                                            << "framebooth: camera \"nosuchcamerasrc\": the camera cannot be opened";
    QTest::newRow("picture that cannot be decoded")
        << "videotestsrc is-live=true ! video/x-bayer,format=rggb"
        << "framebooth: camera \"videotestsrc is-live=true ! video/x-bayer,format=rggb\": the camera offers no "
           "picture that the preview can show";
}

void TestCapture::noPictureLeavesTheSurfaceBlack()
{
    QFETCH(QString, source);
    QFETCH(QString, line);
    const StderrCapture stderrLines;
    if (source.isEmpty())
        capture::setNoDevice();
    else
        capture::setSourceDescription(source);
    CaptureSurface* surface = createSurface();
    sendStartMessages(surface);
    QCOMPARE(surface->receivedMessages(), kStartMessages);
    QTRY_VERIFY(!surface->isPreviewing());
    QTRY_COMPARE_WITH_TIMEOUT(stderrLines.lines(), QStringList{line}, kSlowMs);
    letAnotherCameraDeliver(2);
    QCOMPARE(surface->frameCount(), qint64(0));
    QVERIFY(isAllBlack(readBack()));
    SendMessage(surface, WM_CAP_DRIVER_DISCONNECT, 0, 0);
    QVERIFY(isAllBlack(readBack()));
    QCOMPARE(stderrLines.lines(), QStringList{line}); // said once
}

void TestCapture::cameraThatStopsLeavesTheSurfaceBlack_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("reason");
    // Like a camera pulled out while it runs: an error on the bus after some frames.
    QTest::newRow("error after frames") << kSmpte + " ! identity error-after=10"
                                        << "Failed after iterations as requested.";
    QTest::newRow("end of stream after frames") << "videotestsrc is-live=true pattern=smpte num-buffers=10"
                                                << "the camera stopped delivering pictures";
}

void TestCapture::cameraThatStopsLeavesTheSurfaceBlack()
{
    QFETCH(QString, source);
    QFETCH(QString, reason);
    const StderrCapture stderrLines;
    const QString line = QStringLiteral("framebooth: camera \"%1\": %2").arg(source, reason);
    capture::setSourceDescription(source);
    CaptureSurface* surface = createSurface();
    sendStartMessages(surface);
    QTRY_VERIFY_WITH_TIMEOUT(surface->frameCount() > 0, kSlowMs);
    QTRY_COMPARE_WITH_TIMEOUT(stderrLines.lines(), QStringList{line}, kSlowMs);
    QVERIFY(!surface->isPreviewing());
    // No picture of the past: the surface is as dark as without a camera, and stays so, on the
    // screen as well.
    QVERIFY(isAllBlack(readBack()));
    if (const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        const QRect onScreen(surface->mapToGlobal(QPoint(0, 0)), surface->size());
        QTRY_VERIFY_WITH_TIMEOUT(isAllBlack(screenpixels::grab(x11->connection(), onScreen)), kSlowMs);
    }
    letAnotherCameraDeliver(3);
    QVERIFY(isAllBlack(readBack()));
    QCOMPARE(stderrLines.lines(), QStringList{line});
    QCOMPARE(SendMessage(surface, WM_CAP_DRIVER_DISCONNECT, 0, 0), intptr_t(1));
    QVERIFY(isAllBlack(readBack()));
}

void TestCapture::creationFailures()
{
    QVERIFY(!capCreateCaptureWindowA("My Own Capture Window", WS_CHILD | WS_VISIBLE, 25, 25, 240, 180, nullptr, 0));
    capture::failNextCreation();
    QVERIFY(!createSurface());
    QCOMPARE(m_booth->findChildren<CaptureSurface*>().size(), 0);
    // Sending to no surface does nothing.
    QCOMPARE(SendMessage(nullptr, WM_CAP_DRIVER_CONNECT, 0, 0), intptr_t(0));
    // The failure is for one creation only.
    QVERIFY(createSurface());
}

void TestCapture::hiddenUnlessVisibleStyle()
{
    CaptureSurface* surface = createSurface(WS_CHILD);
    QVERIFY(surface);
    QVERIFY(!surface->isVisible());
}

QTEST_MAIN(TestCapture)
#include "tst_capture.moc"
