/*
 * Turns shots into the bytes of a journal and back. encodeEntry packs one shot into a payload and
 * frames it with marker, length and hash, and encodeFile sets the header before such entries.
 * decodeFile takes the same steps in reverse: it checks the frame, then the hash, and only then
 * lets decodePayload read the fields and decode the PNG. Writer and reader must agree on the order
 * and width of every field, so a change to one needs the same change in the other and a new
 * kFormatVersion.
 */
#include "sheet/journalformat.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImageReader>
#include <QtEndian>

namespace journal {

namespace {

const QByteArray kMagic = QByteArrayLiteral("FBSHEET\n");
const QByteArray kEntryMarker = QByteArrayLiteral("SHOT");
// The 8 bytes of kMagic plus the 4 of the version.
constexpr qsizetype kHeaderSize = 12;
constexpr qsizetype kHashSize = 32;
// A shot is 240 × 180; these bounds only keep a damaged file from asking for absurd amounts.
constexpr quint32 kMaxPayload = 16u << 20;
// At this limit a picture takes 2048 × 2048 × 4 bytes, 16 MiB, as RGB32.
constexpr int kMaxPictureSide = 2048;
// Has to equal TFrm_Images::kSlotCount: decoded slot numbers are checked against it and may then
// index the panel's slots.
constexpr int kSlotCount = 11;

void appendU16(QByteArray& out, quint16 v)
{
    v = qToBigEndian(v);
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

void appendU32(QByteArray& out, quint32 v)
{
    v = qToBigEndian(v);
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

QByteArray sha256(QByteArrayView data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256);
}

// Reads big-endian numbers and byte runs from a span, failing (and staying failed) at its end.
class Reader
{
public:
    // Keeps only a view, so the bytes must outlive the reader and the runs it returns.
    explicit Reader(QByteArrayView data) : m_data(data) {}

    bool ok() const { return m_ok; }
    qsizetype left() const { return m_data.size() - m_at; }
    QByteArrayView bytes(qsizetype n)
    {
        // Comparing n with what is left avoids an addition that could overflow. A failed read
        // moves nothing but makes all later ones fail, so callers can read several fields and ask
        // ok() once; the number readers return 0 meanwhile.
        if (!m_ok || n < 0 || n > left()) {
            m_ok = false;
            return {};
        }
        const QByteArrayView run = m_data.sliced(m_at, n);
        m_at += n;
        return run;
    }
    quint8 u8()
    {
        const QByteArrayView b = bytes(1);
        return b.isEmpty() ? 0 : quint8(b[0]);
    }
    quint16 u16()
    {
        const QByteArrayView b = bytes(2);
        return b.isEmpty() ? 0 : qFromBigEndian<quint16>(b.data());
    }
    quint32 u32()
    {
        const QByteArrayView b = bytes(4);
        return b.isEmpty() ? 0 : qFromBigEndian<quint32>(b.data());
    }

private:
    QByteArrayView m_data;
    qsizetype m_at = 0;
    bool m_ok = true;
};

// The shot of one payload whose checksum held; false when a field is out of range.
bool decodePayload(QByteArrayView payload, Shot& shot)
{
    Reader in(payload);
    shot.slot = in.u8();
    shot.cursor = in.u8();
    const quint8 save = in.u8();
    const quint8 reserved = in.u8();
    const quint16 counterSize = in.u16();
    shot.counter = QString::fromUtf8(in.bytes(counterSize));
    const quint32 pngSize = in.u32();
    // Copied out of the view, so the shot does not depend on the file's buffer.
    shot.png = in.bytes(qsizetype(pngSize)).toByteArray();
    // One check covers all the reads above. Bytes left over after the PNG also refuse the payload,
    // as do a save flag above 1 and a reserved byte other than zero.
    if (!in.ok() || in.left() != 0 || shot.slot >= kSlotCount || shot.cursor >= kSlotCount || save > 1 || reserved != 0)
        return false;
    shot.saveVisible = save == 1;
    shot.picture = decodePng(shot.png);
    return !shot.picture.isNull();
}

} // namespace

QByteArray encodeEntry(const Shot& shot)
{
    // Cut to 65535 bytes, the most the 16-bit length can state, so length and bytes agree.
    const QByteArray counter = shot.counter.toUtf8().left(0xFFFF);
    QByteArray payload;
    payload.reserve(12 + counter.size() + shot.png.size());
    payload.append(char(shot.slot));
    payload.append(char(shot.cursor));
    payload.append(char(shot.saveVisible ? 1 : 0));
    payload.append('\0');
    appendU16(payload, quint16(counter.size()));
    payload.append(counter);
    appendU32(payload, quint32(shot.png.size()));
    payload.append(shot.png);

    QByteArray entry = kEntryMarker;
    appendU32(entry, quint32(payload.size()));
    entry.append(payload);
    // The hash covers the payload alone; decodeFile guards marker and length with its own checks.
    // With a 3-byte counter and a 1000-byte PNG the payload is 4 + 2 + 3 + 4 + 1000 = 1013 bytes
    // and the entry 4 + 4 + 1013 + 32 = 1053.
    entry.append(sha256(payload));
    return entry;
}

QByteArray encodeFile(const QList<QByteArray>& entries)
{
    QByteArray file = kMagic;
    appendU32(file, kFormatVersion);
    for (const QByteArray& entry : entries)
        file.append(entry);
    return file;
}

Contents decodeFile(const QByteArray& data) noexcept
{
    Contents contents;
    try {
        // The size is tested first, so the version can be read without passing the end. An empty
        // file counts as Foreign.
        if (data.size() < kHeaderSize || !data.startsWith(kMagic)) {
            contents.status = Contents::Status::Foreign;
            return contents;
        }
        contents.version = qFromBigEndian<quint32>(data.constData() + kMagic.size());
        if (contents.version != kFormatVersion) {
            contents.status = Contents::Status::OtherVersion;
            return contents;
        }
        Reader in(QByteArrayView(data).sliced(kHeaderSize));
        // A file of just the header skips the loop and stays Whole, with no shots.
        while (in.left() > 0) {
            const QByteArrayView marker = in.bytes(kEntryMarker.size());
            const quint32 size = in.u32();
            // A length that does not fit cannot be trusted to find the next entry either.
            if (!in.ok() || marker != kEntryMarker || size > kMaxPayload || qsizetype(size) + kHashSize > in.left()) {
                contents.status = Contents::Status::Damaged;
                break;
            }
            // Payload and hash are both consumed before either is judged, so the reader stands at
            // the next entry even when this one is refused.
            const QByteArrayView payload = in.bytes(size);
            const QByteArrayView hash = in.bytes(kHashSize);
            Shot shot;
            if (sha256(payload) == hash && decodePayload(payload, shot))
                contents.shots.append(std::move(shot));
            else
                contents.status = Contents::Status::Damaged;
        }
    } catch (...) {
        // Out of memory half-way: what was read is kept, the rest is skipped.
        contents.status = Contents::Status::Damaged;
    }
    return contents;
}

// ShotKeeper calls this on its writer thread, so it must keep to local state.
QByteArray encodePng(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

QImage decodePng(const QByteArray& png)
{
    QBuffer buffer;
    buffer.setData(png);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    // Asked before the pixels are read, so an oversized picture is refused before memory is taken
    // for it: a side of 2048 passes, 2049 does not.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxPictureSide || size.height() > kMaxPictureSide)
        return {};
    QImage image;
    if (!reader.read(&image))
        return {};
    // The format of every shot the booth takes, so a restored shot draws and saves as the shot did.
    return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace journal
