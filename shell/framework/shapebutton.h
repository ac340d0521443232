#pragma once

#include "shell/framework/picture.h"

#include <QBitmap>
#include <QWidget>

namespace fw {

// A button drawn from one picture. Pixels of the picture's transparent colour are not drawn and do
// not belong to the button: a press there goes to whatever lies beneath, and the hint and the hand
// cursor appear only over the shape. The up rendering is the picture with a #FEFEFE outline around
// the shape; while pressed the picture itself is drawn one pixel right and down.
class ShapeButton : public QWidget
{
    Q_OBJECT
public:
    explicit ShapeButton(QWidget* parent = nullptr);

    // Sets the picture; unless a fixed size was given, the control becomes 4 pixels wider and taller.
    void setPicture(const Picture& picture);
    const Picture& picture() const { return m_picture; }
    void setFixedControlSize(int width, int height);

    void setHint(const QString& hint) { m_hint = hint; }
    const QString& hint() const { return m_hint; }
    void setShowHint(bool on) { m_showHint = on; }

    bool isDown() const { return m_down; }
    // True when (x, y) in control coordinates is on the shape.
    bool isOnShape(QPoint point) const;

    // Performs a click as if the user had clicked the shape.
    void click() { emit clicked(); }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void rebuild();

    Picture m_picture;
    QImage m_up;
    QImage m_downImage;
    QRegion m_shape;
    QString m_hint;
    QSize m_fixedSize;
    bool m_showHint = true;
    bool m_down = false;
};

} // namespace fw
