// CPU cost of the live preview: the real capture surface in a shown window, beside a bare GStreamer
// pipeline that does the same frame dropping, scaling and conversion into a fakesink. Both run in this
// process, alternately, and are measured as process CPU time over the same wall time.
//
// Usage: preview_cpu [seconds per measurement = 10] [rounds = 3]
#include "booth/capture/capture.h"
#include "shell/framework/media/gst.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

const char* const kSource = "videotestsrc is-live=true ! video/x-raw,width=640,height=480,framerate=30/1";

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
    double qtThreadPercent = 0; // of which the Qt thread (this one)
    double framesPerSecond = 0;
};

// Percent of one core used while the event loop runs for `duration`.
Measurement measureCpu(std::chrono::milliseconds duration)
{
    const double processBefore = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const double threadBefore = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    const auto wallBefore = std::chrono::steady_clock::now();
    runEventLoop(duration);
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wallBefore;
    Measurement result;
    result.cpuPercent = 100.0 * (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processBefore) / wall.count();
    result.qtThreadPercent = 100.0 * (cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - threadBefore) / wall.count();
    return result;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

Measurement measureSurface(QWidget* window, std::chrono::milliseconds duration)
{
    using namespace win32; // the capture calls, as the booth's camera button makes them
    // Taken from the window's ownership, so that every measurement starts with a fresh surface.
    const std::unique_ptr<CaptureSurface> owned(
        capCreateCaptureWindowA("My Own Capture Window", WS_CHILD | WS_VISIBLE, 25, 25, 240, 180, window, 0));
    CaptureSurface* surface = owned.get();
    for (const auto& [msg, wParam] : {std::pair{WM_CAP_SET_CALLBACK_VIDEOSTREAM, 0},
                                      {WM_CAP_SET_CALLBACK_ERRORA, 0},
                                      {WM_CAP_SET_CALLBACK_STATUSA, 0},
                                      {WM_CAP_DRIVER_CONNECT, 0},
                                      {WM_CAP_SET_SCALE, 1},
                                      {WM_CAP_SET_PREVIEWRATE, 66},
                                      {WM_CAP_SET_OVERLAY, 1},
                                      {WM_CAP_SET_PREVIEW, 1}})
        SendMessage(surface, msg, static_cast<uintptr_t>(wParam), 0);
    runEventLoop(std::chrono::milliseconds(1000)); // past start-up and the first frames
    const qint64 framesBefore = surface->frameCount();
    Measurement result = measureCpu(duration);
    result.framesPerSecond = static_cast<double>(surface->frameCount() - framesBefore) * 1000.0 / duration.count();
    SendMessage(surface, WM_CAP_DRIVER_DISCONNECT, 0, 0);
    return result;
}

Measurement measureBarePipeline(std::chrono::milliseconds duration)
{
    const QByteArray description = QByteArray(kSource) +
                                   " ! videorate drop-only=true max-rate=15 ! videoscale ! videoconvert"
                                   " ! video/x-raw,format=BGRx,width=240,height=180 ! fakesink sync=false";
    auto pipeline = fw::GstPtr<GstElement>::adopt(gst_parse_launch(description.constData(), nullptr));
    gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
    runEventLoop(std::chrono::milliseconds(1000));
    const Measurement result = measureCpu(duration);
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    const std::chrono::milliseconds duration(seconds * 1000);

    fw::ensureGstreamer();
    capture::setSourceDescription(QString::fromLatin1(kSource));
    QWidget window;
    window.setWindowFlag(Qt::FramelessWindowHint);
    window.setGeometry(0, 0, 400, 300);
    window.show();
    runEventLoop(std::chrono::milliseconds(500));

    std::vector<double> idle, surface, surfaceQt, bare, fps;
    for (int round = 0; round < rounds; ++round) {
        idle.push_back(measureCpu(duration / 2).cpuPercent);
        const Measurement s = measureSurface(&window, duration);
        surface.push_back(s.cpuPercent);
        surfaceQt.push_back(s.qtThreadPercent);
        fps.push_back(s.framesPerSecond);
        bare.push_back(measureBarePipeline(duration).cpuPercent);
        std::printf("round %d: surface %.2f %% (Qt thread %.2f %%, %.1f fps), bare pipeline %.2f %%, idle %.2f %%\n",
                    round + 1, surface.back(), surfaceQt.back(), fps.back(), bare.back(), idle.back());
        std::fflush(stdout);
    }
    const double surfaceMedian = median(surface);
    const double bareMedian = median(bare);
    std::printf("median over %d rounds of %d s, %% of one core:\n", rounds, seconds);
    std::printf("  live preview (capture surface, shown) %6.2f %%  at %.1f frames/s\n", surfaceMedian, median(fps));
    std::printf("    of which the Qt thread              %6.2f %%\n", median(surfaceQt));
    std::printf("  bare pipeline (fakesink)               %6.2f %%\n", bareMedian);
    std::printf("  idle window                            %6.2f %%\n", median(idle));
    std::printf("  ratio surface / bare                   %6.2f\n", bareMedian > 0 ? surfaceMedian / bareMedian : 0.0);
    std::printf("targets: at most 3 %% of one core and at most 1.5 x the bare pipeline\n");
    return 0;
}
