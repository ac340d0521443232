/*
 * Paints a page into an image and encodes it as JPEG or BMP, in memory or on to a file. Both
 * formats share encodePicture, which renders at the default export resolution and differs only by
 * format name and quality. The file variants encode first and call saveFile only if that
 * succeeded, so a failed encoding never reaches the path.
 */
#include "sheet/report/imageexport.h"

#include "sheet/report/page.h"
#include "sheet/report/renderer.h"
#include "sheet/report/savefile.h"
#include "sheet/report/units.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>

#include <cmath>

namespace report {

namespace {

bool encodePicture(const Page& page, const QByteArray& format, int quality, QByteArray& out, QString* errorText)
{
    // Encoded in memory first, so that the file writer sees every byte and its failures.
    out.clear();
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // A quality of -1, as passed for BMP, leaves the choice to the format's default.
    writer.setQuality(quality);
    if (!writer.write(renderPage(page))) {
        if (errorText)
            *errorText = writer.errorString();
        return false;
    }
    return true;
}

} // namespace

QImage renderPage(const Page& page, int dpi)
{
    const long double pixelsPerMm = dpi / kMmPerInch;
    // A4 at 300 dpi gives 210 * 300 / 25.4 = 2480.3 and 3507.9, rounded to 2480 x 3508 pixels.
    const QSize size(int(std::lround(page.paperWidthMm() * pixelsPerMm)),
                     int(std::lround(page.paperHeightMm() * pixelsPerMm)));
    QImage picture(size, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so the paper must be filled before anything is drawn.
    picture.fill(Qt::white);
    const int dotsPerMeter = int(std::lround(dpi * 1000 / kMmPerInch));
    picture.setDotsPerMeterX(dotsPerMeter);
    picture.setDotsPerMeterY(dotsPerMeter);

    QPainter painter(&picture);
    // The renderer draws in report units; at 96 units to the inch, 300 dpi makes each one 3.125
    // pixels.
    painter.scale(dpi / double(kUnitsPerInch), dpi / double(kUnitsPerInch));
    render(painter, page);
    return picture;
}

bool encodeJpeg(const Page& page, QByteArray& out, QString* errorText)
{
    return encodePicture(page, "jpeg", 90, out, errorText);
}

bool encodeBmp(const Page& page, QByteArray& out, QString* errorText)
{
    return encodePicture(page, "bmp", -1, out, errorText);
}

bool exportJpeg(const Page& page, const QString& path, QString* errorText)
{
    QByteArray data;
    return encodeJpeg(page, data, errorText) && saveFile(path, data, errorText);
}

bool exportBmp(const Page& page, const QString& path, QString* errorText)
{
    QByteArray data;
    return encodeBmp(page, data, errorText) && saveFile(path, data, errorText);
}

} // namespace report
