#pragma once

#include <QByteArray>
#include <QString>

namespace report {

class Page;

// The page as a self-contained HTML document: a page box of the paper's fixed size (one report unit
// is one CSS pixel) holding every object absolutely positioned, pictures as PNG data: URIs. The
// markup is also well-formed XML.
QByteArray htmlDocument(const Page& page);

bool exportHtml(const Page& page, const QString& path, QString* errorText = nullptr);

} // namespace report
