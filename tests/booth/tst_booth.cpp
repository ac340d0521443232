// The booth window as a person sees it: where its controls are, their hints and cursors, the
// overlay over the preview area, clicks on picture buttons, the keyboard and the help button.
#include "../shell/xhelpers.h"
#include "boothfixture.h"
#include "controlrows.h"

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
    void tabFollowsTheTable();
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
    controlrows::addRows(TFrm_main::controlTable());
}

void TestBooth::controls()
{
    QFETCH(int, row);
    controlrows::checkRow(Frm_main, TFrm_main::controlTable(), row);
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

void TestBooth::tabFollowsTheTable()
{
    // The glyph buttons in the order of their tab positions in the window's table.
    QList<std::pair<int, QString>> chain;
    for (const fw::Control<TFrm_main>& control : TFrm_main::controlTable())
        if (const auto* glyph = std::get_if<fw::row::GlyphButton<TFrm_main>>(&control); glyph && glyph->tab)
            chain.append({glyph->tab, QString::fromUtf8(glyph->name)});
    std::sort(chain.begin(), chain.end());
    QVERIFY(chain.size() == 3);
    QVERIFY(Frm_main->BtnSaveAs->isVisible()); // shown by the shot before
    // Tab through Qt's own key handling; the window's focus child follows whether or not the
    // window is active at that moment.
    Frm_main->findChild<QWidget*>(chain.first().second)->setFocus();
    for (qsizetype i = 1; i <= chain.size(); ++i) {
        QTest::keyClick(Frm_main->focusWidget(), Qt::Key_Tab);
        QCOMPARE(Frm_main->focusWidget()->objectName(), chain[i % chain.size()].second);
    }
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
