/*
 * Draws straight into an image that the caller owns and must keep alive longer than the canvas.
 * Pixels change at once, but the callback waits for the destructor, so one repaint can cover a
 * series of drawing calls. Fills and text use a short-lived QPainter, while outlines are set pixel
 * by pixel.
 */
#include "shell/framework/widgets/canvas.h"

#include <QPainter>

#include <algorithm>

namespace fw {

Canvas::Canvas(QImage& image, std::function<void()> done) : m_image(image), m_done(std::move(done))
{
}

Canvas::~Canvas()
{
    if (m_done)
        m_done();
}

QFont Canvas::defaultFont()
{
    QFont font;
    font.setFamilies(
        {QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"), QStringLiteral("WenQuanYi Micro Hei")});
    font.setPixelSize(11);
    return font;
}

void Canvas::plot(int x, int y, QRgb color)
{
    // QImage rejects positions outside the image; this check lets an outline hang over the edge.
    if (x >= 0 && y >= 0 && x < m_image.width() && y < m_image.height())
        m_image.setPixel(x, y, color);
}

void Canvas::rectangle(int x1, int y1, int x2, int y2)
{
    if (x2 <= x1 || y2 <= y1)
        return;
    {
        // The block ends this painter before plot writes to the same image.
        QPainter painter(&m_image);
        // QRect includes both corners, hence the - 1: x1 = 0 and x2 = 10 fill columns 0 to 9.
        painter.fillRect(QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)), m_brushColor);
    }
    // A dotted pen sets every other pixel along the outline, counted around the rectangle, so the
    // dots stay crisp at any size. A wider pen adds outlines inside the first.
    const QRgb pen = m_penColor.rgb();
    for (int inset = 0; inset < std::max(1, m_penWidth); ++inset) {
        const int left = x1 + inset, top = y1 + inset, right = x2 - 1 - inset, bottom = y2 - 1 - inset;
        if (right < left || bottom < top)
            break;
        // Each side leaves its last corner to the next: a 4 by 3 outline takes 3 + 2 + 3 + 2 = 10
        // steps. The total is even, so dots still alternate where the outline closes.
        int step = 0;
        auto dot = [&](int x, int y) {
            if (m_penStyle == PenStyle::Solid || step % 2 == 0)
                plot(x, y, pen);
            ++step;
        };
        for (int x = left; x < right; ++x)
            dot(x, top);
        for (int y = top; y < bottom; ++y)
            dot(right, y);
        for (int x = right; x > left; --x)
            dot(x, bottom);
        for (int y = bottom; y > top; --y)
            dot(left, y);
    }
}

void Canvas::textOut(int x, int y, const QString& text)
{
    QPainter painter(&m_image);
    const QFont font = defaultFont();
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const QRect box(x, y, metrics.horizontalAdvance(text), metrics.height());
    painter.fillRect(box, m_brushColor);
    painter.setPen(Qt::black);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, text);
}

} // namespace fw
