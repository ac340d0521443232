/*
 * Asks for an export's target file, unless setNextFileName has queued an answer. The queued answer
 * is static, so the next call takes it, whatever its parent or format.
 */
#include "sheet/report/savefiledialog.h"

#include "sheet/report/exportformat.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include <utility>

namespace report {

std::optional<QString> SaveFileDialog::s_nextFileName;

QString SaveFileDialog::getSaveFileName(QWidget* parent, const ExportFormatInfo& format, const QString& baseName)
{
    if (s_nextFileName) {
        // Emptied while being read, so the answer serves one call and the one after opens the
        // dialog.
        QString name = *std::exchange(s_nextFileName, std::nullopt);
        // With the suffix "rtf", "photo" becomes "photo.rtf", while "photo.v2" stays because "v2"
        // counts as a suffix. An empty name must stay empty, since it means cancelled.
        if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty())
            name += QLatin1Char('.') + format.suffix;
        return name;
    }
    QFileDialog dialog(parent, QStringLiteral("导出为 %1").arg(format.name));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(format.filter);
    dialog.setDefaultSuffix(format.suffix);
    dialog.selectFile(QDir::home().filePath(baseName + QLatin1Char('.') + format.suffix));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void SaveFileDialog::setNextFileName(const QString& fileName)
{
    s_nextFileName = fileName;
}

} // namespace report
