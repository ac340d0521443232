/*
 * Paints a page in three steps: fill the paper, move the origin to the content area, then draw
 * each object by its dynamic type. After the move, object rectangles can be used as they are,
 * being relative to the margins. The save and restore pairs hand the caller's painter back
 * unchanged.
 */
#include "sheet/report/renderer.h"

#include "sheet/report/memolayout.h"
#include "sheet/report/memoobject.h"
#include "sheet/report/page.h"
#include "sheet/report/pictureobject.h"

#include <QPainter>

namespace report {

namespace {

void drawPicture(QPainter& painter, const PictureObject& picture, const PictureStandIn& standIn)
{
    const QRectF box = picture.rect();
    if (picture.backgroundColor().alpha() > 0)
        painter.fillRect(box, picture.backgroundColor());
    if (picture.picture().isNull())
        return;
    painter.save();
    // pictureRect() can reach beyond the object's box. Intersecting keeps a clip the caller has
    // already set.
    painter.setClipRect(box, Qt::IntersectClip);
    const QImage replacement = standIn ? standIn(picture) : QImage();
    painter.drawImage(picture.pictureRect(), replacement.isNull() ? picture.picture() : replacement);
    painter.restore();
}

void drawMemo(QPainter& painter, const MemoObject& memo)
{
    if (memo.backgroundColor().alpha() > 0)
        painter.fillRect(memo.rect(), memo.backgroundColor());
    const MemoLayout layout = layoutMemo(memo);
    if (layout.lines.empty())
        return;
    painter.save();
    painter.setPen(memo.textColor());
    painter.setFont(layout.font);
    // The layout's font is kMemoFontScale times too large, so the painter shrinks by that factor
    // and baselines are multiplied back. Were the scale 10, a baseline at 50 would be passed as
    // 500 and land on 50.
    painter.scale(1.0 / kMemoFontScale, 1.0 / kMemoFontScale);
    for (const MemoLine& line : layout.lines)
        painter.drawText(line.baseline * kMemoFontScale, line.text);
    painter.restore();
}

} // namespace

void render(QPainter& painter, const Page& page, const PictureStandIn& standIn)
{
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    painter.fillRect(QRectF(QPointF(0, 0), page.sizeUnits()), Qt::white);
    painter.translate(page.contentOrigin());
    for (const auto& object : page.objects()) {
        if (const auto* picture = dynamic_cast<const PictureObject*>(object.get()))
            drawPicture(painter, *picture, standIn);
        else if (const auto* memo = dynamic_cast<const MemoObject*>(object.get()))
            drawMemo(painter, *memo);
    }
    painter.restore();
}

} // namespace report
