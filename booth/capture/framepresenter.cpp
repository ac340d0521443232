#include "booth/capture/framepresenter.h"

#include <QGuiApplication>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace capture {

namespace {

struct FreeDeleter
{
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeDeleter>;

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

} // namespace

FramePresenter::FramePresenter()
{
    if (const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        m_connection = x11->connection();
}

FramePresenter::~FramePresenter()
{
    release();
}

void FramePresenter::release()
{
    if (m_gc != 0)
        xcb_free_gc(m_connection, m_gc);
    m_gc = 0;
    m_window = XCB_WINDOW_NONE;
    m_suitable = false;
}

bool FramePresenter::prepare(xcb_window_t window)
{
    if (window == m_window)
        return m_suitable;
    // A window of its own is asked about once: two round trips, then none per frame.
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

bool FramePresenter::present(const QWidget& widget, const QImage& frame)
{
    const int width = frame.width();
    const int height = frame.height();
    const auto stride = size_t(frame.bytesPerLine());
    if (!m_connection || !widget.internalWinId() || !widget.isVisible() || widget.devicePixelRatioF() != 1.0 ||
        frame.format() != QImage::Format_RGB32 || frame.size() != widget.size() || stride != size_t(width) * 4)
        return false;
    if (!prepare(xcb_window_t(widget.internalWinId())))
        return false;
    // A request holds at most the server's maximum length (in units of four bytes), its header included.
    constexpr size_t header = 24;
    const size_t maxBytes = size_t(xcb_get_maximum_request_length(m_connection)) * 4;
    const int bandRows = maxBytes > header + stride ? int((maxBytes - header) / stride) : 1;
    const uchar* bits = frame.constBits();
    for (int y = 0; y < height; y += bandRows) {
        const int rows = std::min(bandRows, height - y);
        xcb_put_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_window, m_gc, uint16_t(width), uint16_t(rows), 0,
                      int16_t(y), 0, kDepth, uint32_t(stride * size_t(rows)), bits + stride * size_t(y));
    }
    xcb_flush(m_connection);
    return true;
}

} // namespace capture
