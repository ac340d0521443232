#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QFileDialog;
class QWidget;

namespace fw {

class FileNameIconProvider;

// The save dialog of the system, for the saved shot and for every export of the sheet: a title
// (empty: the dialog's default), a filter written as "Description|pattern" pairs, a default
// extension and an initial file name. execute() answers confirmed or cancelled; choosing an existing
// file asks before replacing it. A chosen file that exists is the answer as it is named; a new name
// without an extension gets the default one. It is Qt's own file dialog, which has no read-only box,
// shown without the side bar of places; its listing never reads a file.
class SavePictureDialog : public QObject
{
    Q_OBJECT
public:
    explicit SavePictureDialog(QObject* parent = nullptr);
    ~SavePictureDialog() override;

    void setTitle(const QString& title) { m_title = title; }
    const QString& title() const { return m_title; }
    void setDefaultExt(const QString& ext) { m_defaultExt = ext; }
    const QString& defaultExt() const { return m_defaultExt; }
    void setFilter(const QString& filter) { m_filter = filter; }
    const QString& filter() const { return m_filter; }
    // Before execute(): the name the dialog proposes; a name with a folder also opens that folder.
    // After a confirmed execute(): the chosen file.
    void setFileName(const QString& fileName) { m_fileName = fileName; }
    const QString& fileName() const { return m_fileName; }

    // Runs the dialog modally over `parent` (the active window when none is given).
    bool execute(QWidget* parent = nullptr);

    // "Bitmaps (*.bmp)|*.bmp" → "Bitmaps (*.bmp)", as the file dialog shows filters; a filter
    // without "|" is taken as one the file dialog already understands.
    static QString qtFilter(const QString& filter);

    // The folder the dialog opens in: the current folder when a file can be created there and it is
    // neither the program's own folder nor a system folder, otherwise the user's pictures folder
    // (the home folder when there is none).
    static QString startFolder();
    // Whether `folder` is the program folder or one inside it, or a system folder: the root, or one
    // under /usr, /opt, /etc, /var, /bin, /sbin, /lib*, /boot, /run, /proc, /sys or /dev. The user's
    // home and the temporary folders (/tmp, /var/tmp) are neither, wherever they lie.
    static bool isProgramOrSystemFolder(const QString& folder);

    // The file dialog as execute() shows it, not yet shown. It uses this object's icon provider, so
    // it must not outlive this object.
    std::unique_ptr<QFileDialog> createDialog(QWidget* parent) const;

    // Test seam: the next execute() answers with this file name (empty: cancelled) without showing
    // a dialog.
    static void setNextFileName(const QString& fileName);

private:
    QString m_title;
    QString m_defaultExt;
    QString m_filter;
    QString m_fileName;
    // Outlives every dialog made by createDialog(): their file lists hold it.
    std::unique_ptr<FileNameIconProvider> m_icons;
};

} // namespace fw
