/*
 * Breaks a memo's text into lines and works out where each one's baseline starts. QTextLayout runs
 * at kMemoFontScale times the real size, and its measures are divided by that factor on the way
 * out. The first loop breaks and stacks the lines from zero, which yields the text height; only
 * then can the second loop align them within the memo's box.
 */
#include "sheet/report/memolayout.h"

#include "sheet/report/memoobject.h"
#include "sheet/report/units.h"

#include <QTextLayout>

#include <algorithm>

namespace report {

QFont memoFont(const MemoObject& memo)
{
    QFont font(memo.fontFamily());
    font.setPixelSize(qRound(double(pointsToUnits(memo.fontSizePt())) * kMemoFontScale));
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    return font;
}

MemoLayout layoutMemo(const MemoObject& memo)
{
    MemoLayout result;
    result.font = memoFont(memo);
    result.fontSizePt = memo.fontSizePt();
    // Empty text returns the font and size with no lines.
    if (memo.text().isEmpty())
        return result;

    QString text = memo.text();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // QTextLayout lays out a single paragraph and breaks at a line separator, not at a newline
    // character.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);

    const qreal scale = kMemoFontScale;
    const QRectF box = memo.rect();
    // Gaps wider than the box give a width of 0, not a negative one. A box of 100 with gaps of 2
    // leaves 96 units, or 9216 in layout size.
    const qreal available = std::max(0.0, box.width() - 2 * memo.gapX()) * scale;

    QTextLayout layout(text, result.font);
    QTextOption option;
    option.setWrapMode(memo.wordWrap() ? QTextOption::WordWrap : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Set before height() is read below, so that the font's leading counts in the line
        // spacing.
        line.setLeadingIncluded(true);
        line.setLineWidth(available);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();

    const qreal textHeight = y / scale;
    qreal top = box.top() + memo.gapY();
    // Centring ignores gapY: text 16 high in a box of 40 starts 12 below the top. Taller text
    // sticks out equally at both ends.
    if (memo.vAlign() == MemoObject::VAlign::Center)
        top = box.top() + (box.height() - textHeight) / 2;
    else if (memo.vAlign() == MemoObject::VAlign::Bottom)
        top = box.bottom() - memo.gapY() - textHeight;

    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        QString lineText = text.mid(line.textStart(), line.textLength());
        // The separator that ended the line belongs to its text range and must not be drawn.
        while (!lineText.isEmpty() && (lineText.back().isSpace() || lineText.back() == QChar::LineSeparator))
            lineText.chop(1);
        const qreal width = line.naturalTextWidth() / scale;
        qreal x = box.left() + memo.gapX();
        if (memo.hAlign() == MemoObject::HAlign::Center)
            x = box.left() + (box.width() - width) / 2;
        else if (memo.hAlign() == MemoObject::HAlign::Right)
            x = box.right() - memo.gapX() - width;
        const qreal baseline = top + (line.y() + line.ascent()) / scale;
        result.lines.push_back({lineText, QPointF(x, baseline), width});
    }
    return result;
}

} // namespace report
