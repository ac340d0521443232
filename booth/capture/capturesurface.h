#pragma once

#include "booth/capture/capturemode.h"
#include "booth/capture/capturesource.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>

class QWindow;

namespace capture {
class DeviceWatch;
class FramePresenter;
class PreviewPipeline;
} // namespace capture

// One capture message as the surface received it.
struct CapMessage
{
    unsigned msg = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
    friend bool operator==(const CapMessage&, const CapMessage&) = default;
};

// A capture window: a child widget that shows the live picture of a camera, painted by the widget
// itself so that the parent's own read-back (QWidget::grab) contains it. It keeps the last frame it
// received, so a repaint shows the same picture after a disconnect; before the first frame it is
// black. Driven by capture messages (see capture.h); no message ever reports an error or throws.
//
// While the camera runs, its frames go to the screen straight from the streaming thread where the
// platform allows (see FramePresenter), and the surface takes the newest of them only when it paints
// or is asked for its picture: what is on screen is still what the surface paints.
//
// A camera that cannot be opened, or that stops delivering by itself (pulled out, busy, its stream
// ended), leaves the surface black, never on a picture of the past, and says why in one line on
// standard error. While connected, the surface watches the cameras come and go: one plugged in while
// it has no picture, or the preferred camera while another stands in for it, is connected at once.
class CaptureSurface : public QWidget
{
    Q_OBJECT

public:
    explicit CaptureSurface(QWidget* parent);
    ~CaptureSurface() override;

    // Acts on one capture message and records it. Returns 1 when the message did what it asks, else 0.
    intptr_t handleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam);

    const QList<CapMessage>& receivedMessages() const { return m_messages; }
    QImage lastFrame() const;
    // Frames received since the surface was made.
    qint64 frameCount() const;
    bool isConnected() const { return m_pipeline != nullptr; }
    bool isPreviewing() const;
    // What the camera was asked for; empty while no camera is connected.
    std::optional<capture::CaptureMode> captureMode() const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool connectDriver(int device);
    bool openCamera();
    void watchDevices();
    void startDeviceWatch();
    void disconnectDriver();
    void cameraFailed(const QString& reason);
    void cameraAdded(const capture::CameraInfo& camera);
    void cameraRemoved(const capture::CameraInfo& camera);
    bool updatePreview();
    void showFrame(const QImage& frame);
    void stopPipeline();
    void takeDirectFrames() const;
    void watchWindow();
    void trackPresenter();
    void presentAgainLater();

    QList<CapMessage> m_messages;
    std::unique_ptr<capture::PreviewPipeline> m_pipeline;
    std::unique_ptr<capture::DeviceWatch> m_deviceWatch; // while connected
    int m_device = -1;                                   // the camera number connected; -1 while not
    capture::CameraInfo m_camera;                        // the camera taken for it
    std::unique_ptr<capture::FramePresenter> m_presenter;
    QPointer<QWidget> m_watchedWidget; // the top-level window, whose events move where frames go
    QPointer<QWindow> m_watchedWindow; // its window, which tells of exposes
    // Brought up to date from the frames the pipeline put on the screen itself whenever they are read.
    mutable QImage m_frame;
    mutable qint64 m_frameCount = 0;
    int m_rateMs = 66;
    bool m_scale = false;
    bool m_preview = false;
};
