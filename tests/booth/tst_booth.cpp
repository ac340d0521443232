// The booth window as a person sees it: where its controls are, their hints and cursors, the
// overlay over the preview area, clicks on picture buttons, the keyboard and the help button.
#include "../shell/xhelpers.h"
#include "boothfixture.h"

#include "shell/framework/widgets/glyphbutton.h"
#include "shell/framework/widgets/imagecontrol.h"
#include "shell/framework/widgets/linklabel.h"

#include <QDesktopServices>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

class TestBooth : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init() { fixture::errors().clear(); }
    void controls_data();
    void controls();
    void saveButtonHiddenBeforeTheFirstShot();
    void overlayLiesExactlyOverThePreview();
    void overlayWhiteShowsThePortraitAndPassesClicks();
    void pictureButtonClicks();
    void keyboardReachesOnlyGlyphButtons();
    void helpButton();
    void closeButtonPlaysItsCueAndEndsTheProgram(); // last: the booth is gone afterwards
};

void TestBooth::initTestCase()
{
    fixture::makeCatalogue(fixture::range(1, 176));
    fixture::startBooth();
    QVERIFY(fixture::errors().isEmpty());
}

void TestBooth::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<int>("cursor");
    const int hand = Qt::PointingHandCursor;
    const int arrow = Qt::ArrowCursor;
    QTest::newRow("Image_back") << "Image_back" << QRect(0, 0, 613, 446) << "" << arrow;
    QTest::newRow("Image_people") << "Image_people" << QRect(25, 25, 240, 180) << "" << arrow;
    QTest::newRow("image_getpic") << "image_getpic" << QRect(336, 24, 240, 180) << "" << arrow;
    QTest::newRow("Btnleft") << "Btnleft" << QRect(24, 224, 76, 92) << "向后" << hand;
    QTest::newRow("btn_setpic") << "btn_setpic" << QRect(96, 216, 100, 108) << "拍照" << hand;
    QTest::newRow("Btnright") << "Btnright" << QRect(192, 224, 76, 92) << "向前" << hand;
    QTest::newRow("bBtnstart") << "bBtnstart" << QRect(104, 328, 84, 84) << "打开摄像头" << hand;
    QTest::newRow("BBtnclose") << "BBtnclose" << QRect(488, 328, 92, 84) << "" << hand;
    QTest::newRow("RzBitBtn1") << "RzBitBtn1" << QRect(336, 208, 30, 25) << "帮助" << hand;
    QTest::newRow("Btnshow") << "Btnshow" << QRect(368, 208, 30, 25) << "打开照片组面板" << hand;
    QTest::newRow("BtnSaveAs") << "BtnSaveAs" << QRect(400, 208, 30, 25) << "另存照片" << hand;
    QTest::newRow("LabNum") << "LabNum" << QRect(528, 216, 49, 13) << "" << arrow;
    QTest::newRow("RzURLLabel1") << "RzURLLabel1" << QRect(16, 416, 114, 13) << "" << hand;
}

void TestBooth::controls()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, hint);
    QFETCH(int, cursor);
    auto* control = Frm_main->findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(), geometry);
    QCOMPARE(int(control->cursor().shape()), cursor);
    // Picture buttons and images show their own hint; every other control shows Qt's tool tip.
    QString shown = control->toolTip();
    if (auto* button = qobject_cast<fw::ShapeButton*>(control))
        shown = button->hint();
    else if (auto* image = qobject_cast<fw::ImageControl*>(control))
        shown = image->hint();
    QCOMPARE(shown, hint);
}

void TestBooth::saveButtonHiddenBeforeTheFirstShot()
{
    QVERIFY(!Frm_main->BtnSaveAs->isVisible());
    QCOMPARE(Frm_main->LabNum->text(), QStringLiteral("第 1 张"));
    // The result image shows the frame picture until the first shot.
    QCOMPARE(Frm_main->image_getpic->picture().image(), fw::artPicture(QStringLiteral("frame.png")).image());
}

void TestBooth::overlayLiesExactlyOverThePreview()
{
    QVERIFY(frm_border->isVisible());
    const QPoint previewOnScreen = Frm_main->mapToGlobal(Frm_main->Image_people->pos());
    const QPoint borderOnScreen = frm_border->mapToGlobal(frm_border->Image_border->pos());
    QCOMPARE(borderOnScreen, previewOnScreen);
    QCOMPARE(frm_border->Image_border->size(), Frm_main->Image_people->size());
    QCOMPARE(frm_border->size(), QSize(241, 181));
    QVERIFY(xtest::stackIndex(frm_border) > xtest::stackIndex(Frm_main));
}

void TestBooth::overlayWhiteShowsThePortraitAndPassesClicks()
{
    fixture::makeCatalogue({176});
    frm_border->FormCreate();
    // The border's window is white: there the overlay is not part of what the screen shows.
    QVERIFY(!frm_border->mask().contains(QPoint(120, 90)));
    QVERIFY(frm_border->mask().contains(QPoint(5, 5)));
    QVERIFY(frm_border->mask().contains(QPoint(240, 180))); // the background line along the edges
    QVERIFY(frm_border->isVisible());

    int clicks = 0;
    auto counter = connect(Frm_main->Image_people, &fw::ImageControl::clicked, this, [&] { ++clicks; });
    const QPoint centre = Frm_main->mapToGlobal(QPoint(25 + 120, 25 + 90));
    xtest::click(centre.x(), centre.y()); // through the white: reaches the preview image
    QTRY_COMPARE(clicks, 1);
    const QPoint frame = Frm_main->mapToGlobal(QPoint(25 + 5, 25 + 5));
    xtest::click(frame.x(), frame.y()); // on the frame: the overlay takes it
    xtest::ClickProbe probe;
    QVERIFY(probe.sync()); // the click on the frame has been handled
    QCOMPARE(clicks, 1);
    disconnect(counter);

    // A click on the result image places and shows the overlay again.
    frm_border->hide();
    const QPoint result = Frm_main->mapToGlobal(QPoint(336 + 120, 24 + 90));
    xtest::click(result.x(), result.y());
    QTRY_VERIFY(frm_border->isVisible());
    QCOMPARE(frm_border->pos(), Frm_main->pos() + QPoint(25, 25));
}

void TestBooth::pictureButtonClicks()
{
    fixture::makeCatalogue(fixture::range(1, 176));
    frm_border->BorderIndex = 100;
    frm_border->LoadBorder();
    Frm_main->Direction = 0;
    fw::ShapeButton* left = Frm_main->Btnleft;
    // A transparent corner of the button's picture goes to what lies beneath: nothing happens.
    const QPoint corner = Frm_main->mapToGlobal(left->pos() + QPoint(1, 1));
    QVERIFY(!left->isOnShape(QPoint(1, 1)));
    xtest::click(corner.x(), corner.y());
    xtest::ClickProbe probe;
    QVERIFY(probe.sync());
    QCOMPARE(frm_border->BorderIndex, 100);
    // A point on the shape runs the handler.
    QPoint onShape;
    for (int y = 40; y < 50 && onShape.isNull(); ++y)
        for (int x = 30; x < 45 && onShape.isNull(); ++x)
            if (left->isOnShape(QPoint(x, y)))
                onShape = QPoint(x, y);
    QVERIFY(!onShape.isNull());
    const QPoint target = Frm_main->mapToGlobal(left->pos() + onShape);
    xtest::click(target.x(), target.y());
    QTRY_COMPARE(frm_border->BorderIndex, 99);
    QCOMPARE(Frm_main->Direction, 1);
}

void TestBooth::keyboardReachesOnlyGlyphButtons()
{
    for (auto* w : Frm_main->findChildren<QWidget*>()) {
        if (w->focusPolicy() != Qt::NoFocus)
            QVERIFY2(qobject_cast<fw::GlyphButton*>(w), qPrintable(w->objectName()));
    }
    // Space presses the focused glyph button: at start it opens the photo sheet panel.
    QTRY_COMPARE(QApplication::activeWindow(), Frm_main);
    QVERIFY(Frm_main->Btnshow->hasFocus());
    xtest::key(QStringLiteral("space"));
    QTRY_VERIFY(Frm_Images->isVisible());
    Frm_Images->hide();

    // After a shot the compositor has come and gone: the keyboard still reaches the booth.
    fixture::shoot();
    QTRY_COMPARE(QApplication::activeWindow(), Frm_main);
    Frm_main->Btnshow->setFocus();
    xtest::key(QStringLiteral("Return"));
    QTRY_VERIFY(Frm_Images->isVisible());
    Frm_Images->hide();
    QTRY_COMPARE(QApplication::activeWindow(), Frm_main);
}

void TestBooth::helpButton()
{
    xtest::UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    QTemporaryDir dir;
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir.path());

    Frm_main->RzBitBtn1->click(); // no help.chm here: nothing at all
    QVERIFY(recorder.urls.isEmpty());
    QVERIFY(fixture::errors().isEmpty());
    QVERIFY(!QApplication::activeModalWidget());

    QFile help(dir.filePath(QStringLiteral("help.chm")));
    QVERIFY(help.open(QIODevice::WriteOnly));
    help.write("ITSF");
    help.close();
    Frm_main->RzBitBtn1->click(); // found in the current directory, not in the program folder
    QCOMPARE(recorder.urls, QList<QUrl>{QUrl::fromLocalFile(dir.filePath(QStringLiteral("help.chm")))});

    QDir::setCurrent(before);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

void TestBooth::closeButtonPlaysItsCueAndEndsTheProgram()
{
    Frm_Images->show();
    // A shot is pressed just before: its 10 ms tick must not outlive the booth's compositor.
    QTimer::singleShot(0, Frm_main, [] {
        Frm_main->btn_setpicClick();
        fixture::press(Frm_main->BBtnclose);
    });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, this, [] { QCoreApplication::exit(1); });
    watchdog.start(fixture::kSlowMs);
    QCOMPARE(fw::Application::instance()->run(), 0);
    QCOMPARE(Frm_main->SoundPath, ProgramFolder() + QStringLiteral("sound/clickerx.wav"));
    QVERIFY(!Frm_main->isVisible());
    QVERIFY(!Frm_main->Compositor);
    QVERIFY(!Frm_main->Timer1->enabled());
    // Timers come in the order they are due: once this one has come, the shot's tick would have too.
    bool later = false;
    QTimer::singleShot(2 * Frm_main->Timer1->interval(), Qt::PreciseTimer, this, [&] { later = true; });
    QTRY_VERIFY_WITH_TIMEOUT(later, fixture::kSlowMs);
}

FIXTURE_MAIN(TestBooth)
#include "tst_booth.moc"
