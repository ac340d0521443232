#include "shell/app/commandline.h"

#include "shell/framework/files/uniquefd.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Qt's own command-line options: the application object takes them out of the arguments itself.
// They are known here so that they are not refused and can be checked before Qt acts on them.
// The X visual (-visual) is not among them: one that the X server lacks crashes Qt as it makes the
// first window.
const char* const kQtOptionsWithValue[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin",      "display", "geometry",   "qwindowgeometry",
    "title",    "qwindowtitle",       "icon",          "qwindowicon", "style",   "stylesheet", "session",
    "name",     "qmljsdebugger",
};
const char* const kQtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync", "testability"};

enum class PathKind
{
    File,
    Folder
};

// Why `path` cannot be used as a file that is read whole, or as a folder, as a phrase; empty when
// it can. A special file is refused from its type alone: opening a device or a FIFO may block or
// do something to it.
QString pathProblem(const QString& path, PathKind kind)
{
    const QByteArray name = QFile::encodeName(path);
    const auto unreadable = [&path](int error) {
        return QStringLiteral("cannot read \"%1\": %2").arg(path, qt_error_string(error));
    };
    struct stat status = {};
    if (::stat(name.constData(), &status) != 0)
        return unreadable(errno);
    if (kind == PathKind::Folder && !S_ISDIR(status.st_mode))
        return QStringLiteral("\"%1\" is not a folder").arg(path);
    if (kind == PathKind::File && !S_ISREG(status.st_mode))
        return QStringLiteral("\"%1\" is not a regular file").arg(path);
    if (kind == PathKind::File && status.st_size > CommandLine::MaxQtFileSize)
        return QStringLiteral("\"%1\" is larger than %2 MiB").arg(path).arg(CommandLine::MaxQtFileSize >> 20);
    // Non-blocking, should the name have become a FIFO since.
    const int flags = (kind == PathKind::Folder ? O_DIRECTORY : O_NONBLOCK | O_NOCTTY) | O_RDONLY | O_CLOEXEC;
    const fw::UniqueFd fd(::open(name.constData(), flags));
    if (!fd.isValid())
        return unreadable(errno);
    return {};
}

// The options of `arguments` (the program's name first) that the parser found unknown, each named as
// typed, dashes and all ("--bogus", "-x"), in the order given: the parser names them without their
// dashes. The arguments are walked as the parser walks them: "--" ends the options, and an option
// that takes a value without "=" takes the next argument, whatever it is.
QStringList typedUnknownOptions(const QStringList& arguments, const QStringList& unknown, const QStringList& withValue)
{
    QStringList typed;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--"))
            break;
        if (argument.size() < 2 || !argument.startsWith(u'-'))
            continue;
        const qsizetype dashes = argument.startsWith(QLatin1String("--")) ? 2 : 1;
        const QString option = argument.section(u'=', 0, 0);
        const QString name = option.mid(dashes);
        if (unknown.contains(name))
            typed << option;
        else if (withValue.contains(name) && option.size() == argument.size())
            ++i;
    }
    return typed;
}

// The parser's reason for refusing `arguments`, with unknown options named as typed.
QString parseError(const QCommandLineParser& parser, const QStringList& arguments, const QStringList& withValue)
{
    const QStringList unknown = parser.unknownOptionNames();
    const QString error = parser.errorText();
    // The parser's own text for unknown options, as it words it; any other error (a missing value)
    // already names the option as typed.
    const QString unknownText =
        unknown.size() == 1 ? QCommandLineParser::tr("Unknown option '%1'.").arg(unknown.first())
                            : QCommandLineParser::tr("Unknown options: %1.").arg(unknown.join(QStringLiteral(", ")));
    if (unknown.isEmpty() || error != unknownText)
        return error;
    const QStringList typed = typedUnknownOptions(arguments, unknown, withValue);
    if (typed.size() != unknown.size())
        return error;
    return typed.size() == 1 ? QStringLiteral("Unknown option '%1'.").arg(typed.first())
                             : QStringLiteral("Unknown options: %1.").arg(typed.join(QStringLiteral(", ")));
}

} // namespace

QString CommandLine::versionText()
{
    return QStringLiteral("framebooth " FB_VERSION);
}

CommandLine CommandLine::parse(const QStringList& arguments)
{
    QCommandLineParser parser;
    // Qt's options are single-dash words ("-platform xcb"): read them as long options, not as a
    // run of one-letter options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("A desktop photo booth: a live camera preview under a decorative border, shots that fill a\n"
                       "printable photo sheet. Qt's own options (-platform, -display, -style, ...) are accepted too.\n"
                       "Until the booth is closed, its photo sheet is kept in a journal in\n"
                       "$XDG_STATE_HOME/framebooth (~/.local/state/framebooth), so that a start after a crash,\n"
                       "a kill, a power cut, SIGTERM or SIGHUP gets it back."));

    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows this help and exits."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Shows the version and exits."));
    const QCommandLineOption camera(QStringLiteral("camera"),
                                    QStringLiteral("Uses the camera with this name or device path (for example "
                                                   "/dev/video2; see --list-cameras) instead of the first one."),
                                    QStringLiteral("name"));
    const QCommandLineOption keepShots(
        QStringLiteral("keep-shots"),
        QStringLiteral("Saves every shot also into this folder as it is taken, as a PNG named by the date, the "
                       "time and a counter (shot_2024-05-01_14-03-22_001.png); no file there is replaced. A "
                       "folder that fails is reported once, and its shots are saved once it works again."),
        QStringLiteral("folder"));
    const QCommandLineOption listCameras(
        QStringLiteral("list-cameras"),
        QStringLiteral("Lists the cameras found, name and device path, one per line, and exits."));
    parser.addOptions({help, version, camera, keepShots, listCameras});
    QStringList withValue = camera.names() + keepShots.names();
    for (const char* name : kQtOptionsWithValue) {
        withValue << QString::fromLatin1(name);
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : kQtFlags) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }

    CommandLine result;
    // The parser names the program after the application object's first argument, which does not
    // exist yet: the usage line is the program's own.
    const QString text = parser.helpText();
    result.m_helpText = QStringLiteral("Usage: framebooth [options]") + text.mid(text.indexOf(u'\n'));
    const auto refuse = [&result](const QString& error) {
        result.m_action = Action::Error;
        result.m_errorText = error;
        return result;
    };
    if (!parser.parse(arguments))
        return refuse(parseError(parser, arguments, withValue));
    if (const QStringList extra = parser.positionalArguments(); !extra.isEmpty())
        return refuse(QStringLiteral("Unexpected argument '%1'.").arg(extra.first()));
    result.m_camera = parser.value(camera);
    if (parser.isSet(camera) && result.m_camera.isEmpty())
        return refuse(QStringLiteral("The camera name is empty."));
    result.m_keepShots = parser.value(keepShots);
    if (parser.isSet(keepShots) && result.m_keepShots.isEmpty())
        return refuse(QStringLiteral("The folder for the shots is empty."));
    const QString platform = QStringLiteral("platform");
    // Given more than once, Qt's options count as Qt counts them: the last platform, display and
    // plug-in folder.
    result.m_platform = parser.value(platform);
    if (parser.isSet(platform) && result.m_platform.split(u';', Qt::SkipEmptyParts).isEmpty())
        return refuse(QStringLiteral("The platform name is empty."));
    result.m_platformPluginPath = parser.value(QStringLiteral("platformpluginpath"));
    result.m_display = parser.value(QStringLiteral("display"));
    for (const char* name : kQtOptionsWithValue) {
        const QString option = QString::fromLatin1(name);
        if (option == platform)
            continue;
        for (const QString& value : parser.values(option))
            result.m_qtOptions.push_back({option, value});
    }
    for (const char* name : kQtFlags) {
        if (parser.isSet(QString::fromLatin1(name)))
            result.m_qtFlags << QString::fromLatin1(name);
    }
    if (parser.isSet(help))
        result.m_action = Action::Help;
    else if (parser.isSet(version))
        result.m_action = Action::Version;
    else if (parser.isSet(listCameras))
        result.m_action = Action::ListCameras;
    return result;
}

QStringList CommandLine::qtArguments() const
{
    QStringList arguments;
    for (const auto& [name, value] : m_qtOptions)
        arguments << u'-' + name << value;
    for (const QString& flag : m_qtFlags)
        arguments << u'-' + flag;
    return arguments;
}

QString CommandLine::qtFileProblem() const
{
    for (const auto& [name, value] : m_qtOptions) {
        QString problem;
        if (name == QLatin1String("stylesheet"))
            problem = pathProblem(value, PathKind::File);
        // A window icon is a file when its path is absolute, else a name in the icon theme.
        else if ((name == QLatin1String("icon") || name == QLatin1String("qwindowicon")) && QDir::isAbsolutePath(value))
            problem = pathProblem(value, PathKind::File);
        else if (name == QLatin1String("platformpluginpath"))
            problem = pathProblem(value, PathKind::Folder);
        if (!problem.isEmpty())
            return QStringLiteral("-%1: %2").arg(name, problem);
    }
    return {};
}
