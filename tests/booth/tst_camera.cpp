// The camera button: start cue, a fresh preview surface at every start, the capture messages in
// their order, stop, and what happens without a camera or without the start cue.
#include "boothfixture.h"

#include "booth/capture/capture.h"
#include "capturemessages.h"

#include <QPointer>
#include <QtTest>

namespace {

// Clicks the start button of one booth shared by the tests and checks what each click leaves
// behind: the CameraOn flag, the CaptureWnd pointer, the surfaces under the main form and one
// pixel of the preview. The button toggles, so its effect depends on the state the previous click
// left. init() renews the sounds, the error list and the camera source before each test, and
// cleanup() turns the camera off and waits until no surface is left.
const QString kTestSource = QStringLiteral("videotestsrc is-live=true pattern=solid-color foreground-color=0xff20a040");

// Reads the middle of the 240 by 180 preview at (25, 25), which is (145, 115) on the form. The
// grab includes child widgets, so a visible surface hides the booth's own picture there.
QRgb previewPixel()
{
    return Frm_main->grab(QRect(25 + 120, 25 + 90, 1, 1)).toImage().pixel(0, 0);
}

// Counts the surfaces that still exist, including a stopped one that CaptureWnd no longer points
// to.
int surfaces()
{
    return int(Frm_main->findChildren<CaptureSurface*>().size());
}

} // namespace

class TestCamera : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void startStopStart();
    void stopAfterFailedCreationSendsNothing();
    void startCueThatCannotBeOpened_data();
    void startCueThatCannotBeOpened();
    void noCameraGivesNoMessage();
};

void TestCamera::initTestCase()
{
    fixture::makeCatalogue(fixture::range(1, 176));
    fixture::startBooth();
}

void TestCamera::init()
{
    fixture::errors().clear();
    fixture::makeSounds(true);
    capture::setSourceDescription(kTestSource);
}

void TestCamera::cleanup()
{
    // With the camera off this click would start it. The wait below runs the event loop until the
    // stopped surface is deleted, so the next test counts from zero.
    if (Frm_main->CameraOn)
        Frm_main->bBtnstartClick();
    QTRY_COMPARE(surfaces(), 0);
}

void TestCamera::startStopStart()
{
    const QRgb portrait = previewPixel();

    Frm_main->bBtnstartClick(); // start
    QVERIFY(Frm_main->CameraOn);
    QCOMPARE(Frm_main->SoundPath, ProgramFolder() + QStringLiteral("sound/UhhhYeah.wav"));
    QPointer<CaptureSurface> first = CaptureWnd;
    QVERIFY(first);
    QCOMPARE(first->parentWidget(), Frm_main);
    QCOMPARE(first->geometry(), QRect(25, 25, 240, 180));
    QCOMPARE(first->receivedMessages(), kStartMessages);
    // The live picture in the read-back.
    QTRY_COMPARE_WITH_TIMEOUT(previewPixel(), qRgb(0x20, 0xa0, 0x40), fixture::kSlowMs);

    Frm_main->bBtnstartClick(); // stop
    QVERIFY(!Frm_main->CameraOn);
    QVERIFY(!CaptureWnd);
    // CaptureWnd is null as soon as the click returns, but the surface outlives it, so its last
    // message can still be read.
    QVERIFY(first);
    QCOMPARE(first->receivedMessages().size(), kStartMessages.size() + 1);
    QCOMPARE(first->receivedMessages().last(), (CapMessage{win32::WM_CAP_DRIVER_DISCONNECT, 0, 0}));
    QVERIFY(!first->isConnected());
    QTRY_VERIFY(!first); // the stopped surface goes; the preview area shows the booth's picture again
    QTRY_COMPARE(previewPixel(), portrait);

    Frm_main->bBtnstartClick(); // start again, with a new surface
    QVERIFY(Frm_main->CameraOn);
    QVERIFY(CaptureWnd);
    QCOMPARE(CaptureWnd->receivedMessages(), kStartMessages);
    QCOMPARE(surfaces(), 1);
    QVERIFY(fixture::errors().isEmpty());
}

void TestCamera::stopAfterFailedCreationSendsNothing()
{
    capture::failNextCreation();
    Frm_main->bBtnstartClick();
    // The second click must therefore take the stop path with a null CaptureWnd.
    QVERIFY(Frm_main->CameraOn); // on, without a surface
    QVERIFY(!CaptureWnd);
    QCOMPARE(surfaces(), 0);
    Frm_main->bBtnstartClick();
    QVERIFY(!Frm_main->CameraOn);
    QCOMPARE(surfaces(), 0);
    QVERIFY(fixture::errors().isEmpty());
}

void TestCamera::startCueThatCannotBeOpened_data()
{
    QTest::addColumn<QByteArray>("cue"); // empty: no sound folder at all
    QTest::addColumn<QString>("error");
    QTest::newRow("missing") << QByteArray() << "Resource not found.";
    // The formula gives the same bytes on every run, starting 13, 151, 38.
    QByteArray noise(4096, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);
    QTest::newRow("not audio") << noise << "Could not determine type of stream.";
}

void TestCamera::startCueThatCannotBeOpened()
{
    QFETCH(QByteArray, cue);
    QFETCH(QString, error);
    fixture::makeSounds(false);
    // The file is local to this block: its destructor closes it, so the cue is written out before
    // the button is pressed.
    if (!cue.isEmpty()) {
        QDir().mkpath(fixture::folder() + QStringLiteral("/sound"));
        QFile f(fixture::folder() + QStringLiteral("/sound/UhhhYeah.wav"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(cue);
    }
    fixture::press(Frm_main->bBtnstart);
    QCOMPARE(fixture::errors(), QStringList{error});
    QVERIFY(!Frm_main->CameraOn);
    QVERIFY(!CaptureWnd);
    QCOMPARE(surfaces(), 0);
}

void TestCamera::noCameraGivesNoMessage()
{
    capture::setNoDevice();
    fixture::press(Frm_main->bBtnstart);
    QVERIFY(fixture::errors().isEmpty());
    // Unlike a cue that fails, a missing camera still leaves the button on, so the second press is
    // a stop.
    QVERIFY(Frm_main->CameraOn);
    QVERIFY(CaptureWnd);
    QVERIFY(!CaptureWnd->isConnected());     // nothing that could ever paint into it
    QCOMPARE(previewPixel(), qRgb(0, 0, 0)); // a surface without a picture
    fixture::press(Frm_main->bBtnstart);
    QVERIFY(!Frm_main->CameraOn);
    QVERIFY(fixture::errors().isEmpty());
}

FIXTURE_MAIN(TestCamera)
#include "tst_camera.moc"
