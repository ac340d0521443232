#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace fw {

// The save-picture dialog: default extension, a filter written as "Description|pattern" pairs, and
// the option to hide the read-only box. execute() answers confirmed or cancelled.
class SavePictureDialog : public QObject
{
    Q_OBJECT
public:
    explicit SavePictureDialog(QObject* parent = nullptr);

    void setDefaultExt(const QString& ext) { m_defaultExt = ext; }
    const QString& defaultExt() const { return m_defaultExt; }
    void setFilter(const QString& filter) { m_filter = filter; }
    const QString& filter() const { return m_filter; }
    void setHideReadOnly(bool on) { m_hideReadOnly = on; }

    bool execute();
    const QString& fileName() const { return m_fileName; }

    // "Bitmaps (*.bmp)|*.bmp" → "Bitmaps (*.bmp)", as the file dialog shows filters.
    static QString qtFilter(const QString& filter);

    // The folder the dialog opens in: the current folder when a file can be created there,
    // otherwise the user's pictures folder (the home folder when there is none).
    static QString startFolder();

    // Test seam: the next execute() answers with this file name (nullopt: cancelled) without
    // showing a dialog.
    static void setNextAnswer(std::optional<QString> fileName);

private:
    QString m_defaultExt;
    QString m_filter;
    QString m_fileName;
    bool m_hideReadOnly = false;
};

} // namespace fw
