/*
 * Draws a person, a camera and a gilt picture frame as vector shapes at a size the caller chooses.
 * The person is built in units of one head height around the head's centre, with y growing
 * downwards, and the camera on a grid of 100 by 80; the painter's scale turns both into their
 * final size, pen widths included. The frame works in the caller's own units. Parts are painted
 * back to front, so later ones hide the seams of earlier ones. Each public function restores the
 * painter's state, while the person's parts may leave pen and brush changed for the next part.
 */
#include "figures.h"

#include "paint.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <cmath>

namespace artgen {
namespace {

// An egg of height 1 from crown to chin, widest at y = -0.06 with 0.40 on either side; hair, ears
// and glasses are placed to these numbers.
QPainterPath facePath()
{
    QPainterPath face;
    face.moveTo(0, -0.5);
    face.cubicTo(0.24, -0.5, 0.40, -0.32, 0.40, -0.06);
    face.cubicTo(0.40, 0.22, 0.22, 0.5, 0, 0.5);
    face.cubicTo(-0.22, 0.5, -0.40, 0.22, -0.40, -0.06);
    face.cubicTo(-0.40, -0.32, -0.24, -0.5, 0, -0.5);
    face.closeSubpath();
    return face;
}

// top and bottom are the heights where the first and last shades fall, so each hair piece passes
// its own extent to get the full range; the small x shift slants the shading.
QBrush hairBrush(const QColor& hair, double top, double bottom)
{
    QLinearGradient g(0, top, 0.3, bottom);
    g.setColorAt(0, darker(hair, -0.22));
    g.setColorAt(0.45, hair);
    g.setColorAt(1, darker(hair, 0.25));
    return g;
}

void drawBackHair(QPainter& p, const Person& person)
{
    QPainterPath back;
    switch (person.hairStyle) {
    case Hair::Short:
        return;
    case Hair::Long:
        // Runs from the crown down the right side and back up the left with mirrored numbers; the
        // crown lies 0.12 above the face's top, which gives the hair its volume.
        back.moveTo(0, -0.62);
        back.cubicTo(0.42, -0.62, 0.58, -0.3, 0.56, 0.1);
        back.cubicTo(0.55, 0.5, 0.68, 0.85, 0.62, 1.1);
        back.quadTo(0, 1.2, -0.62, 1.1);
        back.cubicTo(-0.68, 0.85, -0.55, 0.5, -0.56, 0.1);
        back.cubicTo(-0.58, -0.3, -0.42, -0.62, 0, -0.62);
        break;
    case Hair::Bob:
        back.moveTo(0, -0.62);
        back.cubicTo(0.44, -0.62, 0.56, -0.3, 0.54, 0.05);
        back.cubicTo(0.53, 0.3, 0.56, 0.42, 0.5, 0.48);
        back.quadTo(0, 0.56, -0.5, 0.48);
        back.cubicTo(-0.56, 0.42, -0.53, 0.3, -0.54, 0.05);
        back.cubicTo(-0.56, -0.3, -0.44, -0.62, 0, -0.62);
        break;
    case Hair::Curly:
        for (int i = 0; i < 16; ++i) {
            // With y downwards, angles from 162 to 378 degrees pass over the top of the head. The
            // 16 curls are 14.4 degrees apart and overlap, and the open middle is covered by the
            // face and front hair.
            const double a = M_PI * (0.9 + 1.2 * i / 15.0);
            back.addEllipse(QPointF(0.46 * std::cos(a), 0.02 + 0.56 * std::sin(a)), 0.16, 0.16);
        }
        for (const double x : {-0.5, 0.5})
            back.addEllipse(QPointF(x, 0.3), 0.15, 0.17);
        // Winding fill must be set before simplified(): under the default odd-even rule the
        // overlaps would turn into holes.
        back.setFillRule(Qt::WindingFill);
        back = back.simplified();
        break;
    }
    p.fillPath(back, hairBrush(person.hair, -0.6, 1.1));
}

void drawFrontHair(QPainter& p, const Person& person)
{
    QPainterPath front;
    if (person.hairStyle == Hair::Curly) {
        for (int i = 0; i < 9; ++i) {
            const double a = M_PI * (1.08 + 0.84 * i / 8.0);
            front.addEllipse(QPointF(0.36 * std::cos(a), -0.12 + 0.44 * std::sin(a)), 0.13, 0.12);
        }
        front.setFillRule(Qt::WindingFill);
        front = front.simplified();
    } else {
        // The outer contour from the left temple over the crown to the right one is shared; each
        // style then adds just its hairline on the way back, and closing the path joins it to the
        // start.
        front.moveTo(-0.41, 0.02);
        front.cubicTo(-0.47, -0.45, -0.25, -0.66, 0.02, -0.65);
        front.cubicTo(0.30, -0.65, 0.48, -0.45, 0.41, 0.02);
        if (person.hairStyle == Hair::Short) {
            front.cubicTo(0.37, -0.12, 0.36, -0.22, 0.30, -0.28);
            front.cubicTo(0.12, -0.22, -0.04, -0.30, -0.16, -0.36);
            front.cubicTo(-0.22, -0.28, -0.34, -0.22, -0.37, -0.10);
        } else if (person.hairStyle == Hair::Bob) {
            front.lineTo(0.38, -0.2);
            front.quadTo(0, -0.16, -0.38, -0.2);
        } else {
            // Side parting with the fringe swept to one side.
            front.cubicTo(0.40, -0.14, 0.34, -0.26, 0.24, -0.3);
            front.cubicTo(0.05, -0.34, -0.12, -0.22, -0.34, -0.06);
            // Ends below the starting point, which leaves a lock hanging at the left temple.
            front.lineTo(-0.40, 0.1);
        }
        front.closeSubpath();
    }
    p.fillPath(front, hairBrush(person.hair, -0.65, 0.0));
    // A soft sheen across the crown.
    QPainterPath sheen;
    sheen.moveTo(-0.22, -0.5);
    sheen.quadTo(0.02, -0.6, 0.24, -0.5);
    p.strokePath(sheen, QPen(withAlpha(darker(person.hair, -0.4), 50), 0.05, Qt::SolidLine, Qt::RoundCap));
}

void drawBody(QPainter& p, const Person& person)
{
    QPainterPath body;
    // Starts at the neck and ends in a flat edge 2.6 head heights below the centre: with a head of
    // 100 pixels that is 260 down, so the edge shows unless the picture ends or something covers
    // it first.
    body.moveTo(-0.2, 0.62);
    body.cubicTo(-0.5, 0.7, -1.05, 0.74, -1.16, 1.05);
    body.lineTo(-1.3, 2.6);
    body.lineTo(1.3, 2.6);
    body.lineTo(1.16, 1.05);
    body.cubicTo(1.05, 0.74, 0.5, 0.7, 0.2, 0.62);
    body.closeSubpath();
    QLinearGradient cloth(-1.2, 0.6, 1.2, 2.0);
    cloth.setColorAt(0, darker(person.shirt, -0.18));
    cloth.setColorAt(0.5, person.shirt);
    cloth.setColorAt(1, darker(person.shirt, 0.28));
    p.fillPath(body, cloth);

    // Neck and the open neckline in front of the shirt.
    QLinearGradient neckShade(0, 0.3, 0, 0.8);
    neckShade.setColorAt(0, darker(person.skin, 0.22));
    neckShade.setColorAt(1, darker(person.skin, 0.05));
    QPainterPath neck;
    // The neck starts at 0.25, above the chin at 0.5, and the face is painted over that part
    // later; its lower curve dips to 0.82 to form the neckline.
    neck.moveTo(-0.17, 0.25);
    neck.lineTo(-0.18, 0.66);
    neck.quadTo(0, 0.98, 0.18, 0.66);
    neck.lineTo(0.17, 0.25);
    neck.closeSubpath();
    p.fillPath(neck, neckShade);
    // Collar.
    p.setPen(QPen(darker(person.shirt, 0.2), 0.015, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(darker(person.shirt, -0.25));
    p.drawPolygon(QPolygonF{QPointF(-0.2, 0.62), QPointF(0, 0.9), QPointF(-0.08, 1.02), QPointF(-0.34, 0.7)});
    p.drawPolygon(QPolygonF{QPointF(0.2, 0.62), QPointF(0, 0.9), QPointF(0.08, 1.02), QPointF(0.34, 0.7)});
}

void drawFace(QPainter& p, const Person& person)
{
    // The collar left a pen set; without this the ears would get its outline.
    p.setPen(Qt::NoPen);
    for (const double side : {-1.0, 1.0}) {
        p.setBrush(darker(person.skin, 0.08));
        p.drawEllipse(QPointF(side * 0.39, 0.03), 0.07, 0.11);
    }
    QRadialGradient skin(QPointF(-0.08, -0.12), 0.62);
    skin.setColorAt(0, darker(person.skin, -0.18));
    skin.setColorAt(0.65, person.skin);
    skin.setColorAt(1, darker(person.skin, 0.12));
    p.fillPath(facePath(), skin);

    for (const double side : {-1.0, 1.0}) {
        QRadialGradient blush(QPointF(side * 0.22, 0.16), 0.11);
        blush.setColorAt(0, QColor(236, 120, 120, 80));
        blush.setColorAt(1, QColor(236, 120, 120, 0));
        p.setBrush(blush);
        p.drawEllipse(QPointF(side * 0.22, 0.16), 0.11, 0.11);
        // Eyes: iris with a catch-light, a lash line above.
        const QPointF eye(side * 0.15, 0.0);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(250, 248, 245));
        p.drawEllipse(eye, 0.07, 0.05);
        p.setBrush(person.eyes);
        p.drawEllipse(eye + QPointF(0, 0.003), 0.045, 0.048);
        p.setBrush(QColor(250, 250, 250, 230));
        // The offset is not multiplied by side, so both eyes reflect light from the same
        // direction.
        p.drawEllipse(eye + QPointF(0.016, -0.016), 0.014, 0.014);
        QPainterPath lid;
        lid.moveTo(eye + QPointF(-0.075, 0.005));
        // A quadratic curve rises half way to its control point, so the lid peaks near -0.033 and
        // crosses the top of the iris, which starts at -0.045.
        lid.quadTo(eye + QPointF(0, -0.07), eye + QPointF(0.075, 0.005));
        p.strokePath(lid, QPen(darker(person.hair, 0.3), 0.022, Qt::SolidLine, Qt::RoundCap));
        QPainterPath brow;
        brow.moveTo(eye + QPointF(-0.08, -0.1));
        brow.quadTo(eye + QPointF(side * 0.01, -0.15), eye + QPointF(0.08, -0.1));
        p.strokePath(brow, QPen(darker(person.hair, 0.1), 0.028, Qt::SolidLine, Qt::RoundCap));
    }
    // Nose: a faint shade down one side and a small curve under the tip.
    QPainterPath bridge;
    bridge.moveTo(0.035, -0.02);
    bridge.quadTo(0.05, 0.08, 0.035, 0.13);
    p.strokePath(bridge, QPen(withAlpha(darker(person.skin, 0.25), 70), 0.022, Qt::SolidLine, Qt::RoundCap));
    QPainterPath tip;
    tip.moveTo(-0.04, 0.15);
    tip.quadTo(0, 0.178, 0.04, 0.15);
    p.strokePath(tip, QPen(withAlpha(darker(person.skin, 0.3), 160), 0.018, Qt::SolidLine, Qt::RoundCap));
    // A warm open smile.
    QPainterPath mouth;
    mouth.moveTo(-0.115, 0.25);
    mouth.quadTo(0, 0.275, 0.115, 0.25);
    mouth.quadTo(0.09, 0.355, 0, 0.355);
    mouth.quadTo(-0.09, 0.355, -0.115, 0.25);
    mouth.closeSubpath();
    p.fillPath(mouth, QColor("#9E3B45"));
    p.save();
    // Confines teeth and tongue to the mouth; the tongue's ellipse reaches 0.395, below the lip at
    // 0.355. The lip line is stroked after restore() so that its outer half is not clipped away.
    p.setClipPath(mouth);
    p.fillRect(QRectF(-0.14, 0.2, 0.28, 0.1), QColor(246, 242, 238));
    p.setBrush(QColor("#D9606A"));
    p.drawEllipse(QPointF(0, 0.36), 0.06, 0.035);
    p.restore();
    p.strokePath(mouth, QPen(darker(person.skin, 0.35), 0.012));
}

void drawGlasses(QPainter& p)
{
    p.setPen(QPen(QColor("#2E2A28"), 0.025));
    p.setBrush(QColor(220, 235, 245, 40));
    // The lenses are centred on the eyes at 0.15 and span 0.04 to 0.26, so the bridge from -0.04
    // to 0.04 just joins them.
    for (const double side : {-1.0, 1.0})
        p.drawRoundedRect(QRectF(side * 0.15 - 0.11, -0.08, 0.22, 0.16), 0.05, 0.05);
    p.drawLine(QPointF(-0.04, -0.02), QPointF(0.04, -0.02));
}

void drawPartyHat(QPainter& p, const Person& person)
{
    p.save();
    p.translate(0.08, -0.52);
    p.rotate(12);
    QPolygonF cone{QPointF(-0.24, 0.05), QPointF(0.24, 0.05), QPointF(0, -0.62)};
    QLinearGradient g(-0.24, 0, 0.24, 0);
    g.setColorAt(0, darker(person.hat, -0.2));
    g.setColorAt(1, darker(person.hat, 0.2));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPolygon(cone);
    QPainterPath clip;
    clip.addPolygon(cone);
    p.setClipPath(clip);
    p.setBrush(QColor("#FFE066"));
    // Slanted bands 0.06 thick and 0.2 apart, wider than the cone so that the clip trims them to
    // its sides.
    for (int i = 0; i < 3; ++i)
        p.drawPolygon(QPolygonF{QPointF(-0.4, -0.1 - i * 0.2), QPointF(0.4, -0.02 - i * 0.2),
                                QPointF(0.4, -0.08 - i * 0.2), QPointF(-0.4, -0.16 - i * 0.2)});
    // Lifts the clip so that the ball on the tip is drawn whole.
    p.setClipping(false);
    p.setBrush(QColor("#FFE066"));
    p.drawEllipse(QPointF(0, -0.62), 0.07, 0.07);
    p.restore();
}

} // namespace

void drawPerson(QPainter& p, QPointF headCentre, double headHeight, const Person& person)
{
    p.save();
    p.translate(headCentre);
    p.scale(headHeight, headHeight);
    // The order makes the figure work: back hair lies behind the shoulders, the face covers the
    // neck's top, and fringe, glasses and hat go over the face.
    drawBackHair(p, person);
    drawBody(p, person);
    drawFace(p, person);
    drawFrontHair(p, person);
    if (person.glasses)
        drawGlasses(p);
    if (person.partyHat)
        drawPartyHat(p, person);
    p.restore();
}

void drawCamera(QPainter& p, const QRectF& box)
{
    p.save();
    p.translate(box.topLeft());
    // A box in the ratio 5:4 keeps the lens round; any other stretches it.
    p.scale(box.width() / 100.0, box.height() / 80.0);
    // Top plate with the viewfinder hump and the shutter release.
    p.setPen(QPen(QColor("#1E2630"), 2.2));
    p.setBrush(QColor("#D64545"));
    p.drawRoundedRect(QRectF(68, 4, 16, 10), 3, 3);
    QLinearGradient plate(0, 6, 0, 22);
    plate.setColorAt(0, QColor("#6B7A8C"));
    plate.setColorAt(1, QColor("#46525F"));
    p.setBrush(plate);
    p.drawRoundedRect(QRectF(28, 8, 34, 16), 4, 4);
    // Body.
    QLinearGradient body(0, 16, 0, 78);
    body.setColorAt(0, QColor("#5A6878"));
    body.setColorAt(0.5, QColor("#3C4754"));
    body.setColorAt(1, QColor("#262E37"));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(4, 18, 92, 58), 10, 10);
    // Coloured band across the body.
    p.setPen(Qt::NoPen);
    const QColor stripes[] = {QColor("#F25F5C"), QColor("#FFB845"), QColor("#70C1B3"), QColor("#247BA0")};
    for (int i = 0; i < 4; ++i)
        p.fillRect(QRectF(5.2, 32 + i * 3.2, 89.6, 3.2), stripes[i]);
    // Flash window.
    p.setPen(QPen(QColor("#1E2630"), 1.2));
    p.setBrush(QColor("#FDF6D8"));
    p.drawRoundedRect(QRectF(74, 22, 14, 8), 2, 2);
    // Lens: barrel, metal ring, glass with reflections.
    const QPointF c(50, 49);
    p.setPen(QPen(QColor("#1E2630"), 2));
    QRadialGradient ring(c, 26);
    // The stops start at 0.7, radius 18.2, since the dark disc of radius 18 hides what lies
    // further in.
    ring.setColorAt(0.7, QColor("#C8D0D8"));
    ring.setColorAt(0.9, QColor("#8A96A3"));
    ring.setColorAt(1, QColor("#5F6B78"));
    p.setBrush(ring);
    p.drawEllipse(c, 25, 25);
    p.setBrush(QColor("#1B2129"));
    p.drawEllipse(c, 18, 18);
    QRadialGradient glass(c + QPointF(-4, -5), 16);
    glass.setColorAt(0, QColor("#7FB2E5"));
    glass.setColorAt(0.5, QColor("#2A5C8F"));
    glass.setColorAt(1, QColor("#0E2238"));
    p.setPen(Qt::NoPen);
    p.setBrush(glass);
    p.drawEllipse(c, 14, 14);
    p.setBrush(QColor(240, 248, 255, 200));
    p.drawEllipse(c + QPointF(-5, -6), 4.2, 3);
    p.setBrush(QColor(240, 248, 255, 120));
    p.drawEllipse(c + QPointF(6, 6), 2, 2);
    p.restore();
}

// width must stay below half the shorter side, or the inner rectangle turns inside out.
void drawGiltFrame(QPainter& p, const QRectF& outer, double width)
{
    p.save();
    QLinearGradient gold(outer.topLeft(), outer.bottomRight());
    gold.setColorAt(0.0, QColor("#9A7424"));
    gold.setColorAt(0.25, QColor("#F6DE92"));
    gold.setColorAt(0.5, QColor("#B8892B"));
    gold.setColorAt(0.75, QColor("#FBE7A6"));
    gold.setColorAt(1.0, QColor("#8C6A1F"));
    QPainterPath frame;
    frame.addRect(outer);
    // Under the default odd-even rule the second rectangle cuts a hole, so the picture inside
    // stays untouched.
    frame.addRect(outer.adjusted(width, width, -width, -width));
    p.fillPath(frame, gold);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor("#6E5214"), 1));
    p.drawRect(outer.adjusted(0.5, 0.5, -0.5, -0.5));
    // The half-unit insets centre the 1-unit lines on the moulding's outermost and innermost
    // strip: for width 12 they run at 0.5 and 11.5.
    p.drawRect(outer.adjusted(width - 0.5, width - 0.5, width * -1 + 0.5, width * -1 + 0.5));
    p.setPen(QPen(QColor(255, 244, 200, 170), 1));
    p.drawRect(outer.adjusted(width * 0.45, width * 0.45, -width * 0.45, -width * 0.45));
    // Beading along the middle of the moulding.
    const QRectF mid = outer.adjusted(width * 0.72, width * 0.72, -width * 0.72, -width * 0.72);
    QPainterPath beads;
    beads.addRect(mid);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor("#8C6A1F"));
    // Below a width of about 9 the step stays at 4 and no longer shrinks with the beads.
    for (const OutlinePoint& pt : pointsAlong(beads, std::max(4.0, width * 0.45)))
        p.drawEllipse(pt.at, width * 0.09, width * 0.09);
    // Rosettes on the corners.
    for (const QPointF& corner : {outer.topLeft(), outer.topRight(), outer.bottomLeft(), outer.bottomRight()}) {
        // Moves each corner half a width inwards on both axes, to the middle of the moulding,
        // where a radius of 0.42 width fits between its edges.
        const QPointF at = corner + QPointF(corner.x() < outer.center().x() ? width / 2 : -width / 2,
                                            corner.y() < outer.center().y() ? width / 2 : -width / 2);
        QRadialGradient rosette(at - QPointF(width * 0.12, width * 0.12), width * 0.6);
        rosette.setColorAt(0, QColor("#FFF2C4"));
        rosette.setColorAt(1, QColor("#A07A22"));
        p.setPen(QPen(QColor("#6E5214"), 0.8));
        p.setBrush(rosette);
        p.drawEllipse(at, width * 0.42, width * 0.42);
    }
    p.restore();
}

} // namespace artgen
