#include "sheet/report/pdfpictures.h"

#include <QRegularExpression>
#include <QtEndian>

#include <algorithm>
#include <map>
#include <optional>

namespace report {

namespace {

// Opaque; the search below compares its red, green and blue bytes with the decoded stream.
constexpr QRgb kStandInColour = 0xFF13579B;

struct PngRows
{
    int width = 0;
    int height = 0;
    QByteArray deflated; // the zlib stream of the filtered rows
};

// The rows of a PNG file of 8-bit RGB, not interlaced: its IDAT chunks joined.
std::optional<PngRows> pngRows(const QByteArray& png)
{
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    if (!png.startsWith(signature))
        return std::nullopt;
    PngRows rows;
    bool header = false;
    // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte checksum, hence 12 bytes
    // besides the data.
    for (qsizetype at = signature.size(); at + 12 <= png.size();) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        const QByteArray type = png.mid(at + 4, 4);
        // Checked before the data is touched, so the reads below stay inside the file.
        if (length > quint32(png.size() - at - 12))
            return std::nullopt;
        const char* data = png.constData() + at + 8;
        if (type == "IHDR") {
            // width, height, bit depth, colour type, compression, filter method, interlace
            if (length != 13 || data[8] != 8 || data[9] != 2 || data[10] != 0 || data[11] != 0 || data[12] != 0)
                return std::nullopt;
            rows.width = int(qFromBigEndian<quint32>(data));
            rows.height = int(qFromBigEndian<quint32>(data + 4));
            header = true;
        } else if (type == "IDAT") {
            // Several IDAT chunks are consecutive pieces of one zlib stream, so joining their data
            // restores it.
            rows.deflated.append(data, length);
        } else if (type == "IEND") {
            break;
        }
        at += 12 + qsizetype(length);
    }
    if (!header || rows.deflated.isEmpty())
        return std::nullopt;
    return rows;
}

// A span of the original document and what takes its place. Positions refer to the document before
// any change.
struct Replacement
{
    qsizetype at;
    qsizetype length; // of the bytes replaced
    QByteArray bytes;
};

// The value of an integer written at `at`, and where it ends.
std::optional<std::pair<qint64, qsizetype>> numberAt(const QByteArray& pdf, qsizetype at)
{
    qsizetype end = at;
    while (end < pdf.size() && pdf[end] >= '0' && pdf[end] <= '9')
        ++end;
    bool ok = false;
    const qint64 value = pdf.mid(at, end - at).toLongLong(&ok);
    // No digits at `at`, or a number too large for 64 bits, ends here.
    if (!ok)
        return std::nullopt;
    return std::make_pair(value, end);
}

} // namespace

bool suitsPdfPngRows(const QImage& picture)
{
    // The object written later has three colour components and no mask, so a picture with alpha
    // cannot go this way.
    return !picture.isNull() && !picture.hasAlphaChannel() && picture.depth() > 1;
}

QImage pdfStandIn(int index)
{
    // The width is the index plus one, as an image cannot be 0 wide: picture 0 gets 1 pixel,
    // picture 4 gets 5.
    QImage standIn(index + 1, 1, QImage::Format_RGB32);
    standIn.fill(kStandInColour);
    return standIn;
}

bool putPngRowsInPdf(QByteArray& pdf, const std::vector<QByteArray>& pngs)
{
    // The cross-reference table: "xref", "0 <count>", then one 20-byte entry per object.
    const qsizetype startxref = pdf.lastIndexOf("startxref\n");
    if (startxref < 0)
        return false;
    // "startxref\n" is 10 characters long; the table's position follows it.
    const auto xrefAt = numberAt(pdf, startxref + 10);
    if (!xrefAt || !pdf.mid(xrefAt->first).startsWith("xref\n0 "))
        return false;
    const qsizetype xref = xrefAt->first;
    // Skips the 7 characters of "xref\n0 " to reach the object count.
    const auto countAt = numberAt(pdf, xref + 7);
    if (!countAt)
        return false;
    const qsizetype table = pdf.indexOf('\n', countAt->second) + 1;
    const int count = int(countAt->first);
    // A missing line end makes indexOf return -1 and `table` 0, which is refused here, as is a
    // table that would run past startxref.
    if (table <= 0 || table + 20 * qsizetype(count) > startxref)
        return false;
    // An offset of -1 marks an object whose entry is not in use.
    std::vector<qsizetype> offsets(std::size_t(count), -1);
    for (int object = 1; object < count; ++object) {
        const qsizetype entry = table + 20 * qsizetype(object);
        // An entry is a 10-digit offset followed by these 10 characters: generation, state and
        // line end.
        if (pdf.mid(entry + 10, 10) == " 00000 n \n")
            offsets[std::size_t(object)] = pdf.mid(entry, 10).toLongLong();
    }

    // The stand-ins: an image object of one row whose stream holds nothing but the stand-in colour, with
    // its length in an object of its own.
    static const QRegularExpression standInHeader(QStringLiteral(
        "^(\\d+) 0 obj\\n<<\\n/Type /XObject\\n/Subtype /Image\\n/Width (\\d+)\\n/Height 1\\n/BitsPerComponent 8\\n"
        "/ColorSpace /DeviceRGB\\n/Length (\\d+) 0 R\\n/Filter /FlateDecode\\n>>\\nstream\\n"));
    std::vector<Replacement> replacements;
    std::vector<bool> found(pngs.size(), false);
    for (int object = 1; object < count; ++object) {
        const qsizetype at = offsets[std::size_t(object)];
        if (at < 0 || at >= pdf.size())
            continue;
        // Latin-1 maps each byte to one character, so the match length below is also a length in
        // bytes.
        const QRegularExpressionMatch m =
            standInHeader.match(QString::fromLatin1(pdf.constData() + at, std::min<qsizetype>(pdf.size() - at, 240)));
        if (!m.hasMatch() || m.captured(1).toInt() != object)
            continue;
        const int width = m.captured(2).toInt();
        const int lengthObject = m.captured(3).toInt();
        // A width beyond the number of pictures belongs to some other image, which is passed over
        // and not treated as an error.
        if (width < 1 || std::size_t(width) > pngs.size() || lengthObject <= 0 || lengthObject >= count)
            continue;
        const qsizetype lengthAt = offsets[std::size_t(lengthObject)];
        const QByteArray lengthHeader = QByteArray::number(lengthObject) + " 0 obj\n";
        if (lengthAt < 0 || pdf.mid(lengthAt, lengthHeader.size()) != lengthHeader)
            continue;
        const auto length = numberAt(pdf, lengthAt + lengthHeader.size());
        const qsizetype stream = at + m.capturedLength(0);
        if (!length || stream + length->first > pdf.size())
            continue;
        // The stream decoded (qUncompress wants the decoded size in front) must be the stand-in's row.
        QByteArray sized(4, Qt::Uninitialized);
        qToBigEndian<quint32>(quint32(width * 3), sized.data());
        const QByteArray row = qUncompress(sized + pdf.mid(stream, length->first));
        const char colour[] = {char(qRed(kStandInColour)), char(qGreen(kStandInColour)), char(qBlue(kStandInColour))};
        bool standIn = row.size() == width * 3;
        for (qsizetype i = 0; standIn && i < row.size(); ++i)
            standIn = row[i] == colour[i % 3];
        if (!standIn)
            continue;
        const std::size_t index = std::size_t(width - 1);
        const std::optional<PngRows> rows = pngRows(pngs[index]);
        if (found[index] || !rows)
            return false;
        found[index] = true;
        const QByteArray columns = QByteArray::number(rows->width);
        // Predictor 15 tells the reader that each row starts with its PNG filter type, so the
        // PNG's stream fits unchanged. Colors, BitsPerComponent and Columns must describe the same
        // rows for the filters to be undone.
        const QByteArray header = QByteArray::number(object) + " 0 obj\n<<\n/Type /XObject\n/Subtype /Image\n/Width " +
                                  columns + "\n/Height " + QByteArray::number(rows->height) +
                                  "\n/BitsPerComponent 8\n/ColorSpace /DeviceRGB\n/Length " +
                                  QByteArray::number(lengthObject) +
                                  " 0 R\n/Filter /FlateDecode\n/DecodeParms << /Predictor 15 /Colors 3 "
                                  "/BitsPerComponent 8 /Columns " +
                                  columns + " >>\n>>\nstream\n";
        // Covers the object from its number to the last stream byte; the "endstream" behind it
        // stays.
        replacements.push_back({at, stream + length->first - at, header + rows->deflated});
        // Only the digits of the length object are replaced.
        replacements.push_back({lengthAt + lengthHeader.size(), length->second - lengthAt - lengthHeader.size(),
                                QByteArray::number(rows->deflated.size())});
    }
    if (std::find(found.begin(), found.end(), false) != found.end())
        return false;

    // The document anew: each replacement in place, and every object start moved by the replacements
    // before it.
    std::sort(replacements.begin(), replacements.end(),
              [](const Replacement& a, const Replacement& b) { return a.at < b.at; });
    QByteArray out;
    out.reserve(pdf.size());
    std::map<qsizetype, qsizetype> shiftAfter; // position -> shift of what lies after it
    qsizetype copied = 0;
    qsizetype shift = 0;
    for (const Replacement& r : replacements) {
        // In sorted order, a start before the end of the last copied span means that two
        // replacements overlap.
        if (r.at < copied)
            return false;
        out.append(pdf.constData() + copied, r.at - copied);
        out.append(r.bytes);
        copied = r.at + r.length;
        // Replacing 50 bytes at 100 by 80 moves everything behind them by 30.
        shift += r.bytes.size() - r.length;
        shiftAfter[r.at] = shift;
    }
    // The table is rebuilt from its old position, so every replacement has to end before it.
    if (copied > xref)
        return false;
    const auto moved = [&](qsizetype at) {
        const auto it = shiftAfter.lower_bound(at); // a replacement that starts at `at` does not move it
        // Takes the total shift of the last replacement that starts before `at`. In the example
        // above, the object at 100 stays and one at 200 moves to 230.
        return at + (it == shiftAfter.begin() ? 0 : std::prev(it)->second);
    };
    // Also copies the remaining objects and the head of the table.
    out.append(pdf.constData() + copied, table + 20 - copied); // up to the table's free entry 0
    for (int object = 1; object < count; ++object) {
        // Unused entries are copied as they are; the others get their new offset, padded to 10
        // digits so that each entry keeps its 20 bytes.
        const qsizetype at = offsets[std::size_t(object)];
        if (at < 0)
            out.append(pdf.constData() + table + 20 * qsizetype(object), 20);
        else
            out.append(QByteArray::number(qint64(moved(at))).rightJustified(10, '0') + " 00000 n \n");
    }
    const qsizetype trailer = table + 20 * qsizetype(count);
    out.append(pdf.constData() + trailer, startxref + 10 - trailer);
    // All replacements lie before the table, so it moves by their full sum.
    out.append(QByteArray::number(qint64(xref + shift)));
    out.append(pdf.constData() + xrefAt->second, pdf.size() - xrefAt->second);
    // The first change to the caller's document; each return of false above leaves it as it was.
    pdf = out;
    return true;
}

} // namespace report
