#include "shell/framework/files/replacingwriter.h"

#include "shell/framework/files/filewriter.h"
#include "shell/framework/files/leftovers.h"
#include "shell/framework/files/writetarget.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fw {

namespace {

enum class Outcome
{
    Done,
    Abandoned,
    Failed
};

Outcome writePieces(QFileDevice& file, const QByteArray& data, WriteControl& control)
{
    qsizetype done = 0;
    while (done < data.size()) {
        if (control.abandoned())
            return Outcome::Abandoned;
        // Short of a full piece only where the medium is full or the file too large.
        const qsizetype piece = std::min(kWritePieceBytes, data.size() - done);
        if (file.write(data.constData() + done, piece) != piece)
            return Outcome::Failed;
        done += piece;
        control.progressed(piece);
    }
    return control.abandoned() ? Outcome::Abandoned : Outcome::Done;
}

// The old file's owner, group and permissions go to its replacement: root keeps them all; another
// user keeps the group where they belong to it. The set-user-ID bit goes only with the owner.
// Changing the owner clears that bit, so the permissions come after it. (QSaveFile keeps the
// permissions only, and no set-user-ID, set-group-ID or sticky bit.)
void keepOwnerAndMode(int fd, const struct stat& old)
{
    struct stat now
    {
    };
    if (::fstat(fd, &now) != 0)
        return;
    bool ownerKept = now.st_uid == old.st_uid;
    if (!ownerKept || now.st_gid != old.st_gid) {
        if (::fchown(fd, old.st_uid, old.st_gid) == 0)
            ownerKept = true;
        else if (now.st_gid != old.st_gid && ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
            // Not a member of the file's group: the new file keeps this user's.
        }
    }
    mode_t mode = old.st_mode & 07777;
    if (!ownerKept)
        mode &= ~S_ISUID;
    ::fchmod(fd, mode);
}

// Writes the whole content to the new file `file`, which then takes the old file's owner and
// permissions and goes to disk. QSaveFile's own flush to disk ignores a failure, which some file
// systems report only there: this one fails the write.
bool writeContent(QFileDevice& file, const WriteTarget& target, const QByteArray& data, WriteControl& control)
{
    const Outcome outcome = writePieces(file, data, control);
    if (outcome == Outcome::Abandoned)
        return false;
    if (outcome == Outcome::Failed)
        failWrite();
    if (target.exists())
        keepOwnerAndMode(file.handle(), target.st);
    control.touch();
    if (::fsync(file.handle()) != 0)
        failWrite();
    return true;
}

bool unnamedUnsupported(int err)
{
    return err == EOPNOTSUPP || err == EISDIR || err == EINVAL || err == ENOENT;
}

// Whether QSaveFile writes the new content. It writes an unnamed file (O_TMPFILE) where the
// folder takes one, so that a writer killed halfway leaves nothing behind. Where the folder takes
// none (FAT) it writes under a name of its own all along, which a killed writer leaves and nobody
// removes: there the writer's own hidden name takes its place.
// Throws where the folder cannot take a new file at all.
bool saveFileFits(const QString& path, const WriteTarget& target)
{
    // QSaveFile reaches the folder through /proc, as it gives its file a name through /proc.
    if (::access("/proc/self/fd", X_OK) != 0)
        return false;
#ifdef O_TMPFILE
    // Asked as QSaveFile asks; the file goes again at once, never having had a name.
    const UniqueFd probe(::openat(target.dir.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (probe.get() >= 0)
        return true;
    if (!unnamedUnsupported(errno))
        failCreate(path, errno);
#else
    Q_UNUSED(path);
    Q_UNUSED(target);
#endif
    return false;
}

// QSaveFile names its unnamed file only when it commits. Over an existing name it would first link
// the file to that name plus a suffix of its own and then rename it, and a writer killed between
// the two would leave a name that nothing removes. So it is given a new hidden temporary name,
// which it links to at once, and the file is locked from the start: a writer killed at any moment
// leaves nothing, or a name that the next write into the folder removes. The target's name comes
// last, by a rename of ours.
bool replaceWithSaveFile(const QString& path, const WriteTarget& target, const QByteArray& data, WriteControl& control)
{
    const int dir = target.dir.get();
    const QByteArray hidden = randomTemporaryName();
    // The folder as found, even should a folder on the way be replaced meanwhile.
    QSaveFile file(QFile::decodeName(procPath(dir) + '/' + hidden));
    // QSaveFile leaves the failed call's errno as it is.
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        failCreate(path, errno != 0 ? errno : EIO);
    // A second descriptor holds the lock once QSaveFile has closed its own.
    const UniqueFd lock(::fcntl(file.handle(), F_DUPFD_CLOEXEC, 0));
    if (lock.get() < 0 || !lockNew(lock.get()))
        failWrite();
    if (!writeContent(file, target, data, control) || !control.beginCommit())
        return false; // QSaveFile discards the unnamed file
    errno = 0;
    if (!file.commit())
        failCreate(path, errno != 0 ? errno : EIO);
    if (::renameat(dir, hidden.constData(), dir, target.name.constData()) != 0) {
        const int err = errno;
        ::unlinkat(dir, hidden.constData(), 0);
        failCreate(path, err);
    }
    return true;
}

bool replaceUnderOwnName(const QString& path, const WriteTarget& target, const QByteArray& data, WriteControl& control)
{
    const int dir = target.dir.get();
    // Readable and writable by its owner while it is written, so that a later write can lock and
    // remove it should this one be killed; the old file's permissions come at the end.
    const mode_t createMode = target.exists() ? (target.st.st_mode & 07777) | S_IRUSR | S_IWUSR : 0666;
    UniqueFd lock;
    QFile file;
    NamedTemporary temp; // removed first on the way out, while the lock still holds
    const int fd = temp.create(dir, createMode);
    if (fd < 0)
        failCreate(path, errno);
    if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        failWrite();
    }
    if (!writeContent(file, target, data, control))
        return false;
    // A second descriptor keeps the lock while the first is closed for the file system's last word.
    lock.reset(::fcntl(file.handle(), F_DUPFD_CLOEXEC, 0));
    file.close();
    if (file.error() != QFileDevice::NoError)
        failWrite();
    if (!control.beginCommit())
        return false;
    if (::renameat(dir, temp.name(), dir, target.name.constData()) != 0)
        failCreate(path, errno);
    temp.release();
    return true;
}

} // namespace

bool replaceFile(const QString& path, const WriteTarget& target, const QByteArray& data, WriteControl& control)
{
    removeLeftovers(target.dir.get());
    if (control.abandoned())
        return false;
    const bool replaced = saveFileFits(path, target) ? replaceWithSaveFile(path, target, data, control)
                                                     : replaceUnderOwnName(path, target, data, control);
    // The new name must survive a power cut as well as the content.
    if (replaced)
        ::fsync(target.dir.get());
    return replaced;
}

} // namespace fw
