#include "shell/framework/widgets/glyphbutton.h"

#include "shell/framework/widgets/accessibility.h"

#include <QKeyEvent>

namespace fw {

GlyphButton::GlyphButton(QWidget* parent) : QToolButton(parent)
{
    installAccessibility();
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The frame is one pixel of the face: the glyph stays centred whether it shows or not, and a
    // press moves the glyph one pixel right and down. The hot frame wins over the focus frame.
    const QString face = faceColor().name();
    const QString hot = hotFrameColor().darker(115).name();
    const QString focus = focusFrameColor().darker(115).name();
    setStyleSheet(QStringLiteral("QToolButton { background: %1; border: 1px solid %1; padding: 0; outline: none; }"
                                 "QToolButton:focus { border-color: %3; }"
                                 "QToolButton:hover, QToolButton:pressed { border-color: %2; }"
                                 "QToolButton:pressed { padding: 2px 0 0 2px; }")
                      .arg(face, hot, focus));
}

QColor GlyphButton::hotFrameColor()
{
    // The hue opposite the warm highlight #FFC73C, light.
    const QColor warm(0xFF, 0xC7, 0x3C);
    return QColor::fromHsv((warm.hsvHue() + 180) % 360, 110, 250);
}

QColor GlyphButton::focusFrameColor()
{
    const QColor blue(0x6A, 0x8D, 0xF4);
    return QColor::fromHsv(blue.hsvHue(), 70, 250);
}

void GlyphButton::setHint(const QString& hint)
{
    if (accessibleName().isEmpty() || accessibleName() == toolTip())
        setAccessibleName(hint);
    setToolTip(hint);
}

void GlyphButton::setGlyph(const Picture& glyphs)
{
    const QImage keyed = glyphs.withTransparency();
    const int half = keyed.width() / 2;
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(keyed.copy(0, 0, half, keyed.height())), QIcon::Normal);
    icon.addPixmap(QPixmap::fromImage(keyed.copy(half, 0, keyed.width() - half, keyed.height())), QIcon::Disabled);
    setIcon(icon);
    setIconSize(QSize(half, keyed.height()));
}

void GlyphButton::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QToolButton::keyPressEvent(event);
}

} // namespace fw
