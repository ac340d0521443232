#pragma once

#include <QByteArray>
#include <QString>

namespace fw {

class WriteControl;
struct WriteTarget;

// Puts `data` in place of the regular file `target` (or a new file there) through a new file in
// its folder, which takes the target's name only after everything, the last flush and fsync
// included, succeeded; the folder is synced after. On any failure the old file stays as it was
// and no partial file is left; on a cancel (false) as well. Removes the leftovers of killed
// writers from the folder first.
bool replaceFile(const QString& path, const WriteTarget& target, const QByteArray& data, WriteControl& control);

} // namespace fw
