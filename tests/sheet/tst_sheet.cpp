// The photo sheet: slots filling with the shots, the slot cursor, the marker and the counter,
// picking a slot by click or drag, the back button, and the placeholders.
#include "../booth/boothfixture.h"
#include "../booth/controlrows.h"
#include "../shell/xhelpers.h"

#include "shell/framework/widgets/controls.h"
#include "shell/framework/widgets/glyphbutton.h"
#include "shell/framework/widgets/imagecontrol.h"
#include "shell/framework/widgets/linklabel.h"

#include <QDrag>
#include <QFrame>
#include <QLabel>
#include <QMimeData>
#include <QProcess>
#include <QtTest>

#include <xcb/xfixes.h>

#include <cstdlib>
#include <functional>

// The filledSlots column of flows() carries this type through Qt's meta-type system. The macro has
// to stand at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(QList<int>)

namespace {

// Tells a shot from a placeholder by size alone: shots are 240 x 180, placeholders 150 x 120 or
// 225 x 168. Which shot is in the slot is not checked.
bool filled(int slot)
{
    return Frm_Images->SlotImages[slot]->picture().image().size() == QSize(240, 180);
}

// The offset counts from the slot's top-left corner; the default (40, 40) lies inside both slot
// sizes.
QPoint slotOnScreen(int slot, QPoint offset = QPoint(40, 40))
{
    return Frm_Images->mapToGlobal(Frm_Images->SlotImages[slot]->pos() + offset);
}

// A real drag through the X server: press on `from`, move, release on `to`.
void dragOnScreen(QPoint from, QPoint to)
{
    xtest::flush();
    QProcess xdo;
    // Started without blocking, so that this process keeps handling events while the button is
    // held. The pointer first lands 3 pixels off the target and then moves onto it, which gives a
    // second motion at the end of the drag before the release.
    xdo.start(QStringLiteral("xdotool"),
              {"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1", "sleep", "0.3",
               "mousemove", QString::number(to.x() + 3), QString::number(to.y() + 3), "sleep", "0.2", "mousemove",
               QString::number(to.x()), QString::number(to.y()), "sleep", "0.3", "mouseup", "1"});
    // A failed check in here returns from this helper only: the test is marked as failed, but its
    // caller runs on.
    QTRY_VERIFY_WITH_TIMEOUT(xdo.state() == QProcess::NotRunning, xtest::kSlowMs);
    xtest::ClickProbe probe;
    QVERIFY(probe.sync()); // the whole drag has been handled
}

// The cursor the X server shows now, as the XFixes extension reports it.
struct CursorImage
{
    QPoint pointer;
    QSize size;
    QPoint hotSpot;
    QList<quint32> pixels;
};

CursorImage cursorOnScreen()
{
    xcb_connection_t* c = xtest::connection();
    // XFixes wants the client to state its version before it sends other requests. Only the
    // exchange matters, so the reply is freed unread.
    free(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, XCB_XFIXES_MAJOR_VERSION, 0), nullptr));
    CursorImage image;
    xcb_xfixes_get_cursor_image_reply_t* reply =
        xcb_xfixes_get_cursor_image_reply(c, xcb_xfixes_get_cursor_image(c), nullptr);
    // Without a reply the image keeps its defaults, with an empty size. Two such images compare
    // equal, so a caller has to check the size of its reference.
    if (!reply)
        return image;
    image.pointer = QPoint(reply->x, reply->y);
    image.size = QSize(reply->width, reply->height);
    image.hotSpot = QPoint(reply->xhot, reply->yhot);
    const uint32_t* pixels = xcb_xfixes_get_cursor_image_cursor_image(reply);
    // The pixel pointer points into the reply, so the values are copied out before the reply is
    // freed.
    image.pixels = QList<quint32>(pixels, pixels + xcb_xfixes_get_cursor_image_cursor_image_length(reply));
    free(reply);
    return image;
}

// Blocks until xdotool has exited, and events caused by the move are handled only once the caller
// is back in an event loop. Callers therefore wait for a condition afterwards.
void moveMouse(QPoint to)
{
    xtest::flush();
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QString::number(to.x()), QString::number(to.y())});
}

// Takes the xdotool command itself, "mousedown" or "mouseup", and applies it to button 1. Keeping
// press and release apart lets a test look at the screen in the middle of a drag.
void mouseButton(const QString& upOrDown)
{
    xtest::flush();
    QProcess::execute(QStringLiteral("xdotool"), {upOrDown, QStringLiteral("1")});
}

// A drag has begun: it shows a cursor of its own over every window of the program.
bool dragBegun()
{
    // Any override cursor counts, whoever set it. The tests also use the opposite result as the
    // sign that a drag is over.
    return QGuiApplication::overrideCursor() != nullptr;
}

// `ready` is asked again on every timer tick until it holds, so it should be cheap and free of
// side effects; `act` then runs once.
struct Step
{
    std::function<bool()> ready;
    std::function<void()> act;
};

// Runs each step once its condition holds, in order, from a timer: a drag may run an event loop of
// its own until the button is released, and the steps then run inside it. True once all have run.
bool runSteps(const QList<Step>& steps)
{
    qsizetype next = 0;
    QTimer driver;
    driver.setInterval(10);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        // One tick runs at most one step. The index goes up before `act` is called, so the step is
        // already counted if `act` runs an event loop.
        if (next < steps.size() && steps[next].ready())
            steps[next++].act();
    });
    driver.start();
    // This wait cannot return, not even on its timeout, while a drag runs its own loop inside it.
    // A list that presses the button must therefore also end the drag.
    return QTest::qWaitFor([&] { return next == steps.size(); }, xtest::kSlowMs);
}

// Starts a drag whose source is a plain label, not an image control.
class LabelDragSource : public QLabel
{
protected:
    // The drag starts on the press itself, without waiting for movement, and exec() returns when
    // it is over. setMimeData() passes ownership of the data to the drag.
    void mousePressEvent(QMouseEvent*) override
    {
        QDrag drag(this);
        auto* mime = new QMimeData;
        mime->setText(QStringLiteral("not a slot"));
        drag.setMimeData(mime);
        drag.exec(Qt::MoveAction | Qt::CopyAction);
    }
};

} // namespace

// All tests work on the same running booth through its global forms. initTestCase() starts it
// once, and init() puts slots, counter, marker and panel back before each test function and each
// data row, so anything else a test changes it has to restore itself.
class TestSheet : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void panelControls_data();
    void panelControls();
    void rulesShowWhole_data();
    void rulesShowWhole();
    void placeholders();
    void flows_data();
    void flows();
    void clickOnSlotPicksIt();
    void dragMakesTheDraggedSlotCurrent();
    void dragFromSomethingElseIsRefused();
    void dragShowsTheHand();
    void escapeCancelsTheDrag();
    void markerShowsOnlyTheSoftEdge();

private:
    // The slot pictures as they were right after the start; init() puts them back over any shots.
    std::array<fw::Picture, TFrm_Images::kSlotCount> m_placeholders;
};

void TestSheet::initTestCase()
{
    fixture::makeCatalogue(fixture::range(1, 176));
    fixture::startBooth();
    // Must run before the first shot, because from then on a slot may hold a shot instead of its
    // placeholder.
    for (int i = 0; i < TFrm_Images::kSlotCount; ++i)
        m_placeholders[i] = Frm_Images->SlotImages[i]->picture();
}

void TestSheet::init()
{
    fixture::errors().clear();
    for (int i = 0; i < TFrm_Images::kSlotCount; ++i)
        Frm_Images->SlotImages[i]->setPicture(m_placeholders[i]);
    Frm_Images->CurrentSlot = 0;
    // This text has a space after the first character, unlike the counter texts expected after a
    // shot, such as "第2 张". A row that expects the spaced text thus shows that nothing rewrote the
    // counter.
    Frm_main->LabNum->setText(QStringLiteral("第 1 张"));
    frm_select->hide();
    // The size needs resetting as well as the place: a pick of a large slot leaves the marker at
    // 225 x 168, and later rows expect 150 x 120 without a pick of their own.
    frm_select->setBounds(0, 0, 150, 120);
    Frm_Images->hide();
}

void TestSheet::panelControls_data()
{
    controlrows::addRows(TFrm_Images::controlTable());
}

void TestSheet::panelControls()
{
    QFETCH(int, row);
    controlrows::checkRow(Frm_Images, TFrm_Images::controlTable(), row);
    // The row's tag doubles as the control's object name. The cast gives null for other kinds of
    // control, which skips the background check.
    QObject* control = Frm_Images->findChild<QObject*>(QTest::currentDataTag(), Qt::FindDirectChildrenOnly);
    if (auto* link = qobject_cast<fw::LinkLabel*>(control))
        QCOMPARE(link->palette().color(QPalette::Window), QColor(0xFF, 0xFB, 0xF0));
    // The slots were created after the fixed controls, so they lie above the background.
    QVERIFY(Frm_Images->children().indexOf(Frm_Images->SlotImages[0]) >
            Frm_Images->children().indexOf(Frm_Images->Image_back));
}

void TestSheet::rulesShowWhole_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("vertical, beside the slots") << "Panel1";
    QTest::newRow("horizontal, across slot 9's edge and the logo") << "Panel2";
}

void TestSheet::rulesShowWhole()
{
    QFETCH(QString, name);
    // A direct child has its geometry in panel coordinates, the same ones in which clientPixels()
    // is asked for the area.
    auto* rule = Frm_Images->findChild<QFrame*>(name, Qt::FindDirectChildrenOnly);
    QVERIFY(rule);
    const QRect geometry = rule->geometry();
    const QRgb colour = rule->palette().color(QPalette::Window).rgb();
    // What the panel paints along the rule: the rule's colour everywhere, nothing above it.
    const QImage drawn = Frm_Images->clientPixels(geometry);
    // Checked first, because the loops over a smaller image would test fewer pixels and still
    // pass.
    QCOMPARE(drawn.size(), geometry.size());
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            QVERIFY2(drawn.pixel(x, y) == colour,
                     qPrintable(QStringLiteral("covered at (%1, %2)").arg(geometry.x() + x).arg(geometry.y() + y)));
}

void TestSheet::placeholders()
{
    const int sizes[][2] = {{150, 120}, {225, 168}};
    for (int i = 0; i < TFrm_Images::kSlotCount; ++i) {
        const QImage image = Frm_Images->SlotImages[i]->picture().image();
        // Indexes 9 and 10, the last two slots, are the large ones.
        const int* size = sizes[i >= 9 ? 1 : 0];
        QCOMPARE(image.size(), QSize(size[0], size[1]));
        QCOMPARE(image.pixel(0, 0), qRgb(0, 255, 0));
        QCOMPARE(image.pixel(size[0] / 2, size[1] / 2), qRgb(255, 255, 255));
        // Hints count from 0, so the first slot has the hint "0".
        QCOMPARE(Frm_Images->SlotImages[i]->hint(), QString::number(i));
        QCOMPARE(Frm_Images->SlotImages[i]->geometry(),
                 QRect(Frm_Images->Stations[i]->Left, Frm_Images->Stations[i]->Top, Frm_Images->Stations[i]->Width,
                       Frm_Images->Stations[i]->Height));
        // Counts dark pixels in the 14 x 14 square at (10, 10). This shows that something is
        // written there, not which number it is.
        int dark = 0;
        for (int y = 10; y < 24; ++y)
            for (int x = 10; x < 24; ++x)
                dark += qGray(image.pixel(x, y)) < 100;
        QVERIFY2(dark > 4, "the slot number is drawn at (10, 10)");
    }
}

void TestSheet::flows_data()
{
    // Slot numbers in the actions count from 0, while the row names and the counter count from 1:
    // P3 picks slot 4.
    QTest::addColumn<QString>("actions"); // S shot, P<n> pick slot n, B back button
    QTest::addColumn<int>("currentSlot");
    QTest::addColumn<QString>("counter");
    QTest::addColumn<bool>("panelShown");
    QTest::addColumn<QList<int>>("filledSlots");
    QTest::addColumn<int>("markerSlot"); // the slot whose position the marker has
    QTest::addColumn<QSize>("markerSize");
    QTest::addColumn<bool>("markerShown");

    const QString ten = QStringLiteral("S S S S S S S S S S");
    QList<int> first10, all11;
    for (int i = 0; i < 10; ++i)
        first10 << i;
    all11 = first10;
    all11 << 10;
    // Each shot fills the current slot and moves on by one, so ten shots fill 0 to 9 and end on
    // 10. The hidden marker follows to slot 11 but keeps its size of 150 x 120, as only a pick
    // changes that.
    QTest::newRow("ten shots") << ten << 10 << "第11 张" << false << first10 << 10 << QSize(150, 120) << false;
    // The eleventh shot fills index 10, the last one, so the current slot and the counter stay
    // where they are.
    QTest::newRow("eleven shots open the panel")
        << ten + " S" << 10 << "第11 张" << true << all11 << 10 << QSize(150, 120) << false;
    // The back button hides the panel in between, so finding it shown at the end proves that the
    // twelfth shot opened it again.
    QTest::newRow("more shots overwrite slot 11 and open it again")
        << ten + " S B S" << 10 << "第11 张" << true << all11 << 10 << QSize(150, 120) << false;
    // P3 makes index 3 current, the shot fills it and moves on to 4, and the counter shows 4 + 1 =
    // 5. The panel is shown because the pick action opened it.
    QTest::newRow("pick slot 4, then shoot")
        << "P3 S" << 4 << "第5 张" << true << QList<int>{3} << 4 << QSize(150, 120) << true;
    // From index 9 the shot moves on to 10, and the marker goes along with the large size it got
    // from the pick.
    QTest::newRow("pick a large slot, then shoot")
        << "P9 S" << 10 << "第11 张" << true << QList<int>{9} << 10 << QSize(225, 168) << true;
    // The shot sets the counter to 2. The pick then moves the current slot to 7 and leaves the
    // counter alone.
    QTest::newRow("pick does not change the counter")
        << "S P7" << 7 << "第2 张" << true << QList<int>{0} << 7 << QSize(150, 120) << true;
    // Going back hides the panel and the marker, but the picked slot stays current.
    QTest::newRow("back button") << "P2 B" << 2 << "第 1 张" << false << QList<int>{} << 2 << QSize(150, 120) << false;
}

void TestSheet::flows()
{
    QFETCH(QString, actions);
    QFETCH(int, currentSlot);
    QFETCH(QString, counter);
    QFETCH(bool, panelShown);
    QFETCH(QList<int>, filledSlots);
    QFETCH(int, markerSlot);
    QFETCH(QSize, markerSize);
    QFETCH(bool, markerShown);

    for (const QString& action : actions.split(u' ', Qt::SkipEmptyParts)) {
        if (action == QLatin1String("S")) {
            fixture::shoot();
        } else if (action == QLatin1String("B")) {
            Frm_Images->RzShapeButton1->click();
        } else {
            Frm_Images->show();
            // Whatever is not S or B ends up here as a pick. The text after the first letter is
            // the index, so two digits work too, and text that is no number gives 0.
            auto* slot = Frm_Images->SlotImages[action.mid(1).toInt()];
            // A click on a slot is a drag dropped on itself. Calling the handler directly gives
            // the same pick without the X server.
            Frm_Images->ImagesDragDrop(slot, slot);
        }
    }
    QCOMPARE(Frm_Images->CurrentSlot, currentSlot);
    QCOMPARE(Frm_main->LabNum->text(), counter);
    QCOMPARE(Frm_Images->isVisible(), panelShown);
    // Compares in both directions: a listed slot must hold a shot, and one that is not listed must
    // still have its placeholder.
    for (int i = 0; i < TFrm_Images::kSlotCount; ++i)
        QVERIFY2(filled(i) == filledSlots.contains(i), qPrintable(QString::number(i)));
    const auto* marked = Frm_Images->SlotImages[markerSlot];
    // The marker is placed in the panel's parent coordinates, so the panel's own position is added
    // to that of the slot.
    QCOMPARE(frm_select->pos(), marked->pos() + Frm_Images->pos());
    QCOMPARE(frm_select->size(), markerSize);
    QCOMPARE(frm_select->isVisible(), markerShown);
    QVERIFY(fixture::errors().isEmpty());
}

void TestSheet::clickOnSlotPicksIt()
{
    Frm_main->Btnshow->click();
    QVERIFY(xtest::waitExposed(Frm_Images));
    const QPoint at = slotOnScreen(6);
    xtest::click(at.x(), at.y()); // a drag dropped on itself
    QTRY_COMPARE(Frm_Images->CurrentSlot, 6);
    QTRY_VERIFY(frm_select->isVisible());
    QCOMPARE(frm_select->geometry(), QRect(Frm_Images->pos() + Frm_Images->SlotImages[6]->pos(), QSize(150, 120)));
    QVERIFY(xtest::stackIndex(frm_select) > xtest::stackIndex(Frm_Images)); // in front of the panel
}

void TestSheet::dragMakesTheDraggedSlotCurrent()
{
    Frm_Images->show();
    QVERIFY(xtest::waitExposed(Frm_Images));
    // Source and target differ, so the result tells which of them is picked: 1 is the slot
    // dragged, 9 the one it is dropped on.
    dragOnScreen(slotOnScreen(1), slotOnScreen(9));
    QTRY_COMPARE(Frm_Images->CurrentSlot, 1);
    QTRY_VERIFY(frm_select->isVisible());
    QCOMPARE(frm_select->pos(), Frm_Images->pos() + Frm_Images->SlotImages[1]->pos());
}

void TestSheet::dragFromSomethingElseIsRefused()
{
    // The handler is asked directly first: a foreign widget and a null source are refused, a slot
    // is accepted. The real drag below then checks that a refusal also prevents the drop.
    QVERIFY(!Frm_Images->ImagesDragOver(Frm_main->LabNum));
    QVERIFY(!Frm_Images->ImagesDragOver(nullptr));
    QVERIFY(Frm_Images->ImagesDragOver(Frm_Images->SlotImages[0]));

    Frm_Images->show();
    QVERIFY(xtest::waitExposed(Frm_Images));
    LabelDragSource source;
    source.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    source.setText(QStringLiteral("drag me"));
    // The drag below starts at (1000, 720), which is (50, 20) inside this window.
    source.setGeometry(950, 700, 120, 40);
    source.show();
    QVERIFY(xtest::waitExposed(&source));
    // Neither the reset value 0 nor the target 5, so a change to either would show.
    Frm_Images->CurrentSlot = 2;
    dragOnScreen(QPoint(1000, 720), slotOnScreen(5));
    // No retry is needed: dragOnScreen() returns only after the whole drag has been handled, so a
    // wrong pick would already be visible.
    QCOMPARE(Frm_Images->CurrentSlot, 2);
    QVERIFY(!frm_select->isVisible());
}

void TestSheet::dragShowsTheHand()
{
    // The hand as the booth shows it anywhere: on a plain window with the hand cursor.
    QWidget plain;
    plain.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    plain.setGeometry(1100, 800, 60, 60);
    plain.setCursor(Qt::PointingHandCursor);
    plain.show();
    QVERIFY(xtest::waitExposed(&plain));
    const QPoint onPlain = plain.mapToGlobal(QPoint(30, 30));
    moveMouse(onPlain);
    CursorImage hand;
    // The assignment inside the condition keeps the last cursor read, so `hand` is the one
    // reported with the pointer at this place.
    QTRY_VERIFY_WITH_TIMEOUT((hand = cursorOnScreen()).pointer == onPlain, xtest::kSlowMs);
    // Guards the comparisons below, which would also pass if every cursor read had failed.
    QVERIFY(!hand.size.isEmpty());
    plain.hide();

    // A real drag of slot 2 onto slot 10.
    Frm_Images->show();
    QVERIFY(xtest::waitExposed(Frm_Images));
    auto* target = Frm_Images->SlotImages[9];
    int asked = 0; // how often the target was asked whether it takes the drag
    target->setDragOverHandler([&](QObject* source) {
        ++asked;
        return Frm_Images->ImagesDragOver(source);
    });
    // The counting handler refers to a local, so it must be replaced on each way out, including
    // the early return of a failed check.
    const auto restore = qScopeGuard(
        [&] { target->setDragOverHandler([](QObject* source) { return Frm_Images->ImagesDragOver(source); }); });
    moveMouse(slotOnScreen(1));
    CursorImage onSource;
    CursorImage onTarget;
    int askedBefore = 0;
    QVERIFY(runSteps({
        {[] { return true; }, [] { mouseButton(QStringLiteral("mousedown")); }},
        {dragBegun,
         [&] {
             onSource = cursorOnScreen();
             // Taken before the pointer moves, so the next step waits for a question that this
             // move caused. The two positions differ, which makes sure of a motion over the
             // target.
             askedBefore = asked;
             moveMouse(slotOnScreen(9, QPoint(43, 43)));
             moveMouse(slotOnScreen(9));
         }},
        {[&] { return asked > askedBefore; }, // the move over the target has been handled
         [&] {
             onTarget = cursorOnScreen();
             mouseButton(QStringLiteral("mouseup"));
         }},
    }));
    QTRY_VERIFY_WITH_TIMEOUT(frm_select->isVisible(), xtest::kSlowMs);
    QCOMPARE(Frm_Images->CurrentSlot, 1);
    for (const CursorImage& shown : {onSource, onTarget}) {
        QCOMPARE(shown.size, hand.size);
        QCOMPARE(shown.hotSpot, hand.hotSpot);
        QVERIFY(shown.pixels == hand.pixels);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!QGuiApplication::overrideCursor(), xtest::kSlowMs); // the drag has ended
}

void TestSheet::escapeCancelsTheDrag()
{
    Frm_Images->show();
    QVERIFY(xtest::waitExposed(Frm_Images));
    // Differs from the slot pressed (3) and the one released on (7), so a pick of either would
    // show.
    Frm_Images->CurrentSlot = 2;
    moveMouse(slotOnScreen(3));
    QVERIFY(runSteps({
        {[] { return true; }, [] { mouseButton(QStringLiteral("mousedown")); }},
        {dragBegun, [] { xtest::key(QStringLiteral("Escape")); }},
        {[] { return !dragBegun(); },
         [] {
             moveMouse(slotOnScreen(7));
             mouseButton(QStringLiteral("mouseup"));
         }},
    }));
    xtest::ClickProbe probe;
    QVERIFY(probe.sync()); // the release has been handled
    QCOMPARE(Frm_Images->CurrentSlot, 2);
    QVERIFY(!frm_select->isVisible());
    QVERIFY(fixture::errors().isEmpty());
}

void TestSheet::markerShowsOnlyTheSoftEdge()
{
    Frm_Images->show();
    Frm_Images->ImagesDragDrop(Frm_Images->SlotImages[4], Frm_Images->SlotImages[4]);
    QVERIFY(xtest::waitExposed(frm_select));
    const QRegion shape = frm_select->mask();
    // The marker is 150 x 120 for this slot, so (75, 60) is its centre; the other two points lie
    // one pixel in from the left and top edges.
    QVERIFY(!shape.contains(QPoint(75, 60))); // the interior is see-through
    QVERIFY(shape.contains(QPoint(1, 60)));   // the edge shows
    QVERIFY(shape.contains(QPoint(75, 1)));
    // The frame's bottom-left colour is left undrawn wherever the stretched frame has it.
    const QImage shown = frm_select->grab().toImage();
    const QRgb key = frm_select->Image1->picture().transparentColor();
    // Pins the key colour, since the count below would also be 0 for a key that the frame never
    // contains.
    QCOMPARE(key, qRgb(0xDC, 0xF3, 0xDC));
    int keyed = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            keyed += shown.pixel(x, y) == key;
    // A single pixel of the key colour in the grabbed marker fails the test, so stretching must
    // not bring any of it into view.
    QCOMPARE(keyed, 0);
}

FIXTURE_MAIN(TestSheet)
#include "tst_sheet.moc"
