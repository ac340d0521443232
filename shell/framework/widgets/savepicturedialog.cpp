#include "shell/framework/widgets/savepicturedialog.h"

#include "shell/framework/widgets/filenameiconprovider.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <optional>
#include <utility>

namespace fw {

namespace {
// The answer given by setNextFileName() and not yet taken (nullopt: none).
std::optional<QString>& nextAnswer()
{
    static std::optional<QString> answer;
    return answer;
}

// The file named `name` with `ext` appended when it is a new name without an extension; an existing
// file (a device too) keeps its name, and so does a typed extension.
QString nameToWrite(const QString& name, const QString& ext)
{
    const QFileInfo file(name);
    if (ext.isEmpty() || file.fileName().isEmpty() || !file.suffix().isEmpty() || name.endsWith(u'.') || file.exists())
        return name;
    return name + u'.' + ext;
}

// Qt's file dialog with its default suffix put on new names only. Qt's own suffix goes on every name
// given without one, an existing file's too: the existing "photo" would become a new "photo.bmp"
// beside it, "/dev/full" a new regular file "/dev/full.bmp".
class SaveFileDialog : public QFileDialog
{
public:
    SaveFileDialog(QWidget* parent, const QString& title, const QString& folder, QString ext)
        : QFileDialog(parent, title, folder), m_ext(std::move(ext))
    {
    }

    void accept() override
    {
        // The suffix is set just for Qt's own checks of the name given, so that the name it confirms,
        // and asks about when that file exists, is the name written.
        setDefaultSuffix(QString());
        const QString chosen = selectedFiles().value(0);
        if (nameToWrite(chosen, m_ext) != chosen)
            setDefaultSuffix(m_ext);
        QFileDialog::accept();
        // Still open (a folder was opened, or replacing declined): the name box reads as typed again.
        if (isVisible())
            setDefaultSuffix(QString());
    }

private:
    QString m_ext;
};
} // namespace

SavePictureDialog::SavePictureDialog(QObject* parent)
    : QObject(parent), m_icons(std::make_unique<FileNameIconProvider>())
{
}

SavePictureDialog::~SavePictureDialog() = default;

void SavePictureDialog::setNextFileName(const QString& fileName)
{
    nextAnswer() = fileName;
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

bool SavePictureDialog::isProgramOrSystemFolder(const QString& folder)
{
    const QString path = QFileInfo(folder).canonicalFilePath();
    if (path.isEmpty())
        return false;
    const auto within = [&path](const QString& top) {
        return !top.isEmpty() && (path == top || path.startsWith(top.endsWith(u'/') ? top : top + u'/'));
    };
    // The program folder holds the program's own files (its sounds, its border catalogue): a saved
    // picture does not belong there, even where the user may write (root, or a copy in the home).
    if (within(QFileInfo(QCoreApplication::applicationDirPath()).canonicalFilePath()))
        return true;
    // The user's home is theirs wherever it lies (some systems keep homes under /var), and the
    // temporary folders are everyone's.
    const QString home = QFileInfo(QDir::homePath()).canonicalFilePath();
    if (home != QLatin1String("/") && within(home))
        return false;
    if (within(QStringLiteral("/tmp")) || within(QStringLiteral("/var/tmp")))
        return false;
    if (path == QLatin1String("/"))
        return true;
    static const QStringList systemTops = {
        QStringLiteral("bin"), QStringLiteral("boot"), QStringLiteral("dev"), QStringLiteral("etc"),
        QStringLiteral("opt"), QStringLiteral("proc"), QStringLiteral("run"), QStringLiteral("sbin"),
        QStringLiteral("sys"), QStringLiteral("usr"),  QStringLiteral("var"),
    };
    const QString top = path.section(u'/', 1, 1);
    // lib, lib32, lib64, libx32 and the like.
    return systemTops.contains(top) || top.startsWith(QLatin1String("lib"));
}

QString SavePictureDialog::startFolder()
{
    const QString current = QDir::currentPath();
    if (!isProgramOrSystemFolder(current)) {
        // Writable means a new file can be made there: a probe file says so even where the
        // permission bits do not tell (a read-only file system, or root on a pseudo file system).
        QTemporaryFile probe(QDir(current).filePath(QStringLiteral(".framebooth-XXXXXX")));
        if (probe.open())
            return current;
    }
    // Started from the menu the current folder is the installed program folder: open where the
    // user keeps pictures, without making that folder for them.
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
    auto dialog = std::make_unique<SaveFileDialog>(parent, m_title, hasFolder ? proposed.absolutePath() : startFolder(),
                                                   m_defaultExt);
    // Qt's own dialog on every desktop, so that the side bar of places can be taken away.
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    // Icons and types from names only: the listing, the completer and the folder box never open a
    // listed file (a device, a FIFO, /proc/kmsg), whose reading can block the window for good.
    dialog->setIconProvider(m_icons.get());
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(qtFilter(m_filter));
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
    QString answer;
    if (nextAnswer()) {
        answer = *std::exchange(nextAnswer(), std::nullopt);
    } else {
        const std::unique_ptr<QFileDialog> dialog = createDialog(parent ? parent : QApplication::activeWindow());
        if (dialog->exec() == QDialog::Accepted)
            answer = dialog->selectedFiles().value(0);
    }
    if (answer.isEmpty())
        return false;
    // The dialog's answer has its extension already; a test's answer gets it here.
    m_fileName = nameToWrite(answer, m_defaultExt);
    return true;
}

} // namespace fw
