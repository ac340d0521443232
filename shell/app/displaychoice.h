#pragma once

#include <QString>
#include <QStringList>

#include <memory>

struct xcb_connection_t;

// The Qt platform the booth starts on, decided before the application object exists, so that a
// platform that cannot start gives a message instead of Qt's abort. Fixed screen positions,
// stacking and colour-keyed window shapes need X11: where the user has chosen no platform, the
// booth takes xcb (an X server, or XWayland in a Wayland session), and without an X server it does
// not start. A platform the user chose is taken when it can show the booth's windows (xcb, or
// Wayland with its own placement) and can start now: its plug-in is installed and its display
// server answers. Of a list ("wayland;xcb") the first such platform is taken. Platforms without a
// desktop to show windows on (offscreen, minimal, vnc, linuxfb, eglfs, …) are refused.
struct DisplayChoice
{
    // What start-up finds about the session.
    struct Session
    {
        QString platform{};          // -platform, else QT_QPA_PLATFORM; empty when neither names one
        QStringList plugins{};       // the names of the Qt platforms installed, in lower case
        QString xDisplay{};          // -display, else DISPLAY; empty when neither
        bool xServerAnswers = false; // a connection to xDisplay succeeds
        // That connection, held until the application object has its own: an X server that resets
        // when its last client leaves would otherwise reset in between and refuse the booth.
        std::shared_ptr<xcb_connection_t> xConnection{};
        QString waylandSocket{};     // where a Wayland compositor listens; empty when that cannot be told
        bool waylandAnswers = false; // a connection to waylandSocket succeeds
    };

    // The session of this process; the arguments are the values of -platform, -platformpluginpath
    // and -display, empty when not given. Connects to the X display and to the Wayland compositor
    // once each, where the platforms asked for need them.
    static Session currentSession(const QString& platformArgument, const QString& pluginPathArgument,
                                  const QString& displayArgument);
    static DisplayChoice choose(const Session& session);

    // The one line for standard error when the booth cannot start; empty when it can.
    QString errorLine() const;

    // Arguments for the application object, placed right after the program's name.
    QStringList qtArguments;
    // Why the booth cannot start; empty when it can.
    QString problem;
    // The problem as a sentence for a message box on the Wayland display; empty when no box can be
    // shown there.
    QString boxText;
};
