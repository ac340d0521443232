#pragma once
// Helpers for GUI tests on a real X server: clicks that go through the X server (so window shapes
// decide who gets them) and the X stacking order of top-level windows.

#include <QGuiApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QTest>
#include <QUrl>
#include <QWidget>

#include "shell/framework/platform/x11.h"

#include <xcb/xcb.h>

namespace xtest {

// How long a window or an X round trip may take on a machine whose every core is busy: a cap for
// the waits, never an expectation.
inline constexpr int kSlowMs = 30000;

inline xcb_connection_t* connection()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

inline void flush()
{
    xcb_flush(connection());
    // A round trip: the server has handled every request sent before its answer.
    fw::x11::Reply<xcb_get_input_focus_reply_t>(
        xcb_get_input_focus_reply(connection(), xcb_get_input_focus(connection()), nullptr));
}

// A real mouse click at screen position (x, y), through the X server.
inline void click(int x, int y)
{
    flush();
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(x), QString::number(y),
                                                  QStringLiteral("click"), QStringLiteral("1")});
}

// A real key press through the X server, to whichever window has the focus (xdotool key names).
inline void key(const QString& name)
{
    flush();
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), name});
}

// Position of the window in the X stacking order among the root's children (higher is in front);
// -1 when not found.
inline int stackIndex(const QWidget* widget)
{
    flush();
    xcb_connection_t* c = connection();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const fw::x11::Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, screen->root), nullptr));
    if (!tree)
        return -1;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    const auto id = static_cast<xcb_window_t>(widget->winId());
    int index = -1;
    for (int i = 0; i < count; ++i) {
        if (children[i] == id)
            index = i;
    }
    return index;
}

// Processes events until the window is mapped and exposed.
inline bool waitExposed(QWidget* widget)
{
    return QTest::qWaitForWindowExposed(widget, kSlowMs);
}

// A small window of its own in the corner of the screen that counts the presses it gets. The X
// server and the program handle input events in the order they were sent, so once a click on the
// probe has arrived, every click and key sent before it has been handled: a test can then check that
// one of them did nothing, without waiting for a time.
class ClickProbe : public QWidget
{
public:
    ClickProbe()
    {
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setGeometry(1240, 994, 32, 24);
    }

    // Clicks the probe through the X server and waits until the click has arrived.
    bool sync()
    {
        if (!isVisible()) {
            show();
            if (!waitExposed(this))
                return false;
        }
        raise();
        const int before = m_presses;
        const QPoint centre = mapToGlobal(rect().center());
        click(centre.x(), centre.y());
        return QTest::qWaitFor([&] { return m_presses > before; }, kSlowMs);
    }

protected:
    void mousePressEvent(QMouseEvent*) override { ++m_presses; }

private:
    int m_presses = 0;
};

// Stands in for the desktop's handler of a URL scheme (QDesktopServices::setUrlHandler) and
// records what the program asked it to open.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

} // namespace xtest
