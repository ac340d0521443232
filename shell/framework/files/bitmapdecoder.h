#pragma once

#include <QByteArrayView>
#include <QImage>

namespace fw {

// Decodes a Windows bitmap (device-independent bitmap file) into a Format_RGB32 image without ever
// leaving a pixel undefined.
//
// Read: the core (12-byte), info (40-byte), V2 to V5 and OS/2 2.x (64-byte) headers; 1, 4, 8, 16,
// 24 and 32 bits per pixel; uncompressed, bit fields (16 and 32 bits), RLE8 and RLE4; bottom-up and
// top-down rows; palettes of 1 to 256 entries. The alpha channel of 32-bit bitmaps is ignored: the
// result is opaque. A bit field is widened to the full 0..255 range (31 of 31 gives 255), so that
// white stays white at every depth.
//
// Refused with fw::Error kBitmapNotValid: anything that is not one of these (PNG or JPEG inside a
// bitmap, unknown compression, the 16-byte and other shortened OS/2 2.x headers, OS/2's Huffman
// and RLE24 compressions, inconsistent header); bit-field masks the format forbids (red, green or
// blue empty or reaching past the pixel, a mask that is not one run of adjacent bits, two masks
// sharing a bit); and uncompressed pixel data shorter than the header says. Run-length data that
// stops early, or whose delta or run leaves the picture, is decoded as far as it goes; every pixel
// it does not write has palette entry 0, as on Windows, and writes past the right edge are
// dropped.
//
// A bitmap whose width or height exceeds kMaxSide, or whose pixel count exceeds the given limit,
// is refused with fw::Error "Bitmap image is too large (W × H pixels)" before anything is allocated.
class BitmapDecoder
{
public:
    // 64 Mi pixels take 256 MiB as RGB32: more than any camera picture, while a border is 320 × 240.
    // Run-length data can describe that many pixels in a few bytes, so the limit is on pixels, not
    // on the file's size.
    static constexpr qint64 kMaxPixels = qint64(64) << 20;
    // No screen, camera or printed page needs a longer side; a longer one is a damaged header.
    static constexpr qint64 kMaxSide = 32768;

    static QImage decode(QByteArrayView data, qint64 maxPixels = kMaxPixels);

    static QString tooLargeText(qint64 width, qint64 height);
};

} // namespace fw
