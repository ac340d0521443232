#pragma once

#include <QByteArray>
#include <QString>

namespace report {

class Page;

// The page as an RTF document of one page of the paper's size with zero margins: every object
// becomes a shape anchored to the page at the object's place, in drawing order (pictures as PNG
// pictures over their background, memos as text boxes).
QByteArray rtfDocument(const Page& page);

bool exportRtf(const Page& page, const QString& path, QString* errorText = nullptr);

} // namespace report
