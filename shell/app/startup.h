#pragma once

#include <QElapsedTimer>

namespace fw {
class Application;
}

// What start-up did and when, in milliseconds since it began; the benchmark and the tests read it.
struct StartupTrace
{
    bool splashExposed = false;
    qint64 splashShown = -1;
    qint64 sleepEnded = -1;
    qint64 windowsCreated = -1;
    qint64 splashDestroyed = -1;
    qint64 boothShown = -1;
};

// Start-up up to the event loop: the splash for 2000 ms, the four persistent windows in order, the
// splash destroyed, the booth shown. `sleepMs` is the splash time.
StartupTrace startUp(fw::Application& app, int sleepMs = 2000);

// Raises and activates the running booth and shows its overlay over it, as showing the booth does;
// what a second start of the program asks for.
void bringBoothToFront();

// The whole program: the command line (help, version, camera list and option errors need no
// display), the choice of X11, Qt's translations and the one booth per user and display; then
// start-up and the event loop until the booth window closes.
int runFramebooth(int argc, char** argv);
