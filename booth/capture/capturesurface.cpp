#include "booth/capture/capturesurface.h"

#include "booth/capture/capture.h"
#include "booth/capture/capturesource.h"
#include "booth/capture/devicewatch.h"
#include "booth/capture/framepresenter.h"
#include "booth/capture/previewpipeline.h"
#include "shell/framework/widgets/pixeldrawing.h"

#include <QEvent>
#include <QPainter>
#include <QWindow>

#include <cstdio>

namespace {

void printLine(const QString& line)
{
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace

CaptureSurface::CaptureSurface(QWidget* parent)
    : QWidget(parent), m_presenter(std::make_unique<capture::FramePresenter>())
{
    // Every pixel is painted by paintEvent: no background to clear first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    watchWindow();
}

CaptureSurface::~CaptureSurface()
{
    // The streaming thread presents through m_presenter: it stops first.
    m_pipeline.reset();
}

QImage CaptureSurface::lastFrame() const
{
    takeDirectFrames();
    return m_frame;
}

qint64 CaptureSurface::frameCount() const
{
    takeDirectFrames();
    return m_frameCount;
}

void CaptureSurface::takeDirectFrames() const
{
    if (!m_pipeline)
        return;
    auto [frame, count] = m_pipeline->takeDirectFrames();
    if (count == 0)
        return;
    m_frame = std::move(frame);
    m_frameCount += count;
}

void CaptureSurface::watchWindow()
{
    // The top-level window's own events tell when the place the frames go to changes, and when the
    // server has shown part of it again from the backing store, which holds an older frame.
    QWidget* top = window();
    QWindow* handle = top->windowHandle();
    if (top != m_watchedWidget) {
        if (m_watchedWidget)
            m_watchedWidget->removeEventFilter(this);
        m_watchedWidget = top;
        top->installEventFilter(this);
    }
    if (handle != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = handle;
        if (handle)
            handle->installEventFilter(this);
    }
}

void CaptureSurface::trackPresenter()
{
    watchWindow();
    m_presenter->track(*this);
}

bool CaptureSurface::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::ParentChange:
    case QEvent::WinIdChange:
    case QEvent::ScreenChangeInternal:
        trackPresenter();
        break;
    default:
        break;
    }
    return handled;
}

bool CaptureSurface::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WinIdChange:
    case QEvent::ScreenChangeInternal:
    case QEvent::PlatformSurface:
        if (watched == m_watchedWidget || watched == m_watchedWindow)
            QMetaObject::invokeMethod(this, &CaptureSurface::trackPresenter, Qt::QueuedConnection);
        break;
    case QEvent::Expose:
        // Qt answers an expose from its backing store, where the preview is older than on screen.
        if (watched == m_watchedWindow)
            presentAgainLater();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void CaptureSurface::presentAgainLater()
{
    // What Qt sends to the screen from its backing store can reach the server after a newer frame
    // that the streaming thread put there: once it has, the newest frame goes there again, at once
    // and not at the camera's next frame, which a slow camera may give only seconds later.
    if (isPreviewing() && m_presenter->isTracking())
        QMetaObject::invokeMethod(
            this, [this] { m_presenter->present(lastFrame()); }, Qt::QueuedConnection);
}

bool CaptureSurface::isPreviewing() const
{
    return m_pipeline && m_pipeline->isRunning();
}

std::optional<capture::CaptureMode> CaptureSurface::captureMode() const
{
    return m_pipeline ? m_pipeline->mode() : std::nullopt;
}

intptr_t CaptureSurface::handleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    m_messages.append({msg, wParam, lParam});
    switch (msg) {
    case win32::WM_CAP_SET_CALLBACK_VIDEOSTREAM:
    case win32::WM_CAP_SET_CALLBACK_ERRORA:
    case win32::WM_CAP_SET_CALLBACK_STATUSA:
        // Only clearing a callback is supported, and no callback is ever called.
        return wParam == 0 && lParam == 0;
    case win32::WM_CAP_DRIVER_CONNECT:
        return connectDriver(static_cast<int>(wParam));
    case win32::WM_CAP_DRIVER_DISCONNECT:
        disconnectDriver();
        return 1;
    case win32::WM_CAP_SET_SCALE:
        m_scale = wParam != 0;
        update();
        return 1;
    case win32::WM_CAP_SET_PREVIEWRATE:
        m_rateMs = static_cast<int>(wParam);
        if (m_pipeline)
            m_pipeline->setRate(m_rateMs);
        return 1;
    case win32::WM_CAP_SET_OVERLAY:
        // There is no hardware overlay: the picture is painted the same way either way.
        return 1;
    case win32::WM_CAP_SET_PREVIEW:
        m_preview = wParam != 0;
        return updatePreview();
    default:
        return 0;
    }
}

bool CaptureSurface::connectDriver(int device)
{
    disconnectDriver();
    m_device = device;
    return openCamera();
}

bool CaptureSurface::openCamera()
{
    stopPipeline();
    m_camera = capture::chosenCamera(m_device);
    std::vector<fw::GstPtr<GstElement>> sources = capture::createSources(m_device);
    watchDevices();
    // A camera that is missing or cannot be opened leaves the surface unconnected and black.
    if (sources.empty()) {
        cameraFailed(QStringLiteral("the camera cannot be opened"));
        return false;
    }
    auto pipeline = std::make_unique<capture::PreviewPipeline>(std::move(sources), size(), m_rateMs);
    connect(pipeline.get(), &capture::PreviewPipeline::failed, this, &CaptureSurface::cameraFailed);
    if (!pipeline->open())
        return false;
    connect(pipeline.get(), &capture::PreviewPipeline::frameReady, this, &CaptureSurface::showFrame);
    // A frame goes to the screen from the streaming thread where it can, without waking this one; it
    // is the frame paintEvent draws (and the shot renders) once m_frame has taken it.
    if (m_presenter->isAvailable())
        pipeline->setDirectPresent(
            [presenter = m_presenter.get()](const QImage& frame) { return presenter->present(frame); });
    m_pipeline = std::move(pipeline);
    return updatePreview();
}

void CaptureSurface::watchDevices()
{
    // Each look at the camera list makes a device monitor and drops it again; with GStreamer 1.22 a
    // monitor dropped after the watch's own has started ends the messages the watch gets. So the
    // watch starts anew after every look, once this handler (maybe the old watch's own) has returned.
    if (!m_deviceWatch) {
        startDeviceWatch();
        return;
    }
    m_deviceWatch->disconnect(this);
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_device >= 0)
                startDeviceWatch();
        },
        Qt::QueuedConnection);
}

void CaptureSurface::startDeviceWatch()
{
    m_deviceWatch.reset(); // dropped before the next one starts
    m_deviceWatch = std::make_unique<capture::DeviceWatch>();
    connect(m_deviceWatch.get(), &capture::DeviceWatch::added, this, &CaptureSurface::cameraAdded);
    connect(m_deviceWatch.get(), &capture::DeviceWatch::removed, this, &CaptureSurface::cameraRemoved);
}

void CaptureSurface::disconnectDriver()
{
    m_device = -1;
    m_deviceWatch.reset();
    stopPipeline();
}

void CaptureSurface::stopPipeline()
{
    if (!m_pipeline)
        return;
    m_pipeline->stop();
    // The screen may show a newer frame than the backing store: the surface paints it there too, so
    // that an expose shows what was on screen.
    takeDirectFrames();
    update();
    m_pipeline.reset();
}

void CaptureSurface::cameraFailed(const QString& reason)
{
    if (m_camera.name.isEmpty())
        printLine(QStringLiteral("framebooth: no camera found; the preview stays dark until one is plugged in"));
    else
        printLine(QStringLiteral("framebooth: camera \"%1\": %2").arg(m_camera.name, reason));
    takeDirectFrames(); // the pipeline has stopped: these are pictures of the past
    m_frame = QImage();
    update();
}

void CaptureSurface::cameraAdded(const capture::CameraInfo& camera)
{
    if (m_device < 0)
        return;
    const QString preferred = capture::preferredCamera();
    const bool preferredCameBack = m_device == 0 && camera != m_camera && capture::findCamera({camera}, preferred) == 0;
    if (isPreviewing() && !preferredCameBack)
        return;
    openCamera();
}

void CaptureSurface::cameraRemoved(const capture::CameraInfo& camera)
{
    // The camera may have said so itself already ("Could not read from resource."): then it is told once.
    if (!isPreviewing() || camera != m_camera)
        return;
    m_pipeline->stop();
    cameraFailed(QStringLiteral("the camera was unplugged"));
}

bool CaptureSurface::updatePreview()
{
    if (!m_pipeline)
        return false;
    if (!m_preview) {
        m_pipeline->stop();
        takeDirectFrames(); // the frame on screen stays, and is painted as well
        update();
        return m_pipeline->open();
    }
    return m_pipeline->isRunning() || m_pipeline->start();
}

void CaptureSurface::showFrame(const QImage& frame)
{
    m_frame = frame;
    ++m_frameCount;
    // Painted at once: the frame is the only change, and going through an update request would
    // cost a second trip through the event loop for every frame.
    repaint();
}

void CaptureSurface::paintEvent(QPaintEvent*)
{
    takeDirectFrames();
    presentAgainLater();
    QPainter painter(this);
    if (m_frame.isNull()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    // Drawn as the booth's pictures are, so a shot of the preview looks on screen as the preview did.
    if (m_scale) {
        fw::drawPixels(painter, rect(), m_frame);
        return;
    }
    fw::drawPixels(painter, QRect(QPoint(0, 0), m_frame.size()), m_frame);
    const QRect frameRect(QPoint(0, 0), m_frame.size());
    for (const QRect& uncovered : QRegion(rect()).subtracted(frameRect))
        painter.fillRect(uncovered, Qt::black);
}
