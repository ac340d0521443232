#pragma once

#include <QByteArray>

#include <sys/types.h>

// The writer's hidden temporary names (see isTemporaryName in filewriter.h): the new content has
// one from the moment it has any name until it takes the target's, so that a writer killed then
// leaves only such a name behind. Where the folder takes no unnamed file (FAT) the content is
// written under it all along. A writer holds an flock on its temporary file for as long as the
// file has a name, so one that can be locked without waiting is nobody's work any more.
namespace fw {

// A new hidden temporary name: ".framebooth-", twelve random lower-case letters or digits, ".part".
QByteArray randomTemporaryName();

// Takes the writer's lock on its new file. Where the file system has no locks at all the file goes
// without: a later write cannot lock it either, and leaves it alone.
bool lockNew(int fd);

// Removes what killed writers left in the folder: a file under one of the writer's names, of this
// user's, with no other name, that nobody holds locked. Anything else is left alone.
void removeLeftovers(int dirFd);

// A new file under a hidden temporary name in a folder, locked, and removed again unless it took
// the target's place.
class NamedTemporary
{
public:
    NamedTemporary() = default;
    ~NamedTemporary() { remove(); }
    NamedTemporary(const NamedTemporary&) = delete;
    NamedTemporary& operator=(const NamedTemporary&) = delete;

    // Creates the file with the permissions `mode` and returns its descriptor, opened for writing
    // and locked; -1 with errno set where it cannot.
    int create(int dirFd, mode_t mode);
    const char* name() const { return m_name.constData(); }
    void remove();
    // The name now belongs to the target.
    void release() { m_name.clear(); }

private:
    int m_dirFd = -1;
    QByteArray m_name;
};

} // namespace fw
