/*
 * Wraps the raw requests the program makes on an X connection: looking up atoms, reading
 * properties, messaging the window manager and changing a window's shape or focus. Questions block
 * until the server replies, and a failed one reads as none, empty or false. Changes are sent
 * unchecked and may sit in the output buffer until flush() or a later wait for a reply pushes them
 * out. Names go through one shared atom cache, so repeated lookups cost no round trip.
 */
#include "shell/framework/platform/x11.h"

#include <xcb/shape.h>

#include <QGuiApplication>
#include <QRegion>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace fw::x11 {

xcb_connection_t* connection()
{
    // qGuiApp is null before the application object exists, and the native interface is null on
    // other platforms; both give a null connection.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t root(xcb_connection_t* c)
{
    // Takes the first screen of the connection's setup, so the messages and property reads built
    // on it concern that screen.
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

xcb_window_t windowOf(const QWidget* widget)
{
    // The handle is null until the widget has a native window of its own.
    const QWindow* handle = widget->windowHandle();
    return static_cast<xcb_window_t>(handle ? handle->winId() : 0);
}

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    static std::map<std::string, xcb_atom_t> atoms;
    static xcb_connection_t* atomsOf = nullptr;
    // Atom values belong to one server, so a different connection pointer empties the cache.
    if (atomsOf != c) {
        atoms.clear();
        atomsOf = c;
    }
    auto it = atoms.find(name);
    if (it != atoms.end())
        return it->second;
    // The 0 asks the server to create a missing atom, so a name nobody has used yet still gets a
    // value. Only a failed request gives XCB_ATOM_NONE, which is cached like any other result.
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    atoms.emplace(name, value);
    return value;
}

bool windowManagerRunning(xcb_connection_t* c)
{
    const xcb_atom_t check = atom(c, "_NET_SUPPORTING_WM_CHECK");
    const auto checkWindow = [c, check](xcb_window_t window) {
        const Reply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(c, xcb_get_property(c, 0, window, check, XCB_ATOM_WINDOW, 0, 1), nullptr));
        // Exactly one 32-bit item is accepted, which is 4 bytes; a missing property has format 0
        // and fails here.
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) == 4)
            return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
        return xcb_window_t(XCB_NONE);
    };
    const xcb_window_t named = checkWindow(root(c));
    // The second read rules out a property left on the root by a window manager that has ended:
    // its check window is gone, or no longer names itself.
    return named != XCB_NONE && checkWindow(named) == named;
}

namespace {

// The 32-bit items of a property (atoms, windows); empty when it is not set.
std::vector<uint32_t> property32(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    // The length limit counts 32-bit units, so at most 1024 items are read.
    const Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 1024), nullptr));
    if (!reply || reply->format != 32)
        return {};
    const auto* items = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    // The value length is in bytes: 12 bytes make 3 items.
    return {items, items + xcb_get_property_value_length(reply.get()) / 4};
}

bool rootListsAtom(xcb_connection_t* c, const char* list, const char* name)
{
    const std::vector<uint32_t> atoms = property32(c, root(c), atom(c, list), XCB_ATOM_ATOM);
    return std::find(atoms.begin(), atoms.end(), atom(c, name)) != atoms.end();
}

// A message to the window manager about `window`, as the window hint specifications send them.
void askWindowManager(xcb_connection_t* c, xcb_window_t window, const char* type, std::initializer_list<uint32_t> data)
{
    // Zeroed first, so the data items a caller leaves out are sent as 0. The message has room for
    // five; a longer list would write past its end.
    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom(c, type);
    std::copy(data.begin(), data.end(), std::begin(message.data.data32));
    // The event goes to the root, with the masks a window manager listens for there; the window it
    // concerns is named only inside the message.
    xcb_send_event(c, 0, root(c), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
}

// The source indication of the window hints: 1 marks a request from an ordinary application. Its
// position in the data differs between the messages that carry it.
constexpr uint32_t kFromApplication = 1;

} // namespace

void addWindowStates(xcb_connection_t* c, xcb_window_t window, xcb_atom_t first, xcb_atom_t second)
{
    const uint32_t add = 1;
    askWindowManager(c, window, "_NET_WM_STATE", {add, first, second, kFromApplication});
}

bool windowManagerSupports(xcb_connection_t* c, const char* name)
{
    return rootListsAtom(c, "_NET_SUPPORTED", name);
}

void removeProtocol(xcb_connection_t* c, xcb_window_t window, xcb_atom_t protocol)
{
    const xcb_atom_t protocols = atom(c, "WM_PROTOCOLS");
    std::vector<uint32_t> items = property32(c, window, protocols, XCB_ATOM_ATOM);
    // When the protocol is not listed, or the list could not be read, nothing is written back and
    // the property stays untouched.
    if (std::erase(items, protocol) == 0)
        return;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, protocols, XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(items.size()), items.data());
}

bool windowManagerHasLayers(xcb_connection_t* c)
{
    return rootListsAtom(c, "_WIN_PROTOCOLS", "_WIN_LAYER");
}

void setOnTopLayer(xcb_connection_t* c, xcb_window_t window, bool onTop)
{
    // The layers of that hint: 4 is the ordinary one, 6 the one above it.
    askWindowManager(c, window, "_WIN_LAYER", {onTop ? 6u : 4u, XCB_CURRENT_TIME});
}

void restackAbove(xcb_connection_t* c, xcb_window_t window, xcb_window_t sibling)
{
    // Without this support the call does nothing, and the stacking order stays as it is.
    if (!windowManagerSupports(c, "_NET_RESTACK_WINDOW"))
        return;
    askWindowManager(c, window, "_NET_RESTACK_WINDOW", {kFromApplication, sibling, XCB_STACK_MODE_ABOVE});
}

void setShape(xcb_connection_t* c, xcb_window_t window, const QRegion& region)
{
    // The region's rectangles together replace the old bounding shape; an empty region leaves no
    // visible part of the window. X carries positions and sizes in 16 bits, so the region has to
    // fit in that range.
    std::vector<xcb_rectangle_t> rects;
    rects.reserve(size_t(region.rectCount()));
    for (const QRect& rect : region)
        rects.push_back({int16_t(rect.x()), int16_t(rect.y()), uint16_t(rect.width()), uint16_t(rect.height())});
    xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, window, 0, 0,
                         uint32_t(rects.size()), rects.data());
}

void setInputFocus(xcb_connection_t* c, xcb_window_t window)
{
    // The window must be viewable, or the server refuses the request. If it is hidden later, the
    // focus falls back to its closest viewable ancestor.
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
}

void flush()
{
    if (xcb_connection_t* c = connection())
        xcb_flush(c);
}

} // namespace fw::x11
