// Controls of the framework: picture buttons and their shape, hints as tool tips and names, glyph
// buttons and the keyboard, link labels, the canvas, image drawing, the timer and the save dialog.
#include "xhelpers.h"

#include "shell/framework/widgets/canvas.h"
#include "shell/framework/widgets/controls.h"
#include "shell/framework/widgets/errorreport.h"
#include "shell/framework/widgets/form.h"
#include "shell/framework/widgets/glyphbutton.h"
#include "shell/framework/widgets/imagecontrol.h"
#include "shell/framework/widgets/linklabel.h"
#include "shell/framework/widgets/savepicturedialog.h"
#include "shell/framework/widgets/shapebutton.h"
#include "shell/framework/widgets/timer.h"

#include <QAccessible>
#include <QDesktopServices>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QtTest>

namespace {

// Counts the presses that reach the form itself. A press taken by a child control does not arrive
// here, so the count tells whether a click went through the control or stopped at it.
class CountingForm : public fw::Form
{
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// A white 40 × 40 picture with a red disc of radius 15 in the middle.
fw::Picture disc()
{
    // RGB32 has no alpha channel, so the corners are ordinary white pixels. Whatever lets them
    // show through or take no clicks has to go by colour, not by opacity.
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    // The tests rely on the exact edge: (20, 5) gives 0 + 225, which is not above 225, and is the
    // topmost red pixel, while (20, 4) gives 256 and stays white. Along both axes through the
    // centre the disc runs from 5 to 35.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            if ((x - 20) * (x - 20) + (y - 20) * (y - 20) <= 15 * 15)
                image.setPixel(x, y, qRgb(200, 20, 20));
    return fw::Picture(image);
}

// Two glyph buttons side by side on `form`.
std::pair<fw::GlyphButton*, fw::GlyphButton*> glyphButtons(fw::Form& form)
{
    // The form owns both buttons as their parent, so callers must not delete them. At 30 pixels
    // wide, with the second starting at 32, they leave a two-pixel gap and no pixel belongs to
    // both.
    form.setBounds(0, 0, 100, 40);
    auto* first = new fw::GlyphButton(&form);
    first->setGeometry(0, 0, 30, 25);
    auto* second = new fw::GlyphButton(&form);
    second->setGeometry(32, 0, 30, 25);
    return {first, second};
}

// A window whose every handler fails; the timer's handler stops the timer first.
class FailingWindow : public fw::Form
{
public:
    // These pointers start as null and are filled through the member pointers in kFailingControls
    // when makeControls runs. The form owns the controls.
    fw::ShapeButton* picture = nullptr;
    fw::GlyphButton* glyph = nullptr;
    fw::ImageControl* image = nullptr;
    fw::Timer* timer = nullptr;

    // Every control in the table uses this handler, so the timer must exist whichever control
    // fails. Stopping it first matters for the timer's own tick: with an interval of 0 it would
    // otherwise tick again at once, and the error would be reported more than once.
    void fail()
    {
        timer->setEnabled(false);
        throw fw::Error(QStringLiteral("The handler failed"));
    }
};

namespace row = fw::row;
// Each row ties a field of the window to a control and its handler. The picture button has a
// position but no size, as its size follows from its picture: 44 pixels wide with the disc, it
// ends before the glyph button at 50. The image starts at 100, beyond the glyph button's end at
// 80, so a click meets just one control.
const fw::Control<FailingWindow> kFailingControls[] = {
    row::PictureButton{
        .member = &FailingWindow::picture, .name = "picture", .position = {0, 0}, .handler = &FailingWindow::fail},
    row::GlyphButton{
        .member = &FailingWindow::glyph, .name = "glyph", .geometry = {50, 0, 30, 25}, .handler = &FailingWindow::fail},
    row::Image{.member = &FailingWindow::image,
               .name = "image",
               .geometry = {100, 0, 40, 40},
               .handler = &FailingWindow::fail},
    row::Timer{.member = &FailingWindow::timer, .name = "timer", .handler = &FailingWindow::fail},
};

} // namespace

// Qt Test calls each private slot as a test. A slot whose name ends in _data fills a table first,
// and the test of the same name then runs once per row, reading the columns with QFETCH. The names
// must match exactly, and so must the column names and types.
class TestControls : public QObject
{
    Q_OBJECT
private slots:
    void shapeButtonTakesOnlyItsShape();
    void shapeButtonRenderings();
    void hintsAreToolTips_data();
    void hintsAreToolTips();
    void hintNamesControl_data();
    void hintNamesControl();
    void glyphButtonRenderings_data();
    void glyphButtonRenderings();
    void glyphButtonKeyboard_data();
    void glyphButtonKeyboard();
    void linkLabelOpensCaption_data();
    void linkLabelOpensCaption();
    void placeholderCanvas();
    void transparentImageLeavesKeyUndrawn();
    void timerEnableDoesNotRestart();
    void saveDialog_data();
    void saveDialog();
    void handlerErrorShownOnce_data();
    void handlerErrorShownOnce();
};

void TestControls::shapeButtonTakesOnlyItsShape()
{
    CountingForm form;
    // The clicks below are in screen coordinates, so they add the form's origin of 200 and the
    // button's origin of 10 to a point inside the button.
    form.setBounds(200, 200, 100, 100);
    auto* button = new fw::ShapeButton(&form);
    button->setPicture(disc());
    button->move(10, 10);
    QCOMPARE(button->size(), QSize(44, 44)); // four pixels more than the picture
    int clicks = 0;
    connect(button, &fw::ShapeButton::clicked, this, [&] { ++clicks; });
    form.show();
    QVERIFY(xtest::waitExposed(&form));

    // The point is (2, 2) inside the button. It lies 18 pixels from the centre on each axis, and
    // 324 + 324 is well over 225, so it is off the disc and the press must land on the form.
    xtest::click(200 + 10 + 2, 200 + 10 + 2); // a white corner of the picture: goes beneath
    // The click takes effect through the event loop, so the test polls for the form's count. Once
    // it is 1, the event has been delivered and the zero clicks checked next mean something.
    QTRY_COMPARE(form.presses, 1);
    QCOMPARE(clicks, 0);

    xtest::click(200 + 10 + 20, 200 + 10 + 20); // the disc: the button's click
    QTRY_COMPARE(clicks, 1);
    // Still 1 from the first click: a press on the disc must not reach the form as well.
    QCOMPARE(form.presses, 1);

    QVERIFY(button->isOnShape(QPoint(20, 20)));
    QVERIFY(!button->isOnShape(QPoint(1, 1)));
    QVERIFY(!button->isOnShape(QPoint(42, 42))); // the extra four pixels show what lies beneath
}

void TestControls::shapeButtonRenderings()
{
    fw::Form form;
    form.setBounds(0, 0, 100, 100);
    auto* button = new fw::ShapeButton(&form);
    button->setPicture(disc());
    form.show();
    QVERIFY(xtest::waitExposed(&form));
    const QImage up = button->grab().toImage();
    QCOMPARE(QColor(up.pixel(20, 20)), QColor(200, 20, 20));
    // The picture is pure white at this point, one pixel above the disc's top. A value of FE
    // instead of FF therefore shows that the button drew its outline there and not the picture's
    // own pixel.
    QCOMPARE(QColor(up.pixel(20, 4)), QColor(0xFE, 0xFE, 0xFE)); // outline just outside the disc

    // The press and the release are sent separately so that the button can be grabbed while it is
    // held down.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(20, 20));
    QVERIFY(button->isDown());
    const QImage down = button->grab().toImage();
    QCOMPARE(QColor(down.pixel(21, 6)), QColor(200, 20, 20)); // the top of the disc, one pixel down
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(20, 20));
    QVERIFY(!button->isDown());
}

void TestControls::hintsAreToolTips_data()
{
    QTest::addColumn<QString>("kind"); // "shape" or "image"
    QTest::addColumn<bool>("showHint");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("shown");
    QTest::newRow("picture button, on the shape") << "shape" << true << QPoint(20, 20) << true;
    // The ring is drawn by the button but does not belong to its shape. A tip that went by what is
    // painted, and not by the shape, would fail here.
    QTest::newRow("picture button, on the outline ring") << "shape" << true << QPoint(20, 4) << false;
    QTest::newRow("picture button, transparent corner") << "shape" << true << QPoint(1, 1) << false;
    // The widget is 44 pixels wide and the picture 40, so (42, 42) is inside the widget but
    // outside the picture.
    QTest::newRow("picture button, the extra pixels") << "shape" << true << QPoint(42, 42) << false;
    QTest::newRow("picture button, hints off") << "shape" << false << QPoint(20, 20) << false;
    // An image has no shape of its own: its white corner shows the hint like the rest of its area.
    QTest::newRow("image, hint shown") << "image" << true << QPoint(1, 1) << true;
    QTest::newRow("image, hint kept as a mark") << "image" << false << QPoint(20, 20) << false;
}

void TestControls::hintsAreToolTips()
{
    QFETCH(QString, kind);
    QFETCH(bool, showHint);
    QFETCH(QPoint, at);
    QFETCH(bool, shown);
    fw::Form form;
    form.setBounds(100, 100, 100, 100);
    QWidget* control = nullptr;
    const QString hint = QStringLiteral("拍照");
    if (kind == QLatin1String("shape")) {
        auto* button = new fw::ShapeButton(&form);
        button->setPicture(disc());
        button->setHint(hint);
        button->setShowHint(showHint);
        QCOMPARE(button->hint(), hint); // kept, shown or not
        control = button;
    } else {
        auto* image = new fw::ImageControl(&form);
        // The same 44 × 44 as the picture button takes by itself, so the points of the table lie
        // inside either control.
        image->setGeometry(0, 0, 44, 44);
        image->setPicture(disc());
        image->setHint(hint);
        image->setShowHint(showHint);
        QCOMPARE(image->hint(), hint); // still there for whoever reads the mark
        control = image;
    }
    form.show();
    QVERIFY(xtest::waitExposed(&form));
    QToolTip::hideText();
    // The tool tip event is made by hand and delivered synchronously, so the test needs no real
    // pointer and no hover delay. It carries the point twice, relative to the control and on the
    // screen.
    QHelpEvent help(QEvent::ToolTip, at, control->mapToGlobal(at));
    QApplication::sendEvent(control, &help);
    QCOMPARE(QToolTip::isVisible(), shown);
    // The text is checked along with the visibility, so a refused tip must leave no text behind
    // either.
    QCOMPARE(QToolTip::text(), shown ? hint : QString());
    QToolTip::hideText();
}

void TestControls::hintNamesControl_data()
{
    QTest::addColumn<QString>("kind"); // "shape", "glyph" or "image"
    QTest::addColumn<bool>("showHint");
    QTest::addColumn<QString>("givenName"); // set before the hint changes; empty: none
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description"); // the shown hint, unless it only repeats the name
    QTest::newRow("picture button") << "shape" << true << ""
                                    << "向前"
                                    << "";
    // For a picture button, hiding the hint only takes away the tool tip: the hint still names the
    // control. The image differs, as its row with the hint not shown expects no name at all.
    QTest::newRow("picture button, hints off") << "shape" << false << ""
                                               << "向前"
                                               << "";
    // Once another name is given, the hint no longer repeats it and becomes the description.
    QTest::newRow("picture button, given name") << "shape" << true << "关闭"
                                                << "关闭"
                                                << "向前";
    // Glyph buttons are given no show-hint setting by the test, so the flag in their rows has no
    // effect.
    QTest::newRow("glyph button") << "glyph" << true << ""
                                  << "向前"
                                  << "";
    QTest::newRow("glyph button, given name") << "glyph" << true << "帮助"
                                              << "帮助"
                                              << "向前";
    QTest::newRow("image") << "image" << true << ""
                           << "向前"
                           << "";
    QTest::newRow("image, hint not shown") << "image" << false << ""
                                           << ""
                                           << "";
    // With the hint not shown, an image exposes it neither as name nor as description, even when a
    // given name leaves the description free.
    QTest::newRow("image, given name") << "image" << false << "第 1 张"
                                       << "第 1 张"
                                       << "";
    QTest::newRow("image, given name, hint shown") << "image" << true << "第 1 张"
                                                   << "第 1 张"
                                                   << "向前";
}

void TestControls::hintNamesControl()
{
    QFETCH(QString, kind);
    QFETCH(bool, showHint);
    QFETCH(QString, givenName);
    QFETCH(QString, name);
    QFETCH(QString, description);
    // The hint changes after the first one, as a window's layout may: the name follows it unless
    // another name was given.
    const auto setHint = [&](QWidget* control, const QString& hint) {
        if (auto* button = qobject_cast<fw::ShapeButton*>(control)) {
            button->setHint(hint);
            button->setShowHint(showHint);
        } else if (auto* glyph = qobject_cast<fw::GlyphButton*>(control)) {
            glyph->setHint(hint);
        } else if (auto* image = qobject_cast<fw::ImageControl*>(control)) {
            image->setHint(hint);
            image->setShowHint(showHint);
        }
    };
    std::unique_ptr<QWidget> control;
    if (kind == QLatin1String("shape"))
        control = std::make_unique<fw::ShapeButton>();
    else if (kind == QLatin1String("glyph"))
        control = std::make_unique<fw::GlyphButton>();
    else
        control = std::make_unique<fw::ImageControl>();
    // The order of these three steps is the point of the test. The first hint sets a name of its
    // own; a given name, if any, replaces it; the second hint must then update the name only where
    // none was given. Without a given name the result is the second hint, never the first.
    setHint(control.get(), QStringLiteral("向后"));
    if (!givenName.isEmpty())
        control->setAccessibleName(givenName);
    setHint(control.get(), QStringLiteral("向前"));
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(control.get());
    QVERIFY(node);
    QCOMPARE(node->text(QAccessible::Name), name);
    QCOMPARE(node->text(QAccessible::Description), description); // a reader says each text once
    // The role tells a screen reader what kind of control this is: both kinds of button must be
    // push buttons, and the image a graphic.
    QCOMPARE(node->role(), kind == QLatin1String("image") ? QAccessible::Graphic : QAccessible::PushButton);
}

void TestControls::glyphButtonRenderings_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QColor>("frame");  // the edge pixels
    QTest::addColumn<QColor>("glyph");  // where the glyph's block begins, unpressed
    QTest::addColumn<QPoint>("offset"); // where the block begins, relative to unpressed
    const QColor face = fw::GlyphButton::faceColor();
    // The frames are the colours a shade darker, as RGB pixels.
    const QColor hot = QColor(fw::GlyphButton::hotFrameColor().darker(115).rgb());
    const QColor focus = QColor(fw::GlyphButton::focusFrameColor().darker(115).rgb());
    const QColor red(200, 20, 20);
    QTest::newRow("normal") << "normal" << face << red << QPoint(0, 0);
    QTest::newRow("under the mouse") << "hot" << hot << red << QPoint(0, 0);
    QTest::newRow("focused") << "focus" << focus << red << QPoint(0, 0);
    // Where both states apply, the mouse's frame wins over the focus frame.
    QTest::newRow("focused, under the mouse") << "focus hot" << hot << red << QPoint(0, 0);
    // A pressed button has the hot frame even without the mouse over it. Its glyph moves by (1,
    // 1), so the pixel where the block began now shows the face.
    QTest::newRow("pressed") << "down" << hot << face << QPoint(1, 1);
    // The disabled state draws the second glyph of the picture, the grey one, in the same place.
    QTest::newRow("disabled") << "disabled" << face << QColor(Qt::gray) << QPoint(0, 0);
}

void TestControls::glyphButtonRenderings()
{
    QFETCH(QString, state);
    QFETCH(QColor, frame);
    QFETCH(QColor, glyph);
    QFETCH(QPoint, offset);
    // Two 16 x 16 glyphs on white, the transparent colour: a red block and a grey one, both at (2, 2).
    QImage glyphs(32, 16, QImage::Format_RGB32);
    // The glyphs lie side by side, so the second starts at x = 16 and its block at 16 + 2 = 18.
    // Each block covers 12 × 12 pixels and leaves a white border of two pixels, which must vanish
    // through the transparent colour.
    glyphs.fill(Qt::white);
    QPainter(&glyphs).fillRect(2, 2, 12, 12, QColor(200, 20, 20));
    QPainter(&glyphs).fillRect(18, 2, 12, 12, Qt::gray);
    fw::Picture picture(glyphs);
    picture.setTransparentColor(qRgb(255, 255, 255));
    fw::Form form;
    const auto [button, other] = glyphButtons(form);
    button->setGlyph(picture);
    form.show();
    QVERIFY(xtest::waitExposed(&form));
    (state.contains(QLatin1String("focus")) ? button : other)->setFocus();
    // Focus arrives only once the window is active, so it is awaited. In states without focus, the
    // other button takes it, which keeps this one from getting it by default and drawing the focus
    // frame.
    QTRY_VERIFY(button->hasFocus() == state.contains(QLatin1String("focus")));
    if (state.contains(QLatin1String("hot"))) {
        // The hover state is set up without moving the real pointer: the attribute marks the
        // button as under the mouse, and the enter event tells it so.
        button->setAttribute(Qt::WA_UnderMouse);
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(button, &enter);
    }
    button->setDown(state == QLatin1String("down"));
    button->setEnabled(state != QLatin1String("disabled"));
    const QImage shown = button->grab().toImage();
    // One corner and one point on the top, right and bottom edges. The button is 30 × 25, so its
    // last column is 29 and its last row 24.
    for (const QPoint edge : {QPoint(0, 0), QPoint(15, 0), QPoint(29, 12), QPoint(15, 24)})
        QCOMPARE(QColor(shown.pixel(edge)), frame);
    // The glyph is centred: its block at (7 + 2, 4 + 2), one pixel further right and down while pressed.
    QCOMPARE(QColor(shown.pixel(QPoint(9, 6))), glyph);
    QCOMPARE(QColor(shown.pixel(QPoint(9, 6) + offset)),
             state == QLatin1String("disabled") ? glyph : QColor(200, 20, 20));
    // The block is 12 pixels wide, so an offset of 11 is its last pixel and 12 the first one past
    // it. When pressed, the block runs from (10, 7) to (21, 18), and (22, 19) must show the face:
    // the glyph's white border there is not drawn.
    QCOMPARE(QColor(shown.pixel(QPoint(9, 6) + offset + QPoint(11, 11))),
             state == QLatin1String("disabled") ? glyph : QColor(200, 20, 20));
    QCOMPARE(QColor(shown.pixel(QPoint(9, 6) + offset + QPoint(12, 12))), fw::GlyphButton::faceColor());
}

void TestControls::glyphButtonKeyboard_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("space") << int(Qt::Key_Space);
    QTest::newRow("enter") << int(Qt::Key_Return);
    QTest::newRow("keypad enter") << int(Qt::Key_Enter);
}

void TestControls::glyphButtonKeyboard()
{
    QFETCH(int, key);
    fw::Form form;
    const auto [first, second] = glyphButtons(form);
    int firstClicks = 0, secondClicks = 0;
    connect(first, &QAbstractButton::clicked, this, [&] { ++firstClicks; });
    connect(second, &QAbstractButton::clicked, this, [&] { ++secondClicks; });
    form.show();
    QVERIFY(xtest::waitExposed(&form));
    // The second button gets the focus so that a key acting on the form's first button, and not on
    // the focused one, would be noticed by the two counters.
    second->setFocus();
    QTRY_VERIFY(second->hasFocus());
    QTest::keyClick(second, Qt::Key(key));
    QCOMPARE(secondClicks, 1);
    QCOMPARE(firstClicks, 0);
}

void TestControls::linkLabelOpensCaption_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QString>("opened");
    // A caption without a scheme is opened as http.
    QTest::newRow("web address") << "www.framebooth.example"
                                 << "http"
                                 << "http://www.framebooth.example";
    QTest::newRow("full address") << "https://framebooth.example/a b"
                                  << "https"
                                  << "https://framebooth.example/a%20b";
    // A caption that is an e-mail address gets the mailto scheme and no slashes.
    QTest::newRow("e-mail") << "hello@framebooth.example"
                            << "mailto"
                            << "mailto:hello@framebooth.example";
    // The whole caption stays one address: the semicolon is kept in the path and the spaces are
    // percent-encoded.
    QTest::newRow("shell characters stay text") << "www.x.example/;rm -rf ~"
                                                << "http"
                                                << "http://www.x.example/;rm%20-rf%20~";
}

void TestControls::linkLabelOpensCaption()
{
    QFETCH(QString, caption);
    QFETCH(QString, scheme);
    QFETCH(QString, opened);
    xtest::UrlRecorder recorder;
    // Qt hands addresses of this scheme to the recorder's method named here instead of starting a
    // browser or mail program. The scheme has to be the one the label ends up with, hence its own
    // column in the table.
    QDesktopServices::setUrlHandler(scheme, &recorder, "open");
    fw::LinkLabel label;
    label.setText(caption);
    label.resize(200, 13);
    QVERIFY(label.font().underline());
    QVERIFY(!label.visited());
    QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(5, 5));
    // This comes before the comparisons because a failed one returns from the function at once,
    // which would skip the call and leave the handler registered.
    QDesktopServices::unsetUrlHandler(scheme);
    QCOMPARE(recorder.urls.size(), 1);
    QCOMPARE(recorder.urls[0].toString(QUrl::FullyEncoded), opened);
    QVERIFY(label.visited());
    QCOMPARE(label.palette().color(QPalette::WindowText), fw::LinkLabel::visitedColor());
}

void TestControls::placeholderCanvas()
{
    fw::ImageControl slot;
    // No picture is set. The first drawing on the canvas has to create one of the control's size,
    // which is why the image below is expected to be 150 × 120.
    slot.resize(150, 120);
    {
        // The inner scope ends the first canvas before another is requested. The text is then
        // drawn through a second one, and the checks below find both the outline and the number,
        // so drawings add up in the same picture.
        auto canvas = slot.canvas();
        canvas->setPenStyle(fw::Canvas::PenStyle::Dot);
        canvas->setPenColor(QColor(0, 255, 0));
        // The right and bottom bounds are exclusive: the outline's last column is 149 and its last
        // row 119, where the green pixels are counted.
        canvas->rectangle(0, 0, 150, 120);
    }
    slot.canvas()->textOut(10, 10, QStringLiteral("7"));
    const QImage image = slot.picture().image();
    QCOMPARE(image.size(), QSize(150, 120));
    // Dotted: every other outline pixel is green, the others stay white.
    QCOMPARE(QColor(image.pixel(0, 0)), QColor(0, 255, 0));
    QCOMPARE(QColor(image.pixel(1, 0)), QColor(Qt::white));
    QCOMPARE(QColor(image.pixel(2, 0)), QColor(0, 255, 0));
    int greenRight = 0, greenBottom = 0;
    for (int y = 0; y < 120; ++y)
        greenRight += image.pixel(149, y) == qRgb(0, 255, 0);
    for (int x = 0; x < 150; ++x)
        greenBottom += image.pixel(x, 119) == qRgb(0, 255, 0);
    // Half of the 120 pixels on the right edge is 60, and half of the 150 on the bottom edge is
    // 75. The margin of five leaves open how the dots fall at the corners.
    QVERIFY(greenRight >= 55 && greenRight <= 65);
    QVERIFY(greenBottom >= 70 && greenBottom <= 80);
    QCOMPARE(QColor(image.pixel(75, 60)), QColor(Qt::white)); // white inside
    int dark = 0;                                             // the number, in window-text colour at (10, 10)
    for (int y = 10; y < 24; ++y)
        for (int x = 10; x < 20; ++x)
            dark += qGray(image.pixel(x, y)) < 100;
    // A few dark pixels are enough, since the exact form of the digit depends on the font.
    QVERIFY(dark > 5);
}

void TestControls::transparentImageLeavesKeyUndrawn()
{
    fw::Form form;
    form.setBounds(0, 0, 40, 40);
    QPalette p = form.palette();
    p.setColor(QPalette::Window, QColor(10, 200, 10));
    // A window colour found neither in the picture nor in its key makes it certain that a pixel of
    // this colour comes from the form.
    form.setPalette(p);
    auto* image = new fw::ImageControl(&form);
    image->setGeometry(0, 0, 40, 40);
    fw::Picture picture = disc();
    picture.setTransparentColor(qRgb(255, 255, 255));
    image->setPicture(picture);
    image->setTransparent(true);
    // Grabbing the form, not the image, draws the parent's background first and the child over it,
    // so undrawn pixels show what lies beneath.
    const QImage shown = form.grab().toImage();
    QCOMPARE(QColor(shown.pixel(1, 1)), QColor(10, 200, 10)); // white not drawn: the form shows
    QCOMPARE(QColor(shown.pixel(20, 20)), QColor(200, 20, 20));
    // The picture keeps its transparent colour; with the control's flag off, the key pixels are
    // drawn as plain white again.
    image->setTransparent(false);
    QCOMPARE(QColor(form.grab().toImage().pixel(1, 1)), QColor(Qt::white));
}

void TestControls::timerEnableDoesNotRestart()
{
    // Timers come in the order they are due, whatever the load. A reference timer of the same
    // interval, started after the timer and before it is enabled again, comes after the timer's tick
    // only if enabling again left the tick where it was; a restart would put the tick after it.
    fw::Timer timer;
    timer.setInterval(50);
    QTimer reference;
    reference.setSingleShot(true);
    // Qt's default timer type may shift a tick by some percent of the interval, which could swap
    // two timers started almost together.
    reference.setTimerType(Qt::PreciseTimer);
    reference.setInterval(timer.interval());
    QStringList ticks;
    connect(&timer, &fw::Timer::timeout, this, [&] {
        ticks << QStringLiteral("timer");
        // Stopping in the first tick keeps the list at two entries, as a running timer would add
        // another every 50 ms.
        timer.setEnabled(false);
    });
    connect(&reference, &QTimer::timeout, this, [&] { ticks << QStringLiteral("reference"); });
    timer.setEnabled(true);
    reference.start();
    timer.setEnabled(true); // already enabled: the tick stays where it was
    QTRY_COMPARE_WITH_TIMEOUT(ticks.size(), 2, xtest::kSlowMs);
    QCOMPARE(ticks, (QStringList{QStringLiteral("timer"), QStringLiteral("reference")}));
    QVERIFY(!timer.enabled());
}

void TestControls::saveDialog_data()
{
    QTest::addColumn<QString>("answer"); // "<cancel>" cancels
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("name without extension") << "photos/shot" << true << "photos/shot.bmp";
    // The default extension is added only to a name that has none; it does not replace another
    // one.
    QTest::newRow("other extension kept") << "photos/shot.jpg" << true << "photos/shot.jpg";
    QTest::newRow("bmp") << "photos/shot.bmp" << true << "photos/shot.bmp";
    QTest::newRow("cancelled") << "<cancel>" << false << "";
    // This path exists on the system already, so it is taken as it stands: with the extension
    // added, it would name a different file.
    QTest::newRow("existing file without extension") << "/dev/null" << true << "/dev/null";
}

void TestControls::saveDialog()
{
    QFETCH(QString, answer);
    QFETCH(bool, confirmed);
    QFETCH(QString, fileName);
    fw::SavePictureDialog dialog;
    dialog.setDefaultExt(QStringLiteral("bmp"));
    dialog.setFilter(QStringLiteral("Bitmaps (*.bmp)|*.bmp"));
    // The dialog's filter separates a description from its pattern with a bar. For this one, Qt's
    // form is the description, which already holds the pattern in brackets.
    QCOMPARE(fw::SavePictureDialog::qtFilter(dialog.filter()), QStringLiteral("Bitmaps (*.bmp)"));
    // The answer is set in advance, so that execute() returns without a user. A null string stands
    // for cancelling.
    fw::SavePictureDialog::setNextFileName(answer == QLatin1String("<cancel>") ? QString() : answer);
    QCOMPARE(dialog.execute(), confirmed);
    if (confirmed)
        QCOMPARE(dialog.fileName(), fileName);
}

void TestControls::handlerErrorShownOnce_data()
{
    QTest::addColumn<QString>("event");
    QTest::newRow("picture button, click") << "picture";
    QTest::newRow("glyph button, click") << "glyph";
    QTest::newRow("glyph button, Enter") << "glyph key";
    QTest::newRow("image, click") << "image";
    QTest::newRow("timer, tick") << "timer";
    QTest::newRow("image, drop on itself") << "drop";
}

void TestControls::handlerErrorShownOnce()
{
    // An exception that left through Qt's frames would end the signal's emission before its later
    // receivers, and would reach this test function through the event delivery, failing it.
    QFETCH(QString, event);
    QStringList shown;
    // The recorder receives the text of each error report and refers to the local list. The guard
    // below is declared after the list, so it removes the recorder before the list is destroyed,
    // also when a check fails and returns early.
    fw::ErrorReport::setRecorder([&](QMessageBox::Icon, const QString&, const QString& text) { shown << text; });
    const auto stopRecording = qScopeGuard([] { fw::ErrorReport::setRecorder({}); });
    FailingWindow window;
    window.setBounds(0, 0, 160, 60);
    // This must come before any use of the window's fields, which it fills. It also connects the
    // failing handlers first, so the counters connected below run after them and show whether the
    // emission went on.
    fw::makeControls(&window, kFailingControls);
    window.picture->setPicture(disc());
    int later = 0; // receivers connected after the handler
    const auto countLater = [&] { ++later; };
    connect(window.picture, &fw::ShapeButton::clicked, this, countLater);
    connect(window.glyph, &fw::GlyphButton::clicked, this, countLater);
    connect(window.image, &fw::ImageControl::clicked, this, countLater);
    connect(window.timer, &fw::Timer::timeout, this, countLater);
    window.show();
    QVERIFY(xtest::waitExposed(&window));

    if (event == QLatin1String("picture")) {
        QTest::mouseClick(window.picture, Qt::LeftButton, {}, QPoint(20, 20));
        // The exception must not leave the button stuck in its pressed state.
        QVERIFY(!window.picture->isDown());
    } else if (event == QLatin1String("glyph")) {
        QTest::mouseClick(window.glyph, Qt::LeftButton, {}, QPoint(15, 12));
        QVERIFY(!window.glyph->isDown());
    } else if (event == QLatin1String("glyph key")) {
        window.glyph->setFocus();
        QTest::keyClick(window.glyph, Qt::Key_Return);
    } else if (event == QLatin1String("image")) {
        QTest::mouseClick(window.image, Qt::LeftButton, {}, QPoint(5, 5));
    } else if (event == QLatin1String("timer")) {
        // An interval of 0 makes the tick due as soon as the event loop runs, which the polling
        // below lets happen.
        window.timer->setInterval(0);
        window.timer->setEnabled(true);
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, xtest::kSlowMs);
    } else {
        window.image->setDragOverHandler([](QObject*) { return true; });
        // The drop has a handler of its own here, since the failing one from the table is bound to
        // the click. It throws the same text, so the comparison at the end serves every row.
        window.image->setDropHandler([](QObject*) { throw fw::Error(QStringLiteral("The handler failed")); });
        window.image->setAutomaticDrag(true);
        // A press through assistive technology: with automatic drag, the drop of the control on
        // itself, from the event loop.
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(window.image);
        QVERIFY(node && node->actionInterface());
        node->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, xtest::kSlowMs);
        later = 1; // a drop has no other receivers
    }
    // Comparing the whole list checks the text and that it was shown exactly once. The report ends
    // the message with a full stop that the thrown text does not have.
    QCOMPARE(shown, QStringList{QStringLiteral("The handler failed.")});
    QCOMPARE(later, 1);
}

// The macro supplies main() with the application object that widgets need. The generated file is
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestControls)
#include "tst_controls.moc"
