#pragma once

#include "sheet/report/reportobject.h"

#include <QColor>

namespace report {

// A text object. Defaults: Arial 10 pt black, left- and top-aligned, word-wrapped, see-through
// background, no frame lines. The text keeps a small gap to the object's left and top edges.
class MemoObject final : public ReportObject
{
public:
    enum class HAlign
    {
        Left,
        Center,
        Right
    };
    enum class VAlign
    {
        Top,
        Center,
        Bottom
    };

    explicit MemoObject(QString name);

    std::unique_ptr<ReportObject> clone() const override;

    const QString& text() const { return m_text; }
    void setText(const QString& text) { m_text = text; }

    const QString& fontFamily() const { return m_fontFamily; }
    void setFontFamily(const QString& family) { m_fontFamily = family; }
    double fontSizePt() const { return m_fontSizePt; }
    void setFontSizePt(double size) { m_fontSizePt = size; }
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor& color) { m_textColor = color; }

    HAlign hAlign() const { return m_hAlign; }
    void setHAlign(HAlign align) { m_hAlign = align; }
    VAlign vAlign() const { return m_vAlign; }
    void setVAlign(VAlign align) { m_vAlign = align; }
    bool wordWrap() const { return m_wordWrap; }
    void setWordWrap(bool wrap) { m_wordWrap = wrap; }

    // Qt::transparent for a see-through background.
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color) { m_backgroundColor = color; }

    // Space between the object's edges and its text, in report units.
    double gapX() const { return m_gapX; }
    double gapY() const { return m_gapY; }
    void setGaps(double gapX, double gapY);

private:
    MemoObject(const MemoObject&) = default;

    QString m_text;
    QString m_fontFamily = QStringLiteral("Arial");
    double m_fontSizePt = 10;
    QColor m_textColor = Qt::black;
    HAlign m_hAlign = HAlign::Left;
    VAlign m_vAlign = VAlign::Top;
    bool m_wordWrap = true;
    QColor m_backgroundColor = Qt::transparent;
    double m_gapX = 2;
    double m_gapY = 1;
};

} // namespace report
