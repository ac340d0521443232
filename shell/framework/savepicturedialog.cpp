#include "shell/framework/savepicturedialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace fw {

namespace {
std::optional<std::optional<QString>>& nextAnswer()
{
    static std::optional<std::optional<QString>> answer;
    return answer;
}
} // namespace

SavePictureDialog::SavePictureDialog(QObject* parent) : QObject(parent)
{
}

void SavePictureDialog::setNextAnswer(std::optional<QString> fileName)
{
    nextAnswer() = std::move(fileName);
}

void SavePictureDialog::setNextFileName(const QString& fileName)
{
    setNextAnswer(fileName.isEmpty() ? std::nullopt : std::optional<QString>(fileName));
}

QString SavePictureDialog::qtFilter(const QString& filter)
{
    if (!filter.contains(u'|'))
        return filter;
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        const QString patterns = QString(parts[i + 1]).replace(u';', u' ');
        if (!description.contains(u'('))
            description += QStringLiteral(" (") + patterns + u')';
        filters << description;
    }
    return filters.join(QStringLiteral(";;"));
}

QString SavePictureDialog::startFolder()
{
    // Writable means a new file can be made there: a probe file says so even where the permission
    // bits do not tell (a read-only file system, or root on a pseudo file system).
    const QString current = QDir::currentPath();
    QTemporaryFile probe(QDir(current).filePath(QStringLiteral(".framebooth-XXXXXX")));
    if (probe.open())
        return current;
    // Started from the menu the current folder is the installed program folder, which the user
    // cannot write: open where the user keeps pictures, without making that folder for them.
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir())
        return pictures;
    return QDir::homePath();
}

std::unique_ptr<QFileDialog> SavePictureDialog::createDialog(QWidget* parent) const
{
    // The folder goes to the constructor: the dialog then never lists the current folder when that
    // is not where it opens. A proposed name with a folder opens there.
    const QFileInfo proposed(m_fileName);
    const bool hasFolder = !m_fileName.isEmpty() && proposed.isAbsolute();
    auto dialog = std::make_unique<QFileDialog>(parent, m_title, hasFolder ? proposed.absolutePath() : startFolder());
    // Qt's own dialog on every desktop, so that the side bar of places can be taken away.
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(qtFilter(m_filter));
    dialog->setDefaultSuffix(m_defaultExt);
    // The dialog has no read-only box to hide: a file is never opened read-only from it.
    dialog->setOption(QFileDialog::ReadOnly, false);
    // Choosing an existing file asks before replacing it.
    dialog->setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog->setSidebarUrls({});
    if (auto* sidebar = dialog->findChild<QWidget*>(QStringLiteral("sidebar")))
        sidebar->hide();
    if (!m_fileName.isEmpty())
        dialog->selectFile(proposed.fileName());
    dialog->setWindowModality(Qt::ApplicationModal);
    return dialog;
}

bool SavePictureDialog::execute(QWidget* parent)
{
    std::optional<QString> answer;
    if (nextAnswer()) {
        answer = *nextAnswer();
        nextAnswer().reset();
    } else {
        const std::unique_ptr<QFileDialog> dialog = createDialog(parent ? parent : QApplication::activeWindow());
        if (dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
            answer = dialog->selectedFiles().constFirst();
    }
    if (!answer || answer->isEmpty())
        return false;
    QString name = *answer;
    // A new name typed without any extension gets the default one; a typed extension is kept, and
    // so is an existing file chosen as it is.
    if (!m_defaultExt.isEmpty() && QFileInfo(name).suffix().isEmpty() && !name.endsWith(u'.') &&
        !QFileInfo::exists(name))
        name += u'.' + m_defaultExt;
    m_fileName = name;
    return true;
}

} // namespace fw
