/*
 * Prepends the resource prefix; an empty name yields the bare prefix.
 */
#include "art.h"

namespace fb::art {

QString path(QStringView fileName)
{
    return QStringLiteral(":/art/") + fileName.toString();
}

} // namespace fb::art
