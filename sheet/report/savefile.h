#pragma once

#include <QByteArray>
#include <QString>

namespace report {

// Writes an export through the framework's file writer, away from the window's thread with its
// progress and Cancel (see fw::writeFileWithProgress); the target is replaced only once all of it
// is safely written. On failure the framework's message ("Cannot create file ...", "Stream write
// error") goes to `errorText`; an export the user cancelled fails with an empty text.
bool saveFile(const QString& path, const QByteArray& data, QString* errorText);

} // namespace report
