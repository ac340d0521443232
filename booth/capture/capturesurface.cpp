#include "booth/capture/capturesurface.h"

#include "booth/capture/capture.h"
#include "booth/capture/capturesource.h"
#include "booth/capture/previewpipeline.h"
#include "shell/framework/widgets/pixeldrawing.h"

#include <QPainter>

CaptureSurface::CaptureSurface(QWidget* parent) : QWidget(parent)
{
    // Every pixel is painted by paintEvent: no background to clear first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CaptureSurface::~CaptureSurface() = default;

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
    auto pipeline = std::make_unique<capture::PreviewPipeline>(capture::createSources(device), size(), m_rateMs);
    // A camera that is missing or cannot be opened leaves the surface unconnected and black.
    if (!pipeline->open())
        return false;
    connect(pipeline.get(), &capture::PreviewPipeline::frameReady, this, &CaptureSurface::showFrame);
    m_pipeline = std::move(pipeline);
    return updatePreview();
}

void CaptureSurface::disconnectDriver()
{
    m_pipeline.reset();
}

bool CaptureSurface::updatePreview()
{
    if (!m_pipeline)
        return false;
    if (!m_preview) {
        m_pipeline->stop();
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
