#pragma once

#include <QByteArray>
#include <QString>

namespace fw {

class WriteControl;
struct WriteTarget;

// Writes to a character device (a printer port, /dev/null) in place: it cannot be replaced. No
// wait lasts long, so that a cancel and a device that takes nothing any more are both seen: one
// that takes nothing for writeStallTimeout() fails with "Stream write error". False when the write
// was abandoned.
bool writeDevice(const QString& path, const WriteTarget& target, const QByteArray& data, WriteControl& control);

} // namespace fw
