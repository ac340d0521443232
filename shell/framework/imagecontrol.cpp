/*
 * Shows a picture and turns mouse input into clicks or drags. Changes to the picture or how it is
 * drawn meet in pictureChanged(), which refreshes the keyed copy that painting uses, repaints, and
 * tells the enclosing form. A press either arms a click for the release or runs a whole drag at
 * once. Incoming drags are accepted or refused by the drag-over handler, and drops go to the drop
 * handler.
 */
#include "shell/framework/imagecontrol.h"

#include "shell/framework/errorreport.h"
#include "shell/framework/form.h"

#include <QDrag>
#include <QHelpEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace fw {

namespace {
const QString kDragMime = QStringLiteral("application/x-framebooth-control");
} // namespace

ImageControl::ImageControl(QWidget* parent) : QWidget(parent)
{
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

void ImageControl::setShowHint(bool on)
{
    m_showHint = on;
}

std::unique_ptr<Canvas> ImageControl::canvas()
{
    // An empty control gets a blank picture of its current size; resizing later doesn't enlarge
    // it.
    if (m_picture.isEmpty())
        m_picture = Picture::blank(width(), height());
    QImage& image = const_cast<QImage&>(m_picture.image());
    // QImage shares pixels between copies, so detaching keeps drawing from reaching other holders
    // of this picture. The callback captures this control, which must outlive its use.
    image.detach();
    return std::make_unique<Canvas>(image, [this] { pictureChanged(); });
}

void ImageControl::setDragOverHandler(DragOverHandler handler)
{
    m_dragOverHandler = std::move(handler);
    // Tests the members after the move, and keeps drops enabled while either handler is set.
    setAcceptDrops(static_cast<bool>(m_dragOverHandler) || static_cast<bool>(m_dropHandler));
}

void ImageControl::pictureChanged()
{
    // Built here rather than at each paint; it is null while transparency is off, so paintEvent()
    // must choose by the same flag.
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
    // Smoothing would blend edge pixels when stretching, giving near-white colours that a form's
    // pure-white key leaves visible.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QImage& image = m_transparent ? m_keyed : m_picture.image();
    if (m_stretch)
        painter.drawImage(rect(), image);
    else
        painter.drawImage(0, 0, image);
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
    auto* mime = new QMimeData; // owned by the drag
    mime->setData(kDragMime, QByteArray::number(reinterpret_cast<quintptr>(this)));
    QDrag drag(this);
    drag.setMimeData(mime);
    drag.setDragCursor(QCursor(m_dragCursor).pixmap(), Qt::MoveAction);
    // Blocks until the drag ends. The press flag was never set, so no clicked() follows.
    drag.exec(Qt::MoveAction);
}

void ImageControl::mouseReleaseEvent(QMouseEvent* event)
{
    const bool wasPressed = m_pressed;
    // Cleared on release of any button, before the signal, so one press yields at most one click;
    // releasing outside the control yields none.
    m_pressed = false;
    if (event->button() == Qt::LeftButton && wasPressed && rect().contains(event->position().toPoint()))
        ErrorReport::run([this] { emit clicked(); });
}

void ImageControl::dragEnterEvent(QDragEnterEvent* event)
{
    if (m_dragOverHandler && m_dragOverHandler(event->source())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void ImageControl::dragMoveEvent(QDragMoveEvent* event)
{
    if (m_dragOverHandler && m_dragOverHandler(event->source())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void ImageControl::dropEvent(QDropEvent* event)
{
    event->setDropAction(Qt::MoveAction);
    event->accept();
    if (m_dropHandler)
        ErrorReport::run([&] { m_dropHandler(event->source()); });
}

bool ImageControl::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (m_showHint && !m_hint.isEmpty())
            QToolTip::showText(help->globalPos(), m_hint, this);
        else
            event->ignore();
        // Returning true with the event ignored lets Qt offer the tool tip request to the parent
        // widget.
        return true;
    }
    return QWidget::event(event);
}

} // namespace fw
