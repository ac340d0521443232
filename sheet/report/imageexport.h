#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace report {

class Page;

// Resolution of the picture exports.
inline constexpr int kExportDpi = 300;

// The page as a picture of its paper at `dpi` on white, with the resolution stored in the picture.
QImage renderPage(const Page& page, int dpi = kExportDpi);

// The page as a JPEG or BMP picture in memory; false with the encoder's reason on failure.
bool encodeJpeg(const Page& page, QByteArray& out, QString* errorText = nullptr);
bool encodeBmp(const Page& page, QByteArray& out, QString* errorText = nullptr);

bool exportJpeg(const Page& page, const QString& path, QString* errorText = nullptr);
bool exportBmp(const Page& page, const QString& path, QString* errorText = nullptr);

} // namespace report
