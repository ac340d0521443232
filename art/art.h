#pragma once

#include <QString>
#include <QStringView>

// The program's pictures, embedded under the resource prefix /art (":/art/frame.png", ...).
namespace fb::art {

// The resource path of an embedded picture: path(u"frame.png") is ":/art/frame.png".
QString path(QStringView fileName);

} // namespace fb::art
