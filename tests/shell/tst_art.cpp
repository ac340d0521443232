/*
 * Checks the finished art and data: the pictures embedded under :/art/, and the borders, sounds
 * and help file on disk in the program folder. Pure white means see-through in the pictures, so
 * most of the picture tests rest on one flood fill that splits an image into white regions and
 * notes whether each reaches the edge. A border needs its white enclosed, while a button needs its
 * white connected to the edge. Files on disk are read whole and their header fields checked at
 * fixed byte offsets. The tests share only constants and helpers, so they can run singly and in
 * any order.
 */
#include "art.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <vector>

namespace {

const QString kProgramDir = QStringLiteral(FB_PROGRAM_DIR);
// Holds colour bits only; pixels must have their alpha masked off before they are compared with
// it.
constexpr QRgb kWhite = 0xFFFFFFu;

// QImage::pixel() returns opaque pixels with alpha 0xFF, so white arrives as 0xFFFFFFFF and would
// not equal kWhite without the mask. One step off, such as 0xFFFFFE, does not count as white.
bool isWhite(QRgb pixel)
{
    return (pixel & 0xFFFFFFu) == kWhite;
}

// One 4-connected region of pure white pixels.
struct WhiteRegion
{
    int pixels = 0;
    QRect bounds;
    bool touchesEdge = false;
};

// Scans row by row and, at each white pixel not yet seen, floods outward from it to collect one
// whole region. An explicit stack replaces recursion, whose depth could reach the pixel count of a
// large window. Diagonal contact does not join regions. An image without white gives an empty
// list.
QList<WhiteRegion> whiteRegions(const QImage& image)
{
    const int w = image.width();
    const int h = image.height();
    std::vector<bool> seen(std::size_t(w * h), false);
    QList<WhiteRegion> regions;
    std::vector<QPoint> stack;
    for (int y0 = 0; y0 < h; ++y0) {
        for (int x0 = 0; x0 < w; ++x0) {
            if (seen[std::size_t(y0 * w + x0)] || !isWhite(image.pixel(x0, y0)))
                continue;
            WhiteRegion region;
            stack.push_back({x0, y0});
            // Pixels are marked when pushed, not when popped. Otherwise a pixel with two white
            // neighbours could be pushed twice and counted twice in the region's size.
            seen[std::size_t(y0 * w + x0)] = true;
            while (!stack.empty()) {
                const QPoint p = stack.back();
                stack.pop_back();
                ++region.pixels;
                // The bounds start as a null rectangle, and uniting that with another rectangle
                // gives the other one, so the first pixel needs no special case.
                region.bounds |= QRect(p, QSize(1, 1));
                region.touchesEdge |= p.x() == 0 || p.y() == 0 || p.x() == w - 1 || p.y() == h - 1;
                for (const QPoint& d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint q = p + d;
                    if (q.x() < 0 || q.y() < 0 || q.x() >= w || q.y() >= h)
                        continue;
                    const std::size_t i = std::size_t(q.y() * w + q.x());
                    if (!seen[i] && isWhite(image.pixel(q))) {
                        seen[i] = true;
                        stack.push_back(q);
                    }
                }
            }
            regions << region;
        }
    }
    return regions;
}

// A border's see-through window: pure white only in a few large openings away from the edge, which together
// span enough of the picture for a face.
void verifyWindow(const QImage& border)
{
    // A failed QVERIFY returns from this helper only, not from the test that called it. The
    // failure is still recorded, but code a caller places after this call would run on regardless.
    const QList<WhiteRegion> regions = whiteRegions(border);
    QVERIFY2(!regions.isEmpty(), "no pure white window");
    int white = 0;
    QRect span;
    for (const WhiteRegion& r : regions) {
        QVERIFY2(!r.touchesEdge, "pure white reaches the outer edge");
        // Each region must fill at least a twentieth of the picture: for a 320x240 border that is
        // 3840 of 76800 pixels. A single stray white pixel in the artwork therefore fails here and
        // is reported with its place.
        QVERIFY2(r.pixels >= border.width() * border.height() / 20,
                 qPrintable(QStringLiteral("stray pure white: %1 pixels at %2,%3")
                                .arg(r.pixels)
                                .arg(r.bounds.x())
                                .arg(r.bounds.y())));
        white += r.pixels;
        // The union also takes in the gap between two openings, so the width and height checks
        // below measure their combined extent, whereas the area check counts white pixels alone.
        span |= r.bounds;
    }
    QVERIFY(regions.size() <= 2);
    const double area = double(white) / (border.width() * border.height());
    // For a 320x240 border the white must cover more than 19200 and fewer than 53760 pixels, span
    // 160 to 272 columns and be at least 120 rows high.
    QVERIFY2(area > 0.25 && area < 0.7, qPrintable(QStringLiteral("window covers %1 of the picture").arg(area)));
    const double width = double(span.width()) / border.width();
    QVERIFY2(width >= 0.5 && width <= 0.85, qPrintable(QStringLiteral("window spans %1 of the width").arg(width)));
    QVERIFY(span.height() >= border.height() / 2);
}

// Reads without a bounds check, so the caller must first make sure that four bytes exist from `at`
// on. Both file formats read here store their numbers in little-endian order.
quint32 u32(const QByteArray& b, int at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

quint16 u16(const QByteArray& b, int at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}

// A file that cannot be opened gives an empty array, which the size checks at the start of the
// header tests turn into a failure.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString borderPath(int n)
{
    return QDir(kProgramDir).filePath(QStringLiteral("花边/%1.bmp").arg(n));
}

} // namespace

class TestArt : public QObject
{
    Q_OBJECT

private slots:
    void embeddedPictureSizes_data();
    void embeddedPictureSizes();
    void framePicture();
    void buttonPictures_data();
    void buttonPictures();
    void glyphBitmaps_data();
    void glyphBitmaps();
    void picturesBehindBorders();
    void catalogueIsComplete();
    void catalogueBorder_data();
    void catalogueBorder();
    void catalogueBordersDiffer();
    void programDataIsReproducible();
    void sounds_data();
    void sounds();
    void soundLengthsInOrder();
    void helpFile();
};

void TestArt::embeddedPictureSizes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    const struct
    {
        const char* name;
        int w, h;
    } pictures[] = {
        {"frame.png", 660, 440},         {"splash_photo.png", 240, 180}, {"splash_1.png", 115, 85},
        {"splash_2.png", 115, 85},       {"splash_3.png", 115, 85},      {"splash_4.png", 115, 85},
        {"icon.png", 256, 256},          {"portrait.png", 330, 255},     {"btn_left.png", 72, 88},
        {"btn_right.png", 72, 88},       {"btn_shot.png", 96, 104},      {"btn_camera.png", 80, 80},
        {"btn_power.png", 88, 80},       {"btn_printer.png", 88, 88},    {"btn_green.png", 96, 104},
        {"glyph_help.png", 32, 16},      {"glyph_picture.png", 32, 16},  {"glyph_save.png", 32, 16},
        {"sample_border.png", 320, 240}, {"logo.png", 200, 100},
    };
    for (const auto& p : pictures)
        QTest::newRow(p.name) << QString::fromLatin1(p.name) << QSize(p.w, p.h);
}

// Runs once per row of the table. The name must map to its plain resource path before the picture
// is loaded through it; a missing resource shows up as a null image.
void TestArt::embeddedPictureSizes()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QCOMPARE(fb::art::path(name), QStringLiteral(":/art/") + name);
    const QImage image(fb::art::path(name));
    QVERIFY2(!image.isNull(), qPrintable(name + QStringLiteral(" is not embedded")));
    QCOMPARE(image.size(), size);
}

void TestArt::framePicture()
{
    const QImage frame(QStringLiteral(":/art/frame.png"));
    QVERIFY(!frame.hasAlphaChannel());
    QCOMPARE(frame.pixel(0, frame.height() - 1) & 0xFFFFFFu, 0xDCF3DCu);
    QVERIFY(isWhite(frame.pixel(frame.width() / 2, frame.height() / 2)));
    // Every pixel of the fading edge (14 left and bottom, 15 right, 18 top) is tinted, everything inside white.
    const QRect inside(14, 18, frame.width() - 14 - 15, frame.height() - 18 - 14);
    // With the 660x440 picture the inside is 631x408 pixels: columns 14 to 644 and rows 18 to 425.
    // The comparison works both ways, so a white pixel in the edge fails just as a tinted one
    // inside does.
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            const bool white = isWhite(frame.pixel(x, y));
            if (white != inside.contains(x, y))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is %3white").arg(x).arg(y).arg(white ? "" : "not ")));
        }
    }
}

void TestArt::buttonPictures_data()
{
    QTest::addColumn<QString>("name");
    for (const char* name : {"btn_left.png", "btn_right.png", "btn_shot.png", "btn_camera.png", "btn_power.png",
                             "btn_printer.png", "btn_green.png"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestArt::buttonPictures()
{
    QFETCH(QString, name);
    const QImage button(fb::art::path(name));
    // The bottom-left pixel must be background, and the centre must belong to the button's shape.
    QVERIFY(isWhite(button.pixel(0, button.height() - 1)));
    QVERIFY2(!isWhite(button.pixel(button.width() / 2, button.height() / 2)), "the shape misses the centre");
    // White is see-through: all of it must be background reaching the edge, never a hole inside the shape.
    const QList<WhiteRegion> regions = whiteRegions(button);
    for (const WhiteRegion& r : regions)
        QVERIFY2(r.touchesEdge, qPrintable(QStringLiteral("a see-through hole of %1 pixels at %2,%3")
                                               .arg(r.pixels)
                                               .arg(r.bounds.x())
                                               .arg(r.bounds.y())));
}

void TestArt::glyphBitmaps_data()
{
    QTest::addColumn<QString>("name");
    for (const char* name : {"glyph_help.png", "glyph_picture.png", "glyph_save.png"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestArt::glyphBitmaps()
{
    QFETCH(QString, name);
    const QImage glyph(fb::art::path(name));
    // The picture holds two 16x16 icons side by side, normal on the left and disabled on the
    // right. The bottom-left pixel of the normal one supplies the background key for both halves.
    const QRgb key = glyph.pixel(0, glyph.height() - 1);
    int shape = 0;
    int greyed = 0;
    int coloured = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const QRgb normal = glyph.pixel(x, y);
            const QRgb disabled = glyph.pixel(x + 16, y);
            // Both icons have the same outline; the key colour is only ever background.
            QCOMPARE(normal == key, disabled == key);
            if (normal == key)
                continue;
            ++shape;
            // Adds 1 when the pixel is grey. Red and green must match exactly, but blue may differ
            // by up to 4: (128, 128, 132) counts as grey, (128, 129, 128) does not.
            greyed += qRed(disabled) == qGreen(disabled) && std::abs(qRed(disabled) - qBlue(disabled)) <= 4;
            coloured += qRed(normal) != qGreen(normal) || qGreen(normal) != qBlue(normal);
        }
    }
    // Of the 256 pixels in an icon more than 60 must be shape. With 90 shape pixels at least 31
    // must be coloured in the normal icon, and all 90 grey in the disabled one.
    QVERIFY2(shape > 60, "the icon is nearly empty");
    QVERIFY2(coloured > shape / 3, "the normal icon is not in colour");
    QCOMPARE(greyed, shape);
}

void TestArt::picturesBehindBorders()
{
    // The portrait shows through every border's white window, so white in it would be see-through too.
    const QImage portrait(QStringLiteral(":/art/portrait.png"));
    QVERIFY(whiteRegions(portrait).isEmpty());
    verifyWindow(QImage(QStringLiteral(":/art/sample_border.png")));
}

void TestArt::catalogueIsComplete()
{
    // The numbers run from 1 to 176 without gaps; the checks on 0 and 177 pin both ends. A change
    // of the range also has to reach the other loops over the catalogue.
    for (int n = 1; n <= 176; ++n)
        QVERIFY2(QFile::exists(borderPath(n)), qPrintable(borderPath(n)));
    QVERIFY(!QFile::exists(borderPath(0)));
    QVERIFY(!QFile::exists(borderPath(177)));
}

void TestArt::catalogueBorder_data()
{
    QTest::addColumn<int>("number");
    for (int n = 1; n <= 176; ++n)
        QTest::addRow("border %d", n) << n;
}

void TestArt::catalogueBorder()
{
    QFETCH(int, number);
    const QByteArray bytes = readAll(borderPath(number));
    // A plain 24-bit Windows bitmap: BITMAPINFOHEADER, rows stored bottom-up, no compression.
    QVERIFY(bytes.size() >= 54);
    QCOMPARE(bytes.left(2), QByteArray("BM"));
    QCOMPARE(u32(bytes, 14), 40u);
    QCOMPARE(qint32(u32(bytes, 18)), 320);
    // The height is read as signed because a negative value would mean rows stored top-down; a
    // positive 240 confirms bottom-up order.
    QCOMPARE(qint32(u32(bytes, 22)), 240);
    QCOMPARE(u16(bytes, 28), quint16(24));
    QCOMPARE(u32(bytes, 30), 0u);
    // A row takes 320 * 3 = 960 bytes, already a multiple of 4, so it has no padding. With pixel
    // data starting at byte 54, the file must be exactly 54 + 230400 = 230454 bytes long.
    QCOMPARE(bytes.size(), int(u32(bytes, 10) + 320 * 3 * 240));
    const QImage border = QImage::fromData(bytes, "BMP");
    QCOMPARE(border.size(), QSize(320, 240));
    verifyWindow(border);
}

void TestArt::catalogueBordersDiffer()
{
    QSet<QByteArray> seen;
    for (int n = 1; n <= 176; ++n) {
        // Only byte-for-byte repeats are caught; two borders that differ in a single pixel have
        // different hashes and pass.
        const QByteArray hash = QCryptographicHash::hash(readAll(borderPath(n)), QCryptographicHash::Sha1);
        QVERIFY2(!seen.contains(hash), qPrintable(QStringLiteral("border %1 repeats an earlier one").arg(n)));
        seen.insert(hash);
    }
}

void TestArt::programDataIsReproducible()
{
    // A second run of the generator must give the same bytes as the build did.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcess artgen;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the generator start on a machine without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    artgen.setProcessEnvironment(env);
    artgen.start(QStringLiteral(FB_ARTGEN), {QStringLiteral("--program-data"), dir.path()});
    QVERIFY(artgen.waitForFinished(60000));
    QCOMPARE(artgen.exitCode(), 0);
    QStringList files{QStringLiteral("sound/Clink.wav"), QStringLiteral("sound/clickerx.wav"),
                      QStringLiteral("sound/UhhhYeah.wav")};
    for (int n = 1; n <= 176; ++n)
        files << QStringLiteral("花边/%1.bmp").arg(n);
    for (const QString& file : files) {
        // Compares the whole contents, so a timestamp or an unseeded random value written by the
        // generator would show up here.
        QVERIFY2(readAll(QDir(dir.path()).filePath(file)) == readAll(QDir(kProgramDir).filePath(file)),
                 qPrintable(file + QStringLiteral(" differs between two runs")));
    }
}

// The bounds are playing times in seconds, both inclusive.
void TestArt::sounds_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("shortest");
    QTest::addColumn<double>("longest");
    QTest::newRow("click") << QStringLiteral("Clink.wav") << 0.05 << 0.25;
    QTest::newRow("shutter") << QStringLiteral("clickerx.wav") << 0.25 << 0.6;
    QTest::newRow("jingle") << QStringLiteral("UhhhYeah.wav") << 0.8 << 2.0;
}

void TestArt::sounds()
{
    QFETCH(QString, name);
    QFETCH(double, shortest);
    QFETCH(double, longest);
    const QByteArray wav = readAll(QDir(kProgramDir).filePath(QStringLiteral("sound/") + name));
    QVERIFY(wav.size() > 44);
    QCOMPARE(wav.left(4), QByteArray("RIFF"));
    QCOMPARE(wav.mid(8, 4), QByteArray("WAVE"));
    // The RIFF size field leaves out the first 8 bytes of the file, the tag and the field itself.
    QCOMPARE(int(u32(wav, 4)) + 8, wav.size());
    QCOMPARE(wav.mid(12, 4), QByteArray("fmt "));
    QCOMPARE(u16(wav, 20), quint16(1)); // PCM
    QCOMPARE(u16(wav, 22), quint16(1)); // mono
    QCOMPARE(u32(wav, 24), 44100u);
    QCOMPARE(u16(wav, 34), quint16(16)); // bits per sample
    QCOMPARE(wav.mid(36, 4), QByteArray("data"));
    // Mono 16-bit sound takes 2 bytes a sample, so 0.25 s is 11025 samples, 22050 data bytes and a
    // file of 22094 bytes. The next check rejects an odd data length as well as anything stored
    // after the samples.
    const int samples = int(u32(wav, 40)) / 2;
    QCOMPARE(44 + samples * 2, wav.size());
    const double seconds = samples / 44100.0;
    QVERIFY2(seconds >= shortest && seconds <= longest, qPrintable(QString::number(seconds)));
    // Loud enough to hear, never at full scale (which would mean clipping).
    int peak = 0;
    // Each sample is widened to int before its absolute value is taken, so -32768 becomes 32768
    // and fails the peak limit instead of overflowing.
    for (int i = 0; i < samples; ++i)
        peak = std::max(peak, std::abs(int(qFromLittleEndian<qint16>(wav.constData() + 44 + i * 2))));
    QVERIFY2(peak > 8000 && peak < 32767, qPrintable(QString::number(peak)));
}

void TestArt::soundLengthsInOrder()
{
    // File size stands in for playing time, which works because sounds() holds all three files to
    // the same sample format and header length.
    auto size = [](const char* name) {
        return QFileInfo(QDir(kProgramDir).filePath(QString::fromLatin1(name))).size();
    };
    QVERIFY(size("sound/Clink.wav") < size("sound/clickerx.wav"));
    QVERIFY(size("sound/clickerx.wav") < size("sound/UhhhYeah.wav"));
}

void TestArt::helpFile()
{
    const QByteArray chm = readAll(QDir(kProgramDir).filePath(QStringLiteral("help.chm")));
    QVERIFY(chm.size() > 4096);
    QCOMPARE(chm.left(4), QByteArray("ITSF"));
    // The compiled pages are stored by name in the directory of the file.
    for (const char* page : {"/index.html", "/booth.html", "/sheet.html", "/print.html"})
        QVERIFY2(chm.contains(page), page);
}

// Runs on a QCoreApplication without a GUI, which is enough because QImage needs no display.
QTEST_GUILESS_MAIN(TestArt)
#include "tst_art.moc"
