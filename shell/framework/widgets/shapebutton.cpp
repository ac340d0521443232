#include "shell/framework/widgets/shapebutton.h"

#include "shell/framework/widgets/accessibility.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace fw {

ShapeButton::ShapeButton(QWidget* parent) : QAbstractButton(parent)
{
    installAccessibility();
    // Only the glyph buttons take the focus; picture buttons have no keyboard access.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
}

void ShapeButton::setHint(const QString& hint)
{
    if (accessibleName().isEmpty() || accessibleName() == m_hint)
        setAccessibleName(hint);
    m_hint = hint;
    updateToolTip();
}

void ShapeButton::setShowHint(bool on)
{
    m_showHint = on;
    updateToolTip();
}

void ShapeButton::updateToolTip()
{
    setToolTip(m_showHint ? m_hint : QString());
}

void ShapeButton::setFixedControlSize(int width, int height)
{
    m_fixedSize = QSize(width, height);
    rebuild();
}

void ShapeButton::setPicture(const Picture& picture)
{
    m_picture = picture;
    rebuild();
}

bool ShapeButton::isOnShape(QPoint point) const
{
    return m_shape.contains(point);
}

bool ShapeButton::hitButton(const QPoint& pos) const
{
    // Presses and releases off the shape are ignored and so reach the widget beneath.
    return isOnShape(pos);
}

void ShapeButton::rebuild()
{
    const QSize pictureSize(m_picture.width(), m_picture.height());
    resize(m_fixedSize.isValid() ? m_fixedSize : pictureSize + QSize(4, 4));
    if (m_picture.isEmpty()) {
        m_shape = QRegion();
        setMask(QRegion(0, 0, 1, 1));
        return;
    }
    const QImage keyed = m_picture.withTransparency();
    const QImage shapeMask = keyed.createAlphaMask(Qt::MonoOnly | Qt::ThresholdAlphaDither);
    m_shape = QRegion(QBitmap::fromImage(shapeMask));

    // Up rendering: the shape plus a one-pixel #FEFEFE ring just outside it.
    QImage up(size(), QImage::Format_ARGB32);
    up.fill(Qt::transparent);
    const QRgb ring = qRgb(0xFE, 0xFE, 0xFE);
    for (int y = 0; y < keyed.height(); ++y) {
        for (int x = 0; x < keyed.width(); ++x) {
            if (qAlpha(keyed.pixel(x, y)) != 0)
                continue;
            bool touches = false;
            for (int dy = -1; dy <= 1 && !touches; ++dy) {
                for (int dx = -1; dx <= 1 && !touches; ++dx) {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    touches = nx >= 0 && ny >= 0 && nx < keyed.width() && ny < keyed.height() &&
                              qAlpha(keyed.pixel(nx, ny)) != 0;
                }
            }
            if (touches)
                up.setPixel(x, y, ring);
        }
    }
    {
        QPainter painter(&up);
        painter.drawImage(0, 0, keyed);
    }
    m_up = up;
    m_downImage = QImage(size(), QImage::Format_ARGB32);
    m_downImage.fill(Qt::transparent);
    {
        QPainter painter(&m_downImage);
        painter.drawImage(1, 1, keyed);
    }
    // The window shows the drawn pixels only; input outside the shape falls through to what lies
    // beneath (the ring and the pressed offset are part of the drawing, not of the button).
    const QRegion drawn = QRegion(QBitmap::fromImage(m_up.createAlphaMask(Qt::MonoOnly))) |
                          QRegion(QBitmap::fromImage(m_downImage.createAlphaMask(Qt::MonoOnly)));
    setMask(drawn);
    update();
}

void ShapeButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, isDown() ? m_downImage : m_up);
}

bool ShapeButton::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ToolTip:
        // Qt shows the tool tip, but only over the shape: not over the outline ring or the margin.
        if (!isOnShape(static_cast<QHelpEvent*>(event)->pos())) {
            QToolTip::hideText();
            return true;
        }
        break;
    case QEvent::MouseMove: {
        // The hand cursor belongs to the shape only, not to its outline ring.
        auto* move = static_cast<QMouseEvent*>(event);
        setCursor(isOnShape(move->position().toPoint()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
        break;
    }
    default:
        break;
    }
    return QAbstractButton::event(event);
}

} // namespace fw
