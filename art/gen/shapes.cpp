/*
 * Builds the outline of a frame's opening as a closed path in canvas coordinates. windowPath is
 * the entry: it picks the builder for a shape and takes the sizes from the caller's Rng, so a
 * second call with the same shape gives a different outline. Simple shapes are drawn directly,
 * while compound ones are made by uniting or subtracting overlapping parts. Those results are
 * simplified because paintTrim strokes the path, and leftover inner edges would show up as lines
 * across the window.
 */
#include "borderdesign.h"
#include "paint.h"

#include <QLineF>
#include <QTransform>
#include <QtMath>

#include <algorithm>
#include <cmath>

// Window outlines. Each leaves a frame of at least about 15 pixels on every side and is 55 to 75 % of the
// canvas wide, so a face fits; double windows share that width between two openings.
namespace artgen {
namespace {

const QPointF kCentre(kBorderWidth / 2.0, kBorderHeight / 2.0);

// Takes full width and height, while addEllipse wants radii. Callers that think in radii therefore
// pass twice the radius.
QPainterPath ellipse(QPointF centre, double w, double h)
{
    QPainterPath path;
    path.addEllipse(centre, w / 2, h / 2);
    return path;
}

QPainterPath roundRect(QPointF centre, double w, double h, double radius)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(centre.x() - w / 2, centre.y() - h / 2, w, h), radius, radius);
    return path;
}

// Polygon sampled from a curve given in polar form around the centre.
template <typename Radius> QPainterPath polar(QPointF centre, int samples, Radius radius)
{
    QPolygonF poly;
    // Stops one step short of the full turn, since closing the path draws the last side. With 240
    // samples the points are 1.5 degrees apart.
    for (int i = 0; i < samples; ++i) {
        const double t = 2 * M_PI * i / samples;
        // The callback returns an offset from the centre, not a distance, so a curve can stretch x
        // and y differently.
        const QPointF r = radius(t);
        poly << centre + r;
    }
    QPainterPath path;
    path.addPolygon(poly);
    path.closeSubpath();
    return path;
}

QPainterPath unite(const QList<QPainterPath>& parts)
{
    QPainterPath all;
    for (const QPainterPath& part : parts)
        all = all.united(part);
    return all.simplified();
}

QPainterPath doubleWindow(Rng& rng)
{
    // Variant and distance are drawn once, before the loop, so that both openings match and mirror
    // each other.
    const int variant = rng.integer(0, 2);
    // The smallest distance must exceed half the widest opening, or the two would merge. For the
    // 122 wide circles, 64 - 61 leaves 3 on each side of the centre line, a bar of at least 6
    // pixels.
    const double dx = rng.real(64, 68);
    QList<QPainterPath> parts;
    for (const double side : {-1.0, 1.0}) {
        const QPointF c = kCentre + QPointF(side * dx, 0);
        if (variant == 0)
            parts << ellipse(c, 116, 160);
        else if (variant == 1)
            parts << roundRect(c, 112, 150, 18);
        else
            parts << ellipse(c, 122, 122);
    }
    return unite(parts);
}

QPainterPath cloud(Rng& rng)
{
    QList<QPainterPath> parts{ellipse(kCentre, 170, 124)};
    const int bumps = rng.integer(9, 11);
    const double turn = rng.real(0, 2 * M_PI);
    for (int i = 0; i < bumps; ++i) {
        const double t = turn + 2 * M_PI * i / bumps;
        // The bumps sit just inside the edge of the 170 x 124 body. With 9 of them neighbours are
        // at most about 55 apart, less than the smallest width of 60, so they overlap without
        // gaps.
        const QPointF at = kCentre + QPointF(80 * std::cos(t), 56 * std::sin(t));
        parts << ellipse(at, 2 * rng.real(30, 36), 2 * rng.real(30, 36));
    }
    return unite(parts);
}

QPainterPath flower(Rng& rng)
{
    const int petals = rng.integer(7, 9);
    // A turn beyond one petal step would only repeat the same flower, so the range ends there.
    const double turn = rng.real(0, 360.0 / petals);
    QList<QPainterPath> parts{ellipse(kCentre, 144, 144)};
    for (int i = 0; i < petals; ++i) {
        const double t = qDegreesToRadians(turn + 360.0 * i / petals);
        // Seven petals have their centres about 61 apart, still under their width of 64, so
        // neighbours meet. They reach 70 + 32 = 102 from the centre.
        parts << ellipse(kCentre + QPointF(70 * std::cos(t), 70 * std::sin(t)), 64, 64);
    }
    return unite(parts);
}

QPainterPath arch(Rng& rng)
{
    const double w = rng.real(184, 196);
    const double bottom = kCentre.y() + 92;
    const double top = kCentre.y() - 92;
    QPainterPath path;
    path.moveTo(kCentre.x() - w / 2, bottom);
    path.lineTo(kCentre.x() - w / 2, top + w / 2);
    // The arc starts at the left, where the side just ended, and the negative sweep takes it
    // clockwise over the top. The square box makes it a true half circle, so it joins both sides
    // without a kink.
    path.arcTo(QRectF(kCentre.x() - w / 2, top, w, w), 180, -180);
    path.lineTo(kCentre.x() + w / 2, bottom);
    path.closeSubpath();
    return path;
}

QPainterPath scalloped(Rng& rng)
{
    const double radius = rng.real(10, 12);
    const QPainterPath base = roundRect(kCentre, 186, 146, 20);
    QList<QPainterPath> parts{base};
    // The step of 1.8 radii is less than a circle's diameter, so the scallops overlap: radius 10
    // gives a step of 18 for circles 20 wide.
    for (const OutlinePoint& pt : pointsAlong(base, radius * 1.8))
        parts << ellipse(pt.at, 2 * radius, 2 * radius);
    return unite(parts);
}

QPainterPath stamp(Rng& rng)
{
    const double radius = rng.real(5.5, 7);
    const QRectF box(kCentre.x() - 106, kCentre.y() - 86, 212, 172);
    QPainterPath base;
    base.addRect(box);
    // Perforation holes spaced evenly along each side with one centred on every corner, so that no sliver of the
    // corner is left cut off from the rest of the window.
    QPainterPath notches;
    const QPointF corners[] = {box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft()};
    for (int side = 0; side < 4; ++side) {
        const QPointF from = corners[side];
        const QPointF to = corners[(side + 1) % 4];
        // Rounds to a whole number of holes so that the spacing comes out even. With radius 6 the
        // long side gives 212 / 16.2, so 13 holes about 16.3 apart. At least one hole keeps the
        // division below valid.
        const int holes = std::max(1, int(std::lround(QLineF(from, to).length() / (radius * 2.7))));
        // Each side places the hole at its first corner and leaves the last corner to the next
        // side. Two equal circles on one corner would cancel out under the path's odd-even fill.
        for (int i = 0; i < holes; ++i)
            notches.addEllipse(from + (to - from) * (double(i) / holes), radius, radius);
    }
    return base.subtracted(notches).simplified();
}

QPainterPath ticket(Rng& rng)
{
    const double radius = rng.real(20, 26);
    const QRectF box(kCentre.x() - 108, kCentre.y() - 86, 216, 172);
    QPainterPath base;
    base.addRect(box);
    QPainterPath corners;
    for (const QPointF& c : {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()})
        corners.addEllipse(c, radius, radius);
    return base.subtracted(corners).simplified();
}

QPainterPath speechBubble(Rng& rng)
{
    const bool left = rng.chance(0.5);
    // The body moves up by 12 to make room for the tail: the bubble reaches 87 above the canvas
    // centre and its tip 92 below.
    const QPointF c = kCentre + QPointF(0, -12);
    QPainterPath body = roundRect(c, 214, 150, 26);
    QPainterPath tail;
    const double side = left ? -1 : 1;
    // The tail starts 15 pixels inside the body, whose lower edge is at 75, so that the union
    // joins them into one opening.
    tail.moveTo(c.x() + side * 30, c.y() + 60);
    tail.lineTo(c.x() + side * 78, c.y() + 104);
    tail.lineTo(c.x() + side * 72, c.y() + 60);
    tail.closeSubpath();
    return body.united(tail).simplified();
}

QPainterPath shield(Rng& rng)
{
    const double w = rng.real(196, 208);
    const double top = kCentre.y() - 96;
    const double x0 = kCentre.x() - w / 2;
    const double x1 = kCentre.x() + w / 2;
    QPainterPath path;
    path.moveTo(x0, top + 14);
    path.quadTo(kCentre.x(), top - 8, x1, top + 14);
    path.lineTo(x1, top + 96);
    // The two curves are mirror images written out by hand and meet at the tip, so a change to one
    // must be repeated in the other.
    path.cubicTo(x1, top + 150, kCentre.x() + 40, top + 178, kCentre.x(), top + 194);
    path.cubicTo(kCentre.x() - 40, top + 178, x0, top + 150, x0, top + 96);
    path.closeSubpath();
    return path;
}

} // namespace

QPainterPath windowPath(Shape shape, Rng& rng)
{
    switch (shape) {
    case Shape::Rect: {
        QPainterPath path;
        const double w = rng.real(196, 222);
        const double h = rng.real(156, 176);
        path.addRect(QRectF(kCentre.x() - w / 2, kCentre.y() - h / 2, w, h));
        return path;
    }
    case Shape::RoundRect:
        return roundRect(kCentre, rng.real(198, 220), rng.real(158, 176), rng.real(14, 34));
    case Shape::Oval:
        return ellipse(kCentre, rng.real(204, 226), rng.real(172, 190));
    case Shape::Circle: {
        const double d = rng.real(180, 194);
        return ellipse(kCentre, d, d);
    }
    case Shape::Heart: {
        const double w = rng.real(214, 230);
        return heartPath(QRectF(kCentre.x() - w / 2, 18, w, 202)).simplified();
    }
    case Shape::Star: {
        const double outer = rng.real(112, 118);
        // A star standing on two points reaches its full radius upwards but only about 0.81 of it
        // downwards, so the centre is lowered, by 15.5 for a radius of 115.
        const QPointF c(kCentre.x(), kCentre.y() + outer * 0.1 + 4);
        return roundedPolygon(starPolygon(c, outer, outer * 0.66, 5, rng.real(-4, 4)), 12);
    }
    case Shape::Cloud:
        return cloud(rng);
    case Shape::Hexagon:
        return roundedPolygon(regularPolygon(kCentre, rng.real(112, 120), 100, 6, 0), 10);
    case Shape::Octagon:
        return roundedPolygon(regularPolygon(kCentre, rng.real(112, 118), 96, 8, 22.5), 6);
    case Shape::Arch:
        return arch(rng);
    case Shape::Scalloped:
        return scalloped(rng);
    case Shape::Stamp:
        return stamp(rng);
    case Shape::DoubleWindow:
        return doubleWindow(rng);
    case Shape::Flower:
        return flower(rng);
    case Shape::SpeechBubble:
        return speechBubble(rng);
    case Shape::Squircle: {
        const double a = rng.real(104, 114);
        const double b = rng.real(84, 92);
        // The square roots push the diagonals outwards: at 45 degrees x is 0.84 a, where an
        // ellipse has 0.71 a. The root needs a positive value, so copysign puts the direction
        // back.
        return polar(kCentre, 240, [a, b](double t) {
            const double c = std::cos(t);
            const double s = std::sin(t);
            return QPointF(a * std::copysign(std::sqrt(std::abs(c)), c), b * std::copysign(std::sqrt(std::abs(s)), s));
        });
    }
    case Shape::Shield:
        return shield(rng);
    case Shape::Wavy: {
        // The count must be whole, or the wave would not meet itself after a full turn. The radius
        // swings by 5 %, from 95 to 105 when a is 100.
        const int waves = rng.integer(10, 14);
        const double a = rng.real(100, 106);
        return polar(kCentre, 360, [a, waves](double t) {
            const double r = 1 + 0.05 * std::cos(waves * t);
            return QPointF(a * r * std::cos(t), 0.84 * a * r * std::sin(t));
        });
    }
    case Shape::Ticket:
        return ticket(rng);
    }
    // Reached only by a value that no case handles, so the caller still gets a usable opening.
    return ellipse(kCentre, 200, 170);
}

} // namespace artgen
