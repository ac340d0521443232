/*
 * Paints a flat button from two images cut once from a single picture, so a repaint only picks one
 * and centres it. Enter and leave events keep the hover flag, while the base class supplies the
 * pressed, focused and enabled states. Each change made here requests a repaint.
 */
#include "shell/framework/glyphbutton.h"

#include <QKeyEvent>
#include <QPainter>

namespace fw {

GlyphButton::GlyphButton(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

QColor GlyphButton::hotFrameColor()
{
    // The hue opposite the warm highlight #FFC73C, light.
    const QColor warm(0xFF, 0xC7, 0x3C);
    // Opposite means half a turn: a hue near 42 becomes about 222, a blue. The modulo keeps hues
    // from 180 up within 0 to 359.
    return QColor::fromHsv((warm.hsvHue() + 180) % 360, 110, 250);
}

QColor GlyphButton::focusFrameColor()
{
    const QColor blue(0x6A, 0x8D, 0xF4);
    return QColor::fromHsv(blue.hsvHue(), 70, 250);
}

void GlyphButton::setHint(const QString& hint)
{
    // Compares with the old tool tip, so this must precede setToolTip; a name that merely copied
    // the previous hint follows the new one, while a name set separately stays.
    if (accessibleName().isEmpty() || accessibleName() == toolTip())
        setAccessibleName(hint);
    setToolTip(hint);
}

void GlyphButton::setGlyph(const Picture& glyphs)
{
    const QImage keyed = glyphs.withTransparency();
    const int half = keyed.width() / 2;
    m_normal = keyed.copy(0, 0, half, keyed.height());
    // Takes the remainder, so an odd width loses no column: 33 gives 16 and 17.
    m_disabled = keyed.copy(half, 0, keyed.width() - half, keyed.height());
    update();
}

void GlyphButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), faceColor());
    const QImage& glyph = isEnabled() ? m_normal : m_disabled;
    const int offset = isDown() ? 1 : 0;
    painter.drawImage((width() - glyph.width()) / 2 + offset, (height() - glyph.height()) / 2 + offset, glyph);
    QColor frame;
    // Hover or press wins over focus; with none of them the colour stays invalid and no frame is
    // drawn.
    if (m_hot || isDown())
        frame = hotFrameColor();
    else if (hasFocus())
        frame = focusFrameColor();
    if (frame.isValid()) {
        painter.setPen(frame.darker(115));
        // A one-pixel outline extends one pixel past the rectangle's width and height, hence the
        // shrink.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void GlyphButton::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void GlyphButton::enterEvent(QEnterEvent* event)
{
    m_hot = true;
    update();
    QAbstractButton::enterEvent(event);
}

void GlyphButton::leaveEvent(QEvent* event)
{
    m_hot = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace fw
