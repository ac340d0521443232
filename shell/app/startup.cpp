#include "shell/app/startup.h"

#include "booth/capture/capturesource.h"
#include "booth/f_border.h"
#include "booth/f_main.h"
#include "sheet/f_images.h"
#include "sheet/f_select.h"
#include "shell/app/commandline.h"
#include "shell/app/displaychoice.h"
#include "shell/app/guardfolder.h"
#include "shell/app/qttranslations.h"
#include "shell/app/shotrecording.h"
#include "shell/app/singleinstance.h"
#include "shell/framework/platform/terminationsignals.h"
#include "shell/framework/widgets/application.h"
#include "shell/framework/widgets/form.h"
#include "shell/splash.h"

#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QWindow>

#include <cstdio>
#include <memory>
#include <vector>

#include <unistd.h>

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

void bringBoothToFront()
{
    if (!Frm_main || !Frm_main->isVisible())
        return;
    Frm_main->raise();
    Frm_main->takeKeyboard();
    // As showing the booth does: the overlay placed over the preview and shown; the booth's other
    // visible stay-on-top windows back in front of it, in the order they were created.
    Frm_main->Image_peopleClick();
    for (fw::Form* form : fw::Application::instance()->forms()) {
        if (form != Frm_main && form->stayOnTop() && form->isVisible())
            form->raise();
    }
    fw::Form::flushWindowSystem();
}

namespace {

void print(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

int listCameras()
{
    const QList<capture::CameraInfo> cameras = capture::listCameras();
    if (cameras.isEmpty())
        print(stderr, QStringLiteral("framebooth: no camera found\n"));
    for (const capture::CameraInfo& camera : cameras)
        print(stdout, camera.path.isEmpty() ? camera.name + u'\n' : camera.name + u'\t' + camera.path + u'\n');
    return 0;
}

// The camera asked for is taken whenever the preview starts and it is plugged in; the first
// camera stands in while it is not.
void chooseCamera(const QString& camera)
{
    if (camera.isEmpty())
        return;
    capture::setPreferredCamera(camera);
    if (capture::findCamera(capture::listCameras(), camera) < 0)
        print(stderr, QStringLiteral("framebooth: camera \"%1\" not found; the first camera is used\n").arg(camera));
}

// The problem in a message box on the Wayland display, where the user may not see standard error.
void showOnWayland(const char* program, const QString& text)
{
    QByteArray platform = QByteArrayLiteral("-platform");
    QByteArray wayland = QByteArrayLiteral("wayland");
    std::vector<char*> arguments = {const_cast<char*>(program), platform.data(), wayland.data(), nullptr};
    int count = 3;
    QApplication app(count, arguments.data());
    QMessageBox::critical(
        nullptr, fw::Application::titleFromFileName(QFileInfo(QString::fromLocal8Bit(program)).fileName()), text);
}

// The name of the display the booth runs on, for the one-booth-per-display rule.
QString displayName(const CommandLine& commandLine)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return commandLine.display().isEmpty() ? qEnvironmentVariable("DISPLAY") : commandLine.display();
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return QStringLiteral("wayland-") + qEnvironmentVariable("WAYLAND_DISPLAY");
    return QGuiApplication::platformName();
}

} // namespace

int runFramebooth(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine commandLine = CommandLine::parse(arguments);
    switch (commandLine.action()) {
    case CommandLine::Action::Help:
        print(stdout, commandLine.helpText());
        return 0;
    case CommandLine::Action::Version:
        print(stdout, CommandLine::versionText() + u'\n');
        return 0;
    case CommandLine::Action::ListCameras:
        return listCameras();
    case CommandLine::Action::Error:
        print(stderr, QStringLiteral("framebooth: ") + commandLine.errorText() + u'\n' + commandLine.helpText());
        return CommandLine::UsageError;
    case CommandLine::Action::Run:
        break;
    }

    // Everything that would make Qt abort, hang or run out of memory as the application object is
    // made is checked before: the files Qt's options name, the platform and its display.
    if (const QString problem = commandLine.qtFileProblem(); !problem.isEmpty()) {
        print(stderr, QStringLiteral("framebooth: ") + problem + u'\n');
        return 1;
    }
    DisplayChoice::Session session =
        DisplayChoice::currentSession(commandLine.platform(), commandLine.platformPluginPath(), commandLine.display());
    const DisplayChoice display = DisplayChoice::choose(session);
    if (!display.problem.isEmpty()) {
        print(stderr, display.errorLine() + u'\n');
        if (!display.boxText.isEmpty())
            showOnWayland(argv[0], display.boxText);
        return 1;
    }
    chooseCamera(commandLine.camera());

    // The application object is given the platform chosen and Qt's options in the one form Qt
    // reads, and takes them out of its arguments; they outlive it.
    std::vector<QByteArray> qtArguments{QByteArray(argv[0])};
    for (const QString& argument : display.qtArguments + commandLine.qtArguments())
        qtArguments.push_back(argument.toLocal8Bit());
    std::vector<char*> qtArgv;
    for (QByteArray& argument : qtArguments)
        qtArgv.push_back(argument.data());
    qtArgv.push_back(nullptr);
    int qtArgc = static_cast<int>(qtArgv.size()) - 1;

    fw::Application app(qtArgc, qtArgv.data());
    session.xConnection.reset();
    app.setApplicationName(QStringLiteral("framebooth"));
    app.setWindowIcon(QIcon(QStringLiteral(":/art/icon.png")));
    const QtTranslations translations;

    const GuardFolder guard = GuardFolder::choose();
    if (!guard.notice.isEmpty())
        print(stderr, QStringLiteral("framebooth: ") + guard.notice + u'\n');
    const QString key = SingleInstance::keyFor(static_cast<unsigned>(::getuid()), displayName(commandLine));
    SingleInstance instance(guard.path, key);
    switch (instance.claim()) {
    case SingleInstance::Claim::Activated:
        print(stderr,
              QStringLiteral("framebooth: another booth already runs on this display; it was brought to the front\n"));
        return SingleInstance::BroughtToFrontStatus;
    case SingleInstance::Claim::NoAnswer:
        print(stderr, QStringLiteral("framebooth: a booth is already running on this display but does not answer\n"));
        return 1;
    case SingleInstance::Claim::First:
        break;
    }
    QObject::connect(&instance, &SingleInstance::activationRequested, &app, &bringBoothToFront);

    // A crash, a kill or a power cut leaves the sheet's journal behind for the next start; SIGTERM
    // and SIGHUP end the booth as cleanly as its power button but keep the journal too.
    ShotRecording recording(key, commandLine.keepShots());
    startUp(app);
    recording.start();
    const fw::TerminationSignals termination;
    QObject::connect(&termination, &fw::TerminationSignals::arrived, Frm_main, [] { Frm_main->close(); });
    const int status = app.run();
    recording.finish(termination.received() != 0);
    return termination.received() != 0 ? 128 + termination.received() : status;
}
