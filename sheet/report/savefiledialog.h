#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace report {

struct ExportFormatInfo;

// The save dialog of the exports, with the format's filter and default suffix.
class SaveFileDialog
{
public:
    // The chosen file name, or an empty text when the user cancelled.
    static QString getSaveFileName(QWidget* parent, const ExportFormatInfo& format, const QString& baseName);

    // Test seam: the next getSaveFileName answers `fileName` at once without a dialog (an empty text
    // answers "cancelled"); the default suffix is applied to it as the dialog would.
    static void setNextFileName(const QString& fileName);

private:
    static std::optional<QString> s_nextFileName;
};

} // namespace report
