#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

namespace report {

// Writes a file through QSaveFile: the target is replaced only once all of it is written, so a
// failed export never leaves a truncated file in place of an existing one. On failure the text
// naming the file and the cause goes to `errorText`.
bool saveFile(const QString& path, const std::function<bool(QIODevice&, QString&)>& write, QString* errorText);
bool saveFile(const QString& path, const QByteArray& data, QString* errorText);

} // namespace report
