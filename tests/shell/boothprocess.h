#pragma once
// The real booth executable of the program folder, started as a desktop starts it, and its
// windows as the X server sees them.

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QTest>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace boothprocess {

inline const QRect kBooth(242, 206, 613, 446);
inline const QRect kOverlay(267, 231, 241, 181);
inline constexpr int kStartCapMs = 60000; // a start takes its 2 s splash and more on a busy machine
inline const QString kBroughtToFront =
    QStringLiteral("framebooth: another booth already runs on this display; it was brought to the front");

// A top-level window as the X server sees it.
struct XWindow
{
    xcb_window_t id = 0;
    QRect geometry;
    qint64 pid = 0;
};

inline xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, strlen(name), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return result;
}

// The mapped children of the root, bottom to top, with their geometry and owning process.
inline QList<XWindow> viewableWindows(xcb_connection_t* c)
{
    QList<XWindow> windows;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_atom_t pidAtom = atom(c, "_NET_WM_PID");
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, screen->root), nullptr);
    if (!tree)
        return windows;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        free(attributes);
        xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, children[i]), nullptr);
        xcb_get_property_reply_t* pid =
            xcb_get_property_reply(c, xcb_get_property(c, 0, children[i], pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        if (viewable && geometry) {
            XWindow window{children[i], QRect(geometry->x, geometry->y, geometry->width, geometry->height), 0};
            if (pid && xcb_get_property_value_length(pid) == 4)
                window.pid = *static_cast<const uint32_t*>(xcb_get_property_value(pid));
            windows << window;
        }
        free(pid);
        free(geometry);
    }
    free(tree);
    return windows;
}

// Index in `windows` of the window of `pid` with `geometry` (any process for pid 0); -1 when none.
inline int find(const QList<XWindow>& windows, const QRect& geometry, qint64 pid = 0)
{
    for (qsizetype i = 0; i < windows.size(); ++i) {
        if (windows[i].geometry == geometry && (pid == 0 || windows[i].pid == pid))
            return static_cast<int>(i);
    }
    return -1;
}

inline int count(const QList<XWindow>& windows, const QRect& geometry)
{
    return static_cast<int>(
        std::count_if(windows.begin(), windows.end(), [&](const XWindow& w) { return w.geometry == geometry; }));
}

// A booth process, killed and reaped when the test lets go of it.
struct KillBooth
{
    void operator()(QProcess* booth) const
    {
        booth->kill();
        booth->waitForFinished(kStartCapMs);
        delete booth;
    }
};
using Booth = std::unique_ptr<QProcess, KillBooth>;

// A booth process started from the program folder with the test's environment plus `changes`
// ("NAME=value" sets, "NAME" removes).
inline Booth startBooth(const QStringList& arguments = {}, const QStringList& changes = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& change : changes) {
        if (change.contains(u'='))
            env.insert(change.section(u'=', 0, 0), change.section(u'=', 1));
        else
            env.remove(change);
    }
    Booth booth(new QProcess);
    booth->setProcessEnvironment(env);
    booth->setWorkingDirectory(QFileInfo(QStringLiteral(FB_PROGRAM_EXE)).absolutePath());
    booth->start(QStringLiteral(FB_PROGRAM_EXE), arguments);
    booth->waitForStarted(kStartCapMs);
    return booth;
}

// Waits until the booth window of `booth` is mapped on `c`.
inline bool waitForBooth(QProcess& booth, xcb_connection_t* c)
{
    QDeadlineTimer deadline(kStartCapMs);
    while (!deadline.hasExpired() && booth.state() == QProcess::Running) {
        if (find(viewableWindows(c), kBooth, booth.processId()) >= 0)
            return true;
        QTest::qWait(50);
    }
    return false;
}

} // namespace boothprocess
