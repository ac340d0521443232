#pragma once

#include <QByteArray>
#include <QString>

namespace fw {

// Writes `data` to `path` so that nothing is lost when the write fails part-way: the bytes go to a
// new file beside the target, which replaces the target only once it is complete. A target that is
// not a regular file (a device, a pipe) is written in place, since it cannot be replaced.
// Throws fw::Error with "Cannot create file ..." or "Stream write error".
void writeFileReplacing(const QString& path, const QByteArray& data);

} // namespace fw
