#pragma once

#include "shell/framework/widgets/picture.h"

#include <QToolButton>

namespace fw {

// A small flat tool button showing a 16 × 16 glyph, taken from a bitmap that holds two glyphs side
// by side (normal and disabled). On the button face, a light blue frame appears under the mouse
// and while pressed, when the glyph moves one pixel right and down; the focused button gets a
// light frame of its own. Space or Enter presses the focused button. The hint is the tool tip and,
// unless another name was given, the accessible name: the button draws no text.
class GlyphButton : public QToolButton
{
    Q_OBJECT
public:
    explicit GlyphButton(QWidget* parent = nullptr);

    void setGlyph(const Picture& glyphs);
    void setHint(const QString& hint);

    static QColor faceColor() { return QColor(0xF4, 0xF4, 0xF0); }
    static QColor hotFrameColor();
    static QColor focusFrameColor();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace fw
