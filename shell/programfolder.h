#pragma once

#include <QString>

// The folder of the running executable, ending with "/". Computed afresh at every call from the
// full path of the executable (no length limit), so nothing about it is ever cached.
QString ProgramFolder();

// A sub-folder of the program folder with a name that is not ASCII, found under that name's UTF-8
// bytes or its GBK bytes. A folder copied from a Windows machine without converting names (an archive
// unpacked as it is, a FAT stick written there) keeps the GBK bytes, which are no UTF-8: Qt cannot
// hold such a name in a QString, so the folder is reached through an open handle of it instead.
//
// The UTF-8 name wins: it is used whenever a folder of that name exists. Only where none does is the
// GBK name tried, and taken when it names a folder that can be searched. Where neither is found the
// UTF-8 name is used, so that a missing file is reported as before. The folder is looked up once, at
// construction; keep the object for as long as the paths it gives are used.
class ProgramSubfolder
{
public:
    explicit ProgramSubfolder(const QString& name);
    ~ProgramSubfolder();
    ProgramSubfolder(const ProgramSubfolder&) = delete;
    ProgramSubfolder& operator=(const ProgramSubfolder&) = delete;

    // The program folder's sub-folder `name` with the file `file`, as messages name it.
    static QString shownPath(const QString& name, const QString& file);

    // The path through which the file functions reach `file` in the folder.
    QString filePath(const QString& file) const;
    // `message` with every path that filePath gave named as shownPath names it.
    QString shownMessage(const QString& message) const;
    // Whether the folder was found under its GBK name.
    bool isGbkName() const { return m_handle >= 0; }

private:
    QString m_shown;   // the folder as messages name it, ending with "/"
    QString m_reached; // the folder as filePath reaches it, ending with "/"
    int m_handle = -1; // the folder found under its GBK name, or -1
};
