#include "booth/capture/framepresenter.h"

#include "shell/framework/platform/x11.h"

#include <QWidget>

#include <xcb/shm.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace capture {

namespace {

using fw::x11::Reply;

constexpr uint8_t kDepth = 24;

// The server's pixels for `visual` at depth 24 are the bytes of a QImage::Format_RGB32 image: 32 bits
// a pixel, least significant byte first, blue in the lowest byte.
bool takesRgb32(xcb_connection_t* c, xcb_visualid_t visual)
{
    const xcb_setup_t* setup = xcb_get_setup(c);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return false;
    bool fourBytes = false;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        fourBytes = fourBytes || (f.data->depth == kDepth && f.data->bits_per_pixel == 32);
    if (!fourBytes)
        return false;
    for (auto s = xcb_setup_roots_iterator(setup); s.rem; xcb_screen_next(&s)) {
        for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d)) {
            if (d.data->depth != kDepth)
                continue;
            for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
                if (v.data->visual_id == visual)
                    return v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v.data->red_mask == 0xff0000 &&
                           v.data->green_mask == 0xff00 && v.data->blue_mask == 0xff;
            }
        }
    }
    return false;
}

// True where the server has MIT-SHM; whether it can reach our memory shows only when a segment is attached.
bool hasSharedMemory(xcb_connection_t* c)
{
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_shm_id);
    if (!extension || !extension->present)
        return false;
    const Reply<xcb_shm_query_version_reply_t> version(
        xcb_shm_query_version_reply(c, xcb_shm_query_version(c), nullptr));
    return version != nullptr;
}

} // namespace

FramePresenter::FramePresenter()
{
    m_connection = fw::x11::connection();
    m_shared = m_connection && hasSharedMemory(m_connection);
}

FramePresenter::~FramePresenter()
{
    QMutexLocker lock(&m_mutex);
    release();
    for (Segment& segment : m_segments)
        detach(segment);
}

bool FramePresenter::attach(Segment& segment, size_t size)
{
    detach(segment);
    const int id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (id < 0)
        return false;
    void* data = shmat(id, nullptr, 0);
    // Marked for removal at once: the segment goes with its last attachment, even if the booth is killed.
    // The server can still attach it by its id until then.
    shmctl(id, IPC_RMID, nullptr);
    if (data == reinterpret_cast<void*>(-1))
        return false;
    const xcb_shm_seg_t seg = xcb_generate_id(m_connection);
    // Once per segment, a round trip: a server on another machine cannot reach our memory.
    const Reply<xcb_generic_error_t> error(
        xcb_request_check(m_connection, xcb_shm_attach_checked(m_connection, seg, uint32_t(id), 1)));
    if (error) {
        shmdt(data);
        return false;
    }
    segment.id = seg;
    segment.data = static_cast<uchar*>(data);
    segment.size = size;
    return true;
}

void FramePresenter::detach(Segment& segment)
{
    if (segment.id == 0)
        return;
    if (segment.read)
        xcb_discard_reply(m_connection, segment.read->sequence);
    xcb_shm_detach(m_connection, segment.id);
    xcb_flush(m_connection);
    shmdt(segment.data);
    segment = Segment();
}

void FramePresenter::waitUntilRead(Segment& segment)
{
    // The reply follows the put it was sent after; two frames later it has long since arrived.
    if (segment.read)
        const Reply<xcb_get_input_focus_reply_t> answered(
            xcb_get_input_focus_reply(m_connection, *segment.read, nullptr));
    segment.read.reset();
}

void FramePresenter::release()
{
    if (m_gc != 0)
        xcb_free_gc(m_connection, m_gc);
    m_gc = 0;
    m_window = XCB_WINDOW_NONE;
    m_clip = QRegion();
    m_suitable = false;
}

bool FramePresenter::prepare(xcb_window_t window)
{
    if (window == m_window)
        return m_suitable;
    // A window is asked about once: two round trips, then none per frame.
    release();
    m_window = window;
    const Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
    const Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr));
    if (!geometry || !attributes || geometry->depth != kDepth || !takesRgb32(m_connection, attributes->visual))
        return false;
    m_gc = xcb_generate_id(m_connection);
    const uint32_t noExposures = 0;
    xcb_create_gc(m_connection, m_gc, window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    m_suitable = true;
    return true;
}

void FramePresenter::track(const QWidget& widget)
{
    const QWidget* top = widget.window();
    // Only where the widget shows one window pixel per frame pixel, and not while it or its window is
    // hidden. The region left to it by siblings above it, and by its parent's edges, is what it may
    // cover; that is also where its own painting would reach.
    const bool takes = m_connection && widget.isVisible() && top->internalWinId() &&
                       widget.devicePixelRatioF() == 1.0 && top->devicePixelRatioF() == 1.0;
    const QPoint offset = takes ? widget.mapTo(top, QPoint(0, 0)) : QPoint();
    const QRegion clip = takes ? widget.visibleRegion().translated(offset) : QRegion();
    QMutexLocker lock(&m_mutex);
    m_size = takes && !clip.isEmpty() && prepare(fw::x11::windowOf(top)) ? widget.size() : QSize();
    m_offset = offset;
    if (!m_size.isEmpty())
        setClip(clip);
}

bool FramePresenter::isTracking()
{
    QMutexLocker lock(&m_mutex);
    return !m_size.isEmpty();
}

void FramePresenter::setClip(const QRegion& clip)
{
    if (clip == m_clip)
        return;
    m_clip = clip;
    std::vector<xcb_rectangle_t> rectangles;
    for (const QRect& r : clip)
        rectangles.push_back({int16_t(r.x()), int16_t(r.y()), uint16_t(r.width()), uint16_t(r.height())});
    xcb_set_clip_rectangles(m_connection, XCB_CLIP_ORDERING_UNSORTED, m_gc, 0, 0, uint32_t(rectangles.size()),
                            rectangles.data());
}

bool FramePresenter::present(const QImage& frame)
{
    QMutexLocker lock(&m_mutex);
    if (m_size.isEmpty() || frame.format() != QImage::Format_RGB32 || frame.size() != m_size ||
        frame.bytesPerLine() != qsizetype(frame.width()) * 4)
        return false;
    if (!putShared(frame))
        putPlain(frame);
    xcb_flush(m_connection);
    return true;
}

bool FramePresenter::putShared(const QImage& frame)
{
    if (!m_shared)
        return false;
    const auto size = size_t(frame.sizeInBytes());
    Segment& segment = m_segments[m_nextSegment];
    waitUntilRead(segment);
    if (segment.size < size && !attach(segment, size)) {
        // The server cannot reach our memory: every frame goes through the socket from now on.
        m_shared = false;
        for (Segment& s : m_segments)
            detach(s);
        return false;
    }
    m_nextSegment = (m_nextSegment + 1) % m_segments.size();
    std::memcpy(segment.data, frame.constBits(), size);
    const auto width = uint16_t(frame.width());
    const auto height = uint16_t(frame.height());
    xcb_shm_put_image(m_connection, m_window, m_gc, width, height, 0, 0, width, height, int16_t(m_offset.x()),
                      int16_t(m_offset.y()), kDepth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment.id, 0);
    segment.read = xcb_get_input_focus(m_connection);
    return true;
}

void FramePresenter::putPlain(const QImage& frame)
{
    const int width = frame.width();
    const int height = frame.height();
    const auto stride = size_t(frame.bytesPerLine());
    // A request holds at most the server's maximum length (in units of four bytes), its header included.
    constexpr size_t header = 24;
    const size_t maxBytes = size_t(xcb_get_maximum_request_length(m_connection)) * 4;
    const int bandRows = maxBytes > header + stride ? int((maxBytes - header) / stride) : 1;
    const uchar* bits = frame.constBits();
    for (int y = 0; y < height; y += bandRows) {
        const int rows = std::min(bandRows, height - y);
        xcb_put_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_window, m_gc, uint16_t(width), uint16_t(rows),
                      int16_t(m_offset.x()), int16_t(m_offset.y() + y), 0, kDepth, uint32_t(stride * size_t(rows)),
                      bits + stride * size_t(y));
    }
}

} // namespace capture
