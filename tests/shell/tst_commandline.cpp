// The command line, the choice of the Qt platform before the application object exists, the camera
// a name or a path picks, the name of the one-booth guard, Qt's own translations, and how the
// executable ends when it cannot start: without a display, on a platform that cannot show the
// booth, or with a Qt option whose value would make Qt abort or hang.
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

#include <cstring>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using Action = CommandLine::Action;
// Follows a start from the typed arguments to the end of the process. Most tests hand plain data
// to one step (the parser, the platform choice, the camera search, the guard's name) and compare
// the result, so they need no X server or compositor of their own. The last step runs the
// executable itself with a stripped environment and checks its exit status and output. The wording
// of messages is part of what is tested, so a changed text in the program needs the same change in
// the rows here. The two types declared below become column types of the test tables.
Q_DECLARE_METATYPE(CommandLine::Action)
Q_DECLARE_METATYPE(DisplayChoice::Session)

class TestCommandLine : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test ties a test to its rows by name: parse_data() fills the table that parse() runs
    // through once per row. Renaming one of the pair alone leaves QFETCH without its columns.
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
    void exitsAsDocumented_data();
    void exitsAsDocumented();
};

// Each row is one command line without the program's name, and what the parser makes of it. In
// rows with Action::Error the camera, platform, display and Qt columns prove nothing, because
// parse() returns before it compares them; their empty texts just fill the table.
void TestCommandLine::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("camera");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QStringList>("qt"); // what Qt is given besides the platform
    QTest::addColumn<QString>("error");

    const QStringList none;
    QTest::newRow("nothing: the booth") << none << Action::Run << ""
                                        << ""
                                        << "" << none << "";
    QTest::newRow("--help") << QStringList{"--help"} << Action::Help << ""
                            << ""
                            << "" << none << "";
    QTest::newRow("-h") << QStringList{"-h"} << Action::Help << ""
                        << ""
                        << "" << none << "";
    QTest::newRow("--version") << QStringList{"--version"} << Action::Version << ""
                               << ""
                               << "" << none << "";
    QTest::newRow("-v") << QStringList{"-v"} << Action::Version << ""
                        << ""
                        << "" << none << "";
    QTest::newRow("--list-cameras") << QStringList{"--list-cameras"} << Action::ListCameras << ""
                                    << ""
                                    << "" << none << "";
    // The path is kept as typed. Whether such a camera exists is no question for the parser;
    // capture::findCamera() matches the text against a list of cameras later.
    QTest::newRow("camera by path") << QStringList{"--camera", "/dev/video2"} << Action::Run << "/dev/video2"
                                    << ""
                                    << "" << none << "";
    QTest::newRow("camera by name, with =") << QStringList{"--camera=HD Webcam C270"} << Action::Run << "HD Webcam C270"
                                            << ""
                                            << "" << none << "";
    // The platform goes into a column of its own and not into the arguments for Qt:
    // DisplayChoice::choose() decides about it and returns the "-platform" argument itself, so
    // handing it on here too would name it twice.
    QTest::newRow("Qt's -platform") << QStringList{"-platform", "xcb"} << Action::Run << ""
                                    << "xcb"
                                    << "" << none << "";
    QTest::newRow("Qt's --platform=") << QStringList{"--platform=offscreen"} << Action::Run << ""
                                      << "offscreen"
                                      << "" << none << "";
    // A list and its options stay one unparsed text here. Splitting at the semicolon and cutting
    // off what follows the colon belongs to DisplayChoice::choose(), whose rows are in
    // display_data().
    QTest::newRow("a platform list with options") << QStringList{"-platform", "wayland;xcb:nograb"} << Action::Run << ""
                                                  << "wayland;xcb:nograb"
                                                  << "" << none << "";
    QTest::newRow("the last -platform counts")
        << QStringList{"-platform", "offscreen", "-platform", "xcb"} << Action::Run << ""
        << "xcb"
        << "" << none << "";
    // Unlike the platform, the display is reported twice: as a value, so that the start can try
    // that X server beforehand, and among Qt's arguments, so that Qt connects to the same one.
    QTest::newRow("Qt's -display") << QStringList{"-display", ":3"} << Action::Run << ""
                                   << ""
                                   << ":3" << QStringList{"-display", ":3"} << "";
    // Qt reads "-name value" only (and "-style=" and "-stylesheet="), so every form is handed on as that.
    QTest::newRow("Qt's -style=, --display= and -reverse")
        << QStringList{"-style=fusion", "--display=:3", "-reverse"} << Action::Run << ""
        << ""
        << ":3" << QStringList{"-display", ":3", "-style", "fusion", "-reverse"} << "";
    // The order is that of the options, not of the typing: -platformpluginpath is typed last and
    // comes out first. What is kept is the order within a repeated option, here evdevmouse before
    // tuiotouch.
    QTest::newRow("Qt's file options and plug-ins, in order")
        << QStringList{"-plugin", "evdevmouse", "-stylesheet=a.qss", "-plugin", "tuiotouch", "-platformpluginpath",
                       "/opt/qt"}
        << Action::Run << ""
        << ""
        << "" << QStringList{"-platformpluginpath", "/opt/qt",     "-plugin", "evdevmouse", "-plugin",
                             "tuiotouch",           "-stylesheet", "a.qss"}
        << "";
    // The value has to be taken together with its option. Were -session passed on without knowing
    // that it takes one, "s1" would be left over and refused as an unexpected argument.
    QTest::newRow("our own options are not Qt's")
        << QStringList{"--camera", "/dev/video2", "-session", "s1"} << Action::Run << "/dev/video2"
        << ""
        << "" << QStringList{"-session", "s1"} << "";
    // An option is named as it was typed, its dashes too.
    QTest::newRow("unknown option") << QStringList{"--frobnicate"} << Action::Error << ""
                                    << ""
                                    << "" << none << "Unknown option '--frobnicate'.";
    QTest::newRow("unknown one-letter option") << QStringList{"-x"} << Action::Error << ""
                                               << ""
                                               << "" << none << "Unknown option '-x'.";
    // The message stops at the equals sign: "--frobnicate=3" is reported as '--frobnicate',
    // without the value.
    QTest::newRow("unknown option with a value") << QStringList{"--frobnicate=3"} << Action::Error << ""
                                                 << ""
                                                 << "" << none << "Unknown option '--frobnicate'.";
    // Both -h and -v exist, yet "-hv" is looked up as one name and is unknown, so neither the help
    // nor the version is shown.
    QTest::newRow("one-letter options do not run together") << QStringList{"-hv"} << Action::Error << ""
                                                            << ""
                                                            << "" << none << "Unknown option '-hv'.";
    // An error outranks the help: the action is Error although --help is valid and comes first.
    QTest::newRow("unknown option beside --help") << QStringList{"--help", "--frobnicate"} << Action::Error << ""
                                                  << ""
                                                  << "" << none << "Unknown option '--frobnicate'.";
    // More than one unknown option changes the wording: the plural, a colon, and the names without
    // quotes, separated by commas. Three dashes are kept as well, so the names cannot be rebuilt
    // from a stripped form.
    QTest::newRow("several unknown options, in order")
        << QStringList{"--frobnicate", "-x", "---y"} << Action::Error << ""
        << ""
        << "" << none << "Unknown options: --frobnicate, -x, ---y.";
    // Both spellings name the same option but are listed separately, so repeats are not merged by
    // the name without its dashes.
    QTest::newRow("the same unknown option typed two ways")
        << QStringList{"-frobnicate", "--frobnicate"} << Action::Error << ""
        << ""
        << "" << none << "Unknown options: -frobnicate, --frobnicate.";
    // The value of an option is no option, whatever it looks like, nor is anything after "--".
    QTest::newRow("unknown option after a value like it")
        << QStringList{"-camera", "-frobnicate", "--frobnicate"} << Action::Error << ""
        << ""
        << "" << none << "Unknown option '--frobnicate'.";
    // Two things are wrong here, the unknown -x and the stray argument "--x". The unknown option
    // is the one reported, and "--x" must not be listed beside it just because it has the same
    // name without dashes.
    QTest::newRow("unknown option before -- and an argument like it after")
        << QStringList{"-x", "--", "--x"} << Action::Error << ""
        << ""
        << "" << none << "Unknown option '-x'.";
    // The same "-x" is an unknown option when it stands alone, as in a row above. After --camera
    // it is the camera's name, because an option that needs a value takes the next argument
    // unseen.
    QTest::newRow("a value like an option") << QStringList{"--camera", "-x"} << Action::Run << "-x"
                                            << ""
                                            << "" << none << "";
    // The two dashes end the options, but the program takes no plain arguments, so whatever
    // follows them is an error with another text than that of an unknown option.
    QTest::newRow("an option after --") << QStringList{"--", "--frobnicate"} << Action::Error << ""
                                        << ""
                                        << "" << none << "Unexpected argument '--frobnicate'.";
    QTest::newRow("a value given to a flag") << QStringList{"--help=yes"} << Action::Error << ""
                                             << ""
                                             << "" << none << "Unexpected value after '--help'.";
    // A visual that the X server does not have crashes Qt as it makes the first window.
    QTest::newRow("Qt's -visual is not taken") << QStringList{"-visual", "12345"} << Action::Error << ""
                                               << ""
                                               << "" << none << "Unknown option '-visual'.";
    QTest::newRow("camera without a name") << QStringList{"--camera"} << Action::Error << ""
                                           << ""
                                           << "" << none << "Missing value after '--camera'.";
    // An empty value is not a missing one: the argument is there but has no characters, as a shell
    // gives for "" or for a quoted variable that is empty. The two cases have different messages.
    QTest::newRow("camera with an empty name") << QStringList{"--camera", ""} << Action::Error << ""
                                               << ""
                                               << "" << none << "The camera name is empty.";
    QTest::newRow("platform without a name") << QStringList{"-platform"} << Action::Error << ""
                                             << ""
                                             << "" << none << "Missing value after '-platform'.";
    QTest::newRow("platform with an empty name") << QStringList{"-platform", ""} << Action::Error << ""
                                                 << ""
                                                 << "" << none << "The platform name is empty.";
    // A list is judged by its entries: ";" splits into empty names only and counts as an empty
    // name. An empty entry between real ones is no error; the list "nosuch;;offscreen;wayland;xcb"
    // in display_data() has one and it is skipped.
    QTest::newRow("platform list without a name") << QStringList{"-platform", ";"} << Action::Error << ""
                                                  << ""
                                                  << "" << none << "The platform name is empty.";
    QTest::newRow("an argument that is no option") << QStringList{"photo.bmp"} << Action::Error << ""
                                                   << ""
                                                   << "" << none << "Unexpected argument 'photo.bmp'.";
}

void TestCommandLine::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(Action, action);
    QFETCH(QString, camera);
    QFETCH(QString, platform);
    QFETCH(QString, display);
    QFETCH(QStringList, qt);
    QFETCH(QString, error);

    // The list has to begin with a program path, as argv does. Without it the first argument of
    // the row would be in its place.
    const CommandLine commandLine = CommandLine::parse(QStringList{"/usr/bin/framebooth"} + arguments);
    QCOMPARE(commandLine.action(), action);
    // Compared for every row, so a row that should succeed also proves that no error text was
    // left.
    QCOMPARE(commandLine.errorText(), error);
    // The usage names the program and every option of its own, never Qt's.
    const QString help = commandLine.helpText();
    // The help is checked before the return for errors below, so it has to be complete after a
    // failed parse too. The name in the usage is plain "framebooth", not the path given above.
    QVERIFY2(help.startsWith("Usage: framebooth [options]\n"), qPrintable(help));
    for (const char* option : {"--help", "--version", "--camera <name>", "--list-cameras"})
        QVERIFY2(help.contains(QLatin1String(option)), option);
    QVERIFY(!help.contains("--platform"));
    // After an error the remaining values have no meaning for the caller and are not compared.
    if (action == Action::Error)
        return;
    QCOMPARE(commandLine.camera(), camera);
    QCOMPARE(commandLine.platform(), platform);
    QCOMPARE(commandLine.display(), display);
    QCOMPARE(commandLine.qtArguments(), qt);
}

// A Session describes the surroundings as plain data, so the rows give the same result on any
// machine. A field that a row leaves out is empty or false: Session{.plugins = all} has no
// DISPLAY, no X server that answers and no Wayland socket. Designated initialisers must follow the
// order in which the fields are declared, so a row with a new field has to put it in its place.
void TestCommandLine::display_data()
{
    using Session = DisplayChoice::Session;
    QTest::addColumn<Session>("session");
    QTest::addColumn<QStringList>("qtArguments");
    QTest::addColumn<QString>("errorLine");
    QTest::addColumn<QString>("box");

    // Both lists hold platforms that cannot show the booth, so that the rows can tell "installed
    // but unsuitable" from "not installed". The second list lacks wayland and wayland-egl alike.
    const QStringList all{"xcb", "wayland", "wayland-egl", "offscreen", "minimal", "vnc", "linuxfb", "eglfs"};
    const QStringList noWayland{"xcb", "offscreen", "minimal", "vnc", "linuxfb", "eglfs"};
    const QStringList xcb{"-platform", "xcb"};
    const QString socket = QStringLiteral("/run/user/1000/wayland-0");
    // There are two wordings for one problem: a line for standard error that starts with the
    // program's name in lower case, and a sentence for a message box that ends with a full stop.
    const QString missing = QStringLiteral("framebooth: needs an X11 display (X server or XWayland); ");
    const QString boxMissing = QStringLiteral("Framebooth needs an X11 display (an X server or XWayland): ");
    const QString cannot = QStringLiteral("framebooth: cannot start on the Qt platform ");
    const QString needsX = QStringLiteral("the booth's windows need xcb (X11) or wayland");
    const QString noCompositor = QStringLiteral("no Wayland compositor answers at \"%1\"").arg(socket);

    // No platform of the user's choice: xcb, or a message (and a box where Wayland can show one).
    QTest::newRow("X session") << Session{.plugins = all, .xDisplay = ":0", .xServerAnswers = true} << xcb << ""
                               << "";
    // Xcb is chosen although a compositor answers as well. Without a wish of the user Wayland
    // never runs the booth; it can at most show the message box.
    QTest::newRow("Wayland session with XWayland") << Session{.plugins = all,
                                                              .xDisplay = ":1",
                                                              .xServerAnswers = true,
                                                              .waylandSocket = socket,
                                                              .waylandAnswers = true}
                                                   << xcb << ""
                                                   << "";
    QTest::newRow("no DISPLAY") << Session{.plugins = all} << QStringList{} << missing + "DISPLAY is not set"
                                << "";
    // The box needs two things at once, a Wayland platform plug-in and a compositor that answers.
    // The next two rows take away one each, and the box text becomes empty while the error line
    // stays the same.
    QTest::newRow("no DISPLAY, Wayland can show a box")
        << Session{.plugins = all, .waylandSocket = socket, .waylandAnswers = true} << QStringList{}
        << missing + "DISPLAY is not set" << boxMissing + "DISPLAY is not set.";
    QTest::newRow("no DISPLAY, a compositor but not Qt's Wayland platform")
        << Session{.plugins = noWayland, .waylandSocket = socket, .waylandAnswers = true} << QStringList{}
        << missing + "DISPLAY is not set"
        << "";
    QTest::newRow("no DISPLAY, a stale Wayland socket")
        << Session{.plugins = all, .waylandSocket = socket} << QStringList{} << missing + "DISPLAY is not set"
        << "";
    // DISPLAY is set but nothing answers there, so the reason names the display, which tells a
    // wrong number from a variable that is not set.
    QTest::newRow("X server does not answer") << Session{.plugins = all, .xDisplay = ":9"} << QStringList{}
                                              << missing + "cannot connect to the X display \":9\""
                                              << "";
    // Two conditions fail here: the plug-in is absent, and xServerAnswers is left at false. The
    // message names the plug-in, so that check comes before the one of the X server.
    QTest::newRow("Qt's X11 platform not installed")
        << Session{.plugins = {"offscreen"}, .xDisplay = ":0"} << QStringList{}
        << missing + "the Qt platform plugin \"xcb\" is not installed"
        << "";

    // The user's platform: taken as given where it can start, else why not.
    QTest::newRow("the user's xcb")
        << Session{.platform = "xcb", .plugins = all, .xDisplay = ":0", .xServerAnswers = true} << xcb << ""
        << "";
    // The name is compared without its options and without regard to case, so "XCB:nograb" counts
    // as xcb. Qt is still given the text as the user wrote it.
    QTest::newRow("the user's xcb with options, any case")
        << Session{.platform = "XCB:nograb", .plugins = all, .xDisplay = ":0", .xServerAnswers = true}
        << QStringList{"-platform", "XCB:nograb"} << ""
        << "";
    // A platform that the user named is not replaced by another. The line also begins differently
    // from the rows above: it says which platform could not start, not what the booth needs in
    // general.
    QTest::newRow("the user's xcb without an X server")
        << Session{.platform = "xcb", .plugins = all, .xDisplay = ":9"} << QStringList{}
        << cannot + "\"xcb\": cannot connect to the X display \":9\""
        << "";
    QTest::newRow("the user's xcb without DISPLAY")
        << Session{.platform = "xcb", .plugins = all} << QStringList{} << cannot + "\"xcb\": DISPLAY is not set"
        << "";
    QTest::newRow("the user's wayland") << Session{.platform = "wayland",
                                                   .plugins = all,
                                                   .waylandSocket = socket,
                                                   .waylandAnswers = true}
                                        << QStringList{"-platform", "wayland"} << ""
                                        << "";
    QTest::newRow("the user's wayland-egl")
        << Session{.platform = "wayland-egl", .plugins = all, .waylandSocket = socket, .waylandAnswers = true}
        << QStringList{"-platform", "wayland-egl"} << ""
        << "";
    QTest::newRow("wayland without a compositor")
        << Session{.platform = "wayland", .plugins = all, .waylandSocket = socket} << QStringList{}
        << cannot + "\"wayland\": " + noCompositor << "";
    // An empty socket path stands for an unset XDG_RUNTIME_DIR, since the path of the socket
    // cannot be built without that folder. In the row before, the path is known and is named in
    // the message.
    QTest::newRow("wayland without XDG_RUNTIME_DIR")
        << Session{.platform = "wayland", .plugins = all} << QStringList{}
        << cannot + "\"wayland\": no Wayland compositor can be found: XDG_RUNTIME_DIR is not set"
        << "";
    // The compositor answers, yet the missing plug-in decides, so here too the plug-ins are looked
    // at first.
    QTest::newRow("wayland not installed")
        << Session{.platform = "wayland", .plugins = noWayland, .waylandSocket = socket, .waylandAnswers = true}
        << QStringList{} << cannot + "\"wayland\": no such platform plugin is installed"
        << "";
    // Offscreen is installed and an X server answers, so Qt itself could start. It is refused
    // because of its kind: the booth would run without a window that anyone sees.
    QTest::newRow("offscreen") << Session{.platform = "offscreen",
                                          .plugins = all,
                                          .xDisplay = ":0",
                                          .xServerAnswers = true}
                               << QStringList{} << cannot + "\"offscreen\": " + needsX << "";
    // The options are ignored for the decision but stay in the message, which quotes the user's
    // whole text.
    QTest::newRow("vnc with options") << Session{.platform = "vnc:size=800x600", .plugins = all} << QStringList{}
                                      << cannot + "\"vnc:size=800x600\": " + needsX << "";
    QTest::newRow("no such platform") << Session{.platform = "nosuch", .plugins = all} << QStringList{}
                                      << cannot + "\"nosuch\": no such platform plugin is installed"
                                      << "";

    // A list: the first platform that can start, as Qt tries them in turn.
    QTest::newRow("wayland;xcb in a Wayland session") << Session{.platform = "wayland;xcb",
                                                                 .plugins = all,
                                                                 .xDisplay = ":1",
                                                                 .xServerAnswers = true,
                                                                 .waylandSocket = socket,
                                                                 .waylandAnswers = true}
                                                      << QStringList{"-platform", "wayland"} << ""
                                                      << "";
    // Wayland is passed over because nothing answers at its socket, and xcb is next. Qt gets "xcb"
    // alone and not the list, so it cannot try the first entry again and come to another result.
    QTest::newRow("wayland;xcb without a compositor") << Session{.platform = "wayland;xcb",
                                                                 .plugins = all,
                                                                 .xDisplay = ":0",
                                                                 .xServerAnswers = true,
                                                                 .waylandSocket = socket}
                                                      << xcb << ""
                                                      << "";
    QTest::newRow("offscreen;xcb: the one that shows windows")
        << Session{.platform = "offscreen;xcb", .plugins = all, .xDisplay = ":0", .xServerAnswers = true} << xcb << ""
        << "";
    // Traced by entry: "nosuch" is not installed, the empty entry is dropped, "offscreen" shows no
    // windows, "wayland" has a socket without a compositor, and "xcb" has no DISPLAY. That gives
    // four reasons in the order of the list, each led by the name of its platform. With a single
    // platform the reason stands without that name, as the rows above show.
    QTest::newRow("none of a list can start")
        << Session{.platform = "nosuch;;offscreen;wayland;xcb", .plugins = all, .waylandSocket = socket}
        << QStringList{}
        << cannot +
               "\"nosuch;;offscreen;wayland;xcb\": nosuch: no such platform plugin is installed; offscreen: " + needsX +
               "; wayland: " + noCompositor + "; xcb: DISPLAY is not set"
        << "";
}

void TestCommandLine::display()
{
    QFETCH(DisplayChoice::Session, session);
    QFETCH(QStringList, qtArguments);
    QFETCH(QString, errorLine);
    QFETCH(QString, box);

    const DisplayChoice choice = DisplayChoice::choose(session);
    QCOMPARE(choice.qtArguments, qtArguments);
    QCOMPARE(choice.errorLine(), errorLine);
    // The problem and the error line have to be empty together, so a caller may test either one to
    // learn whether the start can go on.
    QCOMPARE(choice.problem.isEmpty(), errorLine.isEmpty());
    QCOMPARE(choice.boxText, box);
}

// The expected index counts from 0 in the row's list, and -1 means that no camera matches.
void TestCommandLine::camera_data()
{
    QTest::addColumn<QStringList>("cameras"); // "name|path"
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<int>("index");

    const QStringList two{"Integrated Camera|/dev/video0", "HD Webcam C270|/dev/video2"};
    QTest::newRow("display name") << two << "HD Webcam C270" << 1;
    QTest::newRow("device path") << two << "/dev/video2" << 1;
    // The placeholders stand for files that camera() makes anew for each row. The list holds the
    // node and the user gives the link, so comparing the two texts would find nothing; the link
    // has to be followed.
    QTest::newRow("link to the device node")
        << QStringList{"Integrated Camera|/dev/video0", "USB|@node"} << "@link" << 1;
    // Two cameras of the same model often share a name. The first match gives 0; the second can
    // still be picked by its path.
    QTest::newRow("same name twice: the first") << QStringList{"USB|/dev/video4", "USB|/dev/video6"} << "USB" << 0;
    QTest::newRow("unknown name") << two << "HD Webcam C920" << -1;
    QTest::newRow("unknown path") << two << "/dev/video9" << -1;
    // QFileInfo::canonicalFilePath() returns an empty string for a file that does not exist.
    // Compared blindly, it would equal the empty path of this camera and pick it for any mistyped
    // path.
    QTest::newRow("missing node is not a camera without path")
        << QStringList{"libcamera|"} << "/dev/nothing-here" << -1;
    // An empty wish must not match the empty path of this camera either.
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
    // Opening the file for writing creates it. It has to exist, since a link without a target
    // cannot be resolved to the node.
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(QFile::link(node, link));
    // The text is passed by value because QString::replace() changes the string it is called on;
    // the row's data stays untouched.
    auto fill = [&](QString text) { return text.replace("@node", node).replace("@link", link); };

    QList<capture::CameraInfo> list;
    // Everything after the first bar is the path, so "libcamera|" gives a camera with an empty
    // one. The placeholders are filled in the path and not in the name.
    for (const QString& camera : cameras)
        list << capture::CameraInfo{camera.section(u'|', 0, 0), fill(camera.section(u'|', 1))};
    QCOMPARE(capture::findCamera(list, fill(wanted)), index);
}

// The key decides who shares a booth: equal keys mean one booth, different keys mean two. It has
// to be usable as a file name too, since the lock and the socket in the runtime folder are named
// after it.
void TestCommandLine::guardKey_data()
{
    QTest::addColumn<uint>("uid");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("key");

    QTest::newRow("local display") << 1000u << ":0"
                                   << "framebooth-1000-_0";
    // Display ":0.1" is screen 1 of the server ":0". The screen number is cut off, so both texts
    // give one key and a start on another screen finds the running booth.
    QTest::newRow("a screen of it") << 1000u << ":0.1"
                                    << "framebooth-1000-_0";
    QTest::newRow("the unix host is the local one") << 1000u << "unix:0"
                                                    << "framebooth-1000-_0";
    QTest::newRow("another display") << 1000u << ":1"
                                     << "framebooth-1000-_1";
    QTest::newRow("another user") << 1001u << ":0"
                                  << "framebooth-1001-_0";
    // The host stays in the key, because display 10 of another machine is another display. From
    // "booth-pc:10.0" the screen ".0" is dropped and the colon becomes an underscore, which leaves
    // "booth-pc_10".
    QTest::newRow("remote display") << 1000u << "booth-pc:10.0"
                                    << "framebooth-1000-booth-pc_10";
    // Each slash becomes an underscore; left in, it would make the key a path into folders that do
    // not exist. The dot in ".X11-unix" stays, as it does not begin a screen number.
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

// The expected button texts are those of Qt's own translation files, so the Chinese and German
// rows need these files to be installed where the test runs.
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
    // Here no locale is passed, so the texts have to follow the default locale, which is how an
    // ordinary start gets the language of the desktop.
    QTest::newRow("the desktop's locale: Chinese") << chinese << true << true << "取消"
                                                   << "保存";
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << false << true << "Abbrechen"
                            << "Speichern";
    // Nothing is loaded for the C locale, and that is no failure: the buttons keep the English
    // texts that are in Qt's source.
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

    // A default-made QLocale is a copy of the current default, so it has to be taken before
    // setDefault() changes that.
    const QLocale previous;
    if (asDefault)
        QLocale::setDefault(locale);
    // Runs on every way out, including the return inside a failed QCOMPARE, so one row cannot
    // change the language of the next. Being declared before the translations and the box, it acts
    // after both are gone.
    const auto restore = qScopeGuard([&] { QLocale::setDefault(previous); });
    const QtTranslations translations = asDefault ? QtTranslations() : QtTranslations(locale);
    QCOMPARE(translations.loaded(), loaded);
    // The box is made after the translations, because standard buttons get their text as they are
    // created.
    QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Save);
    // The ampersand marks the shortcut letter, and its place differs between languages and styles,
    // so it is removed before comparing.
    QCOMPARE(box.button(QDialogButtonBox::Cancel)->text().remove(u'&'), cancel);
    QCOMPARE(box.button(QDialogButtonBox::Save)->text().remove(u'&'), save);
}

// The statuses in use are 0 for a request that was carried out, 1 for a start that cannot be made
// and 2 for a wrong command line. A row gives just what it adds to the stripped environment; an
// entry without an equals sign removes a variable instead.
void TestCommandLine::exitsAsDocumented_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("environment"); // added to an environment without any display
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");     // what standard output starts with
    QTest::addColumn<QStringList>("err"); // the lines standard error starts with; all of it for status 1
    // In the rows: @dir is a private runtime folder with a FIFO (fifo), a style sheet (ok.qss), a
    // style sheet one byte too large (big.qss) and a socket file nobody listens on (stale);
    // @plugins a platform plug-in folder whose one plug-in is named "wayland"; @display the X
    // display of the test.

    const QStringList none;
    const QString noX = QStringLiteral("framebooth: needs an X11 display (X server or XWayland); DISPLAY is not set");
    const QString cannot = QStringLiteral("framebooth: cannot start on the Qt platform ");
    const QString needsX = QStringLiteral("the booth's windows need xcb (X11) or wayland");
    const QString noSuch = QStringLiteral("no such platform plugin is installed");

    QTest::newRow("help") << QStringList{"--help"} << none << 0 << "Usage: framebooth [options]\n" << none;
    QTest::newRow("version") << QStringList{"--version"} << none << 0 << "framebooth 1.0\n" << none;
    // The output depends on the cameras of the machine, so the row expects no text; with status 0
    // the test then accepts whatever is printed.
    QTest::newRow("camera list") << QStringList{"--list-cameras"} << none << 0 << "" << none;
    // Two lines are given although the usage goes on: for status 2 the beginning of standard error
    // is compared, not its end.
    QTest::newRow("unknown option") << QStringList{"--frobnicate"} << none << 2 << ""
                                    << QStringList{"framebooth: Unknown option '--frobnicate'.",
                                                   "Usage: framebooth [options]"};
    QTest::newRow("no X display") << none << none << 1 << "" << QStringList{noX};
    QTest::newRow("only a Wayland session")
        << none << QStringList{"WAYLAND_DISPLAY=wayland-0", "XDG_SESSION_TYPE=wayland"} << 1 << "" << QStringList{noX};
    QTest::newRow("X display that does not answer")
        << QStringList{"--camera", "/dev/video2"} << QStringList{"DISPLAY=:987"} << 1 << ""
        << QStringList{"framebooth: needs an X11 display (X server or XWayland); cannot connect to the X display "
                       "\":987\""};
    // The option wins over the variable. If the variable were used, the start would find an X
    // server and not end by itself.
    QTest::newRow("-display that does not answer beside a DISPLAY that does")
        << QStringList{"-display", ":999"} << QStringList{"DISPLAY=@display"} << 1 << ""
        << QStringList{"framebooth: needs an X11 display (X server or XWayland); cannot connect to the X display "
                       "\":999\""};

    // A Qt option without its value is a usage error, as any option is.
    QTest::newRow("-platform without a value")
        << QStringList{"-platform"} << none << 2 << ""
        << QStringList{"framebooth: Missing value after '-platform'.", "Usage: framebooth [options]"};
    QTest::newRow("-platform with an empty value")
        << QStringList{"-platform", ""} << none << 2 << ""
        << QStringList{"framebooth: The platform name is empty.", "Usage: framebooth [options]"};
    QTest::newRow("-stylesheet without a value")
        << QStringList{"-stylesheet"} << none << 2 << ""
        << QStringList{"framebooth: Missing value after '-stylesheet'.", "Usage: framebooth [options]"};

    // Platforms that cannot show the booth's windows, or cannot start: one line, never Qt's abort.
    QTest::newRow("-platform offscreen") << QStringList{"-platform", "offscreen"} << none << 1 << ""
                                         << QStringList{cannot + "\"offscreen\": " + needsX};
    QTest::newRow("QT_QPA_PLATFORM=offscreen") << none << QStringList{"QT_QPA_PLATFORM=offscreen"} << 1 << ""
                                               << QStringList{cannot + "\"offscreen\": " + needsX};
    QTest::newRow("offscreen beside a display that answers")
        << QStringList{"-platform", "offscreen"} << QStringList{"DISPLAY=@display"} << 1 << ""
        << QStringList{cannot + "\"offscreen\": " + needsX};
    QTest::newRow("-platform wins over QT_QPA_PLATFORM")
        << QStringList{"-platform", "offscreen"} << QStringList{"QT_QPA_PLATFORM=xcb", "DISPLAY=@display"} << 1 << ""
        << QStringList{cannot + "\"offscreen\": " + needsX};
    QTest::newRow("-platform minimal") << QStringList{"-platform", "minimal"} << none << 1 << ""
                                       << QStringList{cannot + "\"minimal\": " + needsX};
    QTest::newRow("-platform vnc with options") << QStringList{"-platform", "vnc:size=800x600"} << none << 1 << ""
                                                << QStringList{cannot + "\"vnc:size=800x600\": " + needsX};
    QTest::newRow("-platform linuxfb") << QStringList{"-platform", "linuxfb"} << none << 1 << ""
                                       << QStringList{cannot + "\"linuxfb\": " + needsX};
    QTest::newRow("-platform eglfs") << QStringList{"-platform", "eglfs"} << none << 1 << ""
                                     << QStringList{cannot + "\"eglfs\": " + needsX};
    QTest::newRow("-platform nosuch") << QStringList{"-platform", "nosuch"} << none << 1 << ""
                                      << QStringList{cannot + "\"nosuch\": " + noSuch};
    QTest::newRow("QT_QPA_PLATFORM=nosuch")
        << none << QStringList{"QT_QPA_PLATFORM=nosuch"} << 1 << "" << QStringList{cannot + "\"nosuch\": " + noSuch};
    // Choosing xcb by name changes the wording compared with the same dead display above: the line
    // now reports the user's platform and its reason.
    QTest::newRow("-platform xcb -display :999")
        << QStringList{"-platform", "xcb", "-display", ":999"} << QStringList{"DISPLAY=@display"} << 1 << ""
        << QStringList{cannot + "\"xcb\": cannot connect to the X display \":999\""};
    QTest::newRow("QT_QPA_PLATFORM=xcb without DISPLAY")
        << none << QStringList{"QT_QPA_PLATFORM=xcb"} << 1 << "" << QStringList{cannot + "\"xcb\": DISPLAY is not set"};
    // The plug-in folder makes "wayland" count as installed on any machine, so the check gets as
    // far as the compositor. With WAYLAND_DISPLAY unset the name "wayland-0" is assumed, and the
    // fresh folder has no such socket.
    QTest::newRow("-platform wayland without a compositor")
        << QStringList{"-platformpluginpath", "@plugins", "-platform", "wayland"} << QStringList{"XDG_RUNTIME_DIR=@dir"}
        << 1 << "" << QStringList{cannot + "\"wayland\": no Wayland compositor answers at \"@dir/wayland-0\""};
    // A name without a slash is looked up in XDG_RUNTIME_DIR, so "stale" becomes "@dir/stale". The
    // file exists there, which proves that the program tries to connect and does not merely look
    // for it.
    QTest::newRow("-platform wayland, a socket nobody listens on")
        << QStringList{"-platformpluginpath", "@plugins", "-platform", "wayland"}
        << QStringList{"XDG_RUNTIME_DIR=@dir", "WAYLAND_DISPLAY=stale"} << 1 << ""
        << QStringList{cannot + "\"wayland\": no Wayland compositor answers at \"@dir/stale\""};
    // The variable has to be removed by name: the test clears the display variables for every row
    // but leaves this one as it was inherited.
    QTest::newRow("-platform wayland without XDG_RUNTIME_DIR")
        << QStringList{"-platformpluginpath", "@plugins", "-platform", "wayland"} << QStringList{"XDG_RUNTIME_DIR"} << 1
        << "" << QStringList{cannot + "\"wayland\": no Wayland compositor can be found: XDG_RUNTIME_DIR is not set"};
    // The plug-in folder comes from the environment this time, not from an option, and has to be
    // searched just the same.
    QTest::newRow("QT_QPA_PLATFORM=wayland;xcb, neither there")
        << none
        << QStringList{"QT_QPA_PLATFORM=wayland;xcb", "QT_QPA_PLATFORM_PLUGIN_PATH=@plugins", "XDG_RUNTIME_DIR=@dir"}
        << 1 << ""
        << QStringList{cannot + "\"wayland;xcb\": wayland: no Wayland compositor answers at \"@dir/wayland-0\"; xcb: "
                                "DISPLAY is not set"};
    QTest::newRow("a list of platforms none of which can show the booth")
        << QStringList{"-platform", "nosuch;offscreen;xcb"} << none << 1 << ""
        << QStringList{cannot + "\"nosuch;offscreen;xcb\": nosuch: " + noSuch + "; offscreen: " + needsX +
                       "; xcb: DISPLAY is not set"};

    // Files that Qt reads whole as it starts: a readable regular file of a sane size, else one line.
    QTest::newRow("-stylesheet naming a FIFO") << QStringList{"-stylesheet", "@dir/fifo"} << none << 1 << ""
                                               << QStringList{"framebooth: -stylesheet: \"@dir/fifo\" is not a "
                                                              "regular file"};
    // This device has no end, so reading it whole would fill the memory. An X server answers in
    // this row, so nothing but the check of the file can stop the start.
    QTest::newRow("-stylesheet=/dev/zero")
        << QStringList{"-stylesheet=/dev/zero"} << QStringList{"DISPLAY=@display"} << 1 << ""
        << QStringList{"framebooth: -stylesheet: \"/dev/zero\" is not a regular file"};
    QTest::newRow("-stylesheet naming a folder") << QStringList{"-stylesheet", "@dir"} << none << 1 << ""
                                                 << QStringList{"framebooth: -stylesheet: \"@dir\" is not a regular "
                                                                "file"};
    // No display is set either, yet the file is what gets reported: the files are checked before
    // the display. The end of the line is the system's own text for the error.
    QTest::newRow("-stylesheet naming nothing")
        << QStringList{"-stylesheet", "@dir/none.qss"} << none << 1 << ""
        << QStringList{"framebooth: -stylesheet: cannot read \"@dir/none.qss\": No such file or directory"};
    // The file is one byte longer than CommandLine::MaxQtFileSize. The message states the limit in
    // words, so a change of the constant needs a change of this text too.
    QTest::newRow("-stylesheet too large") << QStringList{"-stylesheet", "@dir/big.qss"} << none << 1 << ""
                                           << QStringList{"framebooth: -stylesheet: \"@dir/big.qss\" is larger than "
                                                          "16 MiB"};
    QTest::newRow("-qwindowicon naming a FIFO")
        << QStringList{"-qwindowicon", "@dir/fifo"} << QStringList{"DISPLAY=@display"} << 1 << ""
        << QStringList{"framebooth: -qwindowicon: \"@dir/fifo\" is not a regular file"};
    QTest::newRow("-icon naming /dev/zero") << QStringList{"-icon", "/dev/zero"} << none << 1 << ""
                                            << QStringList{"framebooth: -icon: \"/dev/zero\" is not a regular file"};
    QTest::newRow("-platformpluginpath naming nothing")
        << QStringList{"-platformpluginpath", "@dir/none"} << none << 1 << ""
        << QStringList{"framebooth: -platformpluginpath: cannot read \"@dir/none\": No such file or directory"};
    // The rule is turned round for this option: a regular file is wrong and a folder is right.
    QTest::newRow("-platformpluginpath naming a file")
        << QStringList{"-platformpluginpath", "@dir/ok.qss"} << none << 1 << ""
        << QStringList{"framebooth: -platformpluginpath: \"@dir/ok.qss\" is not a folder"};
    // Sound values get as far as the display.
    QTest::newRow("a readable style sheet")
        << QStringList{"-stylesheet", "@dir/ok.qss"} << none << 1 << "" << QStringList{noX};
    // No file of this name is there, but unlike a style sheet an icon may be named by its theme
    // name, so the value is accepted and the start goes on to the missing display.
    QTest::newRow("an icon from the theme")
        << QStringList{"-qwindowicon", "camera-photo"} << none << 1 << "" << QStringList{noX};
    // The folder exists but holds no plug-ins. The reason is the display and not a missing
    // plug-in, so Qt's own plug-in folder is still searched besides the given one.
    QTest::newRow("a plug-in folder without platforms")
        << QStringList{"-platformpluginpath", "@dir", "-platform", "xcb"} << none << 1 << ""
        << QStringList{cannot + "\"xcb\": DISPLAY is not set"};
}

void TestCommandLine::exitsAsDocumented()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, environment);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QStringList, err);

    // A new folder for each row, removed with everything in it when the row ends.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Opening a FIFO for reading waits until someone writes to it, and here nobody does. A program
    // that opened it without looking first would hang until the deadline below.
    QVERIFY(::mkfifo(QFile::encodeName(dir.filePath("fifo")).constData(), 0600) == 0);
    QFile sheet(dir.filePath("ok.qss"));
    QVERIFY(sheet.open(QIODevice::WriteOnly));
    QVERIFY(sheet.write("QWidget { color: black; }\n") > 0);
    sheet.close();
    QFile big(dir.filePath("big.qss"));
    QVERIFY(big.open(QIODevice::WriteOnly));
    // Sets the length without writing the contents, so the large file costs next to no time.
    QVERIFY(big.resize(CommandLine::MaxQtFileSize + 1));
    big.close();
    // A socket file left behind by a compositor that has gone.
    {
        const QByteArray path = QFile::encodeName(dir.filePath("stale"));
        // Zeroed first, so the path copied in below is followed by a terminating zero.
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        // Less than, not equal: one byte has to remain for the terminating zero. The field is
        // short (108 bytes on Linux), so a very long temporary folder fails here and does not
        // write past it.
        QVERIFY(static_cast<size_t>(path.size()) < sizeof(address.sun_path));
        std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        // Binding creates the socket file. As listen() is never called, a connection is refused,
        // and closing the descriptor leaves the file in place.
        QVERIFY(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0);
        ::close(fd);
    }
    // Taken from the test's own environment; the copy made for the booth loses DISPLAY, and a row
    // that wants it back writes @display.
    const QString display = qEnvironmentVariable("DISPLAY");
    // The replacements run one after another. No placeholder is the beginning of another, so their
    // order does not matter; a new one such as "@dirs" would be broken up by the first.
    auto fill = [&](QString text) {
        return text.replace("@dir", dir.path())
            .replace("@plugins", QStringLiteral(FB_FAKE_PLATFORMS))
            .replace("@display", display);
    };

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // These variables would let the desktop on which the test runs decide the outcome.
    // WAYLAND_SOCKET is among them because it hands a ready connection to a Wayland client,
    // whatever WAYLAND_DISPLAY says.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM",
                             "QT_QPA_PLATFORM_PLUGIN_PATH", "XDG_SESSION_TYPE"})
        env.remove(QString::fromLatin1(name));
    for (const QString& entry : environment) {
        // Split at the first equals sign, so a value may contain more of them. Placeholders are
        // filled in the value alone.
        if (entry.contains(u'='))
            env.insert(entry.section(u'=', 0, 0), fill(entry.section(u'=', 1)));
        else
            env.remove(entry);
    }
    QStringList filled;
    for (const QString& argument : arguments)
        filled << fill(argument);
    QProcess booth;
    booth.setProcessEnvironment(env);
    booth.setWorkingDirectory(QFileInfo(QStringLiteral(FB_PROGRAM_EXE)).absolutePath());
    // Should Qt abort after all: no core file, and the test sees the signal.
    booth.setChildProcessModifier([] {
        // This runs in the child between fork and exec, where little more than plain system calls
        // may be used: no allocation and no Qt. The limit survives exec and so holds for the
        // booth.
        const rlimit none{0, 0};
        setrlimit(RLIMIT_CORE, &none);
    });
    booth.start(QStringLiteral(FB_PROGRAM_EXE), filled);
    // A deadline for a start that must end, not a measure of its speed.
    if (!booth.waitForFinished(5000)) {
        // The process has to be ended and waited for before QFAIL, which returns from the function
        // at once.
        booth.kill();
        booth.waitForFinished();
        QFAIL("the start did not end within 5 s");
    }
    const QString stdOut = QString::fromLocal8Bit(booth.readAllStandardOutput());
    const QString stdErr = QString::fromLocal8Bit(booth.readAllStandardError());
    // Compared before the exit code, which has no meaning after a crash.
    QCOMPARE(booth.exitStatus(), QProcess::NormalExit);
    QCOMPARE(booth.exitCode(), exitCode);
    // Nothing but the help and the version on standard output; errors only on standard error.
    if (out.isEmpty())
        QVERIFY2(exitCode == 0 || stdOut.isEmpty(), qPrintable(stdOut));
    else
        QVERIFY2(stdOut.startsWith(out), qPrintable(stdOut));
    // The split leaves an empty last entry after the final newline. The loop below uses value(),
    // which gives an empty string past the end, so output that is too short fails the comparison
    // and does not read out of range.
    const QStringList lines = stdErr.split(u'\n');
    for (qsizetype i = 0; i < err.size(); ++i)
        QCOMPARE(lines.value(i), fill(err[i]));
    // A start that cannot be made says so in one line, with nothing from Qt beside it.
    if (exitCode == 1)
        QCOMPARE(stdErr, fill(err.join(u'\n')) + u'\n');
}

// The error column also decides the expected action: an empty text means Run, any other means
// Error.
void TestCommandLine::keepShots_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("error");
    QTest::newRow("a folder") << QStringList{"--keep-shots", "/media/stick/shots"} << "/media/stick/shots"
                              << "";
    // A relative folder stays as typed; the parser does not turn it into a full path.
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
    // Compared after errors as well, unlike the values in parse(): a refused command line has to
    // leave the folder empty.
    QCOMPARE(commandLine.keepShots(), folder);
    QVERIFY(commandLine.helpText().contains(QLatin1String("--keep-shots <folder>")));
}

// A full application object is needed, since qtTexts() makes widgets. The booths started by the
// tests are processes of their own and do not share it.
QTEST_MAIN(TestCommandLine)

#include "tst_commandline.moc"
