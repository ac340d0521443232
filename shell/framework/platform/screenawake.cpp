#include "shell/framework/platform/screenawake.h"

#include "shell/framework/platform/x11.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QGuiApplication>

#include <xcb/dpms.h>
#include <xcb/screensaver.h>
#include <xcb/xcb.h>

namespace fw {

namespace {

const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kInterface = QStringLiteral("org.freedesktop.ScreenSaver");
// A desktop service answers at once; this only bounds a hung one, which the UI thread waits for.
constexpr int kCallTimeoutMs = 2000;

// Waits until the server has dealt with the checked request `cookie`; true when it carried it out.
bool waitForRequest(xcb_connection_t* connection, xcb_void_cookie_t cookie)
{
    return !x11::Reply<xcb_generic_error_t>(xcb_request_check(connection, cookie));
}

bool hasExtension(xcb_connection_t* connection, xcb_extension_t* extension)
{
    const xcb_query_extension_reply_t* data = xcb_get_extension_data(connection, extension);
    return data && data->present;
}

} // namespace

void ScreenAwake::XcbDisconnect::operator()(xcb_connection_t* connection) const
{
    xcb_disconnect(connection);
}

ScreenAwake::ScreenAwake(const QString& reason)
{
    if (inhibitThroughDesktop(reason))
        m_route = Route::DesktopService;
    else if (inhibitThroughXServer())
        m_route = Route::XServer;
}

ScreenAwake::~ScreenAwake()
{
    switch (m_route) {
    case Route::DesktopService:
        releaseThroughDesktop();
        break;
    case Route::XServer:
        releaseThroughXServer();
        break;
    case Route::None:
        break;
    }
}

bool ScreenAwake::inhibitThroughDesktop(const QString& reason)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(kService))
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Inhibit"));
    call << QCoreApplication::applicationName() << reason;
    const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1 ||
        reply.arguments().constFirst().metaType() != QMetaType::fromType<uint>())
        return false;
    m_cookie = reply.arguments().constFirst().toUInt();
    return true;
}

void ScreenAwake::releaseThroughDesktop()
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("UnInhibit"));
    call << m_cookie;
    // Waited for, so that the release has reached the service also when the process ends next.
    QDBusConnection::sessionBus().call(call, QDBus::Block, kCallTimeoutMs);
}

bool ScreenAwake::inhibitThroughXServer()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    m_connection.reset(xcb_connect(nullptr, nullptr));
    xcb_connection_t* c = m_connection.get();
    if (xcb_connection_has_error(c)) {
        m_connection.reset();
        return false;
    }
    bool suspended = false;
    if (hasExtension(c, &xcb_screensaver_id)) {
        // Suspend exists from version 1.1 of the extension; it also holds the server's power-down timers.
        const x11::Reply<xcb_screensaver_query_version_reply_t> version(
            xcb_screensaver_query_version_reply(c, xcb_screensaver_query_version(c, 1, 1), nullptr));
        if (version && (version->server_major_version > 1 ||
                        (version->server_major_version == 1 && version->server_minor_version >= 1)))
            suspended = waitForRequest(c, xcb_screensaver_suspend_checked(c, 1));
    }
    if (hasExtension(c, &xcb_dpms_id)) {
        const x11::Reply<xcb_dpms_info_reply_t> info(xcb_dpms_info_reply(c, xcb_dpms_info(c), nullptr));
        if (info && info->state)
            m_dpmsTurnedOff = waitForRequest(c, xcb_dpms_disable_checked(c));
    }
    if (!suspended && !m_dpmsTurnedOff) {
        m_connection.reset();
        return false;
    }
    return true;
}

void ScreenAwake::releaseThroughXServer()
{
    xcb_connection_t* c = m_connection.get();
    // Each request is waited for, so that it has reached the server before the connection ends.
    // Power management goes back on only if it was on before we turned it off.
    if (m_dpmsTurnedOff)
        waitForRequest(c, xcb_dpms_enable_checked(c));
    // Ends our suspension; the server keeps others' suspensions and the saver's own settings.
    waitForRequest(c, xcb_screensaver_suspend_checked(c, 0));
    m_connection.reset();
}

} // namespace fw
