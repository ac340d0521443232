#include "shell/framework/files/bitmapdecoder.h"

#include "shell/framework/files/error.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <bit>

namespace fw {

namespace {

constexpr qsizetype kFileHeaderSize = 14;
constexpr quint32 kCoreHeaderSize = 12;
constexpr quint32 kInfoHeaderSize = 40;
// OS/2 2.x: its first 40 bytes are laid out as the info header; the rest (units, recording order,
// halftoning, colour encoding) describes nothing a picture on screen needs.
constexpr quint32 kOs2HeaderSize = 64;
// V3 and later headers carry an alpha mask after the three colour masks.
constexpr quint32 kAlphaMaskHeaderSize = 56;

enum Compression : quint32
{
    kRgb = 0,
    kRle8 = 1,
    kRle4 = 2,
    kBitFields = 3
};

[[noreturn]] void notValid()
{
    throw Error(QString::fromLatin1(kBitmapNotValid));
}

// Bounds-checked little-endian reads: a read past the end means the header is cut off.
class Bytes
{
public:
    explicit Bytes(QByteArrayView data) : m_data(reinterpret_cast<const uchar*>(data.data())), m_size(data.size()) {}

    qsizetype size() const { return m_size; }
    const uchar* at(qsizetype offset) const { return m_data + offset; }
    bool has(qint64 offset, qint64 length) const { return offset >= 0 && length >= 0 && offset <= m_size - length; }

    quint16 u16(qsizetype offset) const
    {
        require(offset, 2);
        return qFromLittleEndian<quint16>(m_data + offset);
    }
    quint32 u32(qsizetype offset) const
    {
        require(offset, 4);
        return qFromLittleEndian<quint32>(m_data + offset);
    }
    qint32 i32(qsizetype offset) const
    {
        require(offset, 4);
        return qFromLittleEndian<qint32>(m_data + offset);
    }

private:
    void require(qsizetype offset, qsizetype length) const
    {
        if (!has(offset, length))
            notValid();
    }

    const uchar* m_data;
    qsizetype m_size;
};

// One colour channel of a 16- or 32-bit pixel: its mask, scaled to 0..255 so that the
// channel's largest value gives 255.
class Channel
{
public:
    explicit Channel(quint32 mask) : m_mask(mask)
    {
        if (mask != 0) {
            m_shift = std::countr_zero(mask);
            m_max = mask >> m_shift;
        }
    }

    uint value(quint32 pixel) const
    {
        if (m_max == 0)
            return 0;
        const quint64 v = (pixel & m_mask) >> m_shift;
        return static_cast<uint>((v * 255 + m_max / 2) / m_max);
    }

private:
    quint32 m_mask;
    int m_shift = 0;
    quint64 m_max = 0;
};

struct Header
{
    qint64 width = 0;
    qint64 height = 0; // always positive; topDown tells the row order
    bool topDown = false;
    int bitsPerPixel = 0;
    quint32 compression = kRgb;
    quint32 masks[3] = {0, 0, 0};
    quint32 alphaMask = 0; // only checked against the colour masks: the result is opaque
    qsizetype paletteOffset = 0;
    qint64 paletteCount = 0;
    int paletteEntrySize = 4;
    qint64 pixelOffset = 0;
};

bool isInfoHeaderSize(quint32 size)
{
    // Info, V2 (RGB masks), V3 (RGBA masks), V4 and V5.
    return size == kInfoHeaderSize || size == 52 || size == 56 || size == 108 || size == 124;
}

// A mask is one run of adjacent bits, or nothing.
bool contiguous(quint32 mask)
{
    if (mask == 0)
        return true;
    const quint64 run = quint64(mask >> std::countr_zero(mask)) + 1;
    return std::has_single_bit(run);
}

// Bit fields as the format defines them: red, green and blue each one run of adjacent bits inside
// the pixel, an alpha mask empty or one run, and no bit in two masks. Anything else (an all-ones
// mask, a mask with gaps, masks sharing bits) has no meaning as a colour and is refused.
bool validMasks(const Header& h)
{
    const quint64 pixelBits = (quint64(1) << h.bitsPerPixel) - 1;
    quint32 used = 0;
    for (const quint32 mask : h.masks) {
        if (mask == 0 || (mask & ~pixelBits) != 0 || !contiguous(mask) || (mask & used) != 0)
            return false;
        used |= mask;
    }
    return contiguous(h.alphaMask) && (h.alphaMask & used) == 0;
}

bool validCombination(int bits, quint32 compression)
{
    switch (compression) {
    case kRgb:
        return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    case kRle8:
        return bits == 8;
    case kRle4:
        return bits == 4;
    case kBitFields:
        return bits == 16 || bits == 32;
    default:
        return false;
    }
}

Header readHeader(const Bytes& bytes, qint64 maxPixels)
{
    if (bytes.size() < kFileHeaderSize + 4 || bytes.at(0)[0] != 'B' || bytes.at(0)[1] != 'M')
        notValid();
    Header h;
    const quint32 fileOffset = bytes.u32(10);
    const quint32 headerSize = bytes.u32(kFileHeaderSize);
    const qsizetype info = kFileHeaderSize;
    int planes = 0;
    qint64 colorsUsed = 0;
    if (headerSize == kCoreHeaderSize) {
        h.width = bytes.u16(info + 4);
        h.height = bytes.u16(info + 6);
        planes = bytes.u16(info + 8);
        h.bitsPerPixel = bytes.u16(info + 10);
        h.paletteEntrySize = 3;
    } else if (isInfoHeaderSize(headerSize) || headerSize == kOs2HeaderSize) {
        h.width = bytes.i32(info + 4);
        const qint64 height = bytes.i32(info + 8);
        planes = bytes.u16(info + 12);
        h.bitsPerPixel = bytes.u16(info + 14);
        h.compression = bytes.u32(info + 16);
        colorsUsed = bytes.u32(info + 32);
        if (!bytes.has(info, headerSize))
            notValid();
        h.topDown = height < 0;
        h.height = height < 0 ? -height : height;
        // OS/2 2.x has no bit fields: its compression 3 is Huffman 1D, and 4 is RLE24; neither is read.
        if (headerSize == kOs2HeaderSize && h.compression == kBitFields)
            notValid();
    } else {
        notValid();
    }
    if (planes != 1 || !validCombination(h.bitsPerPixel, h.compression) || h.width <= 0 || h.height <= 0)
        notValid();
    // Windows never stores run-length data top-down.
    if (h.topDown && (h.compression == kRle8 || h.compression == kRle4))
        notValid();
    if (h.width > BitmapDecoder::kMaxSide || h.height > BitmapDecoder::kMaxSide || h.width * h.height > maxPixels)
        throw Error(BitmapDecoder::tooLargeText(h.width, h.height));

    qsizetype end = info + headerSize;
    if (h.compression == kBitFields) {
        // The masks follow a 40-byte header and are part of the longer ones: the same place.
        for (int i = 0; i < 3; ++i)
            h.masks[i] = bytes.u32(info + kInfoHeaderSize + 4 * i);
        if (headerSize >= kAlphaMaskHeaderSize)
            h.alphaMask = bytes.u32(info + kInfoHeaderSize + 12);
        if (headerSize == kInfoHeaderSize)
            end += 12;
        if (!validMasks(h))
            notValid();
    } else if (h.bitsPerPixel == 16) {
        h.masks[0] = 0x7c00;
        h.masks[1] = 0x03e0;
        h.masks[2] = 0x001f;
    } else if (h.bitsPerPixel == 32) {
        h.masks[0] = 0x00ff0000;
        h.masks[1] = 0x0000ff00;
        h.masks[2] = 0x000000ff;
    }

    h.paletteOffset = end;
    if (h.bitsPerPixel <= 8) {
        const qint64 full = qint64(1) << h.bitsPerPixel;
        if (headerSize == kCoreHeaderSize) {
            // A core palette has no count of its own: it is full unless the pixels start before its end.
            const qint64 room = (qint64(fileOffset) - end) / h.paletteEntrySize;
            h.paletteCount = room >= 1 && room < full ? room : full;
        } else {
            h.paletteCount = colorsUsed != 0 ? colorsUsed : full;
        }
        if (h.paletteCount > 256 || !bytes.has(end, h.paletteCount * h.paletteEntrySize))
            notValid();
        end += h.paletteCount * h.paletteEntrySize;
    }
    // The pixels start where the file header says, or right after the palette when that offset
    // points into the headers.
    h.pixelOffset = std::max<qint64>(fileOffset, end);
    if (h.pixelOffset > bytes.size())
        notValid();
    return h;
}

std::array<QRgb, 256> colorTable(const Bytes& bytes, const Header& h)
{
    std::array<QRgb, 256> table;
    table.fill(qRgb(0, 0, 0));
    for (qint64 i = 0; i < h.paletteCount; ++i) {
        const uchar* entry = bytes.at(h.paletteOffset + i * h.paletteEntrySize);
        table[static_cast<size_t>(i)] = qRgb(entry[2], entry[1], entry[0]);
    }
    return table;
}

void decodeUncompressed(const Bytes& bytes, const Header& h, const std::array<QRgb, 256>& table, QImage& image)
{
    const qint64 rowBits = h.width * h.bitsPerPixel;
    const qint64 stride = (rowBits + 31) / 32 * 4;
    // The last row needs no padding after its last pixel.
    const qint64 needed = stride * (h.height - 1) + (rowBits + 7) / 8;
    if (!bytes.has(h.pixelOffset, needed))
        notValid();
    const Channel red(h.masks[0]);
    const Channel green(h.masks[1]);
    const Channel blue(h.masks[2]);
    const int w = static_cast<int>(h.width);
    for (qint64 y = 0; y < h.height; ++y) {
        const uchar* src = bytes.at(static_cast<qsizetype>(h.pixelOffset + y * stride));
        auto* dst = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(h.topDown ? y : h.height - 1 - y)));
        switch (h.bitsPerPixel) {
        case 1:
            for (int x = 0; x < w; ++x)
                dst[x] = table[(src[x >> 3] >> (7 - (x & 7))) & 1];
            break;
        case 4:
            for (int x = 0; x < w; ++x)
                dst[x] = table[(x & 1) ? src[x >> 1] & 0x0f : src[x >> 1] >> 4];
            break;
        case 8:
            for (int x = 0; x < w; ++x)
                dst[x] = table[src[x]];
            break;
        case 16:
            for (int x = 0; x < w; ++x) {
                const quint32 v = qFromLittleEndian<quint16>(src + 2 * x);
                dst[x] = qRgb(red.value(v), green.value(v), blue.value(v));
            }
            break;
        case 24:
            for (int x = 0; x < w; ++x)
                dst[x] = qRgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
            break;
        case 32:
            for (int x = 0; x < w; ++x) {
                const quint32 v = qFromLittleEndian<quint32>(src + 4 * x);
                dst[x] = qRgb(red.value(v), green.value(v), blue.value(v));
            }
            break;
        }
    }
}

// Run-length data, bottom-up. Decoding stops at the end-of-bitmap code, at the end of the data, or
// when a delta or line end leaves the picture; the picture is filled with palette entry 0 first.
void decodeRunLength(const Bytes& bytes, const Header& h, const std::array<QRgb, 256>& table, QImage& image)
{
    image.fill(table[0]);
    const bool four = h.compression == kRle4;
    const qint64 w = h.width;
    const qsizetype size = bytes.size();
    qsizetype pos = static_cast<qsizetype>(h.pixelOffset);
    qint64 x = 0;
    qint64 y = 0;
    QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(h.height - 1)));
    auto put = [&](uint index) {
        if (x < w)
            line[x++] = table[index];
    };
    auto moveTo = [&](qint64 nx, qint64 ny) {
        x = std::min(nx, w);
        y = ny;
        if (y < h.height)
            line = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(h.height - 1 - y)));
    };

    while (y < h.height && pos + 2 <= size) {
        const uint count = *bytes.at(pos);
        const uint value = *bytes.at(pos + 1);
        pos += 2;
        if (count > 0) {
            for (uint i = 0; i < count && x < w; ++i)
                put(four ? ((i & 1) ? value & 0x0f : value >> 4) : value);
            continue;
        }
        if (value == 0) { // end of line
            moveTo(0, y + 1);
        } else if (value == 1) { // end of bitmap
            return;
        } else if (value == 2) { // delta: right and up
            if (pos + 2 > size)
                return;
            const qint64 dx = *bytes.at(pos);
            const qint64 dy = *bytes.at(pos + 1);
            pos += 2;
            moveTo(x + dx, y + dy);
        } else { // absolute run of `value` pixels, padded to a 16-bit boundary
            const qsizetype length = four ? (value + 1) / 2 : value;
            for (uint i = 0; i < value; ++i) {
                const qsizetype at = pos + (four ? i / 2 : i);
                if (at >= size)
                    return;
                const uint byte = *bytes.at(at);
                put(four ? ((i & 1) ? byte & 0x0f : byte >> 4) : byte);
            }
            pos += (length + 1) & ~qsizetype(1);
        }
    }
}

} // namespace

QString BitmapDecoder::tooLargeText(qint64 width, qint64 height)
{
    return QStringLiteral("Bitmap image is too large (%1 × %2 pixels)").arg(width).arg(height);
}

QImage BitmapDecoder::decode(QByteArrayView data, qint64 maxPixels)
{
    const Bytes bytes(data);
    const Header h = readHeader(bytes, maxPixels);
    const std::array<QRgb, 256> table = colorTable(bytes, h);
    QImage image(static_cast<int>(h.width), static_cast<int>(h.height), QImage::Format_RGB32);
    if (image.isNull()) // the allocation failed
        throw Error(tooLargeText(h.width, h.height));
    if (h.compression == kRle8 || h.compression == kRle4)
        decodeRunLength(bytes, h, table, image);
    else
        decodeUncompressed(bytes, h, table, image);
    return image;
}

} // namespace fw
