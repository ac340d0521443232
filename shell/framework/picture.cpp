/*
 * Holds one image and moves it between memory, 24-bit bitmap files and drawable form. Loading
 * replaces the image with the decoder's result, and saving encodes it in full before the writer
 * gets the bytes. The transparent colour is worked out on request from the current image unless
 * one was set, so replacing the image can change it.
 */
#include "shell/framework/picture.h"

#include "shell/framework/bitmapdecoder.h"
#include "shell/framework/error.h"
#include "shell/framework/filereader.h"
#include "shell/framework/writeprogress.h"

#include <QtEndian>

namespace fw {

namespace {
constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;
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

void Picture::setImage(QImage image)
{
    m_image = std::move(image);
}

// Alpha is forced to opaque on both the set colour and the sampled one, so callers can compare
// results without regard to how the image stores alpha.
QRgb Picture::transparentColor() const
{
    if (m_transparentColor)
        return *m_transparentColor | 0xff000000u;
    // A null image has no pixel to sample, so white stands in for it.
    if (m_image.isNull())
        return qRgb(255, 255, 255);
    // The bottom-left pixel decides: in a 20 by 10 image that is (0, 9).
    return m_image.pixel(0, m_image.height() - 1) | 0xff000000u;
}

QImage Picture::decodeBitmap(const QByteArray& data)
{
    return BitmapDecoder::decode(data);
}

QByteArray Picture::encodeBitmap(const QImage& source)
{
    // The row loop reads four-byte QRgb values, so other formats, palettes included, are converted
    // first.
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const int w = image.width();
    const int h = image.height();
    // Rows are padded to a multiple of four bytes: width 5 needs 15 bytes and takes 16, width 4
    // needs 12 and stays at 12. The buffer starts zeroed, so padding and unset header fields are
    // zero.
    const int rowSize = (w * 3 + 3) & ~3;
    const quint32 pixelBytes = static_cast<quint32>(rowSize) * static_cast<quint32>(h);
    QByteArray out(kFileHeaderSize + kInfoHeaderSize + static_cast<qsizetype>(pixelBytes), '\0');
    auto* p = reinterpret_cast<uchar*>(out.data());
    p[0] = 'B';
    p[1] = 'M';
    qToLittleEndian<quint32>(static_cast<quint32>(out.size()), p + 2);
    qToLittleEndian<quint32>(kFileHeaderSize + kInfoHeaderSize, p + 10);
    uchar* info = p + kFileHeaderSize;
    qToLittleEndian<quint32>(kInfoHeaderSize, info);
    qToLittleEndian<qint32>(w, info + 4);
    qToLittleEndian<qint32>(h, info + 8); // positive height: rows bottom-up
    qToLittleEndian<quint16>(1, info + 12);
    qToLittleEndian<quint16>(24, info + 14);
    qToLittleEndian<quint32>(pixelBytes, info + 20);
    qToLittleEndian<qint32>(3780, info + 24); // 96 dpi
    qToLittleEndian<qint32>(3780, info + 28);
    uchar* pixels = p + kFileHeaderSize + kInfoHeaderSize;
    for (int y = 0; y < h; ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(image.constScanLine(h - 1 - y));
        uchar* dst = pixels + static_cast<qsizetype>(y) * rowSize;
        for (int x = 0; x < w; ++x) {
            dst[3 * x] = static_cast<uchar>(qBlue(src[x]));
            dst[3 * x + 1] = static_cast<uchar>(qGreen(src[x]));
            dst[3 * x + 2] = static_cast<uchar>(qRed(src[x]));
        }
    }
    return out;
}

void Picture::loadFromFile(const QString& path)
{
    const QByteArray data = readRegularFile(path, kMaxBitmapFileBytes);
    m_image = decodeBitmap(data);
}

Picture Picture::fromResource(const QString& resourcePath)
{
    QImage image(resourcePath);
    // An image that cannot be loaded gives an empty Picture instead of an error.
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
    // Only the low 24 bits are compared, so a pixel matches the key whatever its alpha. Matches
    // become 0, fully transparent.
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
