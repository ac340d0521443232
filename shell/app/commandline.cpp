#include "shell/app/commandline.h"

#include <QCommandLineParser>

namespace {

// Qt's own command-line options, which the application object takes out of the arguments itself.
// They are known here only so that they are not refused.
const char* const kQtOptionsWithValue[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin",      "display", "geometry",   "qwindowgeometry",
    "title",    "qwindowtitle",       "icon",          "qwindowicon", "style",   "stylesheet", "session",
    "name",     "qmljsdebugger",
};
const char* const kQtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync", "testability"};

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
    for (const char* name : kQtOptionsWithValue) {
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
    if (!parser.parse(arguments)) {
        result.m_action = Action::Error;
        result.m_errorText = parser.errorText();
        return result;
    }
    if (const QStringList extra = parser.positionalArguments(); !extra.isEmpty()) {
        result.m_action = Action::Error;
        result.m_errorText = QStringLiteral("Unexpected argument '%1'.").arg(extra.first());
        return result;
    }
    result.m_camera = parser.value(camera);
    if (parser.isSet(camera) && result.m_camera.isEmpty()) {
        result.m_action = Action::Error;
        result.m_errorText = QStringLiteral("The camera name is empty.");
        return result;
    }
    result.m_keepShots = parser.value(keepShots);
    if (parser.isSet(keepShots) && result.m_keepShots.isEmpty()) {
        result.m_action = Action::Error;
        result.m_errorText = QStringLiteral("The folder for the shots is empty.");
        return result;
    }
    result.m_platformChosen = parser.isSet(QStringLiteral("platform"));
    result.m_display = parser.value(QStringLiteral("display"));
    if (parser.isSet(help))
        result.m_action = Action::Help;
    else if (parser.isSet(version))
        result.m_action = Action::Version;
    else if (parser.isSet(listCameras))
        result.m_action = Action::ListCameras;
    return result;
}
