// The command line, the choice of X11 before the application object exists, the camera a name or
// a path picks, the name of the one-booth guard, Qt's own translations, and what the executable
// does when there is no display at all.
#include "booth/capture/capturesource.h"
#include "shell/app/commandline.h"
#include "shell/app/displaychoice.h"
#include "shell/app/qttranslations.h"
#include "shell/app/singleinstance.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>

using Action = CommandLine::Action;
Q_DECLARE_METATYPE(CommandLine::Action)
Q_DECLARE_METATYPE(DisplayChoice::Session)

class TestCommandLine : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void display_data();
    void display();
    void camera_data();
    void camera();
    void keepShots_data();
    void keepShots();
    void guardKey_data();
    void guardKey();
    void qtTexts_data();
    void qtTexts();
    void withoutDisplay_data();
    void withoutDisplay();
    void userPlatformIsLeftToQt_data();
    void userPlatformIsLeftToQt();
};

void TestCommandLine::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("camera");
    QTest::addColumn<bool>("platformChosen");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("error");

    QTest::newRow("nothing: the booth") << QStringList{} << Action::Run << "" << false << ""
                                        << "";
    QTest::newRow("--help") << QStringList{"--help"} << Action::Help << "" << false << ""
                            << "";
    QTest::newRow("-h") << QStringList{"-h"} << Action::Help << "" << false << ""
                        << "";
    QTest::newRow("--version") << QStringList{"--version"} << Action::Version << "" << false << ""
                               << "";
    QTest::newRow("-v") << QStringList{"-v"} << Action::Version << "" << false << ""
                        << "";
    QTest::newRow("--list-cameras") << QStringList{"--list-cameras"} << Action::ListCameras << "" << false << ""
                                    << "";
    QTest::newRow("camera by path") << QStringList{"--camera", "/dev/video2"} << Action::Run << "/dev/video2" << false
                                    << ""
                                    << "";
    QTest::newRow("camera by name, with =")
        << QStringList{"--camera=HD Webcam C270"} << Action::Run << "HD Webcam C270" << false << ""
        << "";
    QTest::newRow("Qt's -platform") << QStringList{"-platform", "xcb"} << Action::Run << "" << true << ""
                                    << "";
    QTest::newRow("Qt's --platform=") << QStringList{"--platform=offscreen"} << Action::Run << "" << true << ""
                                      << "";
    QTest::newRow("Qt's -display") << QStringList{"-display", ":3"} << Action::Run << "" << false << ":3"
                                   << "";
    QTest::newRow("Qt's -style= and -reverse")
        << QStringList{"-style=fusion", "-reverse"} << Action::Run << "" << false << ""
        << "";
    QTest::newRow("unknown option") << QStringList{"--frobnicate"} << Action::Error << "" << false << ""
                                    << "Unknown option 'frobnicate'.";
    QTest::newRow("one-letter options do not run together") << QStringList{"-hv"} << Action::Error << "" << false << ""
                                                            << "Unknown option 'hv'.";
    QTest::newRow("unknown option beside --help")
        << QStringList{"--help", "--frobnicate"} << Action::Error << "" << false << ""
        << "Unknown option 'frobnicate'.";
    QTest::newRow("camera without a name") << QStringList{"--camera"} << Action::Error << "" << false << ""
                                           << "Missing value after '--camera'.";
    QTest::newRow("camera with an empty name") << QStringList{"--camera", ""} << Action::Error << "" << false << ""
                                               << "The camera name is empty.";
    QTest::newRow("an argument that is no option") << QStringList{"photo.bmp"} << Action::Error << "" << false << ""
                                                   << "Unexpected argument 'photo.bmp'.";
}

void TestCommandLine::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(Action, action);
    QFETCH(QString, camera);
    QFETCH(bool, platformChosen);
    QFETCH(QString, display);
    QFETCH(QString, error);

    const CommandLine commandLine = CommandLine::parse(QStringList{"/usr/bin/framebooth"} + arguments);
    QCOMPARE(commandLine.action(), action);
    QCOMPARE(commandLine.errorText(), error);
    QCOMPARE(commandLine.camera(), camera);
    QCOMPARE(commandLine.platformChosen(), platformChosen);
    QCOMPARE(commandLine.display(), display);
    // The usage names the program and every option of its own, never Qt's.
    const QString help = commandLine.helpText();
    QVERIFY2(help.startsWith("Usage: framebooth [options]\n"), qPrintable(help));
    for (const char* option : {"--help", "--version", "--camera <name>", "--list-cameras"})
        QVERIFY2(help.contains(QLatin1String(option)), option);
    QVERIFY(!help.contains("--platform"));
}

void TestCommandLine::display_data()
{
    using Session = DisplayChoice::Session;
    QTest::addColumn<Session>("session");
    QTest::addColumn<QStringList>("qtArguments");
    QTest::addColumn<QString>("errorLine");
    QTest::addColumn<bool>("box");

    const QStringList xcb{"-platform", "xcb"};
    const QString missing = QStringLiteral("framebooth: needs an X11 display (X server or XWayland); ");
    QTest::newRow("X session") << Session{false, ":0", true, false} << xcb << "" << false;
    QTest::newRow("Wayland session with XWayland") << Session{false, ":1", true, true} << xcb << "" << false;
    QTest::newRow("the user's platform") << Session{true, "", false, false} << QStringList{} << "" << false;
    QTest::newRow("the user's platform beside X") << Session{true, ":0", true, true} << QStringList{} << "" << false;
    QTest::newRow("no DISPLAY") << Session{false, "", false, false} << QStringList{} << missing + "DISPLAY is not set"
                                << false;
    QTest::newRow("no DISPLAY, Wayland can show a box")
        << Session{false, "", false, true} << QStringList{} << missing + "DISPLAY is not set" << true;
    QTest::newRow("X server does not answer") << Session{false, ":9", false, false} << QStringList{}
                                              << missing + "cannot connect to the X display \":9\"" << false;
}

void TestCommandLine::display()
{
    QFETCH(DisplayChoice::Session, session);
    QFETCH(QStringList, qtArguments);
    QFETCH(QString, errorLine);
    QFETCH(bool, box);

    const DisplayChoice choice = DisplayChoice::choose(session);
    QCOMPARE(choice.qtArguments, qtArguments);
    QCOMPARE(choice.errorLine(), errorLine);
    QCOMPARE(choice.problem.isEmpty(), errorLine.isEmpty());
    QCOMPARE(choice.boxOnWayland, box);
}

void TestCommandLine::camera_data()
{
    QTest::addColumn<QStringList>("cameras"); // "name|path"
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<int>("index");

    const QStringList two{"Integrated Camera|/dev/video0", "HD Webcam C270|/dev/video2"};
    QTest::newRow("display name") << two << "HD Webcam C270" << 1;
    QTest::newRow("device path") << two << "/dev/video2" << 1;
    QTest::newRow("link to the device node")
        << QStringList{"Integrated Camera|/dev/video0", "USB|@node"} << "@link" << 1;
    QTest::newRow("same name twice: the first") << QStringList{"USB|/dev/video4", "USB|/dev/video6"} << "USB" << 0;
    QTest::newRow("unknown name") << two << "HD Webcam C920" << -1;
    QTest::newRow("unknown path") << two << "/dev/video9" << -1;
    QTest::newRow("missing node is not a camera without path")
        << QStringList{"libcamera|"} << "/dev/nothing-here" << -1;
    QTest::newRow("no name at all") << QStringList{"libcamera|"} << "" << -1;
    QTest::newRow("no cameras") << QStringList{} << "HD Webcam C270" << -1;
}

void TestCommandLine::camera()
{
    QFETCH(QStringList, cameras);
    QFETCH(QString, wanted);
    QFETCH(int, index);

    // A device node and a link to it, as /dev/v4l/by-id/… gives.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString node = dir.filePath("video7");
    const QString link = dir.filePath("usb-camera-video-index0");
    QFile file(node);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(QFile::link(node, link));
    auto fill = [&](QString text) { return text.replace("@node", node).replace("@link", link); };

    QList<capture::CameraInfo> list;
    for (const QString& camera : cameras)
        list << capture::CameraInfo{camera.section(u'|', 0, 0), fill(camera.section(u'|', 1))};
    QCOMPARE(capture::findCamera(list, fill(wanted)), index);
}

void TestCommandLine::guardKey_data()
{
    QTest::addColumn<uint>("uid");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("key");

    QTest::newRow("local display") << 1000u << ":0"
                                   << "framebooth-1000-_0";
    QTest::newRow("a screen of it") << 1000u << ":0.1"
                                    << "framebooth-1000-_0";
    QTest::newRow("the unix host is the local one") << 1000u << "unix:0"
                                                    << "framebooth-1000-_0";
    QTest::newRow("another display") << 1000u << ":1"
                                     << "framebooth-1000-_1";
    QTest::newRow("another user") << 1001u << ":0"
                                  << "framebooth-1001-_0";
    QTest::newRow("remote display") << 1000u << "booth-pc:10.0"
                                    << "framebooth-1000-booth-pc_10";
    QTest::newRow("no folder separators") << 1000u << "/tmp/.X11-unix/X0"
                                          << "framebooth-1000-_tmp_.X11-unix_X0";
}

void TestCommandLine::guardKey()
{
    QFETCH(uint, uid);
    QFETCH(QString, display);
    QFETCH(QString, key);
    QCOMPARE(SingleInstance::keyFor(uid, display), key);
}

void TestCommandLine::qtTexts_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<bool>("asDefault"); // the locale set as the default one instead of passed
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QString>("cancel");
    QTest::addColumn<QString>("save");

    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QTest::newRow("Chinese (China)") << chinese << false << true << "取消"
                                     << "保存";
    QTest::newRow("the desktop's locale: Chinese") << chinese << true << true << "取消"
                                                   << "保存";
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << false << true << "Abbrechen"
                            << "Speichern";
    QTest::newRow("C: Qt's own English") << QLocale::c() << false << false << "Cancel"
                                         << "Save";
}

void TestCommandLine::qtTexts()
{
    QFETCH(QLocale, locale);
    QFETCH(bool, asDefault);
    QFETCH(bool, loaded);
    QFETCH(QString, cancel);
    QFETCH(QString, save);

    const QLocale previous;
    if (asDefault)
        QLocale::setDefault(locale);
    const auto restore = qScopeGuard([&] { QLocale::setDefault(previous); });
    const QtTranslations translations = asDefault ? QtTranslations() : QtTranslations(locale);
    QCOMPARE(translations.loaded(), loaded);
    QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Save);
    QCOMPARE(box.button(QDialogButtonBox::Cancel)->text().remove(u'&'), cancel);
    QCOMPARE(box.button(QDialogButtonBox::Save)->text().remove(u'&'), save);
}

void TestCommandLine::withoutDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("environment"); // added to an environment without any display
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");     // what standard output starts with
    QTest::addColumn<QStringList>("err"); // lines that standard error holds

    QTest::newRow("help") << QStringList{"--help"} << QStringList{} << 0 << "Usage: framebooth [options]\n"
                          << QStringList{};
    QTest::newRow("version") << QStringList{"--version"} << QStringList{} << 0 << "framebooth 1.0\n" << QStringList{};
    QTest::newRow("camera list") << QStringList{"--list-cameras"} << QStringList{} << 0 << "" << QStringList{};
    QTest::newRow("unknown option") << QStringList{"--frobnicate"} << QStringList{} << 2 << ""
                                    << QStringList{"framebooth: Unknown option 'frobnicate'.",
                                                   "Usage: framebooth [options]"};
    QTest::newRow("no X display") << QStringList{} << QStringList{} << 1 << ""
                                  << QStringList{
                                         "framebooth: needs an X11 display (X server or XWayland); DISPLAY is not set"};
    QTest::newRow("only a Wayland session")
        << QStringList{} << QStringList{"WAYLAND_DISPLAY=wayland-0", "XDG_SESSION_TYPE=wayland"} << 1 << ""
        << QStringList{"framebooth: needs an X11 display (X server or XWayland); DISPLAY is not set"};
    QTest::newRow("X display that does not answer")
        << QStringList{"--camera", "/dev/video2"} << QStringList{"DISPLAY=:987"} << 1 << ""
        << QStringList{"framebooth: needs an X11 display (X server or XWayland); cannot connect to the X display "
                       "\":987\""};
}

void TestCommandLine::withoutDisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, environment);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QStringList, err);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
        env.remove(QString::fromLatin1(name));
    for (const QString& entry : environment)
        env.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
    QProcess booth;
    booth.setProcessEnvironment(env);
    booth.setWorkingDirectory(QFileInfo(QStringLiteral(FB_PROGRAM_EXE)).absolutePath());
    booth.start(QStringLiteral(FB_PROGRAM_EXE), arguments);
    QVERIFY(booth.waitForFinished(60000));
    const QString stdOut = QString::fromLocal8Bit(booth.readAllStandardOutput());
    const QStringList stdErr = QString::fromLocal8Bit(booth.readAllStandardError()).split(u'\n');
    QCOMPARE(booth.exitStatus(), QProcess::NormalExit);
    QCOMPARE(booth.exitCode(), exitCode);
    // Nothing but the help and the version on standard output; errors only on standard error.
    if (out.isEmpty())
        QVERIFY2(exitCode == 0 || stdOut.isEmpty(), qPrintable(stdOut));
    else
        QVERIFY2(stdOut.startsWith(out), qPrintable(stdOut));
    for (const QString& line : err)
        QVERIFY2(stdErr.contains(line), qPrintable(stdErr.join(u'\n')));
}

void TestCommandLine::userPlatformIsLeftToQt_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("environment");

    QTest::newRow("QT_QPA_PLATFORM") << QStringList{} << QStringList{"QT_QPA_PLATFORM=nosuchplatform"};
    QTest::newRow("-platform") << QStringList{"-platform", "nosuchplatform"} << QStringList{};
}

void TestCommandLine::userPlatformIsLeftToQt()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, environment);

    // A platform that does not exist, so that Qt itself refuses it: the booth did not overrule the
    // user's choice, nor did it ask for an X display.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    for (const QString& entry : environment)
        env.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
    QProcess booth;
    booth.setProcessEnvironment(env);
    // Qt aborts on a missing platform: no core file.
    booth.setChildProcessModifier([] {
        const rlimit none{0, 0};
        setrlimit(RLIMIT_CORE, &none);
    });
    booth.start(QStringLiteral(FB_PROGRAM_EXE), arguments);
    QVERIFY(booth.waitForFinished(60000));
    const QString stdErr = QString::fromLocal8Bit(booth.readAllStandardError());
    QVERIFY2(stdErr.contains("platform plugin \"nosuchplatform\""), qPrintable(stdErr));
    QVERIFY2(!stdErr.contains("needs an X11 display"), qPrintable(stdErr));
}

void TestCommandLine::keepShots_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("error");
    QTest::newRow("a folder") << QStringList{"--keep-shots", "/media/stick/shots"} << "/media/stick/shots"
                              << "";
    QTest::newRow("a folder, with =") << QStringList{"--keep-shots=shots"} << "shots"
                                      << "";
    QTest::newRow("an empty folder") << QStringList{"--keep-shots", ""} << ""
                                     << "The folder for the shots is empty.";
    QTest::newRow("no folder") << QStringList{"--keep-shots"} << ""
                               << "Missing value after '--keep-shots'.";
}

void TestCommandLine::keepShots()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, folder);
    QFETCH(QString, error);
    const CommandLine commandLine = CommandLine::parse(QStringList{"/usr/bin/framebooth"} + arguments);
    QCOMPARE(commandLine.action(), error.isEmpty() ? Action::Run : Action::Error);
    QCOMPARE(commandLine.errorText(), error);
    QCOMPARE(commandLine.keepShots(), folder);
    QVERIFY(commandLine.helpText().contains(QLatin1String("--keep-shots <folder>")));
}

QTEST_MAIN(TestCommandLine)

#include "tst_commandline.moc"
