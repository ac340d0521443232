#pragma once

#include <QString>
#include <QStringList>

// The Qt platform the booth asks for, decided before the application object exists. Fixed screen
// positions, stacking and colour-keyed window shapes need X11: where the user has chosen no platform,
// the booth takes xcb (an X server, or XWayland in a Wayland session), and without an X server it
// does not start. A platform the user chose is left as it is.
struct DisplayChoice
{
    // What start-up finds about the session.
    struct Session
    {
        bool platformChosen = false; // QT_QPA_PLATFORM set, or -platform given
        QString xDisplay;            // -display, else DISPLAY; empty when neither
        bool xServerAnswers = false; // a connection to xDisplay succeeds
        bool waylandBox = false;     // a Wayland display and Qt's Wayland platform are both there
    };

    // The session of this process; `displayArgument` is the value of -display, if any. Connects to
    // the X display once to see whether it answers (unless a platform was chosen).
    static Session currentSession(bool platformArgument, const QString& displayArgument);
    static DisplayChoice choose(const Session& session);

    // The one line for standard error when the booth cannot start; empty when it can.
    QString errorLine() const;
    // The same, as a sentence for a message box.
    QString boxText() const;

    // Arguments for the application object, placed right after the program's name.
    QStringList qtArguments;
    // What is missing; empty when the booth can start.
    QString problem;
    // The problem can also be shown in a message box on the Wayland display.
    bool boxOnWayland = false;
};
