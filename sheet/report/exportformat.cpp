/*
 * Maps each export format to its display data and to the encoder that turns a page into bytes.
 * exportPage runs encodePage and then saveFile, with the whole document held in memory in between.
 * A new format needs both a row in exportFormats and a case in encodePage.
 */
#include "sheet/report/exportformat.h"

#include "sheet/report/htmlexport.h"
#include "sheet/report/imageexport.h"
#include "sheet/report/pdfexport.h"
#include "sheet/report/rtfexport.h"
#include "sheet/report/savefile.h"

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

// The reference points into the static table and stays valid. A format without a row there is
// undefined behaviour.
const ExportFormatInfo& exportFormatInfo(ExportFormat format)
{
    for (const ExportFormatInfo& info : exportFormats()) {
        if (info.format == format)
            return info;
    }
    Q_UNREACHABLE();
}

// Only the two image encoders can report failure here, and only the RTF encoder is given the
// progress callback.
bool encodePage(ExportFormat format, const Page& page, QByteArray& out, QString* errorText,
                const ExportProgress& progress)
{
    switch (format) {
    case ExportFormat::Pdf:
        out = pdfDocument(page);
        return true;
    case ExportFormat::Jpeg:
        return encodeJpeg(page, out, errorText);
    case ExportFormat::Rtf:
        out = rtfDocument(page, progress);
        return true;
    case ExportFormat::Html:
        out = htmlDocument(page);
        return true;
    case ExportFormat::Bmp:
        return encodeBmp(page, out, errorText);
    }
    Q_UNREACHABLE();
}

bool exportPage(ExportFormat format, const Page& page, const QString& path, QString* errorText)
{
    QByteArray data;
    // The && keeps saveFile from being called when encoding failed, so errorText then holds what
    // the encoder left.
    return encodePage(format, page, data, errorText) && saveFile(path, data, errorText);
}

} // namespace report
