#pragma once

#include "sheet/sheetjournal.h"

#include <QObject>
#include <QString>

#include <memory>

class ShotKeeper;

// What the booth keeps of its shots beyond its windows: the sheet's journal, so that a start after
// an abnormal end gets the sheet back, and with --keep-shots a copy of every shot in a folder.
// Both write on threads of their own, which are finished when this goes, before the application
// object does.
class ShotRecording : public QObject
{
    Q_OBJECT
public:
    // `journalName` names the journal of this booth (one per user and display) in the booth's
    // folder under the user's state folder; `keepFolder` is the --keep-shots folder, or empty.
    ShotRecording(const QString& journalName, const QString& keepFolder);
    ~ShotRecording() override;

    // The booth's folder under the user's state folder ($XDG_STATE_HOME/framebooth).
    static QString journalFolder();

    // Once the windows exist: puts back the sheet the journal holds, says on standard error what
    // became of the journal, and records every shot from then on.
    void start();
    // At the end: a close of the booth window forgets the journal; an end by a signal keeps it.
    void finish(bool keepJournal);

private:
    void record(int slot);

    SheetJournal m_journal;
    std::unique_ptr<ShotKeeper> m_keeper;
};
