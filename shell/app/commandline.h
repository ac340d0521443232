#pragma once

#include <QString>
#include <QStringList>

// The booth's command line, parsed before any application object exists, so that the help, the
// version, the camera list and option errors need no display. Qt's own options (-platform,
// -display, -style, …) are accepted and left to Qt.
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
    // True when a Qt platform was chosen with -platform.
    bool platformChosen() const { return m_platformChosen; }
    // The X display given with -display; empty when none was.
    const QString& display() const { return m_display; }
    // Why the command line was refused (for Action::Error).
    const QString& errorText() const { return m_errorText; }
    // The usage and the options, for --help and after an error.
    const QString& helpText() const { return m_helpText; }

private:
    Action m_action = Action::Run;
    QString m_camera;
    QString m_keepShots;
    bool m_platformChosen = false;
    QString m_display;
    QString m_errorText;
    QString m_helpText;
};
