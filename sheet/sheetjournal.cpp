#include "sheet/sheetjournal.h"

#include "shell/framework/files/error.h"
#include "shell/framework/files/filereader.h"
#include "shell/framework/files/filewriter.h"
#include "shell/framework/files/privatefolder.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Eleven shots of 240 × 180 as PNG are a few megabytes at most; anything far larger is not a journal.
constexpr qint64 kMaxJournalBytes = qint64(64) << 20;

void printLine(const QString& line)
{
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace

SheetJournal::SheetJournal(QString folder, QString fileName)
    : m_folder(std::move(folder)), m_fileName(std::move(fileName))
{
    // One thread, so the shots are written in the order they were taken; it stays while the booth
    // runs instead of being made again for every shot.
    m_writer.setMaxThreadCount(1);
    m_writer.setExpiryTimeout(-1);
}

SheetJournal::~SheetJournal()
{
    waitForWrites();
}

SheetJournal::Restored SheetJournal::restore()
{
    Restored restored;
    const fw::PrivateFolderCheck folder = fw::usePrivateFolder(m_folder, false);
    if (folder.result == fw::PrivateFolderCheck::Result::Refused) {
        m_off = true;
        restored.message = QStringLiteral("framebooth: the journal folder %1 cannot be used (%2); the photo sheet is "
                                          "not kept over a crash")
                               .arg(m_folder, folder.problem);
        return restored;
    }
    if (!folder.usable())
        return restored;

    const QString file = path();
    const QByteArray native = QFile::encodeName(file);
    struct stat st
    {
    };
    if (::lstat(native.constData(), &st) != 0)
        return restored; // no journal: the last run ended normally, or took no shot
    const auto ignored = [&](const QString& why) {
        restored.message = QStringLiteral("framebooth: the journal %1 %2; it is ignored").arg(file, why);
        return restored;
    };
    if (!S_ISREG(st.st_mode))
        return ignored(QStringLiteral("is not a regular file"));
    if (st.st_uid != ::geteuid())
        return ignored(QStringLiteral("belongs to another user"));
    QByteArray data;
    try {
        data = fw::readRegularFile(file, kMaxJournalBytes);
    } catch (const fw::Error& e) {
        return ignored(QStringLiteral("cannot be read (%1)").arg(e.message()));
    }
    journal::Contents contents = journal::decodeFile(data);
    switch (contents.status) {
    case journal::Contents::Status::Foreign:
        return ignored(QStringLiteral("is not a journal of this booth"));
    case journal::Contents::Status::OtherVersion:
        return ignored(QStringLiteral("was written by another version of the booth (format %1)").arg(contents.version));
    case journal::Contents::Status::Whole:
    case journal::Contents::Status::Damaged:
        break;
    }
    m_owned = true;
    if (contents.shots.isEmpty()) {
        restored.message =
            QStringLiteral("framebooth: the journal %1 holds no whole shot; the photo sheet starts empty").arg(file);
        return restored;
    }
    // The journal goes on from what it held. No task runs yet: these are the writer's before it starts.
    for (const journal::Shot& shot : contents.shots) {
        m_entries[shot.slot] = journal::encodeEntry(shot);
        m_order.removeOne(shot.slot);
        m_order.append(shot.slot);
    }
    restored.message =
        QStringLiteral("framebooth: the booth was not closed last time; its photo sheet is restored from %1 "
                       "(%2%3)")
            .arg(file)
            .arg(contents.shots.size() == 1 ? QStringLiteral("1 shot")
                                            : QStringLiteral("%1 shots").arg(contents.shots.size()))
            .arg(contents.status == journal::Contents::Status::Damaged
                     ? QStringLiteral("; the cut-off or damaged rest of the journal is skipped")
                     : QString());
    restored.shots = std::move(contents.shots);
    return restored;
}

void SheetJournal::record(int slot, int cursor, bool saveVisible, const QString& counter, const QImage& picture)
{
    if (m_off || slot < 0 || slot >= int(m_entries.size()))
        return;
    m_owned = true;
    ++m_queued;
    journal::Shot shot;
    shot.slot = slot;
    shot.cursor = cursor;
    shot.saveVisible = saveVisible;
    shot.counter = counter;
    shot.picture = picture; // shared, not copied: the window's thread replaces pictures, never paints into them
    m_writer.start([this, slot, shot = std::move(shot)]() noexcept { write(slot, shot); });
}

void SheetJournal::write(int slot, const journal::Shot& shot)
{
    const bool last = --m_queued == 0;
    if (m_forgotten)
        return;
    try {
        journal::Shot encoded = shot;
        encoded.png = journal::encodePng(shot.picture);
        m_entries[slot] = journal::encodeEntry(encoded);
        m_order.removeOne(slot);
        m_order.append(slot);
        // Shots that came while this one was encoded are written with the next file.
        if (!last)
            return;
        const fw::PrivateFolderCheck folder = fw::usePrivateFolder(m_folder, true);
        if (!folder.usable()) {
            report(QStringLiteral("the folder %1 cannot be used (%2)").arg(m_folder, folder.problem));
            return;
        }
        QList<QByteArray> entries;
        for (int filled : std::as_const(m_order))
            entries.append(m_entries[filled]);
        fw::writeFileReplacing(path(), journal::encodeFile(entries));
        report(QString());
    } catch (const fw::Error& e) {
        report(e.message());
    } catch (const std::exception& e) {
        report(QString::fromLocal8Bit(e.what()));
    }
}

// One line when the journal stops being written and one when it works again, not one per shot.
void SheetJournal::report(const QString& problem)
{
    if (problem == m_problem)
        return;
    if (problem.isEmpty())
        printLine(QStringLiteral("framebooth: the journal %1 is written again").arg(path()));
    else if (m_problem.isEmpty())
        printLine(QStringLiteral("framebooth: the journal %1 cannot be written: %2; the photo sheet is not kept "
                                 "over a crash until it can")
                      .arg(path(), problem));
    m_problem = problem;
}

void SheetJournal::waitForWrites()
{
    m_writer.waitForDone();
}

void SheetJournal::forget()
{
    m_forgotten = true;
    m_writer.clear();
    m_writer.waitForDone();
    if (!m_owned)
        return;
    const QByteArray folder = QFile::encodeName(m_folder);
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return;
    if (::unlinkat(dir, QFile::encodeName(m_fileName).constData(), 0) == 0)
        ::fsync(dir); // a power cut right after a normal close must not bring the journal back
    ::close(dir);
    // The folder goes too when nothing else is in it (a booth on another display keeps its own).
    ::rmdir(folder.constData());
}
