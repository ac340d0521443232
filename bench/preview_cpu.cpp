// CPU cost of the live preview on each kind of camera, beside the cheapest GStreamer pipeline that
// yields the same 240 × 180 BGRx frames at the preview's rate (the floor).
//
// A feeder process plays the cameras: it writes the frames of every camera mode into shared memory
// (shmsink), as a real camera's frames come from the kernel, so that the camera's own cost is not
// counted. Each measurement then runs in a fresh process of its own, taking its frames from there
// (shmsrc): either the booth (the real capture surface in a shown window, started by the capture
// messages of the camera button) or the floor (a bare pipeline doing the least decoding, dropping,
// scaling and conversion into a fakesink). Process CPU time over wall time, medians over the rounds.
//
// Usage: preview_cpu [seconds per measurement = 8] [rounds = 5]
// Needs the shm elements (gstreamer1.0-plugins-bad) and x264enc (gstreamer1.0-plugins-ugly).
#include "bench/benchutil.h"
#include "booth/capture/capture.h"
#include "shell/framework/media/gst.h"

#include <QApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr double kTargetRatio = 1.3;
constexpr int kWarmUpMs = 1500;

// One mode of a camera: what the feeder makes and how a reader receives it.
struct Feed
{
    const char* name;
    const char* made;    // the feeder's raw frames, and its encoder where the camera encodes
    const char* offered; // the caps the camera gives for the mode
};

const Feed kFeeds[] = {
    {"raw640", "video/x-raw,format=YUY2,width=640,height=480,framerate=30/1",
     "video/x-raw,format=YUY2,width=640,height=480,framerate=30/1"},
    {"raw320", "video/x-raw,format=YUY2,width=320,height=240,framerate=30/1",
     "video/x-raw,format=YUY2,width=320,height=240,framerate=30/1"},
    {"mjpeg720", "video/x-raw,width=1280,height=720,framerate=30/1 ! jpegenc",
     "image/jpeg,width=1280,height=720,framerate=30/1"},
    {"h264vga",
     "video/x-raw,width=640,height=480,framerate=30/1 ! x264enc tune=zerolatency speed-preset=ultrafast key-int-max=15"
     " ! video/x-h264,stream-format=byte-stream,alignment=au",
     "video/x-h264,stream-format=byte-stream,alignment=au,width=640,height=480,framerate=30/1"},
};

// A kind of camera: the modes it offers, in its own order, and the floor's pipeline for it.
struct Kind
{
    const char* name;
    const char* title;
    std::vector<const char*> modes;
    const char* floorMode;
    const char* floorChain; // from the camera's frames to the fakesink
};

const char* const kFrameCaps = "video/x-raw,format=BGRx,width=240,height=180";

const std::vector<Kind> kKinds = {
    {"raw",
     "raw, 640x480 + 320x240",
     {"raw640", "raw320"},
     "raw320",
     "videorate drop-only=true max-rate=15 ! videoscale ! videoconvert"},
    {"mjpeg",
     "MJPEG only, 1280x720",
     {"mjpeg720"},
     "mjpeg720",
     "videorate drop-only=true max-rate=15 ! jpegdec ! videoscale ! videoconvert"},
    {"h264",
     "H.264 only, 640x480",
     {"h264vga"},
     "h264vga",
     "avdec_h264 max-threads=1 ! videorate drop-only=true max-rate=15 ! videoscale ! videoconvert"},
};

const Feed& feed(const QString& name)
{
    for (const Feed& f : kFeeds) {
        if (name == QLatin1String(f.name))
            return f;
    }
    return kFeeds[0];
}

const Kind* kind(const QString& name)
{
    for (const Kind& k : kKinds) {
        if (name == QLatin1String(k.name))
            return &k;
    }
    return nullptr;
}

QString reader(const QString& dir, const char* mode)
{
    return QStringLiteral("shmsrc socket-path=%1/%2 is-live=true do-timestamp=true ! %3")
        .arg(dir, QLatin1String(mode), QLatin1String(feed(QLatin1String(mode)).offered));
}

double cpuSeconds(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void runEventLoop(std::chrono::milliseconds duration)
{
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Measurement
{
    double cpuPercent = 0;      // the whole process
    double qtThreadPercent = 0; // of which the thread that measures (the Qt thread)
    double framesPerSecond = 0;
    double threads = 0;
    double rssMb = 0;
};

// Runs the event loop for `duration`, measuring CPU and the frames that `frames` counts meanwhile.
Measurement measure(std::chrono::milliseconds duration, const std::function<qint64()>& frames)
{
    const qint64 framesBefore = frames();
    const double processBefore = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const double threadBefore = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    const auto wallBefore = std::chrono::steady_clock::now();
    runEventLoop(duration);
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wallBefore;
    Measurement result;
    result.cpuPercent = 100.0 * (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processBefore) / wall.count();
    result.qtThreadPercent = 100.0 * (cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - threadBefore) / wall.count();
    result.framesPerSecond = double(frames() - framesBefore) / wall.count();
    result.threads = double(bench::statusKb("Threads"));
    result.rssMb = double(bench::residentKb()) / 1024.0;
    return result;
}

void print(const Measurement& m)
{
    std::printf("%f %f %f %f %f\n", m.cpuPercent, m.qtThreadPercent, m.framesPerSecond, m.threads, m.rssMb);
}

// The feeder: every mode of every camera into shared memory, until its standard input closes.
int feed(int argc, char** argv, const QString& dir)
{
    QCoreApplication app(argc, argv);
    fw::ensureGstreamer();
    QByteArray description;
    for (const Feed& f : kFeeds) {
        description += QStringLiteral("videotestsrc is-live=true pattern=smpte horizontal-speed=2 ! %1 ! shmsink "
                                      "socket-path=%2/%3 wait-for-connection=false sync=true shm-size=67108864 ")
                           .arg(QLatin1String(f.made), dir, QLatin1String(f.name))
                           .toUtf8();
    }
    const auto pipeline = fw::GstPtr<GstElement>::adopt(gst_parse_launch(description.constData(), nullptr));
    if (!pipeline || gst_element_set_state(pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        return 1;
    std::getchar(); // returns when the controller goes
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    return 0;
}

int measureBooth(int argc, char** argv, const Kind& k, const QString& dir, std::chrono::milliseconds duration)
{
    QApplication app(argc, argv);
    QStringList modes;
    for (const char* mode : k.modes)
        modes << reader(dir, mode);
    capture::setSourceModes(modes);
    QWidget window;
    window.setWindowFlag(Qt::FramelessWindowHint);
    window.setGeometry(0, 0, 400, 300);
    window.show();
    runEventLoop(std::chrono::milliseconds(300));

    using namespace win32; // the capture calls, as the booth's camera button makes them
    CaptureSurface* surface =
        capCreateCaptureWindowA("My Own Capture Window", WS_CHILD | WS_VISIBLE, 25, 25, 240, 180, &window, 0);
    for (const auto& [msg, wParam] : {std::pair{WM_CAP_SET_CALLBACK_VIDEOSTREAM, 0},
                                      {WM_CAP_SET_CALLBACK_ERRORA, 0},
                                      {WM_CAP_SET_CALLBACK_STATUSA, 0},
                                      {WM_CAP_DRIVER_CONNECT, 0},
                                      {WM_CAP_SET_SCALE, 1},
                                      {WM_CAP_SET_PREVIEWRATE, 66},
                                      {WM_CAP_SET_OVERLAY, 1},
                                      {WM_CAP_SET_PREVIEW, 1}})
        SendMessage(surface, msg, static_cast<uintptr_t>(wParam), 0);
    runEventLoop(std::chrono::milliseconds(kWarmUpMs));
    print(measure(duration, [surface] { return surface->frameCount(); }));
    SendMessage(surface, WM_CAP_DRIVER_DISCONNECT, 0, 0);
    return 0;
}

GstPadProbeReturn countBuffer(GstPad*, GstPadProbeInfo*, gpointer count)
{
    static_cast<std::atomic<qint64>*>(count)->fetch_add(1, std::memory_order_relaxed);
    return GST_PAD_PROBE_OK;
}

int measureFloor(int argc, char** argv, const Kind& k, const QString& dir, std::chrono::milliseconds duration)
{
    QCoreApplication app(argc, argv);
    fw::ensureGstreamer();
    const QByteArray description =
        QStringLiteral("%1 ! %2 ! %3 ! fakesink name=sink sync=false")
            .arg(reader(dir, k.floorMode), QLatin1String(k.floorChain), QLatin1String(kFrameCaps))
            .toUtf8();
    const auto pipeline = fw::GstPtr<GstElement>::adopt(gst_parse_launch(description.constData(), nullptr));
    if (!pipeline)
        return 1;
    std::atomic<qint64> frames = 0;
    const auto sink = fw::GstPtr<GstElement>::adopt(gst_bin_get_by_name(GST_BIN(pipeline.get()), "sink"));
    const auto pad = fw::GstPtr<GstPad>::adopt(gst_element_get_static_pad(sink.get(), "sink"));
    gst_pad_add_probe(pad.get(), GST_PAD_PROBE_TYPE_BUFFER, &countBuffer, &frames, nullptr);
    gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
    runEventLoop(std::chrono::milliseconds(kWarmUpMs));
    print(measure(duration, [&frames] { return frames.load(); }));
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    return 0;
}

// Runs one measurement in a process of its own; an empty result when it failed.
std::optional<Measurement> runMeasurement(const QString& role, const Kind& k, const QString& dir, int seconds)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {role, QLatin1String(k.name), dir, QString::number(seconds)});
    if (!child.waitForFinished(seconds * 1000 + 60000) || child.exitCode() != 0)
        return std::nullopt;
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split('\n').last().split(' ');
    if (fields.size() != 5)
        return std::nullopt;
    return Measurement{fields[0].toDouble(), fields[1].toDouble(), fields[2].toDouble(), fields[3].toDouble(),
                       fields[4].toDouble()};
}

struct Series
{
    std::vector<double> cpu, qt, fps, threads, rss;
    void add(const Measurement& m)
    {
        cpu.push_back(m.cpuPercent);
        qt.push_back(m.qtThreadPercent);
        fps.push_back(m.framesPerSecond);
        threads.push_back(m.threads);
        rss.push_back(m.rssMb);
    }
    Measurement median() const
    {
        return {bench::median(cpu), bench::median(qt), bench::median(fps), bench::median(threads), bench::median(rss)};
    }
};

int control(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 8;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    QTemporaryDir dir;
    QProcess feeder;
    feeder.setProcessChannelMode(QProcess::ForwardedChannels);
    feeder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--feed"), dir.path()});
    for (int i = 0; i < 100 && !QFile::exists(dir.filePath(QLatin1String(kFeeds[0].name))); ++i)
        runEventLoop(std::chrono::milliseconds(50));
    if (!feeder.waitForStarted() || !QFile::exists(dir.filePath(QLatin1String(kFeeds[0].name)))) {
        std::fprintf(stderr, "the feeder did not start: are shmsink (gstreamer1.0-plugins-bad) and x264enc there?\n");
        return 1;
    }

    std::map<std::string, Series> booth, floor;
    for (int round = 1; round <= rounds; ++round) {
        for (const Kind& k : kKinds) {
            const auto b = runMeasurement(QStringLiteral("--booth"), k, dir.path(), seconds);
            const auto f = runMeasurement(QStringLiteral("--floor"), k, dir.path(), seconds);
            if (!b || !f) {
                std::fprintf(stderr, "%s: a measurement failed\n", k.name);
                return 1;
            }
            booth[k.name].add(*b);
            floor[k.name].add(*f);
            std::printf("round %d, %-24s booth %5.2f %% (Qt thread %4.2f %%, %4.1f fps), floor %5.2f %% (%4.1f fps)\n",
                        round, k.title, b->cpuPercent, b->qtThreadPercent, b->framesPerSecond, f->cpuPercent,
                        f->framesPerSecond);
            std::fflush(stdout);
        }
    }
    feeder.closeWriteChannel();
    feeder.waitForFinished(5000);

    std::printf("\nmedians over %d rounds of %d s; CPU in %% of one core; booth = capture surface, shown\n", rounds,
                seconds);
    std::printf("%-24s %8s %8s %6s %5s %7s | %8s %6s %5s %7s | %6s\n", "camera", "booth", "Qt thr", "fps", "thr",
                "RSS MB", "floor", "fps", "thr", "RSS MB", "ratio");
    bool met = true;
    for (const Kind& k : kKinds) {
        const Measurement b = booth[k.name].median();
        const Measurement f = floor[k.name].median();
        const double ratio = f.cpuPercent > 0 ? b.cpuPercent / f.cpuPercent : 0;
        met = met && ratio <= kTargetRatio;
        std::printf("%-24s %8.2f %8.2f %6.1f %5.0f %7.1f | %8.2f %6.1f %5.0f %7.1f | %6.2f\n", k.title, b.cpuPercent,
                    b.qtThreadPercent, b.framesPerSecond, b.threads, b.rssMb, f.cpuPercent, f.framesPerSecond,
                    f.threads, f.rssMb, ratio);
    }
    std::printf("target: booth / floor at most %.1f for every camera kind: %s\n", kTargetRatio, met ? "met" : "missed");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const QString role = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (role == QLatin1String("--feed") && argc > 2)
        return feed(argc, argv, QString::fromLocal8Bit(argv[2]));
    if ((role == QLatin1String("--booth") || role == QLatin1String("--floor")) && argc > 4) {
        const Kind* k = kind(QString::fromLocal8Bit(argv[2]));
        if (!k)
            return 2;
        const QString dir = QString::fromLocal8Bit(argv[3]);
        const std::chrono::milliseconds duration(std::max(1, atoi(argv[4])) * 1000);
        return role == QLatin1String("--booth") ? measureBooth(argc, argv, *k, dir, duration)
                                                : measureFloor(argc, argv, *k, dir, duration);
    }
    return control(argc, argv);
}
