#pragma once

#include "shell/framework/canvas.h"
#include "shell/framework/picture.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace fw {

// A rectangle of a window that shows a picture, at natural size from the top-left corner or
// stretched to the control. A transparent control leaves the picture's transparent colour undrawn.
// With automatic drag mode a mouse press starts a drag at once; drag-over and drop handlers decide
// by the drag's source control.
class ImageControl : public QWidget
{
    Q_OBJECT
public:
    explicit ImageControl(QWidget* parent = nullptr);

    const Picture& picture() const { return m_picture; }
    // Copies the picture (pixels and transparent colour).
    void setPicture(const Picture& picture);

    void setStretch(bool on);
    bool stretch() const { return m_stretch; }
    void setTransparent(bool on);
    bool transparent() const { return m_transparent; }

    void setHint(const QString& hint) { m_hint = hint; }
    const QString& hint() const { return m_hint; }
    void setShowHint(bool on);

    // Drawing on the picture; an empty picture first becomes a white bitmap of the control's size.
    std::unique_ptr<Canvas> canvas();

    void setAutomaticDrag(bool on) { m_automaticDrag = on; }
    void setDragCursor(Qt::CursorShape shape) { m_dragCursor = shape; }
    using DragOverHandler = std::function<bool(QObject* source)>;
    using DropHandler = std::function<void(QObject* source)>;
    void setDragOverHandler(DragOverHandler handler);
    void setDropHandler(DropHandler handler) { m_dropHandler = std::move(handler); }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool event(QEvent* event) override;

private:
    void pictureChanged();

    Picture m_picture;
    QImage m_keyed; // the picture with its transparent colour cleared, for transparent drawing
    bool m_stretch = false;
    bool m_transparent = false;
    bool m_showHint = true;
    bool m_pressed = false;
    bool m_automaticDrag = false;
    Qt::CursorShape m_dragCursor = Qt::ArrowCursor;
    QString m_hint;
    DragOverHandler m_dragOverHandler;
    DropHandler m_dropHandler;
};

} // namespace fw
