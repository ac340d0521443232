#pragma once

#include <QByteArray>
#include <QString>

namespace fw {

// The one way the program writes a file. The bytes go to a new file in the target's folder
// (unnamed where the file system allows, so a killed process leaves nothing behind), which
// replaces the target only after everything, the last flush and fsync included, succeeded; on any
// failure the old file stays as it was and no partial file is left.
// - A symbolic link is written through: the file it names is replaced, the link stays.
// - A character device (/dev/null, a printer port) is written in place.
// - A FIFO, socket, block device or folder is refused at once, without blocking.
// - An existing file keeps its permissions. A file with several hard links is replaced under the
//   chosen name only; its other names keep the old content.
// - The folder must be writable: a writable file in a read-only folder is refused rather than
//   overwritten in place, since an in-place write that fails part-way would lose the old file.
// Throws fw::Error with "Cannot create file "%s". %s" or "Stream write error".
void writeFileReplacing(const QString& path, const QByteArray& data);

} // namespace fw
