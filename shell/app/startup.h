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

// The whole program: start-up, then the event loop until the booth window closes.
int runFramebooth(int argc, char** argv);
