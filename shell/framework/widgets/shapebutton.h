#pragma once

#include "shell/framework/widgets/picture.h"

#include <QAbstractButton>
#include <QBitmap>

namespace fw {

// A button drawn from one picture. Pixels of the picture's transparent colour are not drawn and do
// not belong to the button: a press there goes to whatever lies beneath, and the hint (a tool tip)
// and the hand cursor appear only over the shape. The up rendering is the picture with a #FEFEFE
// outline around the shape; while pressed the picture itself is drawn one pixel right and down.
// It takes no focus. Its accessible name is its hint unless another name was given.
class ShapeButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit ShapeButton(QWidget* parent = nullptr);

    // Sets the picture; unless a fixed size was given, the control becomes 4 pixels wider and taller.
    void setPicture(const Picture& picture);
    const Picture& picture() const { return m_picture; }
    void setFixedControlSize(int width, int height);

    // The hint is kept even while hints are off: it still names the button.
    void setHint(const QString& hint);
    const QString& hint() const { return m_hint; }
    void setShowHint(bool on);

    // True when (x, y) in control coordinates is on the shape.
    bool isOnShape(QPoint point) const;

protected:
    bool hitButton(const QPoint& pos) const override;
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void rebuild();
    void updateToolTip();

    Picture m_picture;
    QImage m_up;
    QImage m_downImage;
    QRegion m_shape;
    QString m_hint;
    QSize m_fixedSize;
    bool m_showHint = true;
};

} // namespace fw
