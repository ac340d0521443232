#include "sheet/report/savefile.h"

#include <QSaveFile>

namespace report {

namespace {

bool failed(const QString& path, const QString& cause, QString* errorText)
{
    if (errorText)
        *errorText = QStringLiteral("Cannot save the file \"%1\": %2").arg(path, cause);
    return false;
}

} // namespace

bool saveFile(const QString& path, const std::function<bool(QIODevice&, QString&)>& write, QString* errorText)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failed(path, file.errorString(), errorText);
    QString cause;
    if (!write(file, cause)) {
        file.cancelWriting();
        return failed(path, cause.isEmpty() ? file.errorString() : cause, errorText);
    }
    if (!file.commit())
        return failed(path, file.errorString(), errorText);
    return true;
}

bool saveFile(const QString& path, const QByteArray& data, QString* errorText)
{
    return saveFile(
        path, [&data](QIODevice& device, QString&) { return device.write(data) == data.size(); }, errorText);
}

} // namespace report
