#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

class QRegion;
class QWidget;

// Small helpers over the toolkit's connection to the X server.
namespace fw::x11 {

struct FreeReply
{
    void operator()(void* reply) const { std::free(reply); }
};

// A reply of the X server: the library allocates it with malloc and leaves freeing it to the caller.
template <class T> using Reply = std::unique_ptr<T, FreeReply>;

// The toolkit's connection, or null when the program does not run on X11.
xcb_connection_t* connection();

xcb_window_t root(xcb_connection_t* c);

// The native window of a top-level widget now: the toolkit makes a new one when some window flags
// change while the widget is hidden, and the widget's own id still names the old one. 0 when none.
xcb_window_t windowOf(const QWidget* widget);

// X atoms by name, interned once per connection.
xcb_atom_t atom(xcb_connection_t* c, const char* name);

// Whether a window manager runs on the display: the root names a check window that names itself
// (the handshake window managers announce themselves with).
bool windowManagerRunning(xcb_connection_t* c);

// Asks the window manager to add two states to a mapped window's _NET_WM_STATE.
void addWindowStates(xcb_connection_t* c, xcb_window_t window, xcb_atom_t first, xcb_atom_t second);

// Whether the window manager lists `name` among the hints it supports (_NET_SUPPORTED).
bool windowManagerSupports(xcb_connection_t* c, const char* name);

// Takes `protocol` out of the window's WM_PROTOCOLS (before the window is mapped: the window
// manager reads them then).
void removeProtocol(xcb_connection_t* c, xcb_window_t window, xcb_atom_t protocol);

// Whether the window manager announces the older layer hint (_WIN_LAYER). Some that do keep a window
// on top by its layer whatever happens to the newer above state.
bool windowManagerHasLayers(xcb_connection_t* c);

// Moves a mapped window into the layer for windows kept on top, or back into the ordinary one, by
// the older layer hint.
void setOnTopLayer(xcb_connection_t* c, xcb_window_t window, bool onTop);

// Asks the window manager to put `window` directly above `sibling` (another of its windows), where
// it takes that request.
void restackAbove(xcb_connection_t* c, xcb_window_t window, xcb_window_t sibling);

// Gives `window` the X input focus at the current time. The toolkit's own request carries the time
// of the last event it saw, and the server ignores a request older than its last focus change.
void setInputFocus(xcb_connection_t* c, xcb_window_t window);

// Sets the bounding shape of `window` to `region`, in the window's device pixels.
void setShape(xcb_connection_t* c, xcb_window_t window, const QRegion& region);

// Sends pending requests (raise, restack, focus) to the X server now.
void flush();

} // namespace fw::x11
