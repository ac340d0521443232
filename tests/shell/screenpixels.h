#pragma once
// What a person at a booth's screen sees and does, as any other client of the X server: the pixels
// shown in a rectangle of the screen, a click, and the close request a window manager sends.

#include "boothwindow.h"

#include <QImage>
#include <QProcess>
#include <QRect>

#include <xcb/xcb.h>

#include <cstring>

namespace screenpixels {

// The pixels the screen shows in `area` (24-bit TrueColor screens, as Xvfb's), opaque RGB32.
inline QImage grab(xcb_connection_t* c, const QRect& area)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    auto reply = boothwindow::adopt(
        xcb_get_image_reply(c,
                            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, int16_t(area.x()), int16_t(area.y()),
                                          uint16_t(area.width()), uint16_t(area.height()), ~0u),
                            nullptr));
    if (!reply || xcb_get_image_data_length(reply.get()) < area.width() * area.height() * 4)
        return {};
    QImage image(area.size(), QImage::Format_RGB32);
    const uint8_t* data = xcb_get_image_data(reply.get());
    for (int y = 0; y < area.height(); ++y)
        std::memcpy(image.scanLine(y), data + y * area.width() * 4, size_t(area.width()) * 4);
    return image;
}

// A real pointer move, and a click when `click`, through the X server of `display`.
inline void pointer(const QString& display, QPoint at, bool click)
{
    QProcess xdotool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    xdotool.setProcessEnvironment(env);
    QStringList arguments{QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())};
    if (click)
        arguments << QStringLiteral("click") << QStringLiteral("1");
    xdotool.start(QStringLiteral("xdotool"), arguments);
    xdotool.waitForFinished();
}

// The top-level window of process `pid` at `place`, or none.
inline xcb_window_t windowAt(xcb_connection_t* c, const QRect& place, pid_t pid)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    auto atom = boothwindow::adopt(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 11, "_NET_WM_PID"), nullptr));
    auto tree = boothwindow::adopt(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
    if (!atom || !tree)
        return XCB_WINDOW_NONE;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        auto attributes =
            boothwindow::adopt(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr));
        auto geometry = boothwindow::adopt(xcb_get_geometry_reply(c, xcb_get_geometry(c, children[i]), nullptr));
        if (!attributes || !geometry || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
            QRect(geometry->x, geometry->y, geometry->width, geometry->height) != place)
            continue;
        auto property = boothwindow::adopt(xcb_get_property_reply(
            c, xcb_get_property(c, 0, children[i], atom->atom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
        if (property && xcb_get_property_value_length(property.get()) == 4 &&
            pid_t(*static_cast<const quint32*>(xcb_get_property_value(property.get()))) == pid)
            return children[i];
    }
    return XCB_WINDOW_NONE;
}

// The close request a window manager sends when the user closes `window` (WM_DELETE_WINDOW).
inline void requestClose(xcb_connection_t* c, xcb_window_t window)
{
    const auto intern = [c](const char* name) {
        auto reply = boothwindow::adopt(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, strlen(name), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    };
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = intern("WM_PROTOCOLS");
    event.data.data32[0] = intern("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(c);
}

} // namespace screenpixels
