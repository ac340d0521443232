#pragma once

#include "shell/framework/widgets/canvas.h"
#include "shell/framework/widgets/picture.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace fw {

// A rectangle of a window that shows a picture, at natural size from the top-left corner or
// stretched to the control. A transparent control leaves the picture's transparent colour undrawn.
// With automatic drag mode a mouse press starts a drag at once; drag-over and drop handlers decide
// by the drag's source control. A drop handler's exception is shown in the error report; the
// drag-over handler only answers and must not throw. The drag runs between the image controls of
// the program, and shows its drag cursor wherever the control under it accepts it and the
// forbidden cursor elsewhere; Escape cancels it. The hint is a text of the control's own; only while hints are
// shown is it the control's tool tip and, unless another name was given, its accessible name. To assistive technology
// the control is a picture (role Graphic) named by its accessible name; one that reacts to clicks (a click handler, or
// a drop on itself) also offers the press action. It draws the picture itself, unsmoothed and by the program's one rule
// for scaled screens (drawPixels): a QLabel smooths a stretched picture, and on a scaled screen it smooths even a
// picture handed to it already scaled, so shots taken from it would change.
class ImageControl : public QWidget
{
    Q_OBJECT
public:
    explicit ImageControl(QWidget* parent = nullptr);
    ~ImageControl() override;

    const Picture& picture() const { return m_picture; }
    // Copies the picture (pixels and transparent colour).
    void setPicture(const Picture& picture);

    void setStretch(bool on);
    bool stretch() const { return m_stretch; }
    void setTransparent(bool on);
    bool transparent() const { return m_transparent; }

    void setHint(const QString& hint);
    const QString& hint() const { return m_hint; }
    void setShowHint(bool on);

    // What a press through assistive technology does: a click, or with automatic drag the drop of
    // the control on itself, which is what a plain click is then. False when nothing reacts.
    bool isPressable() const;
    void press();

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
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pictureChanged();
    void drop(QObject* source);
    void updateHint(const QString& oldShown);
    void dragTo(QPoint globalPos);
    void endDrag();

    Picture m_picture;
    QImage m_keyed; // the picture with its transparent colour cleared, for transparent drawing
    bool m_stretch = false;
    bool m_transparent = false;
    bool m_showHint = true;
    bool m_pressed = false;
    bool m_automaticDrag = false;
    bool m_dragging = false;
    QPointer<ImageControl> m_dragTarget; // the control under the drag that accepts it, if any
    Qt::CursorShape m_dragCursor = Qt::ArrowCursor;
    QString m_hint;
    DragOverHandler m_dragOverHandler;
    DropHandler m_dropHandler;
};

} // namespace fw
