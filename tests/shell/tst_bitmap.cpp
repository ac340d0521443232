// Decoding Windows bitmaps: every depth and compression to the right pixels, refused files and
// their texts, run-length data that stops early, and agreement with Qt on complete bitmaps.
#include "shell/framework/files/bitmapdecoder.h"
#include "shell/framework/files/error.h"
#include "shell/framework/widgets/picture.h"

#include <QBuffer>
#include <QDir>
#include <QImageWriter>
#include <QtEndian>
#include <QtTest>

#include <optional>

namespace {

// qRgb gives opaque values, so these constants compare equal to what pixelsOf returns, which
// forces the alpha byte to 0xff.
constexpr QRgb kRed = qRgb(255, 0, 0);
constexpr QRgb kGreen = qRgb(0, 255, 0);
constexpr QRgb kBlue = qRgb(0, 0, 255);
constexpr QRgb kWhite = qRgb(255, 255, 255);
constexpr QRgb kBlack = qRgb(0, 0, 0);
constexpr QRgb kGrey = qRgb(128, 128, 128);

// Bitmap fields are little-endian, so the value is converted before it is appended and the files
// come out the same on a big-endian host.
void put16(QByteArray& out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void put32(QByteArray& out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

// A bitmap file put together field by field, so that a case can spoil any one of them.
struct Bmp
{
    // Besides being written to the file, this selects the layout in bytes(): 12 and 16 have their
    // own branches, and other values get the 40-byte field sequence, cut or zero-filled as needed.
    quint32 headerSize = 40;
    qint32 width = 0;
    // A negative height marks a top-down bitmap, whose first stored row is the top one. The
    // 12-byte header keeps only the low 16 bits, so a negative value cannot be expressed there.
    qint32 height = 0;
    quint16 planes = 1;
    quint16 bits = 24;
    quint32 compression = 0;
    // Zero stands for the full palette of the depth, such as 256 entries at 8 bits. It is not
    // derived from the palette list, so a case can make the two disagree.
    quint32 colorsUsed = 0;
    QList<QRgb> palette{};
    QList<quint32> masks{};          // after a 40-byte header, inside longer ones
    std::optional<quint32> offset{}; // pixel offset; by default right after the palette
    QByteArray pixels{};

    // Header, masks and palette are built first, because the file header in front of them has to
    // state the pixel offset, which depends on their total size.
    QByteArray bytes() const
    {
        QByteArray head;
        if (headerSize == 12) {
            put32(head, 12);
            put16(head, static_cast<quint16>(width));
            put16(head, static_cast<quint16>(height));
            put16(head, planes);
            put16(head, bits);
        } else if (headerSize == 16) { // OS/2 2.x cut short after the depth
            put32(head, 16);
            put32(head, static_cast<quint32>(width));
            put32(head, static_cast<quint32>(height));
            put16(head, planes);
            put16(head, bits);
        } else {
            put32(head, headerSize);
            put32(head, static_cast<quint32>(width));
            put32(head, static_cast<quint32>(height));
            put16(head, planes);
            put16(head, bits);
            put32(head, compression);
            put32(head, static_cast<quint32>(pixels.size()));
            put32(head, 3780);
            put32(head, 3780);
            put32(head, colorsUsed);
            put32(head, 0);
            QByteArray maskBytes;
            for (quint32 m : masks)
                put32(maskBytes, m);
            if (headerSize == 40) {
                // These bytes count towards the default pixel offset: three masks after a 40-byte
                // header put the pixels at 14 + 40 + 12 = 66.
                head += maskBytes;
            } else {
                // In a longer header the masks start at byte 40 and may not run past its end; the
                // rest is zero. With 124 bytes and four masks that is 40 + 16 bytes, then 68
                // zeros.
                head += maskBytes.left(static_cast<qsizetype>(headerSize) - 40);
                head.append(static_cast<qsizetype>(headerSize) - head.size(), '\0');
            }
        }
        // Palette entries are stored blue, green, red. The 12-byte header uses three-byte entries,
        // the others add a fourth byte, so a reader with the wrong entry size drifts further off
        // with each colour.
        for (QRgb c : palette) {
            head.append(static_cast<char>(qBlue(c)));
            head.append(static_cast<char>(qGreen(c)));
            head.append(static_cast<char>(qRed(c)));
            if (headerSize != 12)
                head.append('\0');
        }
        QByteArray out("BM");
        const quint32 pixelOffset = offset.value_or(static_cast<quint32>(14 + head.size()));
        put32(out, static_cast<quint32>(14 + head.size() + pixels.size()));
        put32(out, 0);
        put32(out, pixelOffset);
        out += head;
        // The gap is filled with a nonzero byte, so that pixels read from it would show. With an
        // offset of 200 after a 108-byte header the headers end at 122 and 78 filler bytes follow.
        // A huge offset gets no filler: the file then really ends before its pixels start, which
        // one refused case relies on.
        if (pixelOffset > static_cast<quint32>(out.size()) && pixelOffset < 4096)
            out.append(static_cast<qsizetype>(pixelOffset) - out.size(), '\x55');
        return out + pixels;
    }
};

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// The pixels of an image, top row first.
QList<QRgb> pixelsOf(const QImage& image)
{
    QList<QRgb> out;
    // Rows are the outer loop, the order in which the expected lists are written. The alpha byte
    // is set to 0xff, so that comparisons see colour only.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            out << (image.pixel(x, y) | 0xff000000u);
    return out;
}

// Returns the message of the fw::Error the decoder throws, or an empty string if it accepts the
// file. As the refused cases all expect a text, a wrongly accepted file fails the comparison.
QString errorOf(const QByteArray& file)
{
    try {
        fw::Picture::decodeBitmap(file);
    } catch (const fw::Error& e) {
        return e.message();
    }
    return QString();
}

// Taken from the decoder's own constant, so a rewording there does not break the cases.
QString notValid()
{
    return QString::fromLatin1(fw::kBitmapNotValid);
}

const QList<QRgb> kFour = {kRed, kGreen, kBlue, kWhite};

// Pixel values that change in every bit from one pixel to the next, the same on every run.
quint32 scrambled(int x, int y)
{
    // The arithmetic is unsigned and wraps modulo 2^32, which is well defined and so gives the
    // same values on every platform.
    quint32 v = (static_cast<quint32>(x) * 0x9e3779b1u) ^ (static_cast<quint32>(y) * 0x85ebca77u);
    v ^= v >> 15;
    v *= 0x2c1b3c6du;
    return v ^ (v >> 12);
}

// n colours whose red values all differ, so that a wrong index shows.
QList<QRgb> paletteOf(int n)
{
    // Because 53 is odd, i * 53 + 7 takes 256 different values modulo 256, so the reds stay
    // distinct up to the largest palette used here. The first two are 7 and 60.
    QList<QRgb> out;
    for (int i = 0; i < n; ++i)
        out << qRgb((i * 53 + 7) & 0xff, (i * 97) & 0xff, (255 - i * 29) & 0xff);
    return out;
}

// Uncompressed pixel data in file order, each row padded to four bytes: pixel x of row r holds the
// low `bits` bits of value(x, r).
template <typename Value> QByteArray packedRows(int width, int height, int bits, Value value)
{
    QByteArray out;
    // Rows are numbered in file order, so row 0 is the bottom of the picture unless the height is
    // negative.
    for (int row = 0; row < height; ++row) {
        QByteArray line;
        uint pending = 0;
        int pendingBits = 0;
        for (int x = 0; x < width; ++x) {
            const quint32 v = value(x, row);
            if (bits < 8) {
                // Earlier pixels move towards the high bits, so the leftmost pixel ends up in the
                // highest ones: at 4 bits, the indices 1 and 2 make the byte 0x12.
                pending = (pending << bits) | (v & ((1u << bits) - 1));
                pendingBits += bits;
                if (pendingBits == 8) {
                    line.append(static_cast<char>(pending));
                    pending = 0;
                    pendingBits = 0;
                }
            } else {
                // Whole-byte depths go out lowest byte first, so a 24-bit value 0xRRGGBB is stored
                // as blue, green, red.
                for (int b = 0; b < bits; b += 8)
                    line.append(static_cast<char>(v >> b));
            }
        }
        // A byte that is only partly filled must still hold its pixels at the high end. At 1 bit,
        // 37 pixels leave five over after four bytes, and these are shifted up by 3.
        if (pendingBits > 0)
            line.append(static_cast<char>(pending << (8 - pendingBits)));
        // The low two bits of the negated size are the bytes missing to a multiple of four: 5
        // bytes get 3 more, 111 get 1, and 148 get none.
        line.append(-line.size() & 3, '\0');
        out += line;
    }
    return out;
}

// Run-length data that writes every pixel exactly once: in each row runs (of two alternating
// indices in RLE4) and absolute runs of lengths 1 to 13, a line end after each row and the end
// code after the last one.
QByteArray runLengthRows(int width, int height, bool four, int colours)
{
    QByteArray out;
    // Counts codes over the whole image and is not reset per row, so rows begin with different
    // lengths and kinds of run.
    int step = 0;
    for (int row = 0; row < height; ++row) {
        for (int x = 0; x < width;) {
            ++step;
            // The multiplication and remainder come first and give 0 to 12, hence lengths of 1 to
            // 13: steps 1, 2 and 3 yield 8, 2 and 9. The minimum keeps the last run from leaving
            // the row.
            const int n = std::min(1 + step * 7 % 13, width - x);
            const auto index = [&](int i) { return static_cast<int>(scrambled(x + i, row) % colours); };
            // An absolute run needs at least three pixels, because after a zero byte the values 0,
            // 1 and 2 mean line end, end of bitmap and delta. Shorter ones go out as ordinary runs
            // even on an even step.
            if (step % 2 == 0 && n >= 3) {
                out.append('\0');
                out.append(static_cast<char>(n));
                QByteArray run;
                for (int i = 0; i < n; ++i) {
                    // RLE8 spends a byte per pixel. RLE4 puts an even pixel in the high half of a
                    // new byte and the odd one after it in the low half, so a run of 5 takes three
                    // bytes before alignment.
                    if (!four)
                        run.append(static_cast<char>(index(i)));
                    else if (i % 2 == 0)
                        run.append(static_cast<char>(index(i) << 4));
                    else
                        run.back() = static_cast<char>(run.back() | index(i));
                }
                if (run.size() % 2 != 0) // absolute runs end on a 16-bit boundary
                    run.append('\0');
                out += run;
            } else {
                // An ordinary run is a count and one byte. In RLE4 that byte holds two indices
                // used in turn, the high half first; for a run of one pixel the low half is never
                // drawn.
                out.append(static_cast<char>(n));
                out.append(static_cast<char>(four ? (index(0) << 4) | index(1) : index(0)));
            }
            x += n;
        }
        // The last row takes the end-of-bitmap code in place of a line end, so the stream is
        // complete and nothing is left to a reader's handling of early ends.
        out += hex(row == height - 1 ? "0001" : "0000");
    }
    return out;
}

// The top `bits` bits of each channel: the bit field a 16-bit pixel held.
QList<QRgb> fieldsOf(const QImage& image, const QList<int>& bits)
{
    // The bit counts come in the order red, green, blue. With 5 bits, 248 and 255 both become 31,
    // so images that widen the same field differently compare equal. The results are small numbers
    // held in a QRgb, not colours to show.
    QList<QRgb> out;
    for (const QRgb p : pixelsOf(image))
        out << qRgb(qRed(p) >> (8 - bits[0]), qGreen(p) >> (8 - bits[1]), qBlue(p) >> (8 - bits[2]));
    return out;
}

} // namespace

// Qt Test runs the private slots as test functions. A slot whose name ends in _data fills the
// table for its partner, which is then called once per row.
class TestBitmap : public QObject
{
    Q_OBJECT
private slots:
    void decodes_data();
    void decodes();
    void refused_data();
    void refused();
    void runLengthFill_data();
    void runLengthFill();
    void agreesWithQt_data();
    void agreesWithQt();
    // Has no data slot: it walks over the files itself and names the one that differs.
    void generatedBordersAgreeWithQt();
};

// Each row holds a complete file, the size to expect and the colours from the top row down, so a
// bottom-up file lists its pixel rows in the opposite order.
void TestBitmap::decodes_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QList<QRgb>>("expected"); // top row first

    // 3 × 2: top row red green blue, bottom row white black grey, wherever the depth allows.
    const QList<QRgb> six = {kRed, kGreen, kBlue, kWhite, kBlack, kGrey};
    const QList<QRgb> pal = {kBlack, kRed, kGreen, kBlue, kWhite, kGrey};

    {
        Bmp b{.width = 3, .height = 2, .bits = 1, .palette = {kBlue, kWhite}};
        b.pixels = hex("a0000000"
                       "40000000"); // bottom row 1 0 1, top row 0 1 0
        QTest::newRow("1 bit, bottom-up")
            << b.bytes() << QSize(3, 2) << QList<QRgb>{kBlue, kWhite, kBlue, kWhite, kBlue, kWhite};
        // The pixel bytes stay the same; only the header shrinks and the palette entries become
        // three bytes long, so the palette now starts at byte 26 of the file.
        b.headerSize = 12;
        QTest::newRow("1 bit, core header")
            << b.bytes() << QSize(3, 2) << QList<QRgb>{kBlue, kWhite, kBlue, kWhite, kBlue, kWhite};
    }
    {
        Bmp b{.width = 3, .height = 2, .bits = 4, .colorsUsed = 6, .palette = pal};
        // The stored rows read 4 5 0 and 1 2 3. The first is the bottom one, and the low half of
        // each second byte lies beyond the width and is ignored.
        b.pixels = hex("45000000"
                       "12300000");
        QTest::newRow("4 bits, six colours")
            << b.bytes() << QSize(3, 2) << QList<QRgb>{kRed, kGreen, kBlue, kWhite, kGrey, kBlack};
    }
    {
        Bmp b{.width = 3, .height = -2, .bits = 8, .colorsUsed = 6, .palette = pal};
        b.pixels = hex("01020300"
                       "04000500");
        QTest::newRow("8 bits, top-down") << b.bytes() << QSize(3, 2) << six;
    }
    {
        // The 12-byte header has no colour count, so all 256 entries must be present: 768 bytes,
        // which puts the pixels at 14 + 12 + 768 = 794. The three used indices probe the start,
        // the upper part and the very end.
        QList<QRgb> full(256, kGrey);
        full[7] = kRed;
        full[200] = kBlue;
        full[255] = kWhite;
        Bmp b{.headerSize = 12, .width = 3, .height = 1, .bits = 8, .palette = full};
        b.pixels = hex("07c8ff00");
        QTest::newRow("8 bits, core header, full palette")
            << b.bytes() << QSize(3, 1) << QList<QRgb>{kRed, kBlue, kWhite};
    }
    {
        Bmp b{.width = 2, .height = 1, .bits = 8, .colorsUsed = 2, .palette = {kRed, kGreen}};
        // Index 9 has no entry in a two-colour palette and must come out black rather than be
        // refused. The row also lacks its two padding bytes, which is accepted for the last row.
        b.pixels = hex("0109");
        QTest::newRow("8 bits, index beyond the palette is black")
            << b.bytes() << QSize(2, 1) << QList<QRgb>{kGreen, kBlack};
    }
    {
        Bmp b{.width = 3, .height = 1, .bits = 16};
        // The values are 0x7c00, 0x03e0 and 0x0010. Blue at 16 of 31 is widened to the full range:
        // 16 × 255 / 31 is about 131.6, giving 132 and not the 128 that a plain shift would give.
        b.pixels = hex("007c"
                       "e003"
                       "1000"
                       "0000"); // red, green, blue at 16 of 31
        QTest::newRow("16 bits, 5-5-5") << b.bytes() << QSize(3, 1) << QList<QRgb>{kRed, kGreen, qRgb(0, 0, 132)};
        b.compression = 3;
        b.masks = {0xf800, 0x07e0, 0x001f};
        // The third value is 0x8400, which has red 16 of 31 and green 32 of 63. Widened, these are
        // 132 and 130, so the sixth green bit has to be scaled by its own maximum.
        b.pixels = hex("00f8"
                       "e007"
                       "0084"); // red, green, red 16 of 31 + green 32 of 63
        QTest::newRow("16 bits, 5-6-5 bit fields")
            << b.bytes() << QSize(3, 1) << QList<QRgb>{kRed, kGreen, qRgb(132, 130, 0)};
    }
    {
        Bmp b{.width = 3, .height = 2, .bits = 24};
        b.pixels = hex("ffffff000000808080"
                       "000000"
                       "0000ff00ff00ff0000"
                       "000000");
        QTest::newRow("24 bits, bottom-up, row padding") << b.bytes() << QSize(3, 2) << six;
        b.height = -2;
        b.pixels = hex("0000ff00ff00ff0000"
                       "000000"
                       "ffffff000000808080"); // the last row without its padding
        QTest::newRow("24 bits, top-down, last row unpadded") << b.bytes() << QSize(3, 2) << six;
        // Reuses the pixels above. The longer header carries no masks and is zero-filled, which
        // must not matter without bit fields.
        b.headerSize = 108;
        QTest::newRow("24 bits, V4 header") << b.bytes() << QSize(3, 2) << six;
        b.offset = 200;
        QTest::newRow("24 bits, pixels after a gap") << b.bytes() << QSize(3, 2) << six;
    }
    {
        Bmp b{.headerSize = 64, .width = 3, .height = 2, .bits = 8, .colorsUsed = 6, .palette = pal};
        b.pixels = hex("04000500"
                       "01020300");
        QTest::newRow("8 bits, OS/2 2.x header") << b.bytes() << QSize(3, 2) << six;
        // Starts from a fresh Bmp, so that no palette or colour count is carried over into the
        // 24-bit case.
        b = Bmp{.headerSize = 64, .width = 3, .height = 2, .bits = 24};
        b.pixels = hex("ffffff000000808080"
                       "000000"
                       "0000ff00ff00ff0000"
                       "000000");
        QTest::newRow("24 bits, OS/2 2.x header") << b.bytes() << QSize(3, 2) << six;
    }
    {
        Bmp b{.width = 2, .height = 1, .bits = 32};
        b.pixels = hex("0000ff00"
                       "ff000080"); // the alpha byte does not matter
        QTest::newRow("32 bits, alpha ignored") << b.bytes() << QSize(2, 1) << QList<QRgb>{kRed, kBlue};
        b.headerSize = 124;
        // These masks are all ones, empty and broken by a gap, kinds that are refused when bit
        // fields are in use. Here the compression is 0, so they must be neither applied nor
        // checked.
        b.masks = {0xffffffff, 0, 0x00f0f000, 0xffffffff};
        QTest::newRow("32 bits, V5 header's masks unused without bit fields")
            << b.bytes() << QSize(2, 1) << QList<QRgb>{kRed, kBlue};
        b.headerSize = 40;
        b.masks.clear();
        b.compression = 3;
        // Red sits in the lowest byte here, the reverse of the default order, so a decoder that
        // ignored the masks would turn the first pixel blue.
        b.masks = {0x000000ff, 0x0000ff00, 0x00ff0000};
        b.pixels = hex("ff000000"
                       "00ff0000");
        QTest::newRow("32 bits, bit fields after the header") << b.bytes() << QSize(2, 1) << QList<QRgb>{kRed, kGreen};
        b.headerSize = 124;
        // Ten-bit fields have to be narrowed to eight: the first pixel reads as 0x3ff00000, red
        // 1023 of 1023, which becomes 255. The two alpha bits on top have no place in the result.
        b.masks = {0x3ff00000, 0x000ffc00, 0x000003ff, 0xc0000000};
        b.pixels = hex("0000f03f"
                       "ff030000"); // 10-10-10: red full, blue full
        QTest::newRow("32 bits, V5 header, 10-bit fields") << b.bytes() << QSize(2, 1) << QList<QRgb>{kRed, kBlue};
    }
    {
        Bmp b{.width = 4, .height = 2, .bits = 8, .compression = 1, .colorsUsed = 6, .palette = pal};
        // bottom row: run of 1 × red, absolute red green blue; top row: delta then run of 2 × white
        b.pixels = hex("0101"
                       "000301020300"
                       "0000"
                       "0002"
                       "0200"
                       "0204"
                       "0001");
        QTest::newRow("RLE8 runs, absolute, line end, delta")
            << b.bytes() << QSize(4, 2) << QList<QRgb>{kBlack, kBlack, kWhite, kWhite, kRed, kRed, kGreen, kBlue};
    }
    {
        // The two runs describe six pixels for a row of five, so the last one, index 3, falls past
        // the right edge and is dropped.
        Bmp b{.width = 5, .height = 1, .bits = 4, .compression = 2, .colorsUsed = 6, .palette = pal};
        // run of 3 alternating 1 2, then absolute 3 pixels 4 5 3 (two bytes, word aligned)
        b.pixels = hex("0312"
                       "0003"
                       "4530"
                       "0001");
        QTest::newRow("RLE4 run and absolute")
            << b.bytes() << QSize(5, 1) << QList<QRgb>{kRed, kGreen, kRed, kWhite, kGrey};
    }
}

void TestBitmap::decodes()
{
    QFETCH(QByteArray, file);
    QFETCH(QSize, size);
    QFETCH(QList<QRgb>, expected);
    // Declared outside the try block because the checks follow it. A decoder error becomes a test
    // failure that shows its text.
    QImage image;
    try {
        image = fw::Picture::decodeBitmap(file);
    } catch (const fw::Error& e) {
        QFAIL(qPrintable(e.message()));
    }
    // Whatever the depth of the file, the result is a 32-bit image without alpha.
    QCOMPARE(image.format(), QImage::Format_RGB32);
    QCOMPARE(image.size(), size);
    QCOMPARE(pixelsOf(image), expected);
}

void TestBitmap::refused_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("message");

    // A row of three 24-bit pixels takes 9 bytes and is padded to 12, so 24 bytes hold both rows
    // and the whole file has 78.
    const Bmp rgb{.width = 3, .height = 2, .bits = 24, .pixels = QByteArray(24, '\x40')};
    const QByteArray good = rgb.bytes();
    QTest::newRow("empty") << QByteArray() << notValid();
    QTest::newRow("not BM") << QByteArray("XY") + good.mid(2) << notValid();
    QTest::newRow("header cut off") << good.left(30) << notValid();
    // The last row may lack its three padding bytes, so 12 + 9 = 21 bytes are enough. Taking off
    // four leaves 20, the first length that is too short; taking off three would leave a valid
    // file.
    QTest::newRow("pixel data one byte short") << good.chopped(4) << notValid();
    // 54 bytes are exactly the file header and the 40-byte header, so the headers are complete and
    // only the pixels are absent.
    QTest::newRow("no pixel data") << good.left(54) << notValid();

    // Works on a copy of the valid bitmap, so a case spoils only what its lambda changes, and
    // bytes() recomputes the sizes and the default offset afterwards.
    auto with = [&](auto change) {
        Bmp b = rgb;
        change(b);
        return b.bytes();
    };
    QTest::newRow("PNG inside") << with([](Bmp& b) { b.compression = 5; }) << notValid();
    QTest::newRow("JPEG inside") << with([](Bmp& b) { b.compression = 4; }) << notValid();
    QTest::newRow("unknown compression") << with([](Bmp& b) { b.compression = 99; }) << notValid();
    QTest::newRow("unknown header size") << with([](Bmp& b) { b.headerSize = 100; }) << notValid();
    QTest::newRow("OS/2 2.x header cut short") << with([](Bmp& b) { b.headerSize = 16; }) << notValid();
    // Everything but the header suits 32-bit bit fields: the masks are sound and the 24 pixel
    // bytes are just what 3 × 2 pixels need. Only the 64-byte header gives compression 3 another
    // meaning.
    QTest::newRow("OS/2 2.x Huffman, taken for bit fields") << with([](Bmp& b) {
        b.headerSize = 64;
        b.bits = 32;
        b.compression = 3;
        b.masks = {0x00ff0000, 0x0000ff00, 0x000000ff};
    }) << notValid();
    QTest::newRow("two planes") << with([](Bmp& b) { b.planes = 2; }) << notValid();
    QTest::newRow("7 bits") << with([](Bmp& b) { b.bits = 7; }) << notValid();
    QTest::newRow("RLE8 at 24 bits") << with([](Bmp& b) { b.compression = 1; }) << notValid();
    QTest::newRow("bit fields at 24 bits") << with([](Bmp& b) { b.compression = 3; }) << notValid();
    QTest::newRow("zero width") << with([](Bmp& b) { b.width = 0; }) << notValid();
    QTest::newRow("negative width") << with([](Bmp& b) { b.width = -3; }) << notValid();
    QTest::newRow("zero height") << with([](Bmp& b) { b.height = 0; }) << notValid();
    // Beyond the limit up to which bytes() fills the gap, so the file stays small and the offset
    // points far outside it.
    QTest::newRow("pixels start past the end") << with([](Bmp& b) { b.offset = 0x7fffffff; }) << notValid();
    QTest::newRow("top-down RLE") << with([](Bmp& b) {
        b.bits = 8;
        b.compression = 1;
        b.height = -2;
        b.palette = kFour;
        b.pixels = hex("0001");
    }) << notValid();
    // The header promises 200 entries, 800 bytes, but the file ends after 16 of them. The pixels
    // are cleared so that their bytes cannot pass for more palette.
    QTest::newRow("palette cut off") << with([](Bmp& b) {
        b.bits = 8;
        b.colorsUsed = 200;
        b.palette = kFour;
        b.pixels.clear();
    }) << notValid();
    // All 257 entries are really there and the pixel data is long enough, so it is the count
    // itself that must be refused: an 8-bit index reaches only 256 colours.
    QTest::newRow("257 colours") << with([](Bmp& b) {
        b.bits = 8;
        b.colorsUsed = 257;
        b.palette = QList<QRgb>(257, kRed);
    }) << notValid();

    // Bit-field masks the format forbids, after a 40-byte header or inside a V4 or V5 header.
    auto fields = [](quint16 bits, QList<quint32> masks, quint32 headerSize = 40) {
        return Bmp{.headerSize = headerSize,
                   .width = 2,
                   .height = 1,
                   .bits = bits,
                   .compression = 3,
                   .masks = masks,
                   .pixels = QByteArray(8, '\x5a')}
            .bytes();
    };
    QTest::newRow("red mask all ones") << fields(32, {0xffffffff, 0x0000ff00, 0x000000ff}) << notValid();
    QTest::newRow("red mask with a gap") << fields(32, {0x00f0f000, 0x000000f0, 0x0000000f}) << notValid();
    QTest::newRow("green mask empty") << fields(32, {0x00ff0000, 0, 0x000000ff}) << notValid();
    // The two masks share bit 16. Each is a gapless run of bits on its own, so this shows only
    // when they are compared with each other.
    QTest::newRow("green overlaps red") << fields(32, {0x00ff0000, 0x0001ff00, 0x000000ff}) << notValid();
    QTest::newRow("blue equals green") << fields(16, {0xf800, 0x07e0, 0x07e0}) << notValid();
    // The mask is gapless and overlaps nothing, but lies wholly above bit 15, where a 16-bit pixel
    // has no bits.
    QTest::newRow("16 bits, red past the pixel") << fields(16, {0x001f0000, 0x07e0, 0x001f}) << notValid();
    QTest::newRow("16 bits, V4 header, blue empty") << fields(16, {0xf800, 0x07e0, 0}, 108) << notValid();
    // The alpha mask is held to the same rules as the colours, although the decoded image has no
    // alpha.
    QTest::newRow("V5 header, alpha overlaps red")
        << fields(32, {0x00ff0000, 0x0000ff00, 0x000000ff, 0xffff0000}, 124) << notValid();
    QTest::newRow("V5 header, alpha with a gap")
        << fields(32, {0x00ff0000, 0x0000ff00, 0x000000ff, 0x81000000}, 124) << notValid();

    // Run-length data may stop at once, so two bytes can validly claim a picture of any size. The
    // length of the file therefore cannot expose a huge image, and the dimensions themselves have
    // to be limited.
    auto rle = [](qint32 w, qint32 h) {
        return Bmp{.width = w, .height = h, .bits = 8, .compression = 1, .palette = kFour, .pixels = hex("0001")}
            .bytes();
    };
    // 8193 × 8193 comes to 67,125,249 pixels, which at four bytes each would need about 268 MB for
    // a file of a few dozen bytes.
    QTest::newRow("too many pixels in a tiny RLE")
        << rle(8193, 8193) << QStringLiteral("Bitmap image is too large (8193 × 8193 pixels)");
    QTest::newRow("too wide") << rle(32769, 1) << QStringLiteral("Bitmap image is too large (32769 × 1 pixels)");
    // The smallest 32-bit integer has no positive counterpart in 32 bits. The text expects
    // 2147483648, so the height has to be negated in a wider type.
    QTest::newRow("largest height") << with([](Bmp& b) { b.height = std::numeric_limits<qint32>::min(); })
                                    << QStringLiteral("Bitmap image is too large (3 × 2147483648 pixels)");
    // A row this wide has far more bits than 32-bit arithmetic can count, so the size must be
    // refused before a wrapped row length is put to use.
    QTest::newRow("largest width") << with([](Bmp& b) { b.width = std::numeric_limits<qint32>::max(); })
                                   << QStringLiteral("Bitmap image is too large (2147483647 × 2 pixels)");
}

void TestBitmap::refused()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    QCOMPARE(errorOf(file), message);
}

// Unlike uncompressed data, a run-length stream that stops early is still a picture. Pixels it
// never writes take palette entry 0, and what points outside the image is skipped without an
// error.
void TestBitmap::runLengthFill_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QList<QRgb>>("expected"); // top row first; palette entry 0 is red

    // Entry 0 is red and not black, so that a pixel left at zeroed memory cannot pass for one that
    // was filled.
    const QList<QRgb> pal = {kRed, kGreen, kBlue, kWhite};
    auto rle8 = [&](const char* data) {
        return Bmp{
            .width = 3, .height = 2, .bits = 8, .compression = 1, .colorsUsed = 4, .palette = pal, .pixels = hex(data)}
            .bytes();
    };
    auto rle4 = [&](const char* data) {
        return Bmp{
            .width = 3, .height = 2, .bits = 4, .compression = 2, .colorsUsed = 4, .palette = pal, .pixels = hex(data)}
            .bytes();
    };
    const QList<QRgb> allRed(6, kRed);

    // The pixel offset equals the file size here. That is accepted for run-length data, while the
    // uncompressed file without pixels is refused.
    QTest::newRow("no data at all") << rle8("") << allRed;
    QTest::newRow("ends after one run, no end code")
        << rle8("0201") << QList<QRgb>{kRed, kRed, kRed, kGreen, kGreen, kRed};
    // The lone zero byte at the end starts a code whose second byte is absent. It is dropped, and
    // the run before it stays.
    QTest::newRow("ends inside a code") << rle8("020100") << QList<QRgb>{kRed, kRed, kRed, kGreen, kGreen, kRed};
    // The run after the end code would fit into the picture, so it shows that nothing is read past
    // that code.
    QTest::newRow("end of bitmap early") << rle8("01030001"
                                                 "0302")
                                         << QList<QRgb>{kRed, kRed, kRed, kWhite, kRed, kRed};
    // A run of 255 in a row of three fills the row and does not wrap into the next one. The line
    // end then moves up a single row as usual.
    QTest::newRow("run past the right edge is clipped") << rle8("ff020000"
                                                                "0103"
                                                                "0001")
                                                        << QList<QRgb>{kWhite, kRed, kRed, kBlue, kBlue, kBlue};
    // The delta moves one pixel right and 255 rows up, so the following run has no row to land in.
    // The green pixel from before remains.
    QTest::newRow("delta past the top") << rle8("0101"
                                                "000201ff"
                                                "0303")
                                        << QList<QRgb>{kRed, kRed, kRed, kGreen, kRed, kRed};
    // After moving 255 to the right, the run is lost, but the line end returns to column 0 of the
    // next row, where the blue pixel is drawn normally.
    QTest::newRow("delta past the right edge") << rle8("0101"
                                                       "0002ff00"
                                                       "0103"
                                                       "0000"
                                                       "0102")
                                               << QList<QRgb>{kBlue, kRed, kRed, kGreen, kRed, kRed};
    // The image has two rows, so already the second line end leaves it. The third moves further
    // out, and the run after it must draw nothing.
    QTest::newRow("line ends past the top") << rle8("0000"
                                                    "0000"
                                                    "0000"
                                                    "0303")
                                            << allRed;
    // Five pixels are announced and two are there. Those two are kept instead of the whole run
    // being thrown away.
    QTest::newRow("absolute run cut off") << rle8("00050203") << QList<QRgb>{kRed, kRed, kRed, kBlue, kWhite, kRed};
    // Three of the five pixels fit. The other two and the alignment byte, here 01, still have to
    // be consumed so that the end code is read from the right place.
    QTest::newRow("absolute run past the right edge") << rle8("0005030302020201"
                                                              "0001")
                                                      << QList<QRgb>{kRed, kRed, kRed, kWhite, kWhite, kBlue};
    QTest::newRow("RLE4 ends early") << rle4("0323") << QList<QRgb>{kRed, kRed, kRed, kBlue, kWhite, kBlue};
    // Four pixels need two bytes, but only 0x32 is present. It supplies white and blue, and the
    // third pixel keeps the fill colour.
    QTest::newRow("RLE4 absolute run cut off") << rle4("000432") << QList<QRgb>{kRed, kRed, kRed, kWhite, kBlue, kRed};
}

void TestBitmap::runLengthFill()
{
    QFETCH(QByteArray, file);
    QFETCH(QList<QRgb>, expected);
    // Decode twice, with the heap dirtied in between: the result may not depend on memory contents.
    QImage first;
    QImage second;
    try {
        first = fw::Picture::decodeBitmap(file);
        {
            // This image has the size and format of the result, so the block it frees at the end
            // of the scope is a likely one for the next decode to get. Its colour is not in the
            // palette and would stand out.
            QImage dirt(first.size(), QImage::Format_RGB32);
            dirt.fill(qRgb(12, 34, 56));
        }
        second = fw::Picture::decodeBitmap(file);
    } catch (const fw::Error& e) {
        QFAIL(qPrintable(e.message()));
    }
    QCOMPARE(pixelsOf(first), expected);
    QCOMPARE(pixelsOf(second), expected);
}

void TestBitmap::agreesWithQt_data()
{
    QTest::addColumn<QByteArray>("file");
    // Qt 6.4 widens a bit field by shifting it (31 of 31 gives 248), the decoder to the full range
    // (255). For those rows the red, green and blue fields' widths: both must read the same fields.
    QTest::addColumn<QList<int>>("fieldBits");
    // An empty list makes agreesWithQt compare whole colours instead of bit fields.
    const QList<int> exact;

    QImage rgb(37, 23, QImage::Format_RGB32);
    // Width times seven and height times eleven stay below 256, so both channels are smooth ramps
    // that reveal swapped or shifted rows and columns. The product reaches 792 and is cut to a
    // byte.
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            rgb.setPixel(x, y, qRgb(x * 7, y * 11, (x * y) & 0xff));
    auto qtBmp = [](const QImage& image) {
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter(&buffer, "BMP").write(image);
        return out;
    };
    // Both readers decode the program's own encoder output here, so this row checks that what it
    // writes is readable by Qt as well.
    QTest::newRow("ours, 24 bits") << fw::Picture::encodeBitmap(rgb) << exact;
    QTest::newRow("Qt's, 24 bits") << qtBmp(rgb) << exact;
    QTest::newRow("Qt's, 8 bits") << qtBmp(rgb.convertToFormat(QImage::Format_Indexed8)) << exact;
    QTest::newRow("Qt's, 1 bit") << qtBmp(rgb.convertToFormat(QImage::Format_Mono)) << exact;
    QTest::newRow("Qt's, from ARGB, opaque") << qtBmp(rgb.convertToFormat(QImage::Format_ARGB32)) << exact;

    // Every depth, compression and header, odd-sized so that every row is padded.
    constexpr int w = 37;
    constexpr int h = 23;
    // The remainder keeps every index inside the palette, as what a reader shows for an index
    // beyond it is not under comparison here.
    const auto indexed = [](int bits, int colours) {
        return packedRows(w, h, bits, [colours](int x, int y) { return scrambled(x, y) % colours; });
    };
    // Bits that hold no colour, such as the top bit in 5-5-5 or the fourth byte at 32 bits, get
    // scrambled values too, so both readers have to ignore them.
    const auto direct = [](int bits) { return packedRows(w, h, bits, scrambled); };
    const QList<QRgb> lightFirst = {qRgb(250, 240, 200), qRgb(20, 30, 90)}; // Qt swaps these inside
    const QList<int> f555 = {5, 5, 5};
    const QList<int> f565 = {5, 6, 5};
    const struct
    {
        const char* name;
        // The pixels are left empty in the table; the loop below generates them from the depth,
        // compression and palette.
        Bmp bmp;
        QList<int> fieldBits;
    } fixtures[] = {
        {"1 bit, light colour first", {.width = w, .height = h, .bits = 1, .palette = lightFirst}, exact},
        {"4 bits, 16 colours", {.width = w, .height = h, .bits = 4, .palette = paletteOf(16)}, exact},
        {"4 bits, 9 colours", {.width = w, .height = h, .bits = 4, .colorsUsed = 9, .palette = paletteOf(9)}, exact},
        {"8 bits, 256 colours", {.width = w, .height = h, .bits = 8, .palette = paletteOf(256)}, exact},
        {"8 bits, 100 colours, top-down",
         {.width = w, .height = -h, .bits = 8, .colorsUsed = 100, .palette = paletteOf(100)},
         exact},
        {"8 bits, core header",
         {.headerSize = 12, .width = w, .height = h, .bits = 8, .palette = paletteOf(256)},
         exact},
        {"16 bits, 5-5-5", {.width = w, .height = h, .bits = 16}, f555},
        {"16 bits, 5-5-5 bit fields",
         {.width = w, .height = h, .bits = 16, .compression = 3, .masks = {0x7c00, 0x03e0, 0x001f}},
         f555},
        {"16 bits, 5-6-5 bit fields",
         {.width = w, .height = h, .bits = 16, .compression = 3, .masks = {0xf800, 0x07e0, 0x001f}},
         f565},
        {"16 bits, 5-6-5, V5 header, top-down",
         {.headerSize = 124,
          .width = w,
          .height = -h,
          .bits = 16,
          .compression = 3,
          .masks = {0xf800, 0x07e0, 0x001f, 0}},
         f565},
        {"24 bits", {.width = w, .height = h, .bits = 24}, exact},
        {"24 bits, V4 header, top-down", {.headerSize = 108, .width = w, .height = -h, .bits = 24}, exact},
        {"32 bits", {.width = w, .height = h, .bits = 32}, exact},
        {"32 bits, bit fields, blue green red",
         {.width = w, .height = h, .bits = 32, .compression = 3, .masks = {0x000000ff, 0x0000ff00, 0x00ff0000}},
         exact},
        {"32 bits, V5 header, alpha lowest",
         {.headerSize = 124,
          .width = w,
          .height = h,
          .bits = 32,
          .compression = 3,
          .masks = {0x0000ff00, 0x00ff0000, 0xff000000, 0x000000ff}},
         exact},
        {"RLE8", {.width = w, .height = h, .bits = 8, .compression = 1, .palette = paletteOf(256)}, exact},
        {"RLE4", {.width = w, .height = h, .bits = 4, .compression = 2, .palette = paletteOf(16)}, exact},
        {"OS/2 2.x, 1 bit", {.headerSize = 64, .width = w, .height = h, .bits = 1, .palette = lightFirst}, exact},
        {"OS/2 2.x, 8 bits", {.headerSize = 64, .width = w, .height = h, .bits = 8, .palette = paletteOf(256)}, exact},
        {"OS/2 2.x, 24 bits", {.headerSize = 64, .width = w, .height = h, .bits = 24}, exact},
        {"OS/2 2.x, RLE8",
         {.headerSize = 64, .width = w, .height = h, .bits = 8, .compression = 1, .palette = paletteOf(256)},
         exact},
        {"OS/2 2.x, RLE4",
         {.headerSize = 64, .width = w, .height = h, .bits = 4, .compression = 2, .palette = paletteOf(16)},
         exact},
    };
    for (const auto& fixture : fixtures) {
        Bmp b = fixture.bmp;
        const int colours = static_cast<int>(b.palette.size());
        // The rows are generated with the positive height even for top-down fixtures: the sign
        // only decides which end of the picture the first stored row belongs to. A palette marks
        // indexed data; without one the values are direct colours.
        if (b.compression == 1 || b.compression == 2)
            b.pixels = runLengthRows(w, h, b.compression == 2, colours);
        else
            b.pixels = colours > 0 ? indexed(b.bits, colours) : direct(b.bits);
        QTest::newRow(fixture.name) << b.bytes() << fixture.fieldBits;
    }
}

void TestBitmap::agreesWithQt()
{
    QFETCH(QByteArray, file);
    QFETCH(QList<int>, fieldBits);
    const QImage qt = QImage::fromData(file, "BMP").convertToFormat(QImage::Format_RGB32);
    // Converting a null image gives a null image again, so this also catches a file that Qt could
    // not read, before there is anything to compare.
    QVERIFY(!qt.isNull());
    QImage ours;
    try {
        ours = fw::Picture::decodeBitmap(file);
    } catch (const fw::Error& e) {
        QFAIL(qPrintable(e.message()));
    }
    // pixelsOf flattens the image into a list, in which 2 × 3 and 3 × 2 pixels could look the
    // same, so the sizes are compared first.
    QCOMPARE(ours.size(), qt.size());
    if (fieldBits.isEmpty())
        QCOMPARE(pixelsOf(ours), pixelsOf(qt));
    else
        QCOMPARE(fieldsOf(ours, fieldBits), fieldsOf(qt, fieldBits));
}

// The border catalogue the build draws loads exactly as Qt's reader loads it.
void TestBitmap::generatedBordersAgreeWithQt()
{
    const QDir dir(QStringLiteral(FB_PROGRAM_DIR "/花边"));
    const QStringList files = dir.entryList({QStringLiteral("*.bmp")}, QDir::Files);
    // A missing or empty folder would give an empty list and a loop that checks nothing, so the
    // exact number is required. It has to be changed along with the catalogue.
    QCOMPARE(files.size(), 176);
    for (const QString& name : files) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray data = f.readAll();
        const QImage qt = QImage::fromData(data, "BMP").convertToFormat(QImage::Format_RGB32);
        const QImage ours = fw::Picture::decodeBitmap(data);
        // The file name goes into the failure text, as there are no data rows to tell the files
        // apart. The first difference ends the test.
        QVERIFY2(ours.size() == qt.size() && pixelsOf(ours) == pixelsOf(qt), qPrintable(name));
    }
}

// Starts without a GUI application, so the tests need no display; QImage works without one.
QTEST_GUILESS_MAIN(TestBitmap)
#include "tst_bitmap.moc"
