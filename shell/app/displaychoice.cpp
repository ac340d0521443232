#include "shell/app/displaychoice.h"

#include "shell/framework/files/uniquefd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibrary>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QVersionNumber>

#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QLatin1String kXcb("xcb");
const QLatin1String kWayland("wayland");

// A connection to the X display; null when it does not answer.
std::shared_ptr<xcb_connection_t> connectX(const QString& display)
{
    const QByteArray name = display.toLocal8Bit();
    std::shared_ptr<xcb_connection_t> connection(xcb_connect(name.constData(), nullptr), &xcb_disconnect);
    if (xcb_connection_has_error(connection.get()))
        connection.reset();
    return connection;
}

// Where the Wayland client library connects: the descriptor in WAYLAND_SOCKET, else WAYLAND_DISPLAY
// (default "wayland-0"), an absolute socket path or a name in XDG_RUNTIME_DIR.
QString waylandSocket()
{
    if (qEnvironmentVariableIsSet("WAYLAND_SOCKET"))
        return QStringLiteral("WAYLAND_SOCKET=") + qEnvironmentVariable("WAYLAND_SOCKET");
    QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (display.isEmpty())
        display = QStringLiteral("wayland-0");
    if (QDir::isAbsolutePath(display))
        return display;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return runtime.isEmpty() ? QString() : runtime + u'/' + display;
}

// Whether a compositor listens on `socket`. A plain non-blocking connect: there is no event loop
// yet, and a compositor too busy to accept at once (its backlog full) still answers.
bool waylandAnswers(const QString& socket)
{
    if (socket.startsWith(QLatin1String("WAYLAND_SOCKET="))) {
        bool ok = false;
        const int fd = socket.section(u'=', 1).toInt(&ok);
        struct stat status = {};
        return ok && ::fstat(fd, &status) == 0 && S_ISSOCK(status.st_mode);
    }
    const QByteArray path = QFile::encodeName(socket);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || static_cast<size_t>(path.size()) >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    const fw::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    return fd.isValid() &&
           (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 || errno == EAGAIN);
}

// The names of the platform plug-ins that Qt would find, read from their metadata (without
// loading them) in the folders Qt searches: the plug-in folder asked for, then "platforms" below
// Qt's plug-in folder, QT_PLUGIN_PATH and the program's folder. Only plug-ins of this Qt's major
// version and not newer than it count, as only those load.
QStringList installedPlatforms(const QString& pluginPathArgument)
{
    QStringList folders;
    const QString pluginPath =
        pluginPathArgument.isEmpty() ? qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH") : pluginPathArgument;
    if (!pluginPath.isEmpty())
        folders << pluginPath;
    QStringList libraryPaths{QLibraryInfo::path(QLibraryInfo::PluginsPath)};
    libraryPaths += qEnvironmentVariable("QT_PLUGIN_PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts);
    libraryPaths << QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    for (const QString& path : libraryPaths)
        folders << path + QStringLiteral("/platforms");

    const QVersionNumber qt = QLibraryInfo::version();
    const int ours = (qt.majorVersion() << 16) | (qt.minorVersion() << 8) | qt.microVersion();
    QStringList names;
    for (const QString& folder : folders) {
        // Regular files only: reading a FIFO or a device would block or never end.
        for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files)) {
            if (!QLibrary::isLibrary(file.fileName()))
                continue;
            const QJsonObject metaData = QPluginLoader(file.absoluteFilePath()).metaData();
            const int version = metaData.value(QLatin1String("version")).toInt();
            if (!metaData.value(QLatin1String("IID"))
                     .toString()
                     .startsWith(QLatin1String("org.qt-project.Qt.QPA.QPlatformIntegrationFactoryInterface")) ||
                (version >> 16) != (ours >> 16) || version > ours)
                continue;
            const QJsonArray keys =
                metaData.value(QLatin1String("MetaData")).toObject().value(QLatin1String("Keys")).toArray();
            for (const QJsonValue& key : keys)
                names << key.toString().toLower();
        }
    }
    names.removeDuplicates();
    return names;
}

// The platform's name in one entry of a platform list: the part before its options ("vnc" of
// "vnc:size=800x600"), in lower case as Qt compares plug-in names.
QString platformName(const QString& entry)
{
    return entry.section(u':', 0, 0).toLower();
}

bool isWayland(const QString& name)
{
    return name.startsWith(kWayland);
}

QString xProblem(const DisplayChoice::Session& session)
{
    if (!session.plugins.contains(kXcb))
        return QStringLiteral("the Qt platform plugin \"xcb\" is not installed");
    if (session.xDisplay.isEmpty())
        return QStringLiteral("DISPLAY is not set");
    if (!session.xServerAnswers)
        return QStringLiteral("cannot connect to the X display \"%1\"").arg(session.xDisplay);
    return {};
}

// Why the platform `name` of the user's choice cannot be taken; empty when it can.
QString platformProblem(const DisplayChoice::Session& session, const QString& name)
{
    if (!session.plugins.contains(name))
        return QStringLiteral("no such platform plugin is installed");
    if (name == kXcb)
        return xProblem(session);
    if (!isWayland(name))
        return QStringLiteral("the booth's windows need xcb (X11) or wayland");
    if (session.waylandSocket.isEmpty())
        return QStringLiteral("no Wayland compositor can be found: XDG_RUNTIME_DIR is not set");
    if (!session.waylandAnswers)
        return QStringLiteral("no Wayland compositor answers at \"%1\"").arg(session.waylandSocket);
    return {};
}

} // namespace

DisplayChoice::Session DisplayChoice::currentSession(const QString& platformArgument, const QString& pluginPathArgument,
                                                     const QString& displayArgument)
{
    Session session;
    session.platform = platformArgument.isEmpty() ? qEnvironmentVariable("QT_QPA_PLATFORM") : platformArgument;
    session.plugins = installedPlatforms(pluginPathArgument);
    session.xDisplay = displayArgument.isEmpty() ? qEnvironmentVariable("DISPLAY") : displayArgument;

    QStringList names;
    for (const QString& entry : session.platform.split(u';', Qt::SkipEmptyParts))
        names << platformName(entry);
    const bool chosen = !names.isEmpty();
    if ((!chosen || names.contains(kXcb)) && !session.xDisplay.isEmpty() && session.plugins.contains(kXcb)) {
        session.xConnection = connectX(session.xDisplay);
        session.xServerAnswers = session.xConnection != nullptr;
    }
    // Without a platform of the user's choice, the compositor is needed only to show the problem.
    if (std::any_of(names.cbegin(), names.cend(), isWayland) || (!chosen && !session.xServerAnswers)) {
        session.waylandSocket = waylandSocket();
        session.waylandAnswers = !session.waylandSocket.isEmpty() && waylandAnswers(session.waylandSocket);
    }
    return session;
}

DisplayChoice DisplayChoice::choose(const Session& session)
{
    DisplayChoice choice;
    const QStringList entries = session.platform.split(u';', Qt::SkipEmptyParts);
    if (entries.isEmpty()) {
        const QString problem = xProblem(session);
        if (problem.isEmpty()) {
            choice.qtArguments = {QStringLiteral("-platform"), kXcb};
            return choice;
        }
        choice.problem = QStringLiteral("needs an X11 display (X server or XWayland); ") + problem;
        if (session.waylandAnswers && session.plugins.contains(kWayland))
            choice.boxText =
                QStringLiteral("Framebooth needs an X11 display (an X server or XWayland): %1.").arg(problem);
        return choice;
    }

    // Qt is given only the entry taken, so that it starts on the platform checked here.
    QStringList problems;
    for (const QString& entry : entries) {
        const QString name = platformName(entry);
        const QString problem = platformProblem(session, name);
        if (problem.isEmpty()) {
            choice.qtArguments = {QStringLiteral("-platform"), entry};
            return choice;
        }
        problems << (entries.size() == 1 ? problem : name + QStringLiteral(": ") + problem);
    }
    choice.problem =
        QStringLiteral("cannot start on the Qt platform \"%1\": %2").arg(session.platform, problems.join(u"; "));
    return choice;
}

QString DisplayChoice::errorLine() const
{
    if (problem.isEmpty())
        return {};
    return QStringLiteral("framebooth: ") + problem;
}
