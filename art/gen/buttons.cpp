/*
 * Paints the buttons and small icons with vector drawing calls and returns them as images. The
 * button functions pass a drawing routine to button(), which runs it over a transparent canvas and
 * flattens the result onto white; two shared helpers add the glossy disc and the shadow. White
 * marks see-through pixels there, so highlights and paper use tones just short of it, such as 254
 * or 246. glyph() goes its own way, with a key colour and a second, greyed copy beside the icon.
 */
#include "figures.h"
#include "paint.h"
#include "pictures.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

#include <functional>

// Picture buttons (drawn on white, their see-through colour) and the small glyph bitmaps.
namespace artgen {
namespace {

// draw runs before this function returns, with coordinates in pixels of the w by h canvas. The
// inner block ends the painter before the image is read.
QImage button(int w, int h, const std::function<void(QPainter&)>& draw)
{
    QImage drawing(w, h, QImage::Format_ARGB32_Premultiplied);
    drawing.fill(Qt::transparent);
    {
        QPainter p(&drawing);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p);
    }
    return flattenOnto(drawing, qRgb(255, 255, 255));
}

// A glossy round face: rim, coloured dome and a highlight across the upper half.
void glossyDisc(QPainter& p, QPointF c, double r, const QColor& colour)
{
    QLinearGradient rim(c.x(), c.y() - r, c.x(), c.y() + r);
    rim.setColorAt(0, QColor("#E6EAEE"));
    rim.setColorAt(1, QColor("#8E99A4"));
    p.setPen(QPen(QColor("#5E6A75"), 1.2));
    p.setBrush(rim);
    p.drawEllipse(c, r, r);
    QRadialGradient dome(c + QPointF(0, r * 0.35), r * 1.05);
    dome.setColorAt(0, darker(colour, -0.35));
    dome.setColorAt(0.6, colour);
    dome.setColorAt(1, darker(colour, 0.35));
    p.setPen(QPen(darker(colour, 0.45), 1));
    p.setBrush(dome);
    // The dome covers 0.86 of the radius and leaves the rim showing: for r = 45 it reaches 38.7, a
    // ring of about 6 pixels.
    p.drawEllipse(c, r * 0.86, r * 0.86);
    QLinearGradient gloss(c.x(), c.y() - r * 0.8, c.x(), c.y());
    gloss.setColorAt(0, QColor(254, 254, 254, 200));
    gloss.setColorAt(1, QColor(254, 254, 254, 20));
    p.setPen(Qt::NoPen);
    p.setBrush(gloss);
    // Spans from 0.8 r to 0.08 r above the centre, inside the dome. The gradient runs on to the
    // centre, so the highlight still has alpha 38 at its lower edge.
    p.drawEllipse(QRectF(c.x() - r * 0.6, c.y() - r * 0.8, r * 1.2, r * 0.72));
}

void groundShadow(QPainter& p, QPointF c, double rx, double ry)
{
    // The gradient is round with radius rx while the ellipse is flat, so the shadow fades out
    // towards left and right but hardly towards top and bottom: with rx 36 and ry 6, alpha is
    // still about 92 of 110 there.
    QRadialGradient shadow(c, rx);
    shadow.setColorAt(0, QColor(60, 60, 70, 110));
    shadow.setColorAt(1, QColor(60, 60, 70, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    p.drawEllipse(c, rx, ry);
}

} // namespace

QImage arrowButton(bool right)
{
    return button(72, 88, [right](QPainter& p) {
        if (right) {
            // The arrow is defined pointing left; this maps x to 72 - x, so its tip moves from 4
            // to 68. The gradients run vertically and stay as they are.
            p.translate(72, 0);
            p.scale(-1, 1);
        }
        const QPolygonF arrow{QPointF(4, 44),  QPointF(38, 6),  QPointF(38, 26), QPointF(68, 26),
                              QPointF(68, 62), QPointF(38, 62), QPointF(38, 82)};
        const QPainterPath shape = roundedPolygon(arrow, 6);
        QLinearGradient fill(0, 6, 0, 82);
        fill.setColorAt(0, QColor("#FFD36B"));
        fill.setColorAt(0.5, QColor("#FFA62B"));
        fill.setColorAt(1, QColor("#E8791A"));
        p.setPen(QPen(QColor("#A8520E"), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(fill);
        p.drawPath(shape);
        // Gloss on the upper half of the arrow.
        p.save();
        // The clip keeps the gloss inside the arrow, and the gradient reaches alpha 0 at y = 44,
        // where the rectangle ends, so no seam shows.
        p.setClipPath(shape);
        QLinearGradient gloss(0, 8, 0, 44);
        gloss.setColorAt(0, QColor(254, 254, 254, 170));
        gloss.setColorAt(1, QColor(254, 254, 254, 0));
        p.fillRect(QRectF(0, 0, 72, 44), gloss);
        p.restore();
    });
}

QImage shotButton()
{
    return button(96, 104, [](QPainter& p) {
        // Drawn before the disc, which ends at about y = 92 and covers the shadow's top, leaving
        // roughly 10 pixels visible below.
        groundShadow(p, QPointF(48, 96), 36, 6);
        glossyDisc(p, QPointF(48, 47), 45, QColor("#2F80ED"));
        // A small camera in the middle says what the button does.
        const QColor light(236, 244, 253);
        p.setPen(Qt::NoPen);
        p.setBrush(light);
        p.drawRoundedRect(QRectF(40, 33, 14, 7), 2, 2);
        p.drawRoundedRect(QRectF(30, 37, 36, 26), 6, 6);
        p.setBrush(QColor("#1F5FBF"));
        p.drawEllipse(QPointF(48, 50), 9.5, 9.5);
        p.setBrush(light);
        p.drawEllipse(QPointF(48, 50), 6, 6);
        p.setBrush(QColor("#2F80ED"));
        p.drawEllipse(QPointF(48, 50), 3.5, 3.5);
    });
}

QImage backButton()
{
    return button(96, 104, [](QPainter& p) {
        groundShadow(p, QPointF(48, 96), 36, 6);
        glossyDisc(p, QPointF(48, 47), 45, QColor("#34A853"));
        // A curved arrow turning back.
        QPainterPath curve;
        curve.moveTo(62, 66);
        curve.cubicTo(74, 48, 62, 32, 46, 32);
        curve.lineTo(38, 32);
        p.setPen(QPen(QColor(240, 252, 242), 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(curve);
        p.setPen(QPen(QColor(240, 252, 242), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(QColor(240, 252, 242));
        // The head's base at x = 40 overlaps the line's end at 38, so the round cap disappears
        // inside the head.
        p.drawPolygon(QPolygonF{QPointF(26, 32), QPointF(40, 20), QPointF(40, 44)});
    });
}

QImage cameraButton()
{
    return button(80, 80, [](QPainter& p) { drawCamera(p, QRectF(2, 8, 76, 62)); });
}

QImage powerButton()
{
    return button(88, 80, [](QPainter& p) {
        glossyDisc(p, QPointF(44, 40), 38, QColor("#E53935"));
        const QColor light(253, 240, 240);
        p.setPen(QPen(light, 6, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock: starting at
        // 125, the 290 degrees end at 55 and leave a 70-degree gap at the top for the vertical
        // stroke.
        p.drawArc(QRectF(28, 25, 32, 32), 125 * 16, 290 * 16);
        p.drawLine(QPointF(44, 18), QPointF(44, 38));
    });
}

QImage printerButton()
{
    return button(88, 88, [](QPainter& p) {
        const QColor line("#37474F");
        // Paper waiting at the back.
        p.setPen(QPen(line, 1.5));
        p.setBrush(QColor(246, 246, 242));
        // Parts are drawn back to front: the body starts at y = 28 and hides this sheet's lower 8
        // pixels.
        p.drawRect(QRectF(24, 6, 40, 30));
        // Body.
        QLinearGradient body(0, 28, 0, 66);
        body.setColorAt(0, QColor("#90A4AE"));
        body.setColorAt(1, QColor("#546E7A"));
        p.setPen(QPen(line, 2));
        p.setBrush(body);
        p.drawRoundedRect(QRectF(6, 28, 76, 36), 7, 7);
        p.setBrush(QColor("#263238"));
        p.drawRoundedRect(QRectF(18, 50, 52, 6), 2, 2);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor("#66BB6A"));
        p.drawEllipse(QPointF(70, 38), 3, 3);
        // The printed photo sheet coming out.
        p.setPen(QPen(line, 1.5));
        p.setBrush(QColor(246, 246, 242));
        // Starts at y = 54, inside the slot that ends at 56, so the sheet seems to come out of it.
        p.drawRect(QRectF(22, 54, 44, 30));
        const QColor photos[] = {QColor("#F25F5C"), QColor("#FFB845"), QColor("#70C1B3"), QColor("#247BA0")};
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 4; ++i) {
            p.setBrush(photos[i]);
            p.drawRect(QRectF(26 + (i % 2) * 19, 60 + (i / 2) * 11, 17, 9));
        }
    });
}

QImage glyph(Glyph which)
{
    // The icon is drawn once with antialiasing over the glyph button's face colour; the background keeps a
    // colour the icons never use, which the buttons treat as see-through.
    const QRgb face = qRgb(0xF4, 0xF4, 0xF0);
    const QRgb key = qRgb(0xFF, 0x00, 0xFF);
    QImage icon(16, 16, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    {
        QPainter p(&icon);
        p.setRenderHint(QPainter::Antialiasing);
        switch (which) {
        case Glyph::Help: {
            QRadialGradient ball(QPointF(6, 5), 10);
            ball.setColorAt(0, QColor("#6FA8F5"));
            ball.setColorAt(1, QColor("#1E5BB8"));
            p.setPen(QPen(QColor("#174A94"), 1));
            p.setBrush(ball);
            p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
            QFont font(QStringLiteral("Liberation Sans"));
            font.setPixelSize(13);
            font.setBold(true);
            p.setFont(font);
            p.setPen(QColor(250, 250, 250));
            p.drawText(QRectF(0, 0, 16, 16.5), Qt::AlignCenter, QStringLiteral("?"));
            break;
        }
        case Glyph::Picture: {
            p.setPen(QPen(QColor("#5D4037"), 1));
            p.setBrush(QColor("#8FD3F4"));
            // Half-pixel coordinates place the 1-pixel pen on whole pixel rows and columns, so the
            // frame stays crisp under antialiasing.
            p.drawRect(QRectF(0.5, 2.5, 15, 11));
            p.setPen(Qt::NoPen);
            p.setBrush(QColor("#FFD54F"));
            p.drawEllipse(QPointF(11.5, 5.5), 1.8, 1.8);
            p.setBrush(QColor("#43A047"));
            p.drawPolygon(QPolygonF{QPointF(1, 13), QPointF(6, 7), QPointF(10, 13)});
            p.setBrush(QColor("#2E7D32"));
            p.drawPolygon(QPolygonF{QPointF(6, 13), QPointF(10.5, 8.5), QPointF(15, 13)});
            break;
        }
        case Glyph::Save: {
            p.setPen(QPen(QColor("#1A237E"), 1));
            p.setBrush(QColor("#3949AB"));
            p.drawPath(roundedPolygon(
                QPolygonF{QPointF(1, 1), QPointF(13, 1), QPointF(15, 3), QPointF(15, 15), QPointF(1, 15)}, 1));
            p.setPen(Qt::NoPen);
            p.setBrush(QColor("#CFD8DC"));
            p.drawRect(QRectF(4, 1.5, 8, 4.5));
            p.setBrush(QColor("#3949AB"));
            p.drawRect(QRectF(9, 2.2, 2, 3));
            p.setBrush(QColor(248, 248, 244));
            p.drawRect(QRectF(3, 8.5, 10, 6));
            p.setBrush(QColor("#90A4AE"));
            p.drawRect(QRectF(4.5, 10, 7, 1));
            p.drawRect(QRectF(4.5, 12, 7, 1));
            break;
        }
        }
    }
    // Undoes the premultiplied alpha before channels are read: a red of 200 at alpha 128 is stored
    // as about 100, and blending that by alpha again would darken the edges.
    const QImage src = icon.convertToFormat(QImage::Format_ARGB32);
    QImage out(32, 16, QImage::Format_RGB32);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const QRgb px = src.pixel(x, y);
            const int a = qAlpha(px);
            // Fainter edge pixels become the exact key colour in both halves; the rest turn
            // opaque, so no pixel carries a blend of the key.
            if (a < 40) {
                out.setPixel(x, y, key);
                out.setPixel(x + 16, y, key);
                continue;
            }
            const QColor c = mix(QColor(face), QColor(qRed(px), qGreen(px), qBlue(px)), a / 255.0);
            out.setPixel(x, y, c.rgb());
            // The disabled icon: the same shape in a light grey.
            const int grey = qGray(c.rgb());
            // Maps grey 0..255 to 150..240, multiplying before the integer division: grey 100
            // gives 150 + 35 = 185.
            const int light = 150 + grey * 90 / 255;
            out.setPixel(x + 16, y, qRgb(light, light, light - 4));
        }
    }
    return out;
}

} // namespace artgen
