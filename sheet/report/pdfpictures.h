#pragma once

#include <QByteArray>
#include <QImage>

#include <vector>

namespace report {

// Qt's PDF engine deflates every image it embeds at zlib's default level, which no setting changes
// and which is most of the time a PDF export of camera pictures takes. The PDF export therefore lets
// the engine draw a tiny stand-in image wherever a picture goes and afterwards puts the picture into
// the stand-in's image stream as the rows of its PNG file: PNG deflates at a fast level (see
// encodePng), and PDF readers undo PNG's row filters themselves (the PNG predictor of FlateDecode).

// Whether a picture can go in by its PNG rows: opaque and more than black and white, which the
// engine too writes as plain colour rows. The PNG is then to be made of the picture as RGB32.
bool suitsPdfPngRows(const QImage& picture);

// The stand-in for picture `index` (0, 1, ...): one row of index + 1 pixels of a colour of its own.
QImage pdfStandIn(int index);

// Puts pngs[i] into the image stream of stand-in i in the PDF document that Qt's engine wrote, and
// points the cross-reference table at the objects' new places. False, with the document as it was,
// unless every stand-in is found once and every PNG holds 8-bit RGB rows.
bool putPngRowsInPdf(QByteArray& pdf, const std::vector<QByteArray>& pngs);

} // namespace report
