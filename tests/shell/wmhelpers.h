#pragma once
// What the window manager and the X server say about our windows: properties on the root and on
// client windows, geometry on the screen, the screen's pixels, and requests a window manager
// answers (close, switch windows).

#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QTest>
#include <QWidget>

#include "shell/framework/platform/x11.h"

#include <xcb/xcb.h>

#include <cstring>
#include <vector>

namespace wm {

using fw::x11::Reply;

inline xcb_connection_t* connection()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

inline xcb_window_t root()
{
    return xcb_setup_roots_iterator(xcb_get_setup(connection())).data->root;
}

inline xcb_window_t id(const QWidget* widget)
{
    // The window handle's id: the toolkit may have replaced the native window since the widget's
    // own id was taken.
    return static_cast<xcb_window_t>(widget->windowHandle() ? widget->windowHandle()->winId() : 0);
}

inline xcb_atom_t atom(const char* name)
{
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection(), xcb_intern_atom(connection(), 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The 32-bit items of a property (windows, atoms, cardinals); empty when it is not set.
inline std::vector<uint32_t> property32(xcb_window_t window, const char* name)
{
    std::vector<uint32_t> items;
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection(), xcb_get_property(connection(), 0, window, atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 4096),
        nullptr));
    if (reply && reply->format == 32) {
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
        items.assign(data, data + xcb_get_property_value_length(reply.get()) / 4);
    }
    return items;
}

inline QString propertyText(xcb_window_t window, const char* name)
{
    QString text;
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection(), xcb_get_property(connection(), 0, window, atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 4096),
        nullptr));
    if (reply && reply->format == 8)
        text = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
                                 xcb_get_property_value_length(reply.get()));
    return text;
}

inline bool contains(const std::vector<uint32_t>& items, uint32_t item)
{
    return std::find(items.begin(), items.end(), item) != items.end();
}

inline std::vector<uint32_t> clientList()
{
    return property32(root(), "_NET_CLIENT_LIST");
}

inline bool managed(const QWidget* widget)
{
    return contains(clientList(), id(widget));
}

inline bool hasState(xcb_window_t window, const char* state)
{
    return contains(property32(window, "_NET_WM_STATE"), atom(state));
}

// The windows a taskbar shows: the managed windows that do not ask to be skipped.
inline std::vector<uint32_t> taskbarEntries()
{
    std::vector<uint32_t> entries;
    for (uint32_t window : clientList()) {
        if (!hasState(window, "_NET_WM_STATE_SKIP_TASKBAR"))
            entries.push_back(window);
    }
    return entries;
}

inline uint32_t activeWindow()
{
    const std::vector<uint32_t> active = property32(root(), "_NET_ACTIVE_WINDOW");
    return active.empty() ? 0 : active.front();
}

// The window that has the X input focus.
inline uint32_t inputFocus()
{
    const Reply<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(connection(), xcb_get_input_focus(connection()), nullptr));
    return reply ? reply->focus : uint32_t(XCB_NONE);
}

// Whether the window's WM_HINTS say it takes keyboard input (no input hint means it does).
inline bool acceptsInput(xcb_window_t window)
{
    const std::vector<uint32_t> hints = property32(window, "WM_HINTS");
    const uint32_t inputHint = 1; // the flag that says the input field is set
    return hints.size() < 2 || !(hints[0] & inputHint) || hints[1] != 0;
}

inline bool hasProtocol(xcb_window_t window, const char* protocol)
{
    return contains(property32(window, "WM_PROTOCOLS"), atom(protocol));
}

inline bool mapped(xcb_window_t window)
{
    const Reply<xcb_get_window_attributes_reply_t> reply(
        xcb_get_window_attributes_reply(connection(), xcb_get_window_attributes(connection(), window), nullptr));
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

inline bool mapped(const QWidget* widget)
{
    return mapped(id(widget));
}

// The client area on the screen as the X server has it, whatever frame the window manager added.
inline QRect screenGeometry(xcb_window_t window)
{
    xcb_connection_t* c = connection();
    const Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    const Reply<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root(), 0, 0), nullptr));
    if (!geometry || !origin)
        return {};
    return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

inline QRect screenGeometry(const QWidget* widget)
{
    return screenGeometry(id(widget));
}

// The screen's pixels in a rectangle, as a person sees them (all windows composed).
inline QImage screenPixels(const QRect& rect)
{
    xcb_connection_t* c = connection();
    const Reply<xcb_get_image_reply_t> reply(
        xcb_get_image_reply(c,
                            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root(), static_cast<int16_t>(rect.x()),
                                          static_cast<int16_t>(rect.y()), static_cast<uint16_t>(rect.width()),
                                          static_cast<uint16_t>(rect.height()), ~0u),
                            nullptr));
    QImage image;
    if (reply && reply->depth == 24) {
        const QImage view(xcb_get_image_data(reply.get()), rect.width(), rect.height(), rect.width() * 4,
                          QImage::Format_RGB32);
        image = view.copy();
    }
    return image;
}

// Sends a message to the window manager about `window`, the way pagers and taskbars ask it.
inline void askWindowManager(xcb_window_t window, const char* type, std::initializer_list<uint32_t> data)
{
    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom(type);
    int i = 0;
    for (uint32_t value : data)
        message.data.data32[i++] = value;
    xcb_send_event(connection(), 0, root(), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection());
}

// A panel of the desktop along the screen's left edge: a dock window that reserves `width` pixels,
// so the window manager's work area (the screen's available area) shrinks by them. Gone with the
// object.
class LeftPanel
{
public:
    LeftPanel(int width, int height)
    {
        xcb_connection_t* c = connection();
        m_window = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, m_window, root(), 0, 0, static_cast<uint16_t>(width),
                          static_cast<uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0,
                          nullptr);
        const xcb_atom_t dock = atom("_NET_WM_WINDOW_TYPE_DOCK");
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, m_window, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1,
                            &dock);
        const uint32_t strut[4] = {static_cast<uint32_t>(width), 0, 0, 0};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, m_window, atom("_NET_WM_STRUT"), XCB_ATOM_CARDINAL, 32, 4, strut);
        const uint32_t partial[12] = {
            static_cast<uint32_t>(width), 0, 0, 0, 0, static_cast<uint32_t>(height - 1), 0, 0, 0, 0, 0, 0};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, m_window, atom("_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 32,
                            12, partial);
        xcb_map_window(c, m_window);
        xcb_flush(c);
    }
    ~LeftPanel()
    {
        xcb_destroy_window(connection(), m_window);
        xcb_flush(connection());
    }
    LeftPanel(const LeftPanel&) = delete;
    LeftPanel& operator=(const LeftPanel&) = delete;

private:
    xcb_window_t m_window;
};

// Tells the window, as a window manager does after placing it, that it stands at `position`.
inline void reportPosition(const QWidget* widget, QPoint position)
{
    xcb_configure_notify_event_t event = {};
    event.response_type = XCB_CONFIGURE_NOTIFY;
    event.event = id(widget);
    event.window = id(widget);
    event.x = static_cast<int16_t>(position.x());
    event.y = static_cast<int16_t>(position.y());
    event.width = static_cast<uint16_t>(widget->width());
    event.height = static_cast<uint16_t>(widget->height());
    xcb_send_event(connection(), 0, id(widget), XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&event));
    xcb_flush(connection());
}

// Asks the window manager to close the window (it sends the window its close request).
inline void requestClose(const QWidget* widget)
{
    askWindowManager(id(widget), "_NET_CLOSE_WINDOW", {XCB_CURRENT_TIME, 2});
}

// Waits until the window manager has handled everything sent to it so far: it answers requests in
// order, so once it has answered a frame-extents request on a fresh window, earlier input and
// requests are done.
inline bool windowManagerSettled()
{
    xcb_connection_t* c = connection();
    const xcb_window_t probe = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    askWindowManager(probe, "_NET_REQUEST_FRAME_EXTENTS", {});
    bool answered = false;
    for (int i = 0; i < 2000 && !answered; ++i) {
        answered = !property32(probe, "_NET_FRAME_EXTENTS").empty();
        if (!answered)
            QTest::qWait(10);
    }
    xcb_destroy_window(c, probe);
    xcb_flush(c);
    return answered;
}

// Input through the X server (xdotool), so the window manager and window shapes see it.
inline void xdotool(const QStringList& arguments)
{
    xcb_flush(connection());
    QProcess::execute(QStringLiteral("xdotool"), arguments);
}

inline void click(QPoint screen)
{
    xdotool({QStringLiteral("mousemove"), QString::number(screen.x()), QString::number(screen.y()),
             QStringLiteral("click"), QStringLiteral("1")});
}

// The window switcher's key: Alt held, Tab pressed once, Alt released.
inline void switchWindow()
{
    xdotool({QStringLiteral("keydown"), QStringLiteral("alt"), QStringLiteral("key"), QStringLiteral("Tab"),
             QStringLiteral("keyup"), QStringLiteral("alt")});
}

} // namespace wm
