#pragma once

#include <QByteArray>
#include <QString>

namespace report {

// Writes an export through the framework's file writer, which replaces the target only once all of
// it is safely written. On failure the framework's message ("Cannot create file ...",
// "Stream write error") goes to `errorText`.
bool saveFile(const QString& path, const QByteArray& data, QString* errorText);

} // namespace report
