/*
 * Puts a journalled sheet back into the booth's global forms, then passes each new shot to the
 * journal and, if there is one, the keeper. start() connects shotAdded only after restoring, so
 * nothing emitted during the restore is recorded again. finish() disconnects before it waits for
 * writes or forgets the journal.
 */
#include "shell/app/shotrecording.h"

#include "booth/f_main.h"
#include "booth/shotkeeper.h"
#include "sheet/f_images.h"
#include "shell/framework/files/privatefolder.h"
#include "shell/framework/widgets/glyphbutton.h"
#include "shell/framework/widgets/imagecontrol.h"

#include <QLabel>

#include <cstdio>

ShotRecording::ShotRecording(const QString& journalName, const QString& keepFolder)
    : m_journal(journalFolder(), journalName + QStringLiteral(".journal"))
{
    // With no folder m_keeper stays null, so record() and finish() test it first.
    if (!keepFolder.isEmpty())
        m_keeper = std::make_unique<ShotKeeper>(keepFolder);
}

// Defined here, where ShotKeeper is complete: the unique_ptr cannot delete the type the header
// only forward-declares.
ShotRecording::~ShotRecording() = default;

QString ShotRecording::journalFolder()
{
    return fw::stateHome() + QStringLiteral("/framebooth");
}

void ShotRecording::start()
{
    const SheetJournal::Restored restored = m_journal.restore();
    if (!restored.message.isEmpty()) {
        std::fprintf(stderr, "%s\n", restored.message.toLocal8Bit().constData());
        std::fflush(stderr);
    }
    if (!restored.shots.isEmpty()) {
        for (const journal::Shot& shot : restored.shots)
            Frm_Images->RestoreSlot(shot.slot, fw::Picture(shot.picture));
        // Each entry carries the window state of its moment, so the last one gives the cursor,
        // counter and save button.
        const journal::Shot& last = restored.shots.back();
        Frm_Images->MoveCursor(last.cursor);
        Frm_main->RestoreLastShot(fw::Picture(last.picture), last.counter, last.saveVisible);
    }
    connect(Frm_main, &TFrm_main::shotAdded, this, &ShotRecording::record);
}

void ShotRecording::record(int slot)
{
    const QImage& shot = Frm_main->image_getpic->picture().image();
    // isHidden() ignores whether the parent window is shown, unlike isVisible().
    m_journal.record(slot, Frm_Images->CurrentSlot, !Frm_main->BtnSaveAs->isHidden(), Frm_main->LabNum->text(), shot);
    if (m_keeper)
        m_keeper->keep(shot);
}

void ShotRecording::finish(bool keepJournal)
{
    disconnect(Frm_main, nullptr, this, nullptr);
    if (m_keeper)
        m_keeper->waitForWrites();
    if (keepJournal)
        m_journal.waitForWrites();
    else
        m_journal.forget();
}
