#include "shell/framework/widgets/imagecontrol.h"

#include "shell/framework/widgets/accessibility.h"
#include "shell/framework/widgets/errorreport.h"
#include "shell/framework/widgets/form.h"
#include "shell/framework/widgets/pixeldrawing.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>

namespace fw {

ImageControl::ImageControl(QWidget* parent) : QWidget(parent)
{
    installAccessibility();
}

ImageControl::~ImageControl()
{
    endDrag();
}

void ImageControl::setPicture(const Picture& picture)
{
    m_picture = picture;
    pictureChanged();
}

void ImageControl::setStretch(bool on)
{
    m_stretch = on;
    pictureChanged();
}

void ImageControl::setTransparent(bool on)
{
    m_transparent = on;
    pictureChanged();
}

void ImageControl::setHint(const QString& hint)
{
    const QString shown = toolTip();
    m_hint = hint;
    updateHint(shown);
}

void ImageControl::setShowHint(bool on)
{
    const QString shown = toolTip();
    m_showHint = on;
    updateHint(shown);
}

void ImageControl::updateHint(const QString& oldShown)
{
    // A hint that is not shown (a slot's number) names nothing: it is the control's private mark.
    const QString shown = m_showHint ? m_hint : QString();
    if (accessibleName().isEmpty() || accessibleName() == oldShown)
        setAccessibleName(shown);
    setToolTip(shown);
}

bool ImageControl::isPressable() const
{
    if (m_automaticDrag)
        return m_dropHandler && m_dragOverHandler;
    return isSignalConnected(QMetaMethod::fromSignal(&ImageControl::clicked));
}

void ImageControl::press()
{
    if (m_automaticDrag) {
        if (m_dropHandler && m_dragOverHandler && m_dragOverHandler(this))
            drop(this);
        return;
    }
    emit clicked();
}

std::unique_ptr<Canvas> ImageControl::canvas()
{
    if (m_picture.isEmpty())
        m_picture = Picture::blank(width(), height());
    return std::make_unique<Canvas>(m_picture.pixels(), [this] { pictureChanged(); });
}

void ImageControl::setDragOverHandler(DragOverHandler handler)
{
    m_dragOverHandler = std::move(handler);
}

void ImageControl::pictureChanged()
{
    m_keyed = m_transparent ? m_picture.withTransparency() : QImage();
    update();
    if (auto* form = qobject_cast<Form*>(window()))
        form->contentChanged();
}

void ImageControl::paintEvent(QPaintEvent*)
{
    if (m_picture.isEmpty())
        return;
    QPainter painter(this);
    const QImage& image = m_transparent ? m_keyed : m_picture.image();
    drawPixels(painter, m_stretch ? rect() : QRect(QPoint(0, 0), image.size()), image);
}

void ImageControl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (!m_automaticDrag) {
        m_pressed = true;
        return;
    }
    // Automatic drag: the press itself starts the drag; a plain click is a drag dropped on itself.
    // The drag is the program's own, not a QDrag: a QDrag shows a drag cursor's picture with its
    // centre as the hot spot (the hand would point beside the slot it drops on) and the desktop's
    // move cursor where no picture is given, while this shows the drag cursor itself, as every
    // control with that cursor does. The press grab sends every move and the release here.
    m_dragging = true;
    QGuiApplication::setOverrideCursor(QCursor(m_dragCursor));
    qApp->installEventFilter(this);
    dragTo(event->globalPosition().toPoint());
}

void ImageControl::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging)
        dragTo(event->globalPosition().toPoint());
    else
        QWidget::mouseMoveEvent(event);
}

void ImageControl::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_dragging) {
        if (event->button() != Qt::LeftButton)
            return;
        dragTo(event->globalPosition().toPoint());
        const QPointer<ImageControl> target = m_dragTarget;
        endDrag();
        if (target)
            target->drop(this);
        return;
    }
    const bool wasPressed = m_pressed;
    m_pressed = false;
    if (event->button() == Qt::LeftButton && wasPressed && rect().contains(event->position().toPoint()))
        emit clicked();
}

void ImageControl::hideEvent(QHideEvent* event)
{
    endDrag();
    QWidget::hideEvent(event);
}

bool ImageControl::eventFilter(QObject* watched, QEvent* event)
{
    // While dragging, the keyboard does nothing but cancel with Escape.
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        event->accept();
        return true;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            endDrag();
        return true;
    case QEvent::KeyRelease:
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void ImageControl::dragTo(QPoint globalPos)
{
    auto* under = qobject_cast<ImageControl*>(QApplication::widgetAt(globalPos));
    m_dragTarget = under && under->m_dragOverHandler && under->m_dragOverHandler(this) ? under : nullptr;
    QGuiApplication::changeOverrideCursor(QCursor(m_dragTarget ? m_dragCursor : Qt::ForbiddenCursor));
}

void ImageControl::endDrag()
{
    if (!m_dragging)
        return;
    m_dragging = false;
    m_dragTarget = nullptr;
    qApp->removeEventFilter(this);
    QGuiApplication::restoreOverrideCursor();
}

void ImageControl::drop(QObject* source)
{
    // The one place a drop handler runs: its exception is shown here, inside the control's own
    // code, before it could unwind through Qt's event handling.
    if (m_dropHandler)
        ErrorReport::run([&] { m_dropHandler(source); });
}

} // namespace fw
