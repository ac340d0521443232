/*
 * Blends colours, gets finished images ready for use with a reserved white, and builds closed
 * outlines for the pictures to fill or follow. The polygon functions return plain corner points,
 * which roundedPolygon can turn into a smooth path. pointsAlong walks any path's outlines at even
 * steps and finds the outward side, and offsetOutline joins those points again after pushing them
 * outwards. Angles grow clockwise on screen because y points down.
 */
#include "paint.h"

#include <QLineF>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace artgen {

// Alpha is blended like the other channels. t isn't clamped, so keep it within 0 to 1 or a channel
// may leave 0..255.
QColor mix(const QColor& a, const QColor& b, double t)
{
    auto lerp = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
    return QColor(lerp(a.red(), b.red()), lerp(a.green(), b.green()), lerp(a.blue(), b.blue()),
                  lerp(a.alpha(), b.alpha()));
}

QColor darker(const QColor& c, double amount)
{
    // The target black or white takes the colour's own alpha, so transparency is unchanged. A
    // channel of 200 becomes 150 at 0.25 and 228 at -0.5.
    return amount >= 0 ? mix(c, QColor(0, 0, 0, c.alpha()), amount) : mix(c, QColor(255, 255, 255, c.alpha()), -amount);
}

QColor withAlpha(QColor c, int alpha)
{
    c.setAlpha(alpha);
    return c;
}

// Pixels are read as QRgb, so the image must be in a 32-bit RGB format. The alpha byte is kept.
void avoidPureWhite(QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if ((line[x] & 0xFFFFFFu) == 0xFFFFFFu)
                line[x] = (line[x] & 0xFF000000u) | 0xFEFEFEu;
        }
    }
}

QImage flattenOnto(const QImage& drawing, QRgb background)
{
    // ARGB32 stores colours not multiplied by alpha, which the blend below relies on.
    const QImage src = drawing.convertToFormat(QImage::Format_ARGB32);
    QImage out(src.size(), QImage::Format_RGB32);
    for (int y = 0; y < src.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < src.width(); ++x) {
            const int a = qAlpha(in[x]);
            auto blend = [a](int fg, int bg) { return (fg * a + bg * (255 - a) + 127) / 255; };
            int r = blend(qRed(in[x]), qRed(background));
            int g = blend(qGreen(in[x]), qGreen(background));
            int b = blend(qBlue(in[x]), qBlue(background));
            // Fainter pixels may still come out as pure white, so the soft edge of a drawing melts
            // into a white background.
            if (a >= 128 && r == 255 && g == 255 && b == 255)
                r = g = b = 254;
            line[x] = qRgb(r, g, b);
        }
    }
    return out;
}

QPainterPath roundedPolygon(const QPolygonF& polygon, double radius)
{
    QPainterPath path;
    const int n = int(polygon.size());
    for (int i = 0; i < n; ++i) {
        const QPointF prev = polygon[(i + n - 1) % n];
        const QPointF corner = polygon[i];
        const QPointF next = polygon[(i + 1) % n];
        const double toPrev = QLineF(corner, prev).length();
        const double toNext = QLineF(corner, next).length();
        // Cutting at most half of each side keeps neighbouring corners from overlapping: with
        // radius 8 and a side of 10, r is at most 5. Neighbouring points must differ, as the side
        // lengths are divisors below; so don't repeat the first point at the end.
        const double r = std::min({radius, toPrev / 2, toNext / 2});
        const QPointF a = corner + (prev - corner) * (r / toPrev);
        const QPointF b = corner + (next - corner) * (r / toNext);
        if (i == 0)
            path.moveTo(a);
        else
            path.lineTo(a);
        path.quadTo(corner, b);
    }
    path.closeSubpath();
    return path;
}

QPolygonF starPolygon(QPointF centre, double outer, double inner, int points, double rotationDegrees)
{
    QPolygonF poly;
    for (int i = 0; i < points * 2; ++i) {
        // The -90 puts the first tip straight up. Outer and inner points alternate, 36 degrees
        // apart for a five-pointed star.
        const double angle = qDegreesToRadians(rotationDegrees - 90.0 + 180.0 * i / points);
        const double r = (i % 2 == 0) ? outer : inner;
        poly << centre + QPointF(r * std::cos(angle), r * std::sin(angle));
    }
    return poly;
}

QPolygonF regularPolygon(QPointF centre, double rx, double ry, int corners, double rotationDegrees)
{
    QPolygonF poly;
    for (int i = 0; i < corners; ++i) {
        const double angle = qDegreesToRadians(rotationDegrees + 360.0 * i / corners);
        poly << centre + QPointF(rx * std::cos(angle), ry * std::sin(angle));
    }
    return poly;
}

QPainterPath heartPath(const QRectF& box)
{
    auto p = [&box](double x, double y) { return QPointF(box.left() + x * box.width(), box.top() + y * box.height()); };
    QPainterPath path;
    path.moveTo(p(0.5, 0.24));
    path.cubicTo(p(0.44, 0.06), p(0.30, 0.0), p(0.22, 0.0));
    path.cubicTo(p(0.08, 0.0), p(0.0, 0.12), p(0.0, 0.30));
    path.cubicTo(p(0.0, 0.56), p(0.28, 0.76), p(0.5, 1.0));
    path.cubicTo(p(0.72, 0.76), p(1.0, 0.56), p(1.0, 0.30));
    path.cubicTo(p(1.0, 0.12), p(0.92, 0.0), p(0.78, 0.0));
    path.cubicTo(p(0.70, 0.0), p(0.56, 0.06), p(0.5, 0.24));
    path.closeSubpath();
    return path;
}

QList<OutlinePoint> pointsAlong(const QPainterPath& path, double step)
{
    QList<OutlinePoint> result;
    int outline = -1;
    for (const QPolygonF& poly : path.toSubpathPolygons()) {
        ++outline;
        double length = 0;
        for (int i = 1; i < poly.size(); ++i)
            length += QLineF(poly[i - 1], poly[i]).length();
        // An outline shorter than one step gives no points but still uses up its number, so
        // numbers in the result may have gaps.
        if (length < step)
            continue;
        // The step is adjusted to fit a whole number of points, at least three: length 100 with
        // step 30 gives 3 points 33.3 apart.
        const int count = std::max(3, int(std::lround(length / step)));
        const double spacing = length / count;
        const qsizetype first = result.size();
        double walked = 0;
        double nextAt = 0;
        for (int i = 1; i < poly.size(); ++i) {
            const QLineF seg(poly[i - 1], poly[i]);
            const double segLength = seg.length();
            // One segment may hold several points or none. Stopping half a spacing before the end
            // avoids a second point on top of the first, since the outline closes there;
            // zero-length segments are skipped because the length is a divisor.
            while (segLength > 0 && nextAt <= walked + segLength && nextAt < length - spacing / 2) {
                const QPointF at = seg.pointAt((nextAt - walked) / segLength);
                result.append({at, QPointF(seg.dy() / segLength, -seg.dx() / segLength), outline});
                nextAt += spacing;
            }
            walked += segLength;
        }
        // One outline runs one way round: test a single point to learn which side of it is outside.
        if (first < result.size()) {
            const OutlinePoint& probe = result[first];
            // If a spot 1.5 units along the normal is still in the filled area, the normals point
            // inwards and the whole outline is flipped. For a hole, outwards therefore means into
            // the hole.
            if (path.contains(probe.at + probe.normal * 1.5)) {
                for (qsizetype i = first; i < result.size(); ++i)
                    result[i].normal = -result[i].normal;
            }
        }
    }
    return result;
}

QPainterPath offsetOutline(const QPainterPath& path, double distance)
{
    QPainterPath outline;
    int current = -1;
    for (const OutlinePoint& pt : pointsAlong(path, 2.0)) {
        const QPointF at = pt.at + pt.normal * distance;
        // A new outline number closes the previous loop and starts another; the last one is closed
        // after the loop.
        if (pt.outline != current) {
            if (current >= 0)
                outline.closeSubpath();
            outline.moveTo(at);
            current = pt.outline;
        } else {
            outline.lineTo(at);
        }
    }
    outline.closeSubpath();
    return outline;
}

} // namespace artgen
