#pragma once

#include "shell/framework/picture.h"

#include <QAbstractButton>

namespace fw {

// A small flat button showing a 16 × 16 glyph, taken from a bitmap that holds two glyphs side by
// side (normal and disabled). Hot tracking draws a light blue frame under the mouse; the focused
// button gets a light frame of its own. Space or Enter presses the focused button. The hint is the
// tool tip and, unless another name was given, the accessible name: the button draws no text.
class GlyphButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit GlyphButton(QWidget* parent = nullptr);

    void setGlyph(const Picture& glyphs);
    void setHint(const QString& hint);

    static QColor faceColor() { return QColor(0xF4, 0xF4, 0xF0); }
    static QColor hotFrameColor();
    static QColor focusFrameColor();

    QSize sizeHint() const override { return QSize(30, 25); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QImage m_normal;
    QImage m_disabled;
    bool m_hot = false;
};

} // namespace fw
