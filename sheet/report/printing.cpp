#include "sheet/report/printing.h"

#include "sheet/report/page.h"
#include "sheet/report/renderer.h"
#include "sheet/report/reportsettings.h"
#include "sheet/report/units.h"

#include <QDir>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

#include <algorithm>

namespace report {

void configurePrinter(QPrinter& printer, const Page& page, const ReportSettings& settings, const QString& documentName)
{
    const QString name = documentName.isEmpty() ? page.name() : documentName;
    printer.setDocName(name);
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QDir(folder.isEmpty() ? QDir::homePath() : folder).filePath(name + ".pdf"));
    } else if (settings.printer != QLatin1String("Default")) {
        printer.setPrinterName(settings.printer);
    }

    // QPageSize wants the portrait form; the layout's orientation turns it.
    const qreal width = double(page.paperWidthMm());
    const qreal height = double(page.paperHeightMm());
    const QPageSize size(QSizeF(std::min(width, height), std::max(width, height)), QPageSize::Millimeter, QString(),
                         QPageSize::ExactMatch);
    const QPageLayout::Orientation orientation = width > height ? QPageLayout::Landscape : QPageLayout::Portrait;
    printer.setFullPage(true);
    printer.setPageSize(size);
    printer.setPageOrientation(orientation);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

bool printPage(QPrinter& printer, const Page& page, QString* errorText)
{
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (errorText)
            *errorText = QStringLiteral("The printer \"%1\" cannot be opened.").arg(printer.printerName());
        return false;
    }
    // Full-page mode puts the painter's origin at the paper's corner.
    const qreal scale = printer.resolution() / double(kUnitsPerInch);
    painter.scale(scale, scale);
    render(painter, page);
    return painter.end();
}

} // namespace report
