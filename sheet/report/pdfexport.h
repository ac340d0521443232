#pragma once

#include <QByteArray>
#include <QString>

namespace report {

class Page;

// The page as a one-page PDF 1.4 document of the paper's exact size (not rounded to whole points):
// pictures as lossless RGB images at their exact places, memo text in the standard PDF fonts, which
// share Arial's metrics (text outside their character set is drawn as outlines).
QByteArray pdfDocument(const Page& page);

bool exportPdf(const Page& page, const QString& path, QString* errorText = nullptr);

} // namespace report
