#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

#include <functional>

namespace fw {

// Drawing on a picture's pixels: a pen (solid or dotted, width, colour), a solid white brush,
// rectangles and text in the default font. `done` runs once the canvas goes away, so the owner can
// repaint.
class Canvas
{
public:
    enum class PenStyle
    {
        Solid,
        Dot
    };

    Canvas(QImage& image, std::function<void()> done);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    void setPenStyle(PenStyle style) { m_penStyle = style; }
    void setPenWidth(int width) { m_penWidth = width; }
    void setPenColor(QColor color) { m_penColor = color; }
    void setBrushColor(QColor color) { m_brushColor = color; }

    // Outline and fill of the rectangle from (x1, y1) to (x2, y2), the right and bottom edges excluded.
    void rectangle(int x1, int y1, int x2, int y2);
    // Text with its top-left corner at (x, y), in window-text colour on the brush colour.
    void textOut(int x, int y, const QString& text);

    static QFont defaultFont();

private:
    void plot(int x, int y, QRgb color);

    QImage& m_image;
    std::function<void()> m_done;
    PenStyle m_penStyle = PenStyle::Solid;
    int m_penWidth = 1;
    QColor m_penColor = Qt::black;
    QColor m_brushColor = Qt::white;
};

} // namespace fw
