#pragma once

#include <QString>
#include <QStringList>

#include <utility>

// The booth's command line, parsed before any application object exists, so that the help, the
// version, the camera list and option errors need no display. Qt's own options (-platform,
// -display, -style, …) are accepted and handed on to Qt in one form of their own.
class CommandLine
{
public:
    enum class Action
    {
        Run,
        Help,
        Version,
        ListCameras,
        Error
    };

    // Exit status of a command line that cannot be understood.
    static constexpr int UsageError = 2;

    // `arguments` as the program got them, the program's own name first.
    static CommandLine parse(const QStringList& arguments);

    // "framebooth 1.0".
    static QString versionText();

    Action action() const { return m_action; }
    // The camera asked for with --camera: a display name or a device path; empty for the default.
    const QString& camera() const { return m_camera; }
    // The folder given with --keep-shots, where every shot is also saved; empty for none.
    const QString& keepShots() const { return m_keepShots; }
    // The Qt platform chosen with -platform, as given ("xcb", "wayland;xcb", "vnc:size=800x600");
    // empty when none was.
    const QString& platform() const { return m_platform; }
    // The folder given with -platformpluginpath; empty when none was.
    const QString& platformPluginPath() const { return m_platformPluginPath; }
    // The X display given with -display; empty when none was.
    const QString& display() const { return m_display; }
    // Qt's options other than -platform, each as "-name" and its value, the way Qt reads them,
    // whichever form ("--name=value", "-name value") they were given in.
    QStringList qtArguments() const;
    // Why the booth cannot start with the files and folders Qt's options name, as one sentence for
    // standard error; empty when it can. Qt reads a style sheet or a window icon whole as it starts,
    // so each must be a readable regular file of a size that fits in memory: a FIFO would hang the
    // start and /dev/zero would exhaust the memory.
    QString qtFileProblem() const;
    // Why the command line was refused (for Action::Error).
    const QString& errorText() const { return m_errorText; }
    // The usage and the options, for --help and after an error.
    const QString& helpText() const { return m_helpText; }

    // The largest style sheet or window icon that is handed on to Qt.
    static constexpr qint64 MaxQtFileSize = 16 * 1024 * 1024;

private:
    Action m_action = Action::Run;
    QString m_camera;
    QString m_keepShots;
    QString m_platform;
    QString m_platformPluginPath;
    QString m_display;
    // Qt's options in the order Qt is given them: name (without the dash) and value; a flag has
    // no value.
    QList<std::pair<QString, QString>> m_qtOptions;
    QStringList m_qtFlags;
    QString m_errorText;
    QString m_helpText;
};
