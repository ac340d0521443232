// The real executable and its photo sheet over a crash: shots, then the booth killed or ended by a
// signal, and the next start shows the same slots, counter, result image and save button, pixel for
// pixel, with one line on standard error; a booth closed by its power button or by a close request
// leaves no journal and starts empty; a journal or journal folder that cannot be used is reported
// and the booth starts as usual. With --keep-shots every shot is also a PNG in the folder.
#include "boothwindow.h"
#include "screenpixels.h"
#include "sheet/journalformat.h"
#include "shell/app/singleinstance.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kCapMs = 60000; // a start takes its 2 s splash and more on a busy machine
const QPoint kBooth = boothwindow::kPosition;
const QRect kResultImage(kBooth + QPoint(336, 24), QSize(240, 180));
const QRect kCounter(kBooth + QPoint(528, 216), QSize(49, 13));
const QRect kSaveButton(kBooth + QPoint(400, 208), QSize(30, 25));
const QRect kOverlay(kBooth + QPoint(25, 25), QSize(241, 181));
const QRect kPanel(160, 96, 754, 576);
const QRect kSlots(kPanel.topLeft() + QPoint(10, 12), QSize(450, 528));
const QPoint kLeftButton = kBooth + QPoint(24 + 36, 224 + 44);
const QPoint kShotButton = kBooth + QPoint(96 + 48, 216 + 52);
const QPoint kSheetButton = kBooth + QPoint(368 + 15, 208 + 12);
const QPoint kAside(5, 5); // where the pointer lights up no button

struct KillBooth
{
    void operator()(QProcess* booth) const
    {
        booth->kill();
        booth->waitForFinished(kCapMs);
        delete booth;
    }
};
using Booth = std::unique_ptr<QProcess, KillBooth>;

// What the guests see of the sheet: the result image, the counter and the save button of the booth
// window, and the slots in the panel.
struct View
{
    QImage result, counter, saveButton, sheet;
};

template <typename Condition> bool waitFor(Condition condition, int capMs = kCapMs)
{
    QDeadlineTimer deadline(capMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(50);
    }
    return true;
}

} // namespace

class TestSheetProcess : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void sheetComesBack_data();
    void sheetComesBack();
    void kioskRestartBringsTheSheetBack();
    void closedBoothForgets_data();
    void closedBoothForgets();
    void unusableJournal_data();
    void unusableJournal();

private:
    // The environment of a booth: the test's, with the runtime and state folders of the test.
    QProcessEnvironment boothEnvironment() const;
    Booth startBooth(const QStringList& arguments = {});
    bool waitForBooth(QProcess& booth);
    QString journalPath() const;
    QList<journal::Shot> journalShots() const;
    // Steps the border back once, so that every shot after it has a border of its own.
    void stepBorderBack();
    void takeShots(int count);
    // Grabs what the guests see; the panel is open afterwards.
    View grabView(pid_t booth);
    // Waits until the booth of `booth` shows `view`; the panel is open afterwards.
    void expectView(pid_t booth, const View& view);
    QImage stableGrab(const QRect& area);
    // The same once the area shows more than one colour.
    QImage paintedGrab(const QRect& area);
    void openPanel(pid_t booth);
    static QString standardError(QProcess& booth);

    xcb_connection_t* m_x = nullptr;
    QString m_display;
    std::unique_ptr<QTemporaryDir> m_runtime;
    std::unique_ptr<QTemporaryDir> m_state;
};

void TestSheetProcess::initTestCase()
{
    m_display = qEnvironmentVariable("DISPLAY");
    m_x = xcb_connect(qPrintable(m_display), nullptr);
    QVERIFY(!xcb_connection_has_error(m_x));
}

void TestSheetProcess::cleanupTestCase()
{
    xcb_disconnect(m_x);
}

void TestSheetProcess::init()
{
    // Each test its own runtime and state folders: no lock, socket or journal of one meets the next.
    m_runtime = std::make_unique<QTemporaryDir>();
    m_state = std::make_unique<QTemporaryDir>();
    QVERIFY(m_runtime->isValid() && m_state->isValid());
    screenpixels::pointer(m_display, kAside, false);
}

QProcessEnvironment TestSheetProcess::boothEnvironment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime->path());
    env.insert(QStringLiteral("XDG_STATE_HOME"), m_state->path());
    // The exit status tells how the booth ended, and a sanitizer build's leak report at exit would
    // change it; the booth's leaks are the in-process tests' business.
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               (asan.isEmpty() ? asan : asan + u':') + QStringLiteral("detect_leaks=0"));
    return env;
}

Booth TestSheetProcess::startBooth(const QStringList& arguments)
{
    Booth booth(new QProcess);
    booth->setProcessEnvironment(boothEnvironment());
    booth->setWorkingDirectory(QFileInfo(QStringLiteral(FB_PROGRAM_EXE)).absolutePath());
    booth->start(QStringLiteral(FB_PROGRAM_EXE), arguments);
    booth->waitForStarted(kCapMs);
    return booth;
}

bool TestSheetProcess::waitForBooth(QProcess& booth)
{
    return waitFor([&] {
        return booth.state() == QProcess::Running && boothwindow::shownBoothPid(m_x) == pid_t(booth.processId());
    });
}

QString TestSheetProcess::journalPath() const
{
    return m_state->filePath(QStringLiteral("framebooth/") + SingleInstance::keyFor(::getuid(), m_display) +
                             QStringLiteral(".journal"));
}

QList<journal::Shot> TestSheetProcess::journalShots() const
{
    QFile file(journalPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return journal::decodeFile(file.readAll()).shots;
}

QImage TestSheetProcess::paintedGrab(const QRect& area)
{
    // A window that is mapped but not painted yet shows one colour; every area grabbed this way
    // shows more once it is painted (an outline, a frame, a text).
    const auto painted = [&] {
        const QImage image = screenpixels::grab(m_x, area);
        const QRgb first = image.isNull() ? 0 : image.pixel(0, 0);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) != first)
                    return true;
            }
        }
        return false;
    };
    waitFor(painted);
    return stableGrab(area);
}

QImage TestSheetProcess::stableGrab(const QRect& area)
{
    // The screen has settled when two grabs a moment apart agree.
    QImage last = screenpixels::grab(m_x, area);
    waitFor([&] {
        const QImage next = screenpixels::grab(m_x, area);
        return std::exchange(last, next) == next;
    });
    return last;
}

void TestSheetProcess::stepBorderBack()
{
    // A click that comes before the booth takes input is lost: click until the overlay changes.
    const QImage before = paintedGrab(kOverlay);
    QVERIFY2(waitFor([&] {
                 screenpixels::pointer(m_display, kLeftButton, true);
                 return waitFor([&] { return screenpixels::grab(m_x, kOverlay) != before; }, 2000);
             }),
             "the border did not step back");
}

void TestSheetProcess::takeShots(int count)
{
    for (int i = 0; i < count; ++i) {
        const qsizetype before = journalShots().size();
        QVERIFY2(waitFor([&] {
                     screenpixels::pointer(m_display, kShotButton, true);
                     return waitFor([&] { return journalShots().size() > before; }, 5000);
                 }),
                 "a shot did not reach the journal");
    }
    screenpixels::pointer(m_display, kAside, false);
}

void TestSheetProcess::openPanel(pid_t booth)
{
    QVERIFY2(waitFor([&] {
                 screenpixels::pointer(m_display, kSheetButton, true);
                 return waitFor([&] { return screenpixels::windowAt(m_x, kPanel, booth) != 0; }, 2000);
             }),
             "the photo sheet panel did not open");
    screenpixels::pointer(m_display, kAside, false);
}

View TestSheetProcess::grabView(pid_t booth)
{
    View view;
    view.result = paintedGrab(kResultImage);
    view.counter = paintedGrab(kCounter);
    view.saveButton = stableGrab(kSaveButton);
    openPanel(booth);
    view.sheet = paintedGrab(kSlots);
    return view;
}

void TestSheetProcess::expectView(pid_t booth, const View& view)
{
    QTRY_COMPARE_WITH_TIMEOUT(screenpixels::grab(m_x, kResultImage), view.result, kCapMs);
    QTRY_COMPARE_WITH_TIMEOUT(screenpixels::grab(m_x, kCounter), view.counter, kCapMs);
    QTRY_COMPARE_WITH_TIMEOUT(screenpixels::grab(m_x, kSaveButton), view.saveButton, kCapMs);
    openPanel(booth);
    QTRY_COMPARE_WITH_TIMEOUT(screenpixels::grab(m_x, kSlots), view.sheet, kCapMs);
}

QString TestSheetProcess::standardError(QProcess& booth)
{
    return QString::fromLocal8Bit(booth.readAllStandardError());
}

void TestSheetProcess::sheetComesBack_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("exitCode"); // -1: a crash
    QTest::newRow("killed") << int(SIGKILL) << -1;
    QTest::newRow("terminated at a system shutdown") << int(SIGTERM) << 128 + SIGTERM;
    QTest::newRow("hung up at a logout") << int(SIGHUP) << 128 + SIGHUP;
}

void TestSheetProcess::sheetComesBack()
{
    QFETCH(int, signal);
    QFETCH(int, exitCode);
    constexpr int kShots = 3;

    QTemporaryDir keep;
    const auto first = startBooth({QStringLiteral("--keep-shots"), keep.path()});
    QVERIFY(waitForBooth(*first));
    stepBorderBack();
    takeShots(kShots);
    const QList<journal::Shot> shots = journalShots();
    QCOMPARE(shots.size(), kShots);
    // The result image shows the last shot as the journal keeps it.
    QTRY_COMPARE_WITH_TIMEOUT(screenpixels::grab(m_x, kResultImage), shots.last().picture, kCapMs);
    const View before = grabView(pid_t(first->processId()));

    // Every shot is also in the folder, under its own name, as it was taken.
    const QRegularExpression name(QStringLiteral("^shot_\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d_\\d{3}\\.png$"));
    QDir kept(keep.path());
    QTRY_COMPARE_WITH_TIMEOUT(kept.entryList(QDir::Files).size(), kShots, kCapMs);
    const QStringList files = kept.entryList(QDir::Files, QDir::Name);
    for (int i = 0; i < kShots; ++i) {
        QVERIFY2(name.match(files[i]).hasMatch(), qPrintable(files[i]));
        QCOMPARE(QImage(kept.filePath(files[i])).convertToFormat(QImage::Format_RGB32), shots[i].picture);
    }

    ::kill(pid_t(first->processId()), signal);
    QVERIFY(first->waitForFinished(kCapMs));
    if (exitCode < 0) {
        QCOMPARE(first->exitStatus(), QProcess::CrashExit);
    } else {
        QCOMPARE(first->exitStatus(), QProcess::NormalExit);
        QVERIFY2(first->exitCode() == exitCode, first->readAllStandardError().constData());
    }
    QVERIFY(QFileInfo(journalPath()).isFile());
    QVERIFY2(!standardError(*first).contains(QLatin1String("journal")), "the first start found a journal");

    const auto next = startBooth();
    QVERIFY(waitForBooth(*next));
    expectView(pid_t(next->processId()), before);
    if (QTest::currentTestFailed())
        return;
    const QString expected = QStringLiteral("framebooth: the booth was not closed last time; its photo sheet is "
                                            "restored from %1 (3 shots)\n")
                                 .arg(journalPath());
    QString err;
    QVERIFY2(waitFor([&] { return (err += standardError(*next)).contains(expected); }), qPrintable(err));
    QCOMPARE(err, expected);
}

void TestSheetProcess::kioskRestartBringsTheSheetBack()
{
    QProcessEnvironment env = boothEnvironment();
    env.insert(QStringLiteral("FRAMEBOOTH_KIOSK_DISPLAY"), m_display);
    QTemporaryDir keep;
    QProcess kiosk;
    kiosk.setProcessEnvironment(env);
    kiosk.setProcessChannelMode(QProcess::ForwardedChannels);
    kiosk.start(QStringLiteral(FB_KIOSK),
                {QStringLiteral("--keep-shots"), keep.path(), QStringLiteral(FB_PROGRAM_EXE)});
    const auto stop = qScopeGuard([&] {
        kiosk.terminate();
        kiosk.waitForFinished(kCapMs);
    });

    pid_t first = 0;
    QVERIFY2(waitFor([&] { return (first = boothwindow::shownBoothPid(m_x)) != 0; }), "the booth did not show");
    stepBorderBack();
    takeShots(2);
    const View before = grabView(first);
    // The kiosk passed --keep-shots on: both shots are in the folder.
    QTRY_COMPARE_WITH_TIMEOUT(QDir(keep.path()).entryList(QDir::Files).size(), 2, kCapMs);

    ::kill(first, SIGKILL);
    pid_t second = 0;
    QVERIFY2(waitFor([&] { return (second = boothwindow::shownBoothPid(m_x)) != 0 && second != first; }),
             "the kiosk did not start the booth again");
    expectView(second, before);
}

void TestSheetProcess::closedBoothForgets_data()
{
    QTest::addColumn<bool>("powerButton");
    QTest::newRow("power button") << true;
    QTest::newRow("close request on the booth window") << false;
}

void TestSheetProcess::closedBoothForgets()
{
    QFETCH(bool, powerButton);

    const auto first = startBooth();
    QVERIFY(waitForBooth(*first));
    const QImage emptyResult = paintedGrab(kResultImage);
    const QImage emptyCounter = paintedGrab(kCounter);
    const QImage noSaveButton = stableGrab(kSaveButton);
    takeShots(2);
    QVERIFY(QFileInfo(journalPath()).isFile());

    const pid_t pid = pid_t(first->processId());
    QVERIFY2(waitFor([&] {
                 if (powerButton)
                     screenpixels::pointer(m_display, boothwindow::kPowerButton, true);
                 else if (const xcb_window_t booth =
                              screenpixels::windowAt(m_x, QRect(kBooth, boothwindow::kSize), pid))
                     screenpixels::requestClose(m_x, booth);
                 return first->waitForFinished(2000);
             }),
             "the booth did not close");
    QCOMPARE(first->exitStatus(), QProcess::NormalExit);
    QVERIFY2(first->exitCode() == 0, first->readAllStandardError().constData());
    QVERIFY(!QFileInfo::exists(journalPath()));
    QVERIFY2(QDir(m_state->path()).isEmpty(), "the closed booth left its journal folder");

    screenpixels::pointer(m_display, kAside, false);
    const auto next = startBooth();
    QVERIFY(waitForBooth(*next));
    QTRY_COMPARE_WITH_TIMEOUT(screenpixels::grab(m_x, kResultImage), emptyResult, kCapMs);
    QTRY_COMPARE_WITH_TIMEOUT(screenpixels::grab(m_x, kCounter), emptyCounter, kCapMs);
    QTRY_COMPARE_WITH_TIMEOUT(screenpixels::grab(m_x, kSaveButton), noSaveButton, kCapMs);
    QCOMPARE(standardError(*next), QString());
}

void TestSheetProcess::unusableJournal_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("message"); // %1: the journal, %2: its folder

    QTest::newRow("not a journal") << "garbage"
                                   << "framebooth: the journal %1 is not a journal of this booth; it is ignored";
    QTest::newRow("another version")
        << "version 2"
        << "framebooth: the journal %1 was written by another version of the booth (format 2); it is ignored";
    QTest::newRow("cut off in its last shot")
        << "cut"
        << "framebooth: the booth was not closed last time; its photo sheet is restored from %1 (1 shot; the "
           "cut-off or damaged rest of the journal is skipped)";
    QTest::newRow("journal is a FIFO") << "fifo"
                                       << "framebooth: the journal %1 is not a regular file; it is ignored";
    QTest::newRow("journal folder is a FIFO")
        << "folder fifo"
        << "framebooth: the journal folder %2 cannot be used (it is not a folder); the photo sheet is not kept over a "
           "crash";
    QTest::newRow("journal folder is a link to another user's folder")
        << "folder link"
        << "framebooth: the journal folder %2 cannot be used (it belongs to another user); the photo sheet is not "
           "kept over a crash";
}

void TestSheetProcess::unusableJournal()
{
    QFETCH(QString, fixture);
    QFETCH(QString, message);

    const QString folder = m_state->filePath(QStringLiteral("framebooth"));
    const QByteArray path = QFile::encodeName(journalPath());
    QTemporaryDir others;
    if (fixture.startsWith(QLatin1String("folder"))) {
        if (fixture == QLatin1String("folder fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(folder).constData(), 0600), 0);
        } else {
            // Another user's folder: one made for nobody when the test may, else the root folder.
            const QString target = ::geteuid() == 0 ? others.path() : QStringLiteral("/");
            if (::geteuid() == 0)
                QCOMPARE(::chown(QFile::encodeName(target).constData(), 65534, 65534), 0);
            QVERIFY(QFile::link(target, folder));
        }
    } else {
        QVERIFY(QDir().mkpath(folder));
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QByteArray data;
        if (fixture == QLatin1String("garbage")) {
            data = QByteArrayLiteral("GIF89a, not a journal at all");
        } else if (fixture == QLatin1String("version 2")) {
            data = journal::encodeFile({});
            data[11] = 2;
        } else if (fixture == QLatin1String("cut")) {
            QImage picture(240, 180, QImage::Format_RGB32);
            picture.fill(Qt::darkCyan);
            journal::Shot shot{0, 1, true, QStringLiteral("第2 张"), journal::encodePng(picture), {}};
            const QByteArray one = journal::encodeEntry(shot);
            shot.slot = 1;
            shot.cursor = 2;
            data = journal::encodeFile({one, journal::encodeEntry(shot)});
            data.chop(40);
        }
        if (fixture == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(path.constData(), 0600), 0);
        } else {
            QFile file(journalPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(data);
        }
    }

    const auto booth = startBooth();
    if (!waitForBooth(*booth))
        QFAIL(booth->readAllStandardError().constData());
    QString err;
    const QString expected =
        QString(message).replace(QLatin1String("%1"), journalPath()).replace(QLatin1String("%2"), folder) + u'\n';
    QVERIFY2(waitFor([&] { return (err += standardError(*booth)).contains(expected); }), qPrintable(err));
    QCOMPARE(err, expected);
}

QTEST_GUILESS_MAIN(TestSheetProcess)

#include "tst_sheetprocess.moc"
