#pragma once

#include "booth/capture/capturemode.h"
#include "shell/framework/media/gst.h"
#include "shell/framework/media/gstbuswatch.h"

#include <QImage>
#include <QMutex>
#include <QObject>
#include <QSize>

#include <gst/app/gstappsink.h>
#include <gst/video/video.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace capture {

// The live preview of one camera: source → capture mode → videorate (drop only, to the preview
// rate) → jpegdec (for a camera that gives MJPEG) → videoscale → videoconvert → BGRx frames of the
// surface's size → appsink. The capture mode is the best of captureModes() for what the camera
// offers: the least pixels that still fill the surface. Frames are dropped before they are decoded
// and scaled before they are converted, so that the costly steps see as few pixels as possible;
// H.264 is decoded (avdec_h264, on as few threads as keep up) before the drop, as its frames depend
// on each other.
//
// A frame that the streaming thread can put on the screen itself (setDirectPresent()) is kept for
// the Qt thread to take when it needs it (takeDirectFrames()), without waking it. Other frames reach
// the Qt thread by a queued call, newest first: the streaming thread keeps only the latest frame and
// posts one call at a time, so a slow Qt thread skips frames instead of queueing them. Bus messages
// are handled on the Qt thread; an error or the end of the stream stops the pipeline and reports why
// (failed()), except that an error before the first frame tries the next capture mode, unless the
// camera is busy.
class PreviewPipeline : public QObject
{
    Q_OBJECT

public:
    // `sources` are the camera's source elements (see createSources()).
    PreviewPipeline(std::vector<fw::GstPtr<GstElement>> sources, QSize frameSize, int rateMs,
                    QObject* parent = nullptr);
    ~PreviewPipeline() override;

    // Opens the camera (READY) and builds the chain for the formats it offers; false when it cannot be
    // opened or offers no format that the chain takes.
    bool open();
    // Starts delivering frames; false when the pipeline refused.
    bool start();
    // Stops delivering frames and closes the camera.
    void stop();
    bool isRunning() const { return m_running; }
    // The least time between two frames, in milliseconds; 0 or less passes every frame.
    void setRate(int rateMs);
    // The mode the camera is asked for; empty while the camera is not open.
    std::optional<CaptureMode> mode() const;

    // Called on the streaming thread for each frame; true when it has put the frame on the screen.
    using DirectPresent = std::function<bool(const QImage& frame)>;
    // Set before start().
    void setDirectPresent(DirectPresent present) { m_directPresent = std::move(present); }
    // The newest of the frames put on the screen directly since the last call, and how many there were.
    std::pair<QImage, qint64> takeDirectFrames();

signals:
    void frameReady(const QImage& frame);
    // The camera cannot be opened or started, or it stopped delivering: `reason` is the device's own
    // message where it gave one. No frame follows until the camera is started again.
    void failed(const QString& reason);

private:
    bool probe();
    bool build();
    void retryWithNextFormat();
    static GstFlowReturn onNewSample(GstAppSink* sink, gpointer self);
    void takeSample(GstAppSink* sink);
    void deliverFrame();
    void handleMessage(GstMessage* message);
    void fail(const QString& reason);

    void closeSources();

    std::vector<fw::GstPtr<GstElement>> m_sources;
    GstElement* m_source = nullptr; // the one of m_sources in the pipeline
    QSize m_frameSize;
    int m_rateMs;
    fw::GstPtr<GstElement> m_pipeline;
    GstElement* m_rate = nullptr; // held by m_pipeline
    std::unique_ptr<fw::GstBusWatch> m_watch;
    bool m_running = false;
    std::vector<fw::GstPtr<GstCaps>> m_offered; // what each of m_sources offers
    std::vector<CaptureMode> m_modes;           // what the camera is asked for, best first
    int m_format = 0;                           // index in m_modes of the mode in use
    std::atomic<bool> m_gotFrame = false;       // a frame has reached the screen
    QString m_openError;                        // why the camera could not be opened, if it said

    // Read by the streaming thread only.
    fw::GstPtr<GstCaps> m_frameCaps; // the caps of the frames seen last
    GstVideoInfo m_frameInfo{};      // read from m_frameCaps

    QMutex m_frameMutex;
    QImage m_latestFrame;     // guarded by m_frameMutex
    bool m_deliveryPending{}; // guarded by m_frameMutex
    DirectPresent m_directPresent;
    QImage m_directFrame;   // guarded by m_frameMutex
    qint64 m_directCount{}; // guarded by m_frameMutex
};

} // namespace capture
