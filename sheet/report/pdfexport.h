#pragma once

#include <QByteArray>
#include <QString>

namespace report {

class Page;

// The page as a one-page PDF document, painted by the renderer that draws the preview and the
// print. The paper is the page's own size as Qt's PDF engine writes it, in whole points; pictures
// are embedded losslessly, and the memo's fonts are embedded as subsets, so text in any script
// stays text.
QByteArray pdfDocument(const Page& page);

bool exportPdf(const Page& page, const QString& path, QString* errorText = nullptr);

} // namespace report
