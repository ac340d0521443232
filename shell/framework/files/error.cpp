#include "shell/framework/files/error.h"

#include <cstring>

namespace fw {

Error::Error(QString message) : m_message(std::move(message)), m_utf8(m_message.toStdString())
{
}

QString systemErrorText(int errnum)
{
    // strerror_r (GNU flavour) never fails; the description is in the C locale's language.
    char buffer[256];
    return QString::fromLocal8Bit(strerror_r(errnum, buffer, sizeof buffer));
}

QString cannotOpenFileText(const QString& path, int errnum)
{
    return QStringLiteral("Cannot open file \"%1\". %2").arg(path, systemErrorText(errnum));
}

QString cannotCreateFileText(const QString& path, int errnum)
{
    return QStringLiteral("Cannot create file \"%1\". %2").arg(path, systemErrorText(errnum));
}

} // namespace fw
