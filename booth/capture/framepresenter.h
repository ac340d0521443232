#pragma once

#include <QImage>
#include <QMutex>
#include <QPoint>
#include <QRegion>
#include <QSize>

#include <xcb/xcb.h>

#include <array>
#include <optional>

class QWidget;

namespace capture {

// Puts camera frames on the screen where a widget lies, without waking the widget's thread, without
// the repaint machinery and without the copy into the backing store. The frame goes onto the X window
// of the widget's top-level window at the widget's place, clipped to the part of the widget that is
// not covered by its siblings, so the widget needs no window of its own and its siblings stay as they
// are. Frames the widget itself paints later (for an expose, a repaint or a read-back) must be the same
// ones: the widget stays the owner of the picture, this only takes a shortcut to the screen.
//
// Where the server shares memory with us (MIT-SHM), a frame is copied into one of two segments of our
// own and put from there, so the server reads it in place instead of the kernel copying it through the
// socket; the other segment takes the next frame while the server may still be reading. Elsewhere each
// frame goes as PutImage requests straight from the frame's memory (split where the server takes less).
//
// It only presents what paintEvent would draw at one device pixel per pixel: a frame of the widget's
// size, on a 24-bit TrueColor window with 32-bit pixels in the frame's byte order. Anything else
// (another platform, a scaled screen, a frame of another size) is left to Qt. The widget is looked at
// on its own thread (track()); frames can then be presented from any thread.
class FramePresenter
{
public:
    FramePresenter();
    ~FramePresenter();
    FramePresenter(const FramePresenter&) = delete;
    FramePresenter& operator=(const FramePresenter&) = delete;

    // True where this platform can present frames at all.
    bool isAvailable() const { return m_connection != nullptr; }
    // Qt thread: takes where `widget` lies on its top-level window as where frames go, or nowhere
    // while it cannot take them. Called whenever that may have changed (shown, hidden, moved,
    // resized, its window made anew or moved to another screen).
    void track(const QWidget& widget);
    // True while frames have somewhere to go.
    bool isTracking();
    // Any thread: sends `frame` to where the widget lies; false when it cannot (nothing tracked, a
    // frame that does not fit), and the widget must paint it itself.
    bool present(const QImage& frame);

private:
    // A shared-memory segment the server reads frames from.
    struct Segment
    {
        uint32_t id = 0; // the server's name for it; 0 while there is none
        uchar* data = nullptr;
        size_t size = 0;
        // Answered once the server has read the frame last put from this segment.
        std::optional<xcb_get_input_focus_cookie_t> read;
    };

    bool prepare(xcb_window_t window);
    void setClip(const QRegion& clip);
    void release();
    bool putShared(const QImage& frame);
    void putPlain(const QImage& frame);
    bool attach(Segment& segment, size_t size);
    void detach(Segment& segment);
    void waitUntilRead(Segment& segment);

    xcb_connection_t* m_connection = nullptr;
    QMutex m_mutex;                          // guards everything below
    QSize m_size;                            // of the tracked widget; empty while there is none
    QPoint m_offset;                         // of the widget on its top-level window
    QRegion m_clip;                          // what m_gc is clipped to, in window pixels
    xcb_window_t m_window = XCB_WINDOW_NONE; // the top-level window m_gc was made for
    xcb_gcontext_t m_gc = 0;
    bool m_suitable = false; // m_window takes the frames' pixels as they are
    bool m_shared = false;   // the server can read our segments
    std::array<Segment, 2> m_segments;
    size_t m_nextSegment = 0;
};

} // namespace capture
