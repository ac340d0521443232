#include "shell/app/startup.h"

#include "booth/f_border.h"
#include "booth/f_main.h"
#include "sheet/f_images.h"
#include "sheet/f_select.h"
#include "shell/framework/application.h"
#include "shell/splash.h"

#include <QIcon>
#include <QWindow>

#include <memory>

namespace {

// Processes events until the window is on screen and painted, so the splash is really visible
// during the sleep that follows (the event loop does not run then).
void paintNow(QWidget& widget)
{
    QElapsedTimer waited;
    waited.start();
    while (!(widget.windowHandle() && widget.windowHandle()->isExposed()) && waited.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    widget.repaint();
    fw::Form::flushWindowSystem();
}

} // namespace

StartupTrace startUp(fw::Application& app, int sleepMs)
{
    StartupTrace trace;
    QElapsedTimer clock;
    clock.start();

    auto splash = std::make_unique<TF_splash>();
    splash->show();
    paintNow(*splash);
    trace.splashShown = clock.elapsed();
    trace.splashExposed = splash->windowHandle() && splash->windowHandle()->isExposed();

    fw::Application::sleep(sleepMs);
    trace.sleepEnded = clock.elapsed();

    app.createForm(Frm_main);
    app.createForm(frm_border);
    app.createForm(Frm_Images);
    app.createForm(frm_select);
    trace.windowsCreated = clock.elapsed();

    splash.reset();
    trace.splashDestroyed = clock.elapsed();

    // Showing the booth places and shows the border overlay over its preview area.
    Frm_main->show();
    trace.boothShown = clock.elapsed();
    return trace;
}

int runFramebooth(int argc, char** argv)
{
    fw::Application app(argc, argv);
    app.setApplicationName(QStringLiteral("framebooth"));
    app.setWindowIcon(QIcon(QStringLiteral(":/art/icon.png")));
    startUp(app);
    return app.run();
}
