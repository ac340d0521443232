#include "sheet/report/pngencoding.h"

#include <QBuffer>
#include <QImageWriter>
#include <QtConcurrent/QtConcurrentMap>

namespace report {

namespace {

// Qt's PNG writer maps a quality of q to zlib level (100 - q) * 9 / 91: 85 is level 1. From 90 up
// it stores the rows without deflating them at all.
constexpr int kFastestDeflateQuality = 85;

} // namespace

QByteArray encodePng(const QImage& picture)
{
    QByteArray png;
    if (picture.isNull())
        return png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setQuality(kFastestDeflateQuality);
    writer.write(picture);
    return png;
}

std::vector<QByteArray> encodePngs(const std::vector<QImage>& pictures)
{
    return QtConcurrent::blockingMapped<std::vector<QByteArray>>(pictures, encodePng);
}

QFuture<QByteArray> startEncodingPngs(const std::vector<QImage>& pictures)
{
    return QtConcurrent::mapped(pictures, encodePng);
}

} // namespace report
