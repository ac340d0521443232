#pragma once

#include <QByteArray>
#include <QFuture>
#include <QImage>

#include <vector>

namespace report {

// The picture as a lossless PNG file, deflated at zlib's fastest level: for camera pictures about
// four times faster than the default level, for a few per cent more bytes. Empty for a null picture.
QByteArray encodePng(const QImage& picture);

// Each picture as encodePng makes it, in the given order, encoded side by side on the application's
// thread pool.
std::vector<QByteArray> encodePngs(const std::vector<QImage>& pictures);

// The same started on the thread pool without waiting, for the caller to do other work meanwhile;
// `pictures` must outlive the result.
QFuture<QByteArray> startEncodingPngs(const std::vector<QImage>& pictures);

} // namespace report
