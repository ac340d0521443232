#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace report {

class Page;

// Told after each picture object is written (the pictures are the slow part): how many of the
// page's pictures are done, and how many there are.
using ExportProgress = std::function<void(int done, int total)>;

// The page as an RTF document of one page of the paper's size with zero margins: every object
// becomes a shape anchored to the page at the object's place, in drawing order (pictures as PNG
// pictures over their background, memos as text boxes). The progress changes nothing written.
QByteArray rtfDocument(const Page& page, const ExportProgress& progress = {});

bool exportRtf(const Page& page, const QString& path, QString* errorText = nullptr,
               const ExportProgress& progress = {});

} // namespace report
