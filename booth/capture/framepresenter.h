#pragma once

#include <QImage>

#include <xcb/xcb.h>

class QWidget;

namespace capture {

// Puts camera frames on a widget's own X window straight from the frame's memory: one PutImage request
// per frame (split where the server takes less), without the repaint machinery, the copy into the
// backing store and the round trip that the shared-memory backing store makes before painting over a
// region it has just sent. It only presents what paintEvent would draw at one device pixel per pixel:
// a frame of the window's size, on a 24-bit TrueColor window with 32-bit pixels in the frame's byte
// order. Anything else (another platform, a scaled screen, a frame of another size) is left to Qt.
class FramePresenter
{
public:
    FramePresenter();
    ~FramePresenter();
    FramePresenter(const FramePresenter&) = delete;
    FramePresenter& operator=(const FramePresenter&) = delete;

    // True where this platform can present frames at all: the widget should then have a window of its own.
    bool isAvailable() const { return m_connection != nullptr; }
    // Sends `frame` to the window of `widget`; false when it cannot, and the widget must paint it itself.
    bool present(const QWidget& widget, const QImage& frame);

private:
    bool prepare(xcb_window_t window);
    void release();

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_window = XCB_WINDOW_NONE; // the window m_gc was made for
    xcb_gcontext_t m_gc = 0;
    bool m_suitable = false; // m_window takes the frames' pixels as they are
};

} // namespace capture
