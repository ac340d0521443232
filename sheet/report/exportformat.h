#pragma once

#include <QString>

#include <array>

namespace report {

class Page;

enum class ExportFormat
{
    Pdf,
    Jpeg,
    Rtf,
    Html,
    Bmp
};

struct ExportFormatInfo
{
    ExportFormat format;
    QString name;   // the menu entry
    QString suffix; // default suffix of the save dialog, without the dot
    QString filter; // name filter of the save dialog
};

// The formats in the order the preview offers them.
const std::array<ExportFormatInfo, 5>& exportFormats();
const ExportFormatInfo& exportFormatInfo(ExportFormat format);

// Writes the page to `path` in the format; false with the reason in `errorText` on failure.
bool exportPage(ExportFormat format, const Page& page, const QString& path, QString* errorText = nullptr);

} // namespace report
