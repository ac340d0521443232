#include "sheet/report/pdfexport.h"

#include "sheet/report/page.h"
#include "sheet/report/renderer.h"
#include "sheet/report/savefile.h"
#include "sheet/report/units.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

namespace report {

QByteArray pdfDocument(const Page& page)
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
        render(painter, page);
    } // the document is complete once the painter and the writer have ended
    return pdf;
}

bool exportPdf(const Page& page, const QString& path, QString* errorText)
{
    return saveFile(path, pdfDocument(page), errorText);
}

} // namespace report
