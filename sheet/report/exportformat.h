#pragma once

#include "sheet/report/rtfexport.h"

#include <QByteArray>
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

// The page encoded in the format, in memory, ready for the file writer; false with the encoder's
// reason in `errorText` on failure. `progress` is told of the pictures done where the format is
// slow enough to show it (RTF).
bool encodePage(ExportFormat format, const Page& page, QByteArray& out, QString* errorText = nullptr,
                const ExportProgress& progress = {});

// Writes the page to `path` in the format; false with the reason in `errorText` on failure.
bool exportPage(ExportFormat format, const Page& page, const QString& path, QString* errorText = nullptr);

} // namespace report
