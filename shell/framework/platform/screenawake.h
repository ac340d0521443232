#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

struct xcb_connection_t;

namespace fw {

// Keeps the screen from blanking for as long as it lives: the screen saver does not start and the
// display does not power down. It asks the desktop's screen-saver service on the session bus
// (org.freedesktop.ScreenSaver) where one answers; otherwise it suspends the X server's own screen
// saver and turns its display power management off. Its destruction puts everything back as it was.
// Where neither answers (no bus service, not on X) it does nothing. It never throws: a screen that
// may blank is no reason to refuse the preview.
class ScreenAwake
{
public:
    enum class Route
    {
        None,
        DesktopService,
        XServer
    };

    explicit ScreenAwake(const QString& reason);
    ~ScreenAwake();
    ScreenAwake(const ScreenAwake&) = delete;
    ScreenAwake& operator=(const ScreenAwake&) = delete;

    Route route() const { return m_route; }

private:
    bool inhibitThroughDesktop(const QString& reason);
    void releaseThroughDesktop();
    bool inhibitThroughXServer();
    void releaseThroughXServer();

    struct XcbDisconnect
    {
        void operator()(xcb_connection_t* connection) const;
    };

    Route m_route = Route::None;
    quint32 m_cookie = 0;
    // A connection of our own: the X server ends its screen-saver suspension with the connection,
    // so the suspension never outlives this object or the process, even after a crash.
    std::unique_ptr<xcb_connection_t, XcbDisconnect> m_connection;
    bool m_dpmsTurnedOff = false;
};

} // namespace fw
