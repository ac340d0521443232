#pragma once
// Helpers for GUI tests on a real X server: clicks that go through the X server (so window shapes
// decide who gets them) and the X stacking order of top-level windows.

#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <QUrl>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>

namespace xtest {

inline xcb_connection_t* connection()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

inline void flush()
{
    xcb_flush(connection());
    free(xcb_get_input_focus_reply(connection(), xcb_get_input_focus(connection()), nullptr));
}

// A real mouse click at screen position (x, y), through the X server.
inline void click(int x, int y)
{
    flush();
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(x), QString::number(y),
                                                  QStringLiteral("click"), QStringLiteral("1")});
    QTest::qWait(150);
}

// A real key press through the X server, to whichever window has the focus (xdotool key names).
inline void key(const QString& name)
{
    flush();
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), name});
    QTest::qWait(150);
}

// Position of the window in the X stacking order among the root's children (higher is in front);
// -1 when not found.
inline int stackIndex(const QWidget* widget)
{
    flush();
    xcb_connection_t* c = connection();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, screen->root), nullptr);
    if (!tree)
        return -1;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    const int count = xcb_query_tree_children_length(tree);
    const auto id = static_cast<xcb_window_t>(widget->winId());
    int index = -1;
    for (int i = 0; i < count; ++i) {
        if (children[i] == id)
            index = i;
    }
    free(tree);
    return index;
}

// Processes events until the window is mapped and exposed.
inline bool waitExposed(QWidget* widget)
{
    return QTest::qWaitForWindowExposed(widget, 3000);
}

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
