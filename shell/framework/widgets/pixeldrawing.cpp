#include "shell/framework/widgets/pixeldrawing.h"

#include <QPainter>
#include <QTransform>

namespace fw {

namespace {

bool isWholePixelMove(const QTransform& transform)
{
    return transform.type() <= QTransform::TxTranslate && transform.dx() == qRound(transform.dx()) &&
           transform.dy() == qRound(transform.dy());
}

QImage nearestScaled(const QImage& image, QSize size)
{
    if (image.size() == size)
        return image;
    QImage scaled(size, image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    scaled.fill(Qt::transparent);
    QPainter scaler(&scaled);
    scaler.setRenderHint(QPainter::SmoothPixmapTransform, false);
    scaler.setCompositionMode(QPainter::CompositionMode_Source);
    scaler.drawImage(QRect(QPoint(0, 0), size), image);
    return scaled;
}

// The device pixels `target` covers for a painter whose logical-to-device transform is
// `deviceTransform`.
QRect devicePixelRect(const QTransform& deviceTransform, const QRect& target)
{
    // The left edge and the width rounded apart: the width does not depend on where the target stands.
    const QRectF mapped = deviceTransform.mapRect(QRectF(target));
    const QPoint topLeft(qRound(mapped.left()), qRound(mapped.top()));
    return QRect(topLeft, QSize(qRound(mapped.width()), qRound(mapped.height())));
}

} // namespace

void drawPixels(QPainter& painter, const QRect& target, const QImage& image)
{
    if (image.isNull() || target.isEmpty())
        return;
    const QTransform device = painter.deviceTransform();
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (isWholePixelMove(device)) {
        painter.drawImage(target, image);
        painter.restore();
        return;
    }
    // The picture as one pixel per logical pixel shows it, then that at its device size, both by
    // the same nearest-pixel drawing: a scaled screen magnifies what an unscaled one shows (and
    // what a shot reads back), whatever size the picture itself has.
    const QRect pixels = devicePixelRect(device, target);
    const QImage scaled = nearestScaled(nearestScaled(image, target.size()), pixels.size());
    // Copied one to one: the world transform that makes the device transform a whole-pixel move.
    const QTransform toDevice = painter.worldTransform().inverted() * device;
    painter.setWorldTransform(QTransform::fromTranslate(pixels.x(), pixels.y()) * toDevice.inverted());
    painter.drawImage(QPoint(0, 0), scaled);
    painter.restore();
}

} // namespace fw
