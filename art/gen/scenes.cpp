/*
 * Draws small fixed pictures with QPainter at hard-coded coordinates, so the numbers inside a
 * function fit only that canvas. Each public function makes its own image, paints it from back to
 * front and returns it, sharing nothing between calls. Where details are scattered at random, the
 * function gives a local Rng a fixed seed and passes it to the helpers, which advance it. Adding,
 * removing or reordering a draw therefore moves everything placed later from the same generator.
 * The helpers that take a painter leave its pen switched off.
 */
#include "figures.h"
#include "motifs.h"
#include "paint.h"
#include "pictures.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

// The drawn photographs: the sample portrait, the splash pictures, the program icon and the logo.
namespace artgen {
namespace {

// Soft out-of-focus lights over a gradient: the background of a studio portrait.
void studioBackground(QPainter& p, const QRectF& area, const QColor& from, const QColor& to, Rng& rng, int lights)
{
    QLinearGradient g(area.topLeft(), area.bottomRight());
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    p.fillRect(area, g);
    p.setPen(Qt::NoPen);
    // Each light takes four numbers from rng: two for the place, one for the radius and one for
    // the tone. The radius follows the width of the area, so a 330 pixel wide portrait gets lights
    // of 13 to 40 pixels.
    for (int i = 0; i < lights; ++i) {
        const QPointF at(rng.real(area.left(), area.right()), rng.real(area.top(), area.bottom()));
        const double r = rng.real(0.04, 0.12) * area.width();
        QRadialGradient light(at, r);
        const QColor tone = mix(from, QColor(255, 250, 235), rng.real(0.3, 0.7));
        // Alpha falls slowly from 90 to 60 over the first 70 % of the radius and then quickly to
        // 0, so a light looks like a disc with a blurred rim.
        light.setColorAt(0, withAlpha(tone, 90));
        light.setColorAt(0.7, withAlpha(tone, 60));
        light.setColorAt(1, withAlpha(tone, 0));
        p.setBrush(light);
        p.drawEllipse(at, r, r);
    }
}

void confettiOver(QPainter& p, const QRectF& area, Rng& rng, int count, double size)
{
    const QColor colours[] = {QColor("#F25F5C"), QColor("#FFE066"), QColor("#70C1B3"), QColor("#247BA0"),
                              QColor("#B388EB")};
    p.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        // Saving and restoring around each piece keeps its shift and turn from adding up with
        // those of the next. Half a turn is enough, as a rectangle looks the same after 180
        // degrees.
        p.save();
        p.translate(rng.real(area.left(), area.right()), rng.real(area.top(), area.bottom()));
        p.rotate(rng.real(0, 180));
        p.fillRect(QRectF(-size / 2, -size, size, size * 2), colours[rng.integer(0, 4)]);
        p.restore();
    }
}

void bunting(QPainter& p, double left, double right, double y, double sag, double flag)
{
    const QColor colours[] = {QColor("#F25F5C"), QColor("#FFE066"), QColor("#70C1B3"), QColor("#B388EB"),
                              QColor("#FF9F43")};
    QPainterPath cord;
    cord.moveTo(left, y);
    // A quadratic curve passes halfway between its chord and its control point, so the control
    // point lies at twice the sag. With y = 18 and sag = 10 the cord hangs down to 28.
    cord.quadTo((left + right) / 2, y + sag * 2, right, y);
    p.strokePath(cord, QPen(QColor("#7A5C48"), 1));
    // Each flag gets a slot of about 1.2 flag widths: a span of 224 with flag = 9 gives int(20.7)
    // = 20 flags. A span shorter than one slot gives 0, and the loop that divides by it never
    // runs.
    const int flags = int((right - left) / (flag * 1.2));
    p.setPen(Qt::NoPen);
    for (int i = 0; i < flags; ++i) {
        // The flag covers the middle 70 % of its slot, which leaves a gap of 15 % on either side.
        const double t0 = (i + 0.15) / flags;
        const double t1 = (i + 0.85) / flags;
        const QPointF a = cord.pointAtPercent(t0);
        const QPointF b = cord.pointAtPercent(t1);
        p.setBrush(colours[i % 5]);
        p.drawPolygon(QPolygonF{a, b, (a + b) / 2 + QPointF(0, flag * 1.2)});
    }
}

// QImage does not clear its pixels, so the grey fill gives a defined, not quite white base
// wherever nothing is painted.
QImage canvas(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(240, 240, 240));
    return image;
}

} // namespace

QImage portrait()
{
    QImage image = canvas(330, 255);
    {
        // The painter lives only in this block, so it has let go of the image before
        // avoidPureWhite works on it. That call comes last because later painting could bring
        // white back.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        Rng rng(330255);
        studioBackground(p, QRectF(0, 0, 330, 255), QColor("#E8D5C0"), QColor("#8FAFC2"), rng, 14);
        // A soft glow behind the head lifts the person off the background.
        QRadialGradient halo(QPointF(165, 110), 150);
        halo.setColorAt(0, QColor(255, 246, 230, 150));
        halo.setColorAt(1, QColor(255, 246, 230, 0));
        // Beyond its radius of 150 the gradient keeps its last colour, which has alpha 0, so
        // filling the whole picture leaves the corners unchanged.
        p.fillRect(image.rect(), halo);
        Person person;
        person.skin = QColor("#F0C4A2");
        person.hair = QColor("#6B4330");
        person.hairStyle = Hair::Long;
        person.shirt = QColor("#4F8A8B");
        drawPerson(p, QPointF(165, 108), 118, person);
    }
    avoidPureWhite(image);
    return image;
}

QImage splashPhoto()
{
    QImage image = canvas(240, 180);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    Rng rng(240180);
    // The picture area is the canvas less 12 pixels on each side, matching the 12 given to
    // drawGiltFrame below. Change both together.
    const QRectF inside(12, 12, 216, 156);
    p.save();
    p.setClipRect(inside);
    QLinearGradient wall(inside.topLeft(), inside.bottomLeft());
    wall.setColorAt(0, QColor("#6C4F9E"));
    wall.setColorAt(1, QColor("#E87A9A"));
    p.fillRect(inside, wall);
    for (int i = 0; i < 10; ++i) {
        const QPointF at(rng.real(inside.left(), inside.right()), rng.real(inside.top(), inside.bottom() - 40));
        QRadialGradient light(at, 12);
        light.setColorAt(0, QColor(255, 230, 180, 120));
        light.setColorAt(1, QColor(255, 230, 180, 0));
        // The 24 pixel square just encloses the light's circle of radius 12, and its corners
        // receive alpha 0.
        p.fillRect(QRectF(at - QPointF(12, 12), QSizeF(24, 24)), light);
    }
    // The cord starts and ends 4 pixels outside the clip, so its ends are hidden and it seems to
    // run on behind the frame.
    bunting(p, inside.left() - 4, inside.right() + 4, inside.top() + 6, 10, 9);
    drawBalloon(p, QPointF(30, 62), 13, QColor("#F25F5C"), QColor("#5A4A42"));
    drawBalloon(p, QPointF(44, 48), 11, QColor("#FFE066"), QColor("#5A4A42"));
    drawBalloon(p, QPointF(208, 56), 13, QColor("#70C1B3"), QColor("#5A4A42"));
    Person left;
    left.hairStyle = Hair::Curly;
    left.hair = QColor("#2E2019");
    left.skin = QColor("#C68B65");
    left.shirt = QColor("#F2A541");
    Person middle;
    middle.hairStyle = Hair::Short;
    middle.hair = QColor("#4A3222");
    middle.shirt = QColor("#3F7CAC");
    middle.partyHat = true;
    middle.glasses = true;
    Person right;
    right.hairStyle = Hair::Long;
    right.hair = QColor("#B5651D");
    right.skin = QColor("#F6D3B8");
    right.shirt = QColor("#C94C7C");
    drawPerson(p, QPointF(66, 104), 46, left);
    drawPerson(p, QPointF(174, 104), 46, right);
    // The middle person is drawn last, larger and higher, and so stands in front wherever the
    // figures overlap. The confetti follows and falls over all three.
    drawPerson(p, QPointF(120, 92), 50, middle);
    confettiOver(p, inside, rng, 40, 1.6);
    p.restore();
    // Restoring first removes the clip to the inner area, which would otherwise cut off the outer
    // 12 pixels where the frame goes.
    drawGiltFrame(p, QRectF(0, 0, 240, 180), 12);
    return image;
}

// The number picks the scene and also shifts the seed, so each sample has its own sequence. Any
// value other than 1 to 3 draws the last scene.
QImage splashSample(int which)
{
    QImage image = canvas(115, 85);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    Rng rng(115085 + which);
    const QRectF all(0, 0, 115, 85);
    switch (which) {
    case 1: {
        studioBackground(p, all, QColor("#FFD56B"), QColor("#F08A4B"), rng, 8);
        Person woman;
        woman.hairStyle = Hair::Long;
        woman.hair = QColor("#3A2418");
        woman.shirt = QColor("#E05A6D");
        drawPerson(p, QPointF(57, 38), 40, woman);
        break;
    }
    case 2: {
        QLinearGradient sky(0, 0, 0, 50);
        sky.setColorAt(0, QColor("#5DADE2"));
        sky.setColorAt(1, QColor("#D6EAF8"));
        p.fillRect(all, sky);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor("#FFD95A"));
        p.drawEllipse(QPointF(96, 14), 8, 8);
        p.fillRect(QRectF(0, 44, 115, 14), QColor("#2E86C1"));
        // The sand starts at 56 and covers the last two rows of the sea, so no gap can show
        // between them.
        p.fillRect(QRectF(0, 56, 115, 30), QColor("#F4D9A6"));
        Person a;
        a.hairStyle = Hair::Bob;
        a.hair = QColor("#1F1A17");
        a.shirt = QColor("#F5B041");
        Person b;
        b.hairStyle = Hair::Short;
        b.hair = QColor("#8E5B3A");
        b.skin = QColor("#D9A27E");
        b.shirt = QColor("#48C9B0");
        drawPerson(p, QPointF(38, 44), 28, a);
        drawPerson(p, QPointF(76, 42), 29, b);
        break;
    }
    case 3: {
        studioBackground(p, all, QColor("#7ED6C1"), QColor("#2A9D8F"), rng, 6);
        // Here the confetti is painted before the man and stays behind him, unlike in splashPhoto.
        confettiOver(p, all, rng, 30, 1.3);
        Person man;
        man.hairStyle = Hair::Short;
        man.hair = QColor("#3B2B20");
        man.skin = QColor("#E8B995");
        man.glasses = true;
        man.partyHat = true;
        man.hat = QColor("#7B5EA7");
        man.shirt = QColor("#F4A259");
        drawPerson(p, QPointF(57, 44), 36, man);
        break;
    }
    default: {
        studioBackground(p, all, QColor("#FBC4D4"), QColor("#C38BD9"), rng, 8);
        drawBalloon(p, QPointF(18, 22), 9, QColor("#FF6F91"), QColor("#6A4C5E"));
        drawBalloon(p, QPointF(98, 20), 9, QColor("#FFC75F"), QColor("#6A4C5E"));
        Person girl;
        girl.hairStyle = Hair::Curly;
        girl.hair = QColor("#A0522D");
        girl.skin = QColor("#F3C9A8");
        girl.shirt = QColor("#4D96FF");
        drawPerson(p, QPointF(57, 42), 36, girl);
        break;
    }
    }
    return image;
}

QImage programIcon(int size)
{
    // An alpha channel cleared to transparent keeps the corners outside the rounded square
    // see-through. All coordinates are on a 256 unit grid: at size 32 the factor is 0.125 and the
    // 240 unit square becomes 30 pixels.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn at the icon's own size rather than scaled down from a bitmap, so small sizes stay sharp.
    p.scale(size / 256.0, size / 256.0);
    const QRectF outer(8, 8, 240, 240);
    QPainterPath rounded;
    rounded.addRoundedRect(outer, 34, 34);
    // Both the sky and the frame are given the square rectangle, so this clip is what rounds their
    // corners.
    p.setClipPath(rounded);
    QLinearGradient sky(0, 30, 0, 230);
    sky.setColorAt(0, QColor("#BDE4F4"));
    sky.setColorAt(1, QColor("#F9D7E6"));
    p.fillRect(outer, sky);
    drawGiltFrame(p, outer, 26);
    p.setClipping(false);
    // Soft shadow under the camera.
    QRadialGradient shadow(QPointF(128, 192), 80);
    shadow.setColorAt(0, QColor(40, 30, 60, 90));
    shadow.setColorAt(1, QColor(40, 30, 60, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    p.drawEllipse(QPointF(128, 192), 80, 14);
    // The camera's box ends at 187 while the shadow spans 178 to 206, so only the lower part of
    // the shadow shows beneath it.
    drawCamera(p, QRectF(50, 62, 156, 125));
    return image;
}

QImage logo()
{
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    drawCamera(p, QRectF(6, 18, 44, 35));
    QFont latin(QStringLiteral("Liberation Sans"));
    latin.setPixelSize(27);
    latin.setBold(true);
    QPainterPath name;
    // The name becomes a path rather than drawn text so that it can be measured, squeezed,
    // outlined and filled with a gradient.
    name.addText(QPointF(0, 0), latin, QStringLiteral("Framebooth"));
    const QRectF nameBox = name.boundingRect();
    // Narrows the name to 134 pixels at most and never widens it. Starting at x = 56 it then ends
    // by 190, inside the 200 pixel picture. A width of 160 would give 0.8375.
    const double scale = std::min(1.0, 134.0 / nameBox.width());
    // QTransform applies the last call first: the ink's left edge moves to 0, then the width is
    // scaled, then the name goes to x = 56 with its baseline at 48.
    QTransform place;
    place.translate(56, 48);
    place.scale(scale, 1.0);
    place.translate(-nameBox.left(), 0);
    name = place.map(name);
    QLinearGradient warm(0, 24, 0, 50);
    warm.setColorAt(0, QColor("#FF8A5B"));
    warm.setColorAt(1, QColor("#E0445C"));
    // Stroked before filling, so the fill covers the inner half of the line and the letters keep
    // their full weight with a rim of 0.6 pixels.
    p.strokePath(name, QPen(QColor("#7A2233"), 1.2));
    p.fillPath(name, warm);
    QFont chinese(QStringLiteral("WenQuanYi Micro Hei"));
    chinese.setPixelSize(19);
    chinese.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    p.setFont(chinese);
    p.setPen(QColor("#2A7F8F"));
    p.drawText(QRectF(0, 60, 200, 28), Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("相框照相馆"));
    // A dotted rule between name and tagline.
    p.setPen(Qt::NoPen);
    const QColor dots[] = {QColor("#F25F5C"), QColor("#FFB845"), QColor("#70C1B3"), QColor("#247BA0")};
    // The dots run from x = 24 to 24 + 19 * 8 = 176, which leaves 24 pixels on both sides.
    for (int i = 0; i < 20; ++i) {
        p.setBrush(dots[i % 4]);
        p.drawEllipse(QPointF(24 + i * 8.0, 58), 1.6, 1.6);
    }
    return image;
}

} // namespace artgen
