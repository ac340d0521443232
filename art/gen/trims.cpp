/*
 * Paints the decoration around a window's edge, chosen by trim and coloured from the palette. It
 * must run before the window itself is painted, which hides the inner half of each stroke. Layers
 * go from wide to narrow: a later band covers the part next to the window and leaves the rest of
 * the earlier one as an outer ring. Only the ribbon draws from rng.
 */
#include "borderdesign.h"
#include "paint.h"

#include <QPainter>
#include <QTransform>

namespace artgen {
namespace {

// Strokes centred on the window's edge: the window is painted over the inner half, so `width` is what shows.
void band(QPainter& p, const QPainterPath& window, double width, const QBrush& brush)
{
    // Twice the width, as half of the stroke falls inside the window. Round joins avoid spikes at
    // sharp corners such as a star's.
    p.strokePath(window, QPen(brush, 2 * width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

QLinearGradient goldGradient()
{
    QLinearGradient g(0, 0, kBorderWidth * 0.6, kBorderHeight);
    // The gradient ends before the far side of the canvas, and reflecting it continues the shine
    // without a hard jump.
    g.setSpread(QGradient::ReflectSpread);
    g.setColorAt(0.0, QColor("#8C6A1F"));
    g.setColorAt(0.3, QColor("#F3D98B"));
    g.setColorAt(0.55, QColor("#B8892B"));
    g.setColorAt(0.8, QColor("#FCEBB0"));
    g.setColorAt(1.0, QColor("#9A7424"));
    return g;
}

} // namespace

void paintTrim(QPainter& p, Trim trim, const Palette& c, const QPainterPath& window, Rng& rng)
{
    switch (trim) {
    case Trim::None:
        break;
    case Trim::Line:
        band(p, window, 2.0, c.dark);
        break;
    case Trim::Ribbon: {
        const double width = rng.real(5, 8);
        // The extra 1.4 remains visible as a dark outer rim.
        band(p, window, width + 1.4, c.dark);
        band(p, window, width, rng.chance(0.5) ? c.light : c.accent);
        break;
    }
    case Trim::DoubleLine:
        // From outside to window this leaves 1.2 dark, 3.6 light, 2.8 accent and 1.4 dark.
        band(p, window, 9, c.dark);
        band(p, window, 7.8, c.light);
        band(p, window, 4.2, c.accent);
        band(p, window, 1.4, c.dark);
        break;
    case Trim::Stitch: {
        band(p, window, 10, c.light);
        band(p, window, 1.2, darker(c.light, 0.25));
        QPen stitch(c.accent, 1.4, Qt::CustomDashLine, Qt::FlatCap);
        // Dashes count in pen widths: 3 * 1.4 gives stitches of 4.2 pixels with gaps of 3.5. The
        // flat cap keeps them from growing into the gaps.
        stitch.setDashPattern({3, 2.5});
        p.strokePath(offsetOutline(window, 6), stitch);
        break;
    }
    case Trim::Bevel: {
        // Spans the whole canvas, so opposite sides of the window take different tones as if lit
        // from one corner.
        QLinearGradient g(0, 0, kBorderWidth, kBorderHeight);
        g.setColorAt(0, darker(c.dark, -0.1));
        g.setColorAt(0.5, c.accent2);
        g.setColorAt(1, darker(c.light, -0.35));
        band(p, window, 7.5, c.dark);
        band(p, window, 6.5, g);
        break;
    }
    case Trim::Gold:
        band(p, window, 8, darker(QColor("#8C6A1F"), 0.3));
        band(p, window, 7, goldGradient());
        band(p, window, 2.2, darker(QColor("#8C6A1F"), 0.2));
        break;
    case Trim::Beads: {
        band(p, window, 3, c.dark);
        const QPainterPath ring = offsetOutline(window, 7);
        // Beads are 8 wide at steps of about 9.5, which leaves a small gap. Centred 7 from the
        // edge, they start where the dark band of 3 ends.
        for (const OutlinePoint& pt : pointsAlong(ring, 9.5)) {
            QRadialGradient pearl(pt.at + QPointF(-1.2, -1.2), 4.5);
            pearl.setColorAt(0, QColor(252, 250, 246));
            pearl.setColorAt(0.6, mix(c.light, QColor(240, 236, 228), 0.5));
            pearl.setColorAt(1, darker(c.light, 0.25));
            p.setPen(QPen(withAlpha(c.dark, 120), 0.6));
            p.setBrush(pearl);
            p.drawEllipse(pt.at, 4.0, 4.0);
        }
        break;
    }
    case Trim::Lace: {
        const QColor thread = mix(c.light, QColor(250, 246, 238), 0.6);
        const QColor edge = withAlpha(c.dark, 150);
        // The same points serve the scallops and the holes, so each hole sits in its own scallop.
        // Circles 15 wide at steps of 10.5 overlap into a continuous edge.
        const QList<OutlinePoint> points = pointsAlong(window, 10.5);
        p.setPen(QPen(edge, 0.9));
        p.setBrush(thread);
        for (const OutlinePoint& pt : points)
            p.drawEllipse(pt.at, 7.5, 7.5);
        band(p, window, 3.5, thread);
        // The holes come after the band, which reaches 3.5 and would cover their inner edge at
        // 3.1.
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(c.dark, 110));
        for (const OutlinePoint& pt : points)
            p.drawEllipse(pt.at + pt.normal * 4.6, 1.5, 1.5);
        // A fine line where the lace meets the window keeps the cream lace apart from the white.
        band(p, window, 1.2, c.accent);
        break;
    }
    case Trim::Shadow: {
        // The window as a photograph mounted on the frame: a cream paper edge casting a soft shadow.
        const QPainterPath cast = QTransform::fromTranslate(2.5, 3.5).map(window);
        // Six faint bands from 12 down to 7 wide pile up: all overlap near the edge and only one
        // reaches the outside, which makes the shadow fade.
        for (int i = 6; i >= 1; --i)
            band(p, cast, 6 + i, withAlpha(c.dark, 18));
        band(p, window, 6.5, QColor(120, 110, 100));
        band(p, window, 6, QColor(248, 245, 238));
        band(p, window, 1, QColor(200, 194, 184));
        break;
    }
    }
}

} // namespace artgen
