#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPolygonF>

// Colour and path helpers shared by every picture of the generator.
namespace artgen {

// Linear blend: t = 0 gives a, t = 1 gives b.
QColor mix(const QColor& a, const QColor& b, double t);
// Towards black (amount > 0) or towards white (amount < 0), amount in [-1, 1].
QColor darker(const QColor& c, double amount);
QColor withAlpha(QColor c, int alpha);

// Turns every pure white pixel into #FEFEFE, so that white stays reserved for see-through areas.
void avoidPureWhite(QImage& image);

// Puts a drawing made on a transparent canvas onto an opaque background colour. Pixels that the drawing covers
// at least half never come out as pure white, so a white background stays the only white of the picture.
QImage flattenOnto(const QImage& drawing, QRgb background);

// Smooth closed outlines.
QPainterPath roundedPolygon(const QPolygonF& polygon, double radius);
QPolygonF starPolygon(QPointF centre, double outer, double inner, int points, double rotationDegrees);
QPolygonF regularPolygon(QPointF centre, double rx, double ry, int corners, double rotationDegrees);
QPainterPath heartPath(const QRectF& box);

// Points spaced evenly (about `step` apart) along each closed outline of a path, with the outward normal.
struct OutlinePoint
{
    QPointF at;
    QPointF normal;
    int outline = 0; // which closed outline of the path the point lies on
};
QList<OutlinePoint> pointsAlong(const QPainterPath& path, double step);
// The outlines of a path moved outwards by `distance` (open curves through the offset points, closed per outline).
QPainterPath offsetOutline(const QPainterPath& path, double distance);

} // namespace artgen
