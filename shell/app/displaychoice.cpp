#include "shell/app/displaychoice.h"

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>

#include <xcb/xcb.h>

namespace {

bool xServerAnswers(const QString& display)
{
    const QByteArray name = display.toLocal8Bit();
    xcb_connection_t* connection = xcb_connect(name.constData(), nullptr);
    const bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answers;
}

// A Wayland compositor listens on WAYLAND_DISPLAY: an absolute socket path, or a name in
// XDG_RUNTIME_DIR.
bool waylandDisplayPresent()
{
    const QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (display.isEmpty())
        return false;
    const QString socket =
        QDir::isAbsolutePath(display) ? display : qEnvironmentVariable("XDG_RUNTIME_DIR") + u'/' + display;
    return QFileInfo::exists(socket);
}

bool waylandPlatformInstalled()
{
    const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    return !platforms.entryList({QStringLiteral("libqwayland*")}, QDir::Files).isEmpty();
}

} // namespace

DisplayChoice::Session DisplayChoice::currentSession(bool platformArgument, const QString& displayArgument)
{
    Session session;
    session.platformChosen = platformArgument || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
    session.xDisplay = displayArgument.isEmpty() ? qEnvironmentVariable("DISPLAY") : displayArgument;
    if (session.platformChosen)
        return session;
    session.xServerAnswers = !session.xDisplay.isEmpty() && xServerAnswers(session.xDisplay);
    if (!session.xServerAnswers)
        session.waylandBox = waylandDisplayPresent() && waylandPlatformInstalled();
    return session;
}

DisplayChoice DisplayChoice::choose(const Session& session)
{
    DisplayChoice choice;
    if (session.platformChosen)
        return choice;
    if (session.xDisplay.isEmpty())
        choice.problem = QStringLiteral("DISPLAY is not set");
    else if (!session.xServerAnswers)
        choice.problem = QStringLiteral("cannot connect to the X display \"%1\"").arg(session.xDisplay);
    if (choice.problem.isEmpty())
        choice.qtArguments = {QStringLiteral("-platform"), QStringLiteral("xcb")};
    else
        choice.boxOnWayland = session.waylandBox;
    return choice;
}

QString DisplayChoice::errorLine() const
{
    if (problem.isEmpty())
        return {};
    return QStringLiteral("framebooth: needs an X11 display (X server or XWayland); %1").arg(problem);
}

QString DisplayChoice::boxText() const
{
    if (problem.isEmpty())
        return {};
    return QStringLiteral("Framebooth needs an X11 display (an X server or XWayland): %1.").arg(problem);
}
