/*
 * Turns a control table into data-driven tests: one test row per table entry, carrying just the
 * entry's index, which is later handed to checkRow with the same table. checkRow unpacks the
 * variant at that index, and overload resolution picks the check for its row type. The checks
 * first resolve the control through built and stop if that gives null, since what follows
 * dereferences it. A failing QVERIFY2 or QCOMPARE returns from check alone, so the caller of
 * checkRow still runs on.
 */
#pragma once
// Checks a window's built controls against the rows of its control table: each row's control is
// the window's field it names, a direct child under the row's name, and shows what the row says.

#include "shell/framework/widgets/controls.h"

#include <QAccessible>
#include <QTest>

#include <span>

namespace controlrows {

// The rows of `table` as test rows named by their controls; the column "row" is the index.
template <class Window> void addRows(std::span<const fw::Control<Window>> table)
{
    QTest::addColumn<int>("row");
    // The cast matters: QTest requires streamed data to have exactly the column's type, here int.
    for (std::size_t i = 0; i < table.size(); ++i)
        std::visit([&](const auto& r) { QTest::newRow(r.name) << int(i); }, table[i]);
}

inline QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

inline QString accessibleName(QWidget* control)
{
    // Null when Qt has no interface for the control; the name then reads as empty and the
    // comparison fails instead of crashing.
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(control);
    return node ? node->text(QAccessible::Name) : QString();
}

// The control a row builds: the window's field, if it is the window's child of the row's name.
template <class Control, class Window, class Row> Control* built(Window* window, const Row& r)
{
    Control* field = window->*r.member;
    // Looked up as QObject, so a child of another type holding the name is found too and fails the
    // pointer comparison. An unset field gives null either way.
    const auto* named = window->template findChild<QObject*>(text(r.name), Qt::FindDirectChildrenOnly);
    return field == named ? field : nullptr;
}

// Both sides of a picture comparison with the transparent pixels alike.
inline QImage premultiplied(const QImage& image)
{
    // Premultiplying scales colour by alpha, so 0x00FF00FF and 0x00000000 both become 0. It also
    // gives both images one format, which QImage equality needs.
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

template <class Window> void check(Window* window, const fw::row::Image<Window>& r)
{
    fw::ImageControl* image = built<fw::ImageControl>(window, r);
    QVERIFY2(image, "the row's field is not the control of its name");
    QCOMPARE(image->geometry(), r.geometry);
    // An empty picture name skips the picture comparison; the pointer itself must not be null.
    if (*r.picture) {
        const fw::Picture picture = fw::artPicture(text(r.picture));
        QVERIFY2(!picture.isEmpty(), r.picture);
        QCOMPARE(image->picture().image(), picture.image());
    }
    QCOMPARE(image->stretch(), r.stretch);
    QCOMPARE(image->transparent(), r.transparent);
    QCOMPARE(image->hint(), text(r.hint));
    const QString shown = r.showHint ? text(r.hint) : QString();
    QCOMPARE(image->toolTip(), shown);
    // Without a name of its own, the image is expected to be called by its visible tool tip, so a
    // hint that is not shown leaves the name empty.
    QCOMPARE(accessibleName(image), *r.accessibleName ? text(r.accessibleName) : shown);
    QCOMPARE(image->cursor().shape(), r.cursor.value_or(Qt::ArrowCursor));
    QCOMPARE(image->isPressable(), r.handler != nullptr);
}

template <class Window> void check(Window* window, const fw::row::PictureButton<Window>& r)
{
    fw::ShapeButton* button = built<fw::ShapeButton>(window, r);
    QVERIFY2(button, "the row's field is not the control of its name");
    const fw::Picture picture = fw::artPicture(text(r.picture));
    QVERIFY2(!picture.isEmpty(), r.picture);
    QCOMPARE(button->pos(), r.position);
    // A default QSize is invalid and means picture size plus 4 each way: a 40x30 picture gives
    // 44x34.
    QCOMPARE(button->size(), r.size.isValid() ? r.size : QSize(picture.width(), picture.height()) + QSize(4, 4));
    QCOMPARE(button->picture().image(), picture.image());
    QCOMPARE(button->hint(), text(r.hint));
    QCOMPARE(button->toolTip(), r.showHint ? text(r.hint) : QString());
    // Unlike an image, the button falls back to its hint even when showHint is off.
    QCOMPARE(accessibleName(button), *r.accessibleName ? text(r.accessibleName) : text(r.hint));
    QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
}

template <class Window> void check(Window* window, const fw::row::GlyphButton<Window>& r)
{
    fw::GlyphButton* button = built<fw::GlyphButton>(window, r);
    QVERIFY2(button, "the row's field is not the control of its name");
    QCOMPARE(button->geometry(), r.geometry);
    const fw::Picture picture = fw::artPicture(text(r.picture));
    QVERIFY2(!picture.isEmpty(), r.picture);
    const QImage glyphs = picture.withTransparency();
    // The left half is the normal glyph, the right half the disabled one. With an odd width the
    // right half takes the spare column: 33 splits into 16 and 17.
    const int half = glyphs.width() / 2;
    QCOMPARE(premultiplied(button->icon().pixmap(button->iconSize()).toImage()),
             premultiplied(glyphs.copy(0, 0, half, glyphs.height())));
    QCOMPARE(premultiplied(button->icon().pixmap(button->iconSize(), QIcon::Disabled).toImage()),
             premultiplied(glyphs.copy(half, 0, glyphs.width() - half, glyphs.height())));
    QCOMPARE(button->toolTip(), text(r.hint));
    QCOMPARE(accessibleName(button), text(r.hint));
    QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(button->focusPolicy(), Qt::StrongFocus);
}

template <class Window> void check(Window* window, const fw::row::Label<Window>& r)
{
    QLabel* label = built<QLabel>(window, r);
    QVERIFY2(label, "the row's field is not the control of its name");
    QCOMPARE(label->geometry(), r.geometry);
    QCOMPARE(label->text(), text(r.caption));
    QCOMPARE(label->cursor().shape(), Qt::ArrowCursor);
}

template <class Window> void check(Window* window, const fw::row::LinkLabel<Window>& r)
{
    fw::LinkLabel* link = built<fw::LinkLabel>(window, r);
    QVERIFY2(link, "the row's field is not the control of its name");
    QCOMPARE(link->geometry(), r.geometry);
    QCOMPARE(link->text(), text(r.caption));
    QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
}

template <class Window> void check(Window* window, const fw::row::Rule<Window>& r)
{
    QFrame* rule = built<QFrame>(window, r);
    QVERIFY2(rule, "the row's field is not the control of its name");
    QCOMPARE(rule->geometry(), r.geometry);
}

// Catches row types with no overload of their own, as the more specialised templates win. A new
// row type therefore compiles without one, but only its field and name are checked.
template <class Window, class Row> void check(Window* window, const Row& r)
{
    // A component without a place on the screen.
    QVERIFY2(built<QObject>(window, r), "the row's field is not the component of its name");
}

// Checks the control of row `row` of `table` on `window`.
template <class Window> void checkRow(Window* window, std::span<const fw::Control<Window>> table, int row)
{
    // Overloads of check must be declared above this point, or the call may silently settle for
    // the generic one. The index is not range-checked.
    std::visit([&](const auto& r) { check(window, r); }, table[std::size_t(row)]);
}

} // namespace controlrows
