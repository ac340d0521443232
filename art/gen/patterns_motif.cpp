/*
 * Scatters small motifs over a graded ground. Each painter asks for a set of points, then draws
 * one motif at each with a random size, angle or colour, mostly through the shared drawing
 * helpers. Several first lay down a layer of small or faint shapes, which the larger ones may
 * partly cover. None of them uses the window, so motifs also land where the opening is. The layers
 * and the random draws share one generator, so adding a draw early on changes what follows.
 */
#include "motifs.h"
#include "paint.h"
#include "patterns.h"

#include <QPainter>
#include <QtMath>

#include <cmath>

namespace artgen::patterns {
namespace {

constexpr double W = kBorderWidth;
constexpr double H = kBorderHeight;
const QRectF kCanvas(0, 0, W, H);

// Picks one entry by index, both ends included, so the list must not be empty. An entry listed
// twice is twice as likely, which is how callers weight a colour.
QColor pick(Rng& rng, const QList<QColor>& colours)
{
    return colours[rng.integer(0, int(colours.size()) - 1)];
}

} // namespace

void flowers(QPainter& p, const Palette& c, const QPainterPath&, Rng& rng)
{
    baseFill(p, c.base);
    // Small leaves first, then the flowers over them.
    for (const QPointF& at : scatter(rng, 30, 10, W, H))
        drawLeaf(p, at, rng.real(9, 13), rng.real(0, 360), mix(c.dark, c.base, 0.45), withAlpha(c.base, 160));
    // Drawn once, outside the loop, so all flowers of one picture have the same number of petals.
    const int petals = rng.integer(5, 6);
    for (const QPointF& at : scatter(rng, 34, 9, W, H)) {
        // Light fills two of the four places and so comes up about half the time.
        const QColor petal = pick(rng, {c.light, c.accent, c.accent2, c.light});
        // The centre is accent2 unless the petals already are; then it becomes accent, so that it
        // still stands out.
        drawFlower(p, at, rng.real(9, 13), petals, rng.real(0, 72), petal, petal == c.accent2 ? c.accent : c.accent2);
    }
}

void hearts(QPainter& p, const Palette& c, const QPainterPath&, Rng& rng)
{
    baseFill(p, c.base);
    // Small translucent hearts go first and form a background for the larger ones.
    for (const QPointF& at : scatter(rng, 16, 6, W, H))
        drawHeart(p, at, rng.real(4, 6), rng.real(-30, 30), withAlpha(c.light, 140));
    for (const QPointF& at : scatter(rng, 36, 10, W, H))
        drawHeart(p, at, rng.real(14, 22), rng.real(-25, 25), pick(rng, {c.accent, c.light, c.accent2}));
}

void stars(QPainter& p, const Palette& c, const QPainterPath&, Rng& rng)
{
    QLinearGradient g(0, 0, 0, H);
    g.setColorAt(0, c.dark);
    g.setColorAt(1, c.base);
    p.fillRect(kCanvas, g);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 120; ++i) {
        p.setBrush(withAlpha(c.light, rng.integer(90, 200)));
        const double r = rng.real(0.5, 1.3);
        p.drawEllipse(QPointF(rng.real(0, W), rng.real(0, H)), r, r);
    }
    for (const QPointF& at : scatter(rng, 30, 9, W, H)) {
        // About three in ten points become a sparkle, the rest a star. Among the stars, accent is
        // listed twice and so outnumbers accent2 by about two to one.
        if (rng.chance(0.3))
            drawSparkle(p, at, rng.real(3, 6), c.accent2);
        else
            drawStar(p, at, rng.real(5, 11), rng.real(-20, 20), pick(rng, {c.accent, c.accent, c.accent2}));
    }
}

void confetti(QPainter& p, const Palette& c, const QPainterPath&, Rng& rng)
{
    baseFill(p, c.light, 0.05);
    // Leaves out plain light, the ground colour, in which a piece would hardly show.
    const QList<QColor> colours{c.base, c.accent, c.accent2, c.dark, darker(c.base, 0.15)};
    p.setPen(Qt::NoPen);
    for (const QPointF& at : scatter(rng, 12, 5, W, H)) {
        const QColor colour = pick(rng, colours);
        p.save();
        // Moving and then turning lets each shape be drawn around the origin. Without the save and
        // restore, every piece would inherit the shifts and turns of those before it.
        p.translate(at);
        p.rotate(rng.real(0, 180));
        switch (rng.integer(0, 3)) {
        case 0:
            p.fillRect(QRectF(-1.6, -3.5, 3.2, 7), colour);
            break;
        case 1:
            p.setBrush(colour);
            p.drawEllipse(QPointF(0, 0), 2.4, 2.4);
            break;
        case 2: {
            QPainterPath curl;
            curl.moveTo(-5, 0);
            curl.cubicTo(-2.5, -4, 0, 4, 2.5, 0);
            curl.cubicTo(3.5, -2, 5, -2, 6, 0);
            // The curl is stroked with its own pen, so the painter's setting of no pen still holds
            // for the filled shapes.
            p.strokePath(curl, QPen(colour, 1.5, Qt::SolidLine, Qt::RoundCap));
            break;
        }
        default:
            p.setBrush(colour);
            p.drawPolygon(QPolygonF{QPointF(0, -3), QPointF(3, 2.5), QPointF(-3, 2.5)});
            break;
        }
        p.restore();
    }
}

void leaves(QPainter& p, const Palette& c, const QPainterPath&, Rng& rng)
{
    baseFill(p, c.light, 0.04);
    const QList<QColor> greens{c.base, c.accent, mix(c.base, c.dark, 0.4), mix(c.accent, c.light, 0.3)};
    for (const QPointF& at : scatter(rng, 17, 7, W, H))
        drawLeaf(p, at, rng.real(16, 26), rng.real(0, 360), pick(rng, greens), withAlpha(c.light, 170));
    // Drawn after the leaves so that the blossoms lie on top.
    for (const QPointF& at : scatter(rng, 60, 20, W, H))
        drawFlower(p, at, rng.real(5, 7), 5, rng.real(0, 72), c.accent2, c.accent);
}

void snowflakes(QPainter& p, const Palette& c, const QPainterPath&, Rng& rng)
{
    QLinearGradient g(0, 0, 0, H);
    g.setColorAt(0, c.base);
    // The ground ends less than halfway to light, which leaves contrast for flakes in the light
    // colour.
    g.setColorAt(1, mix(c.base, c.light, 0.45));
    p.fillRect(kCanvas, g);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 90; ++i) {
        p.setBrush(withAlpha(c.accent, rng.integer(120, 220)));
        const double r = rng.real(0.8, 2.0);
        p.drawEllipse(QPointF(rng.real(0, W), rng.real(0, H)), r, r);
    }
    for (const QPointF& at : scatter(rng, 34, 10, W, H))
        drawSnowflake(p, at, rng.real(6, 12), rng.real(0, 60), pick(rng, {c.accent, c.light, c.accent2}));
}

void bubbles(QPainter& p, const Palette& c, const QPainterPath&, Rng& rng)
{
    QLinearGradient g(0, 0, 0, H);
    g.setColorAt(0, c.light);
    g.setColorAt(1, c.base);
    p.fillRect(kCanvas, g);
    // About one bubble in four is large, 12 to 18, and the others are 4 to 9. The two ranges do
    // not meet, so the sizes read as two groups.
    for (const QPointF& at : scatter(rng, 26, 10, W, H))
        drawBubble(p, at, rng.chance(0.25) ? rng.real(12, 18) : rng.real(4, 9), pick(rng, {c.accent, c.light, c.base}));
}

void bokeh(QPainter& p, const Palette& c, const QPainterPath&, Rng& rng)
{
    QLinearGradient g(0, 0, W * 0.4, H);
    g.setColorAt(0, c.dark);
    g.setColorAt(1, mix(c.dark, c.base, 0.6));
    p.fillRect(kCanvas, g);
    p.setPen(Qt::NoPen);
    for (const QPointF& at : scatter(rng, 22, 11, W, H)) {
        const double r = rng.real(5, 16);
        const QColor tone = pick(rng, {c.accent, c.accent2, c.light, c.base});
        QRadialGradient light(at, r);
        light.setColorAt(0, withAlpha(tone, rng.integer(110, 170)));
        // The alpha only falls to 90 by 0.8 of the radius and then drops to nothing. At r = 10 the
        // disc glows out to 8 and blurs over the last 2, like a light out of focus.
        light.setColorAt(0.8, withAlpha(tone, 90));
        light.setColorAt(1, withAlpha(tone, 0));
        p.setBrush(light);
        p.drawEllipse(at, r, r);
    }
}

void balloons(QPainter& p, const Palette& c, const QPainterPath&, Rng& rng)
{
    baseFill(p, c.light, 0.06);
    p.setPen(Qt::NoPen);
    // Faint specks first, so that balloons cover those they overlap.
    for (const QPointF& at : scatter(rng, 14, 5, W, H)) {
        p.setBrush(withAlpha(c.base, 120));
        p.drawEllipse(at, 1.4, 1.4);
    }
    for (const QPointF& at : scatter(rng, 38, 9, W, H))
        drawBalloon(p, at, rng.real(8, 11), pick(rng, {c.base, c.accent, c.accent2, darker(c.base, 0.2)}), c.dark);
}

void fireworks(QPainter& p, const Palette& c, const QPainterPath&, Rng& rng)
{
    QLinearGradient g(0, 0, 0, H);
    g.setColorAt(0, c.dark);
    g.setColorAt(1, c.base);
    p.fillRect(kCanvas, g);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 80; ++i) {
        p.setBrush(withAlpha(c.light, rng.integer(100, 220)));
        p.drawEllipse(QPointF(rng.real(0, W), rng.real(0, H)), 0.7, 0.7);
    }
    for (const QPointF& at : scatter(rng, 62, 16, W, H)) {
        const QColor tone = pick(rng, {c.accent, c.accent2, darker(c.accent, -0.4), c.light});
        const int sparks = rng.integer(12, 18);
        const double r = rng.real(14, 24);
        for (int i = 0; i < sparks; ++i) {
            // Spreads the sparks evenly: 12 of them stand 30 degrees apart.
            const double a = 2 * M_PI * i / sparks;
            const QPointF dir(std::cos(a), std::sin(a));
            // The gradient is given in canvas coordinates, so it has to be built anew for each
            // spark. It is clear at the inner end and full at the tip, which makes the trail fade
            // towards the centre.
            QLinearGradient trail(at + dir * r * 0.25, at + dir * r);
            trail.setColorAt(0, withAlpha(tone, 0));
            trail.setColorAt(1, tone);
            p.setPen(QPen(QBrush(trail), 1.4, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(at + dir * r * 0.25, at + dir * r);
            // Removes the trail's pen, which would otherwise outline the spark's head.
            p.setPen(Qt::NoPen);
            p.setBrush(tone);
            // For r = 20 the trail runs from 5 to 20 and the head is centred at 22.5, just past
            // the tip.
            p.drawEllipse(at + dir * (r + 2.5), 1.3, 1.3);
        }
    }
}

} // namespace artgen::patterns
