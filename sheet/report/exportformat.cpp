#include "sheet/report/exportformat.h"

#include "sheet/report/htmlexport.h"
#include "sheet/report/imageexport.h"
#include "sheet/report/pdfexport.h"
#include "sheet/report/rtfexport.h"

namespace report {

const std::array<ExportFormatInfo, 5>& exportFormats()
{
    static const std::array<ExportFormatInfo, 5> formats{{
        {ExportFormat::Pdf, QStringLiteral("PDF"), QStringLiteral("pdf"), QStringLiteral("PDF 文件 (*.pdf)")},
        {ExportFormat::Jpeg, QStringLiteral("JPEG"), QStringLiteral("jpg"), QStringLiteral("JPEG 图像 (*.jpg *.jpeg)")},
        {ExportFormat::Rtf, QStringLiteral("RTF"), QStringLiteral("rtf"), QStringLiteral("RTF 文档 (*.rtf)")},
        {ExportFormat::Html, QStringLiteral("HTML"), QStringLiteral("html"),
         QStringLiteral("HTML 文件 (*.html *.htm)")},
        {ExportFormat::Bmp, QStringLiteral("BMP"), QStringLiteral("bmp"), QStringLiteral("BMP 图像 (*.bmp)")},
    }};
    return formats;
}

const ExportFormatInfo& exportFormatInfo(ExportFormat format)
{
    for (const ExportFormatInfo& info : exportFormats()) {
        if (info.format == format)
            return info;
    }
    Q_UNREACHABLE();
}

bool exportPage(ExportFormat format, const Page& page, const QString& path, QString* errorText)
{
    switch (format) {
    case ExportFormat::Pdf:
        return exportPdf(page, path, errorText);
    case ExportFormat::Jpeg:
        return exportJpeg(page, path, errorText);
    case ExportFormat::Rtf:
        return exportRtf(page, path, errorText);
    case ExportFormat::Html:
        return exportHtml(page, path, errorText);
    case ExportFormat::Bmp:
        return exportBmp(page, path, errorText);
    }
    Q_UNREACHABLE();
}

} // namespace report
