#include "shell/framework/widgets/picture.h"

#include "shell/framework/files/bitmapdecoder.h"
#include "shell/framework/files/error.h"
#include "shell/framework/files/filereader.h"
#include "shell/framework/widgets/writeprogress.h"

#include <QBuffer>
#include <QImageWriter>

namespace fw {

namespace {
constexpr int kDotsPerMeterAt96Dpi = 3780;
} // namespace

Picture::Picture(QImage image) : m_image(std::move(image))
{
}

Picture Picture::blank(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return Picture(std::move(image));
}

QRgb Picture::transparentColor() const
{
    if (m_transparentColor)
        return *m_transparentColor | 0xff000000u;
    if (m_image.isNull())
        return qRgb(255, 255, 255);
    return m_image.pixel(0, m_image.height() - 1) | 0xff000000u;
}

QImage Picture::decodeBitmap(const QByteArray& data)
{
    return BitmapDecoder::decode(data);
}

QByteArray Picture::encodeBitmap(const QImage& source)
{
    // Qt's writer stores a 32-bit picture with 24 bits per pixel and the picture's own resolution:
    // every saved picture is given the display's format and 96 dpi (3780 pixels per metre) first.
    QImage image = source.convertToFormat(QImage::Format_RGB32);
    image.setDotsPerMeterX(kDotsPerMeterAt96Dpi);
    image.setDotsPerMeterY(kDotsPerMeterAt96Dpi);
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "bmp").write(image); // in memory it fails only for an empty picture
    return encoded;
}

void Picture::loadFromFile(const QString& path)
{
    const QByteArray data = readRegularFile(path, kMaxBitmapFileBytes);
    m_image = decodeBitmap(data);
}

Picture Picture::fromResource(const QString& resourcePath)
{
    QImage image(resourcePath);
    if (image.isNull())
        return Picture();
    return Picture(image.convertToFormat(QImage::Format_RGB32));
}

void Picture::saveToFile(const QString& path) const
{
    // Encoded here, written away from the window's thread; a save the user cancelled leaves the
    // file as it was and reports nothing.
    writeFileWithProgress(path, encodeBitmap(m_image));
}

QImage Picture::withTransparency() const
{
    if (m_image.isNull())
        return m_image;
    QImage out = m_image.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = transparentColor() & 0xffffffu;
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            if ((line[x] & 0xffffffu) == key)
                line[x] = 0;
        }
    }
    return out;
}

} // namespace fw
