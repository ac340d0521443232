#pragma once

#include <QFont>
#include <QPointF>
#include <QString>

#include <vector>

namespace report {

class MemoObject;

// Fonts are laid out at this many times their size in report units and drawn through a matching
// scale: QFont takes whole pixel sizes only, and 10 pt is 13.33 units. At 96 times, every size in
// half points is a whole pixel size (10 pt = 1280 px).
inline constexpr int kMemoFontScale = 96;

struct MemoLine
{
    QString text;
    QPointF baseline; // start of the line's baseline, in page units
    qreal width = 0;  // advance of the line's text, in page units
};

// A memo's text broken into lines. The renderer draws from it on every device (preview, printer,
// PDF, pictures), so every line sits at the same place in every output.
struct MemoLayout
{
    QFont font; // pixel size kMemoFontScale times the font size in report units
    qreal fontSizePt = 0;
    std::vector<MemoLine> lines;
};

// The memo's font, unhinted and unkerned, so that its advances are the font's plain widths at every
// size and a line is as long on screen as on paper.
QFont memoFont(const MemoObject& memo);

MemoLayout layoutMemo(const MemoObject& memo);

} // namespace report
