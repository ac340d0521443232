#include "sheet/report/pdfexport.h"

#include "sheet/report/page.h"
#include "sheet/report/pdfpictures.h"
#include "sheet/report/pictureobject.h"
#include "sheet/report/pngencoding.h"
#include "sheet/report/renderer.h"
#include "sheet/report/savefile.h"
#include "sheet/report/units.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <map>
#include <vector>

namespace report {

namespace {

QByteArray writePdf(const Page& page, const PictureStandIn& standIn)
{
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setTitle(page.name());
        writer.setCreator(QStringLiteral("Framebooth"));
        // QPageSize wants the portrait form; the layout's orientation turns it.
        const qreal width = double(page.paperWidthMm());
        const qreal height = double(page.paperHeightMm());
        const QPageSize size(QSizeF(std::min(width, height), std::max(width, height)), QPageSize::Millimeter, QString(),
                             QPageSize::ExactMatch);
        writer.setPageLayout(
            QPageLayout(size, width > height ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));

        QPainter painter(&writer);
        // Without this hint the engine may store pictures as JPEG, which changes their pixels.
        painter.setRenderHint(QPainter::LosslessImageRendering);
        const qreal scale = writer.resolution() / double(kUnitsPerInch);
        painter.scale(scale, scale);
        render(painter, page, standIn);
    } // the document is complete once the painter and the writer have ended
    return pdf;
}

} // namespace

QByteArray pdfDocument(const Page& page)
{
    // Each picture that can go in by its PNG rows once, however many objects show it; encoded side
    // by side while the engine writes the document around their stand-ins.
    std::vector<QImage> pictures;
    std::map<qint64, int> indexOf; // by QImage::cacheKey()
    for (const auto& object : page.objects()) {
        const auto* picture = dynamic_cast<const PictureObject*>(object.get());
        if (!picture || !suitsPdfPngRows(picture->picture()))
            continue;
        if (indexOf.emplace(picture->picture().cacheKey(), int(pictures.size())).second)
            pictures.push_back(picture->picture().convertToFormat(QImage::Format_RGB32));
    }
    if (pictures.empty())
        return writePdf(page, {});
    std::vector<QImage> standIns;
    for (std::size_t i = 0; i < pictures.size(); ++i)
        standIns.push_back(pdfStandIn(int(i)));
    const QFuture<QByteArray> encoding = startEncodingPngs(pictures);
    QByteArray pdf = writePdf(page, [&](const PictureObject& picture) {
        const auto it = indexOf.find(picture.picture().cacheKey());
        return it == indexOf.end() ? QImage() : standIns[std::size_t(it->second)];
    });
    const QList<QByteArray> encoded = encoding.results();
    if (putPngRowsInPdf(pdf, std::vector<QByteArray>(encoded.begin(), encoded.end())))
        return pdf;
    // Not the document the stand-ins were looked for in: the engine writes the pictures itself.
    return writePdf(page, {});
}

bool exportPdf(const Page& page, const QString& path, QString* errorText)
{
    return saveFile(path, pdfDocument(page), errorText);
}

} // namespace report
