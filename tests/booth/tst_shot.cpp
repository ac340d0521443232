// The shot: the booth's own picture of the preview area with the current border laid over it,
// the border stepping on, the save button, and saving the result.
#include "boothfixture.h"

#include "booth/capture/capture.h"

#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The borders the shots step through: from 100 forward to 102 and back to 99, and the first and
// the last, 176 (shown at start), where the steps stop. Written once for the test case; cleanup()
// puts back a border that a test took away.
const QList<int> kCatalogue{1, 99, 100, 101, 102, 176};

// Presses the save button through the event loop, so that an exception goes to the error report,
// with the dialog answering `answer` (empty: cancelled).
void pressSave(const QString& answer)
{
    fw::SavePictureDialog::setNextFileName(answer);
    QMetaObject::invokeMethod(Frm_main->BtnSaveAs, &QAbstractButton::click, Qt::QueuedConnection);
    QCoreApplication::processEvents();
}

} // namespace

class TestShot : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cameraOffShotIsPortraitUnderBorder();
    void shotNeverContainsTheOverlay();
    void liveCameraShot();
    void shotAfterTheCameraFailedIsDark_data();
    void shotAfterTheCameraFailedIsDark();
    void resultShowsTheBorderOfThePress_data();
    void resultShowsTheBorderOfThePress();
    void twoShotsWithinTheTimerFillOneSlot();
    void failingBorderStepStillCompletesTheShot();
    void saving_data();
    void saving();
    void saveCancelledDoesNothing();
};

void TestShot::initTestCase()
{
    fixture::makeSounds(true);
    fixture::makeCatalogue(kCatalogue);
    fixture::startBooth();
}

void TestShot::init()
{
    fixture::errors().clear();
    frm_border->BorderIndex = 100;
    frm_border->LoadBorder();
    Frm_main->Direction = 0;
    Frm_Images->CurrentSlot = 0;
}

// What a test changed beyond init()'s reach goes back here, also when one of its checks failed.
void TestShot::cleanup()
{
    if (Frm_main->CameraOn)
        Frm_main->bBtnstartClick();
    capture::useDeviceMonitor();
    for (int n : kCatalogue) {
        const QString path = frm_border->borderPath(n);
        if (!QFileInfo::exists(path))
            fw::Picture(fixture::borderImage(n)).saveToFile(path);
    }
}

void TestShot::cameraOffShotIsPortraitUnderBorder()
{
    QVERIFY(!Frm_main->CameraOn);
    const QImage border = frm_border->Image_border->picture().image();
    const QImage expected = fixture::composite(Frm_main->Image_people->picture().image(), border);
    fixture::shoot();
    QVERIFY(Frm_main->BtnSaveAs->isVisible()); // the first shot shows the save button for good
    const QImage result = Frm_main->image_getpic->picture().image();
    QCOMPARE(result.size(), QSize(240, 180));
    QCOMPARE(result.convertToFormat(QImage::Format_RGB32), expected);
    // The border's white shows the portrait: the middle is not white.
    QVERIFY(result.pixel(120, 90) != qRgb(255, 255, 255));
    QVERIFY(!Frm_main->Compositor->isVisible());
    fixture::shoot();
    QVERIFY(Frm_main->BtnSaveAs->isVisible());
}

void TestShot::shotNeverContainsTheOverlay()
{
    // Something the overlay window shows over the white of the border, but that is not part of
    // the border picture: a shot reads the booth's own pixels, so it must not appear.
    const std::unique_ptr<QWidget> mark = std::make_unique<QWidget>(frm_border);
    mark->setAutoFillBackground(true);
    QPalette p = mark->palette();
    p.setColor(QPalette::Window, QColor(1, 2, 3));
    mark->setPalette(p);
    mark->setGeometry(100, 70, 40, 40);
    mark->show();
    frm_border->contentChanged();
    fixture::shoot();
    const QImage result = Frm_main->image_getpic->picture().image();
    QVERIFY(result.pixel(120, 90) != qRgb(1, 2, 3));
}

void TestShot::liveCameraShot()
{
    capture::setSourceDescription(
        QStringLiteral("videotestsrc is-live=true pattern=solid-color foreground-color=0xff3366cc"));
    fixture::press(Frm_main->bBtnstart);
    QVERIFY(Frm_main->CameraOn);
    QVERIFY(CaptureWnd);
    QTRY_COMPARE_WITH_TIMEOUT(Frm_main->grab(QRect(25 + 120, 25 + 90, 1, 1)).toImage().pixel(0, 0),
                              qRgb(0x33, 0x66, 0xcc), fixture::kSlowMs);
    const QImage border = frm_border->Image_border->picture().image();
    fixture::shoot();
    const QImage result = Frm_main->image_getpic->picture().image();
    QImage live(240, 180, QImage::Format_RGB32);
    live.fill(qRgb(0x33, 0x66, 0xcc));
    QCOMPARE(result.convertToFormat(QImage::Format_RGB32), fixture::composite(live, border));
    fixture::press(Frm_main->bBtnstart);
    QVERIFY(!Frm_main->CameraOn);
}

void TestShot::shotAfterTheCameraFailedIsDark_data()
{
    QTest::addColumn<QString>("source");
    const QString live = QStringLiteral("videotestsrc is-live=true pattern=solid-color foreground-color=0xff3366cc");
    QTest::newRow("pulled out after some frames") << live + " ! identity error-after=5";
    QTest::newRow("stream ended after some frames") << live + " num-buffers=5";
}

void TestShot::shotAfterTheCameraFailedIsDark()
{
    QFETCH(QString, source);
    capture::setSourceDescription(source);
    fixture::press(Frm_main->bBtnstart);
    QVERIFY(CaptureWnd);
    QTRY_VERIFY_WITH_TIMEOUT(CaptureWnd->frameCount() > 0, fixture::kSlowMs);
    QTRY_VERIFY_WITH_TIMEOUT(!CaptureWnd->isPreviewing(), fixture::kSlowMs);
    QVERIFY(Frm_main->CameraOn); // the camera stays on, without a picture
    const QImage border = frm_border->Image_border->picture().image();
    fixture::shoot();
    const QImage result = Frm_main->image_getpic->picture().image();
    QImage dark(240, 180, QImage::Format_RGB32);
    dark.fill(Qt::black);
    QCOMPARE(result.convertToFormat(QImage::Format_RGB32), fixture::composite(dark, border));
}

void TestShot::resultShowsTheBorderOfThePress_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("next");
    QTest::newRow("forward") << 100 << 0 << 101;
    QTest::newRow("forward at the end stays") << 176 << 0 << 176;
    QTest::newRow("backward") << 100 << 1 << 99;
    QTest::newRow("backward at 1 stays") << 1 << 1 << 1;
}

void TestShot::resultShowsTheBorderOfThePress()
{
    QFETCH(int, start);
    QFETCH(int, direction);
    QFETCH(int, next);
    frm_border->BorderIndex = start;
    frm_border->LoadBorder();
    Frm_main->Direction = direction;
    fixture::shoot();
    QCOMPARE(Frm_main->image_getpic->picture().image().pixel(2, 2), fixture::borderColour(start));
    QCOMPARE(frm_border->BorderIndex, next);
    QCOMPARE(frm_border->Image_border->picture().image().pixel(2, 2), fixture::borderColour(next));
    QCOMPARE(Frm_main->Direction, direction);
    QVERIFY(Frm_main->SoundPath.endsWith(QStringLiteral("sound/Clink.wav"))); // the step's cue came last
    QVERIFY(fixture::errors().isEmpty());
}

void TestShot::twoShotsWithinTheTimerFillOneSlot()
{
    const int slot = Frm_Images->CurrentSlot;
    // Both presses are handled before the 10 ms timer can tick.
    QMetaObject::invokeMethod(
        Frm_main,
        [] {
            Frm_main->btn_setpicClick();
            Frm_main->btn_setpicClick();
        },
        Qt::QueuedConnection);
    QCoreApplication::processEvents();
    // Timers come in the order they are due: once this one has come, so has every tick that the two
    // presses could have started.
    bool later = false;
    QTimer::singleShot(2 * Frm_main->Timer1->interval(), Qt::PreciseTimer, this, [&] { later = true; });
    QTRY_VERIFY_WITH_TIMEOUT(later, fixture::kSlowMs);
    QVERIFY(!Frm_main->Timer1->enabled());
    QCOMPARE(Frm_Images->CurrentSlot, slot + 1);
    QCOMPARE(frm_border->BorderIndex, 102);
    // The result holds the border of the second press.
    QCOMPARE(Frm_main->image_getpic->picture().image().pixel(2, 2), fixture::borderColour(101));
}

void TestShot::failingBorderStepStillCompletesTheShot()
{
    QVERIFY(QFile::remove(frm_border->borderPath(99))); // 99 and 98 missing
    Frm_main->Direction = 1;
    const int slot = Frm_Images->CurrentSlot;
    fixture::shoot();
    QCOMPARE(fixture::errors(), QStringList{fixture::cannotOpen(98)});
    QCOMPARE(frm_border->BorderIndex, 98);
    QCOMPARE(Frm_main->image_getpic->picture().image().pixel(2, 2), fixture::borderColour(100));
    QCOMPARE(Frm_Images->CurrentSlot, slot + 1);
    QCOMPARE(Frm_Images->SlotImages[slot]->picture().image(), Frm_main->image_getpic->picture().image());
    QCOMPARE(Frm_main->LabNum->text(), QStringLiteral("第%1 张").arg(slot + 2));
}

void TestShot::saving_data()
{
    QTest::addColumn<QString>("name");    // relative to a fresh folder, or absolute
    QTest::addColumn<QString>("written"); // the file that must hold the bitmap ("" none)
    QTest::addColumn<QString>("error");   // %1: the chosen path
    QTest::newRow("bmp") << "shot.bmp"
                         << "shot.bmp"
                         << "";
    QTest::newRow("no extension gets bmp") << "shot"
                                           << "shot.bmp"
                                           << "";
    QTest::newRow("jpg name, still a bitmap") << "shot.jpg"
                                              << "shot.jpg"
                                              << "";
    QTest::newRow("missing folder") << "nowhere/shot.bmp"
                                    << ""
                                    << "Cannot create file \"%1\". No such file or directory.";
    QTest::newRow("disk full") << "/dev/full"
                               << ""
                               << "Stream write error.";
}

void TestShot::saving()
{
    QFETCH(QString, name);
    QFETCH(QString, written);
    QFETCH(QString, error);
    fixture::shoot();
    QTemporaryDir dir;
    const QString chosen = name.startsWith(u'/') ? name : dir.filePath(name);
    pressSave(chosen);
    if (error.isEmpty()) {
        QVERIFY(fixture::errors().isEmpty());
        QFile f(dir.filePath(written));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.read(2) == "BM");
        fw::Picture saved;
        saved.loadFromFile(f.fileName());
        QCOMPARE(saved.image(), Frm_main->image_getpic->picture().image().convertToFormat(QImage::Format_RGB32));
    } else {
        QCOMPARE(fixture::errors(), QStringList{error.arg(chosen)});
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }
}

void TestShot::saveCancelledDoesNothing()
{
    // A save before leaves its name in the dialog: a cancel must not write the new shot there.
    QTemporaryDir dir;
    const QString earlier = dir.filePath(QStringLiteral("earlier.bmp"));
    fixture::shoot();
    pressSave(earlier);
    QVERIFY(QFile::remove(earlier));
    fixture::shoot();
    pressSave(QString());
    QVERIFY(fixture::errors().isEmpty());
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

FIXTURE_MAIN(TestShot)
#include "tst_shot.moc"
