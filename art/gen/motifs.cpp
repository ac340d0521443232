/*
 * Paints small decorations with QPainter, each scaled by its radius, size or length. Every draw
 * function brackets its work in save and restore, so the caller's pen, brush and transform
 * survive. Some move the origin to the motif's point and turn the painter, then draw in local
 * coordinates; others stay in the caller's coordinates and pass any turn to starPolygon. Later
 * shapes cover earlier ones, so the drawing order matters. scatter paints nothing: it yields
 * points at which motifs can be placed.
 */
#include "motifs.h"

#include "paint.h"

#include <QPainter>
#include <QRadialGradient>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <utility>

namespace artgen {

// The petals are ellipses reaching from the full radius in to 0.2 of it. The heart, 0.28 of the
// radius, is painted last and hides their inner ends.
void drawFlower(QPainter& p, QPointF at, double radius, int petals, double turnDegrees, const QColor& petal,
                const QColor& heart)
{
    p.save();
    p.translate(at);
    p.rotate(turnDegrees);
    p.setPen(QPen(darker(petal, 0.18), std::max(0.6, radius * 0.06)));
    p.setBrush(petal);
    for (int i = 0; i < petals; ++i) {
        p.save();
        p.rotate(360.0 * i / petals);
        // More petals make each one narrower: 5 petals give 3.2 / 5 = 0.64 of the radius, while 4
        // would give 0.8 and are held at 0.7.
        const double width = radius * std::min(0.7, 3.2 / petals);
        p.drawEllipse(QRectF(-width / 2, -radius, width, radius * 0.8));
        p.restore();
    }
    QRadialGradient g(QPointF(-radius * 0.08, -radius * 0.08), radius * 0.32);
    g.setColorAt(0, darker(heart, -0.35));
    g.setColorAt(1, heart);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(QPointF(0, 0), radius * 0.28, radius * 0.28);
    p.restore();
}

void drawHeart(QPainter& p, QPointF at, double size, double turnDegrees, const QColor& fill)
{
    p.save();
    p.translate(at);
    p.rotate(turnDegrees);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(heartPath(QRectF(-size / 2, -size / 2, size, size * 0.92)));
    p.restore();
}

// The painter isn't turned here; starPolygon works the centre and the turn into its points, which
// are already in the caller's coordinates.
void drawStar(QPainter& p, QPointF at, double radius, double turnDegrees, const QColor& fill)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(roundedPolygon(starPolygon(at, radius, radius * 0.45, 5, turnDegrees), radius * 0.12));
    p.restore();
}

// Every side uses the centre as its control point, which pulls the four edges inwards and leaves
// sharp tips up, right, down and left.
void drawSparkle(QPainter& p, QPointF at, double radius, const QColor& fill)
{
    QPainterPath path;
    path.moveTo(at + QPointF(0, -radius));
    path.quadTo(at, at + QPointF(radius, 0));
    path.quadTo(at, at + QPointF(0, radius));
    path.quadTo(at, at + QPointF(-radius, 0));
    path.quadTo(at, at + QPointF(0, -radius));
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(path);
    p.restore();
}

// The point is the base of the leaf, not its middle: the blade runs from there along the turned x
// axis. A quadratic curve reaches half way to its control point, so 0.34 gives a half width of
// 0.17 of the length.
void drawLeaf(QPainter& p, QPointF at, double length, double turnDegrees, const QColor& fill, const QColor& vein)
{
    p.save();
    p.translate(at);
    p.rotate(turnDegrees);
    QPainterPath leaf;
    leaf.moveTo(0, 0);
    leaf.quadTo(length * 0.5, -length * 0.34, length, 0);
    leaf.quadTo(length * 0.5, length * 0.34, 0, 0);
    QLinearGradient g(0, -length * 0.2, 0, length * 0.2);
    g.setColorAt(0, darker(fill, -0.12));
    g.setColorAt(1, darker(fill, 0.1));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPath(leaf);
    p.setPen(QPen(vein, std::max(0.6, length * 0.045), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(length * 0.06, 0), QPointF(length * 0.86, 0));
    p.restore();
}

void drawSnowflake(QPainter& p, QPointF at, double radius, double turnDegrees, const QColor& colour)
{
    p.save();
    p.translate(at);
    p.rotate(turnDegrees);
    p.setPen(QPen(colour, std::max(1.0, radius * 0.12), Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 6; ++i) {
        p.save();
        p.rotate(60.0 * i);
        p.drawLine(QPointF(0, 0), QPointF(0, -radius));
        for (const double f : {0.45, 0.72}) {
            // Twigs nearer the tip are shorter. With radius 100, f = 0.45 gives b = 45 and f =
            // 0.72 gives about 21, so the twigs end 90 and 93 along the arm, just short of its tip
            // at 100.
            const double b = radius * (0.95 - f) * 0.9;
            p.drawLine(QPointF(0, -radius * f), QPointF(b, -radius * f - b));
            p.drawLine(QPointF(0, -radius * f), QPointF(-b, -radius * f - b));
        }
        p.restore();
    }
    p.restore();
}

// Opacity grows from the middle to the rim, so whatever was painted before shows through the
// centre. The highlight goes on last, over the rim shading.
void drawBubble(QPainter& p, QPointF at, double radius, const QColor& tint)
{
    p.save();
    QRadialGradient g(at, radius);
    g.setColorAt(0.0, withAlpha(tint, 20));
    g.setColorAt(0.75, withAlpha(tint, 60));
    g.setColorAt(1.0, withAlpha(darker(tint, -0.5), 190));
    p.setPen(QPen(withAlpha(darker(tint, -0.6), 200), std::max(0.8, radius * 0.07)));
    p.setBrush(g);
    p.drawEllipse(at, radius, radius);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 253, 255, 210));
    p.drawEllipse(at + QPointF(-radius * 0.4, -radius * 0.42), radius * 0.22, radius * 0.14);
    p.restore();
}

// The point is the centre of the body; the string hangs down to 3 radii below it, so leave room
// there. String, body and knot are painted in that order, and the knot, from 1.0 to 1.22 radii
// down, covers both the body's lower end and the start of the string at 1.2.
void drawBalloon(QPainter& p, QPointF at, double radius, const QColor& fill, const QColor& string)
{
    p.save();
    QPainterPath strand;
    strand.moveTo(at + QPointF(0, radius * 1.2));
    strand.cubicTo(at + QPointF(radius * 0.4, radius * 1.8), at + QPointF(-radius * 0.4, radius * 2.3),
                   at + QPointF(radius * 0.1, radius * 3.0));
    p.setPen(QPen(string, 0.9));
    p.setBrush(Qt::NoBrush);
    p.drawPath(strand);
    QRadialGradient g(at + QPointF(-radius * 0.35, -radius * 0.4), radius * 1.4);
    g.setColorAt(0, darker(fill, -0.45));
    g.setColorAt(0.5, fill);
    g.setColorAt(1, darker(fill, 0.25));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(at, radius * 0.86, radius * 1.05);
    QPolygonF knot{at + QPointF(0, radius * 1.0), at + QPointF(-radius * 0.16, radius * 1.22),
                   at + QPointF(radius * 0.16, radius * 1.22)};
    p.setBrush(darker(fill, 0.2));
    p.drawPolygon(knot);
    p.setBrush(QColor(255, 255, 255, 150));
    p.drawEllipse(at + QPointF(-radius * 0.36, -radius * 0.48), radius * 0.16, radius * 0.26);
    p.restore();
}

void drawScallopShell(QPainter& p, QPointF at, double size, double turnDegrees, const QColor& fill, const QColor& rib)
{
    p.save();
    p.translate(at);
    p.rotate(turnDegrees);
    const double r = size / 2;
    QPainterPath fan;
    fan.moveTo(0, r * 0.75);
    fan.lineTo(-r * 0.95, -r * 0.15);
    fan.cubicTo(-r * 0.9, -r * 0.9, r * 0.9, -r * 0.9, r * 0.95, -r * 0.15);
    fan.closeSubpath();
    QRadialGradient g(QPointF(0, r * 0.6), r * 1.5);
    g.setColorAt(0, darker(fill, 0.1));
    g.setColorAt(0.6, fill);
    g.setColorAt(1, darker(fill, -0.35));
    p.setPen(QPen(rib, std::max(0.7, r * 0.06)));
    p.setBrush(g);
    p.drawPath(fan);
    for (int i = -3; i <= 3; ++i) {
        // The seven ribs fan out from 39 to 141 degrees in steps of 17. The middle one ends at
        // 0.75r - 1.35r = -0.6r, inside the fan's upper edge at about -0.71r.
        const double a = qDegreesToRadians(90.0 + i * 17.0);
        p.drawLine(QPointF(0, r * 0.75), QPointF(-std::cos(a) * r * 0.95, r * 0.75 - std::sin(a) * r * 1.35));
    }
    // The hinge: two small ears at the base.
    p.setBrush(darker(fill, 0.08));
    QPolygonF ears{QPointF(-r * 0.34, r * 0.58), QPointF(r * 0.34, r * 0.58), QPointF(r * 0.3, r * 0.86),
                   QPointF(-r * 0.3, r * 0.86)};
    p.drawPolygon(ears);
    p.restore();
}

void drawSpiralShell(QPainter& p, QPointF at, double size, double turnDegrees, const QColor& fill, const QColor& rib)
{
    p.save();
    p.translate(at);
    p.rotate(turnDegrees);
    const double r = size / 2;
    QPainterPath body;
    body.moveTo(0, -r);
    body.cubicTo(r * 0.6, -r * 0.4, r * 0.7, r * 0.5, r * 0.1, r);
    body.cubicTo(-r * 0.2, r * 0.8, -r * 0.55, r * 0.5, -r * 0.45, r * 0.1);
    body.cubicTo(-r * 0.4, -r * 0.4, -r * 0.2, -r * 0.7, 0, -r);
    QLinearGradient g(-r, 0, r, 0);
    g.setColorAt(0, darker(fill, -0.3));
    g.setColorAt(1, darker(fill, 0.15));
    p.setPen(QPen(rib, std::max(0.7, r * 0.07)));
    p.setBrush(g);
    p.drawPath(body);
    // Whorl lines across the cone.
    for (int i = 1; i <= 4; ++i) {
        const double y = -r + i * r * 0.38;
        const double w = r * (0.2 + 0.12 * i);
        // drawArc counts in sixteenths of a degree, anticlockwise from the right. From 200 over
        // 140 degrees is the lower part of the ellipse, so the lines sag; they widen with i as the
        // cone does.
        p.drawArc(QRectF(-w * 0.9, y - r * 0.12, w * 1.8, r * 0.3), 200 * 16, 140 * 16);
    }
    p.restore();
}

void drawStarfish(QPainter& p, QPointF at, double radius, double turnDegrees, const QColor& fill)
{
    p.save();
    const QPainterPath body = roundedPolygon(starPolygon(at, radius, radius * 0.42, 5, turnDegrees), radius * 0.22);
    QRadialGradient g(at, radius);
    g.setColorAt(0, darker(fill, -0.2));
    g.setColorAt(1, darker(fill, 0.12));
    p.setPen(QPen(darker(fill, 0.3), std::max(0.6, radius * 0.05)));
    p.setBrush(g);
    p.drawPath(body);
    p.setPen(Qt::NoPen);
    p.setBrush(darker(fill, -0.45));
    for (int arm = 0; arm < 5; ++arm) {
        // These are the angles at which starPolygon puts its outer tips (every second point, 72
        // degrees apart), so the dots run along the arms. Change the two together.
        const double a = qDegreesToRadians(turnDegrees - 90.0 + 72.0 * arm);
        for (const double f : {0.3, 0.52, 0.72})
            p.drawEllipse(at + QPointF(std::cos(a), std::sin(a)) * radius * f, radius * 0.05, radius * 0.05);
    }
    p.restore();
}

// Odd rows are shifted by half a cell and rows lie 0.87 cells apart, which makes nearly
// equilateral triangles before the jitter. The cell must be greater than zero, or the loops never
// advance. Points start half a cell outside the canvas so that motifs can overlap its edges: for
// height 100 and cell 20, the rows run from -10 to 111.8.
QList<QPointF> scatter(Rng& rng, double cell, double jitter, double width, double height)
{
    QList<QPointF> points;
    int row = 0;
    for (double y = -cell / 2; y < height + cell; y += cell * 0.87, ++row) {
        const double shift = (row % 2) ? cell / 2 : 0;
        for (double x = -cell / 2 + shift; x < width + cell; x += cell)
            points << QPointF(x + rng.real(-jitter, jitter), y + rng.real(-jitter, jitter));
    }
    // A Fisher-Yates shuffle written out by hand, because the result of std::shuffle may differ
    // between standard libraries. Each step swaps the last unsettled point with one at or before
    // it; an empty list starts at -1 and skips the loop.
    for (qsizetype i = points.size() - 1; i > 0; --i)
        std::swap(points[i], points[qsizetype(rng.next() % std::uint64_t(i + 1))]);
    return points;
}

} // namespace artgen
