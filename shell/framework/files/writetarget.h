#pragma once

#include "shell/framework/files/uniquefd.h"

#include <QByteArray>
#include <QString>

#include <sys/stat.h>
#include <utility>

// The parts of the file writer (see filewriter.h) share these: what the target of a write is, and
// how a write fails.
namespace fw {

// Where the content of a write goes, as the kernel finds it for this user.
struct WriteTarget
{
    enum class Kind
    {
        NewFile,         // nothing there yet: a new file in `dir`
        RegularFile,     // a file to be replaced
        CharacterDevice, // written in place
    };
    Kind kind = Kind::NewFile;
    UniqueFd dir;    // the folder that holds the file (not opened for a device)
    QByteArray name; // the file's name in it
    UniqueFd file;   // the file as the kernel found it (O_PATH), where it did
    struct stat st
    {
    }; // the file's status where it exists; never a link

    bool exists() const { return kind != Kind::NewFile; }
};

// Finds what `path` names. Links are followed as the kernel follows them for this user, the
// protection of sticky world-writable folders (fs.protected_symlinks) included, also where a link
// points to a file that does not exist yet. A folder, FIFO, socket or block device is refused at
// once, without blocking, and so is a file this user may not write.
// Throws fw::Error with "Cannot create file "%s". %s".
WriteTarget findWriteTarget(const QString& path);

[[noreturn]] void failCreate(const QString& path, int err);
[[noreturn]] void failWrite();

inline bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The name through which the kernel reopens the open file `fd`.
QByteArray procPath(int fd);

// Files are written in pieces of this size, so that progress shows and a cancel is seen between
// them. Small enough that a medium as slow as 2 KiB/s still shows progress within the stall timeout.
constexpr qsizetype kWritePieceBytes = 64 * 1024;

} // namespace fw
