// The exports of the sheet page, read back the way a person or another program would see them:
// PDF through poppler, the pictures as files, RTF and HTML parsed back.
#include "tst_reportfixture.h"

#include "sheet/report/exportformat.h"
#include "sheet/report/htmlexport.h"
#include "sheet/report/imageexport.h"
#include "sheet/report/memoobject.h"
#include "sheet/report/pdfexport.h"
#include "sheet/report/pictureobject.h"
#include "sheet/report/rtfexport.h"

#include <QDir>
#include <QImageReader>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <algorithm>
#include <map>
#include <vector>

using namespace sheetfixture;

namespace {

constexpr int kDpi = 300;

struct ToolResult
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

ToolResult runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return {};
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

QImage rasterizePdf(const QString& pdf, const QString& prefix)
{
    const ToolResult result =
        runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(kDpi), QStringLiteral("-png"),
                                             QStringLiteral("-singlefile"), pdf, prefix});
    if (result.exitCode != 0)
        return {};
    return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// The fonts pdffonts lists in a PDF, each with whether it is embedded; empty when it cannot read it.
std::vector<std::pair<QString, bool>> pdfFonts(const QString& pdf)
{
    const ToolResult result = runTool(QStringLiteral("pdffonts"), {pdf});
    std::vector<std::pair<QString, bool>> fonts;
    if (result.exitCode != 0)
        return fonts;
    // A header line, a rule of dashes, then one line per font: name, type, encoding, then emb sub uni.
    const QRegularExpression row(
        QStringLiteral("^(\\S+)\\s.*\\s(yes|no)\\s+(?:yes|no)\\s+(?:yes|no)\\s+\\d+\\s+\\d+$"));
    const QStringList lines = QString::fromUtf8(result.out).split('\n', Qt::SkipEmptyParts);
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QRegularExpressionMatch m = row.match(lines[i]);
        if (m.hasMatch())
            fonts.emplace_back(m.captured(1), m.captured(2) == QLatin1String("yes"));
    }
    return fonts;
}

const Slot& slotNamed(const QString& name)
{
    for (const Slot& slot : sheetSlots()) {
        if (name == QLatin1String(slot.object))
            return slot;
    }
    qFatal("no slot %s", qPrintable(name));
}

QRectF objectRect(const Slot& slot)
{
    return QRectF(double(slot.left), double(slot.top), double(slot.width), double(slot.height));
}

QRectF inset(const QRectF& r, qreal by)
{
    return r.adjusted(by, by, -by, -by);
}

// The picture found in an exported document, with its place in the document's own units.
struct FoundPicture
{
    QRectF rect;
    QImage image;
};

// Object name -> centre colour a decoded picture must show: the shot's colour or placeholder white.
QColor expectedCentre(const Slot& slot)
{
    return slot.shotColour.isValid() ? slot.shotColour : QColor(Qt::white);
}

void addPictureRows()
{
    QTest::addColumn<QString>("object");
    for (const Slot& slot : sheetSlots()) {
        const QString kind = slot.shotColour.isValid() ? QStringLiteral("shot") : QStringLiteral("placeholder");
        QTest::addRow("%s %s", slot.object, qPrintable(kind)) << QString::fromLatin1(slot.object);
    }
}

void verifyPicture(const FoundPicture& found, const Slot& slot, const QImage& source, qreal unitsPerDocumentUnit,
                   qreal tolerance)
{
    const QRectF expected = pictureRect(slot);
    const QRectF actual(found.rect.topLeft() * unitsPerDocumentUnit, found.rect.size() * unitsPerDocumentUnit);
    QVERIFY2(std::abs(actual.left() - expected.left()) <= tolerance &&
                 std::abs(actual.top() - expected.top()) <= tolerance &&
                 std::abs(actual.width() - expected.width()) <= tolerance &&
                 std::abs(actual.height() - expected.height()) <= tolerance,
             qPrintable(QStringLiteral("placed at %1,%2 %3x%4, expected %5,%6 %7x%8")
                            .arg(actual.left())
                            .arg(actual.top())
                            .arg(actual.width())
                            .arg(actual.height())
                            .arg(expected.left())
                            .arg(expected.top())
                            .arg(expected.width())
                            .arg(expected.height())));
    QVERIFY(!found.image.isNull());
    const QSize pictureSize = slot.shotColour.isValid() ? QSize(240, 180) : slot.slotSize;
    QCOMPARE(found.image.size(), pictureSize);
    const QColor centre = found.image.pixelColor(found.image.width() / 2, found.image.height() / 2);
    QCOMPARE(centre.rgb(), expectedCentre(slot).rgb());
    // Pixel for pixel the picture the object holds.
    QCOMPARE(found.image.convertToFormat(QImage::Format_RGB32), source.convertToFormat(QImage::Format_RGB32));
}

// Pictures of every kind a page may hold, each unlike the others: camera-like noise (which no
// encoder can shrink by long matches), the same picture shown twice, odd sizes down to one pixel,
// formats other than the screen's, and an unfilled slot's placeholder.
std::vector<QImage> pictureKinds()
{
    const auto noise = [](QSize size, QImage::Format format, quint32 seed) {
        QImage image(size, QImage::Format_RGB32);
        QRandomGenerator random(seed);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                const int n = int(random.bounded(48u)) - 24;
                image.setPixel(x, y,
                               qRgb(std::clamp(x + n, 0, 255), std::clamp(y * 2 + n, 0, 255),
                                    std::clamp(int(seed * 40) + n, 0, 255)));
            }
        }
        return image.convertToFormat(format);
    };
    const QImage camera = noise(QSize(240, 180), QImage::Format_RGB32, 1);
    QImage gradient(100, 60, QImage::Format_RGB888);
    for (int y = 0; y < gradient.height(); ++y) {
        for (int x = 0; x < gradient.width(); ++x)
            gradient.setPixel(x, y, qRgb(x * 2, y * 4, 255 - x));
    }
    return {
        camera,
        camera, // the same picture in a second object
        noise(QSize(237, 151), QImage::Format_RGB32, 2),
        noise(QSize(1, 1), QImage::Format_RGB32, 3),
        gradient,
        noise(QSize(50, 40), QImage::Format_Grayscale8, 4),
        noise(QSize(40, 30), QImage::Format_ARGB32, 5), // opaque, but of a format with alpha
        placeholder(2, QSize(150, 120)),
    };
}

// A page of A4 holding the pictures one below the other, each in an object half its size, with room
// below it, so that all of it shows.
report::Page pictureKindsPage(const std::vector<QImage>& pictures)
{
    report::Page page;
    qreal top = 10;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        auto object = std::make_unique<report::PictureObject>(QStringLiteral("Picture%1").arg(i + 1));
        const QSizeF size = QSizeF(pictures[i].size()) * 0.5;
        object->setGeometry(10, top, size.width(), size.height() + 4);
        object->setPicture(pictures[i]);
        page.addObject(std::move(object));
        top += size.height() + 14;
    }
    return page;
}

} // namespace

class TestReportExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void pdfPage();
    void pdfPictures_data();
    void pdfPictures();
    void pdfMemoScripts_data();
    void pdfMemoScripts();

    void rasterSize_data();
    void rasterSize();
    void rasterResolution_data();
    void rasterResolution();
    void rasterProbes_data();
    void rasterProbes();

    void rtfPage();
    void rtfPictures_data();
    void rtfPictures();
    void rtfProgress();
    void htmlPage();
    void htmlPictures_data();
    void htmlPictures();

    void pictureKindsReadBack_data();
    void pictureKindsReadBack();

    void exportFailure_data();
    void exportFailure();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    std::map<QString, FoundPicture> rtfPictures(const QByteArray& rtf) const;
    static std::vector<FoundPicture> rtfPicturesInOrder(const QByteArray& rtf);

    QTemporaryDir m_dir;
    report::Report m_report;
    std::map<QString, QImage> m_rasters; // "pdf", "bmp", "jpeg" -> the page as read back
    std::map<QString, FoundPicture> m_rtf;
    std::map<QString, FoundPicture> m_html;
    QByteArray m_rtfText;
    QByteArray m_htmlText;
};

void TestReportExport::initTestCase()
{
    QVERIFY(m_dir.isValid());
    loadSheet(m_report);
    const report::Page& page = m_report.page();
    QString error;
    QVERIFY2(report::exportPdf(page, path("sheet.pdf"), &error), qPrintable(error));
    QVERIFY2(report::exportBmp(page, path("sheet.bmp"), &error), qPrintable(error));
    QVERIFY2(report::exportJpeg(page, path("sheet.jpg"), &error), qPrintable(error));
    QVERIFY2(report::exportRtf(page, path("sheet.rtf"), &error), qPrintable(error));
    QVERIFY2(report::exportHtml(page, path("sheet.html"), &error), qPrintable(error));

    m_rasters["pdf"] = rasterizePdf(path("sheet.pdf"), path("sheet-pdf"));
    QVERIFY2(!m_rasters["pdf"].isNull(), "pdftoppm could not read the PDF");
    QCOMPARE(runTool(QStringLiteral("pdfimages"), {QStringLiteral("-png"), path("sheet.pdf"), path("sheet-pdfimage")})
                 .exitCode,
             0);
    m_rasters["bmp"] = QImage(path("sheet.bmp")).convertToFormat(QImage::Format_RGB32);
    m_rasters["jpeg"] = QImage(path("sheet.jpg")).convertToFormat(QImage::Format_RGB32);

    QFile rtf(path("sheet.rtf"));
    QVERIFY(rtf.open(QIODevice::ReadOnly));
    m_rtfText = rtf.readAll();
    m_rtf = rtfPictures(m_rtfText);

    QFile html(path("sheet.html"));
    QVERIFY(html.open(QIODevice::ReadOnly));
    m_htmlText = html.readAll();
}

void TestReportExport::pdfPage()
{
    const ToolResult info = runTool(QStringLiteral("pdfinfo"), {path("sheet.pdf")});
    QCOMPARE(info.exitCode, 0);
    // poppler reports a damaged file (cross-reference table, object syntax) on stderr.
    QCOMPARE(info.err, QByteArray());
    const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)$"), QRegularExpression::MultilineOption);
    QCOMPARE(pages.match(QString::fromUtf8(info.out)).captured(1), QStringLiteral("1"));
    // 120 x 140 mm is 340.157 x 396.850 pt; Qt's PDF engine writes the paper in whole points, which
    // makes it 119.94 x 140.05 mm.
    const QRegularExpression size(QStringLiteral("^Page size:\\s+([\\d.]+) x ([\\d.]+) pts"),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = size.match(QString::fromUtf8(info.out));
    QVERIFY2(match.hasMatch(), info.out.constData());
    QCOMPARE(match.captured(1), QStringLiteral("340"));
    QCOMPARE(match.captured(2), QStringLiteral("397"));

    // The memo's font goes into the file, so the page reads the same where it is not installed.
    const auto fonts = pdfFonts(path("sheet.pdf"));
    QVERIFY(!fonts.empty());
    for (const auto& [name, embedded] : fonts)
        QVERIFY2(embedded, qPrintable(name));

    // Every cross-reference entry points at its object, as readers that do not repair files need.
    QFile file(path("sheet.pdf"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    const qsizetype startxref = pdf.lastIndexOf("startxref\n");
    QVERIFY(startxref > 0);
    const qsizetype xref = pdf.mid(startxref + 10).split('\n').first().trimmed().toLongLong();
    QVERIFY(pdf.mid(xref).startsWith("xref\n0 "));
    const qsizetype table = pdf.indexOf('\n', xref + 5) + 1;
    const int count = pdf.mid(xref + 7, table - xref - 8).trimmed().toInt();
    QVERIFY(count > 1);
    QVERIFY(pdf.mid(table).startsWith("0000000000 65535 f \n"));
    for (int object = 1; object < count; ++object) {
        const QByteArray entry = pdf.mid(table + 20 * object, 20);
        QVERIFY2(entry.endsWith(" 00000 n \n"), entry.constData());
        const QByteArray header = QByteArray::number(object) + " 0 obj\n";
        QVERIFY2(pdf.mid(entry.left(10).toLongLong(), header.size()) == header, header.constData());
    }
    const QRegularExpression trailer(QStringLiteral("^trailer\\s*<<\\s*/Size %1\\s").arg(count));
    QVERIFY(trailer.match(QString::fromLatin1(pdf.mid(table + 20 * count))).hasMatch());
}

void TestReportExport::pdfPictures_data()
{
    addPictureRows();
}

void TestReportExport::pdfPictures()
{
    // The document's pictures in drawing order, as a reader takes them out: each slot's picture, pixel
    // for pixel (the memo between Picture10 and Picture11 holds none).
    QFETCH(QString, object);
    const auto& table = sheetSlots();
    const auto index = std::find_if(table.begin(), table.end(),
                                    [&](const Slot& slot) { return object == QLatin1String(slot.object); }) -
                       table.begin();
    const QImage found = QImage(path(QStringLiteral("sheet-pdfimage-%1.png").arg(index, 3, 10, QLatin1Char('0'))))
                             .convertToFormat(QImage::Format_RGB32);
    const auto* picture = m_report.findObject<report::PictureObject>(object);
    QVERIFY(picture);
    QCOMPARE(found, picture->picture().convertToFormat(QImage::Format_RGB32));
}

void TestReportExport::pdfMemoScripts_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("latin") << QStringLiteral("Version 1.0");
    QTest::newRow("accented latin") << QStringLiteral("Café “Ü” €5");
    QTest::newRow("chinese") << QStringLiteral("照片组");
    QTest::newRow("mixed") << QStringLiteral("第 5 张");
}

void TestReportExport::pdfMemoScripts()
{
    // Text in any script is written as text in an embedded font: drawn where the memo is, and read
    // back as the same characters.
    QFETCH(QString, text);
    report::Page page;
    page.setPaperSize(60, 20);
    auto memo = std::make_unique<report::MemoObject>(QStringLiteral("Memo1"));
    memo->setGeometry(10, 10, 200, 30);
    memo->setText(text);
    page.addObject(std::move(memo));
    const QString pdf = path(QStringLiteral("memo-%1.pdf").arg(QTest::currentDataTag()).replace(' ', '-'));
    QVERIFY(report::exportPdf(page, pdf));
    QCOMPARE(runTool(QStringLiteral("pdfinfo"), {pdf}).err, QByteArray());
    const QImage raster = rasterizePdf(pdf, pdf + "-raster");
    QVERIFY(!raster.isNull());
    QVERIFY(fraction(raster, QRectF(10, 10, 200, 30), kDpi, isDark) > 0.01);
    QCOMPARE(fraction(raster, QRectF(0, 0, 200, 9), kDpi, isDark), 0.0);
    // In content-stream order: without -raw, poppler drops the spaces between Chinese and Latin runs.
    const ToolResult extracted =
        runTool(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
    QCOMPARE(QString::fromUtf8(extracted.out).trimmed(), text);
    const auto fonts = pdfFonts(pdf);
    QVERIFY(!fonts.empty());
    for (const auto& [name, embedded] : fonts)
        QVERIFY2(embedded, qPrintable(name));
}

void TestReportExport::rasterSize_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QSize>("size");
    QTest::newRow("bmp") << "bmp" << QSize(1417, 1654);
    QTest::newRow("jpeg") << "jpeg" << QSize(1417, 1654);
    // The PDF's paper is 340 x 397 pt, which pdftoppm makes 1416.7 x 1654.2 pixels and rounds up.
    QTest::newRow("pdf") << "pdf" << QSize(1417, 1655);
}

void TestReportExport::rasterSize()
{
    QFETCH(QString, format);
    QFETCH(QSize, size);
    QCOMPARE(m_rasters.at(format).size(), size);
}

void TestReportExport::rasterResolution_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("bmp") << "sheet.bmp";
    QTest::newRow("jpeg") << "sheet.jpg";
}

void TestReportExport::rasterResolution()
{
    QFETCH(QString, file);
    QImageReader reader(path(file));
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(qRound(image.dotsPerMeterX() * 0.0254), kDpi);
    QCOMPARE(qRound(image.dotsPerMeterY() * 0.0254), kDpi);
}

void TestReportExport::rasterProbes_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QRectF>("region");
    QTest::addColumn<QColor>("colour"); // expected average colour, or invalid to count pixels instead
    QTest::addColumn<int>("test");      // 0 green pixels, 1 dark pixels
    QTest::addColumn<qreal>("least");   // least share of such pixels
    QTest::addColumn<qreal>("most");    // greatest share of such pixels

    const Slot& p1 = slotNamed("Picture1");
    const Slot& p2 = slotNamed("Picture2");
    const Slot& p4 = slotNamed("Picture4");
    const Slot& p5 = slotNamed("Picture5");
    const Slot& p6 = slotNamed("Picture6");
    const Slot& p10 = slotNamed("Picture10");
    const QRectF shot1 = pictureRect(p1);
    const QRectF shot5 = pictureRect(p5);
    const QRectF box2 = objectRect(p2);
    const QRectF box4 = objectRect(p4);
    const QRectF box6 = objectRect(p6);

    for (const char* format : {"pdf", "bmp", "jpeg"}) {
        const auto row = [format](const char* probe) -> QTestData& { return QTest::addRow("%s: %s", format, probe); };
        row("Picture1 shot colour") << format << inset(shot1, 6) << p1.shotColour << 0 << 0.0 << 0.0;
        row("Picture5 shot colour") << format << inset(shot5, 6) << p5.shotColour << 0 << 0.0 << 0.0;
        row("Picture10 shot fills the height")
            << format << inset(pictureRect(p10), 6) << p10.shotColour << 0 << 0.0 << 0.0;
        // The shot leaves 6.75 units of white below it; the next row's overlap starts 0.75 units lower.
        // Rasterizers fill a pixel the next row touches at all, so the probe keeps clear of that edge.
        row("white between Picture1 shot and next row")
            << format << QRectF(shot1.left() + 4, shot1.bottom() + 0.1, shot1.width() - 8, 0.45) << QColor(Qt::white)
            << 0 << 0.0 << 0.0;
        row("white between Picture5 shot and next row")
            << format << QRectF(shot5.left() + 4, shot5.bottom() + 0.1, shot5.width() - 8, 0.45) << QColor(Qt::white)
            << 0 << 0.0 << 0.0;
        row("Picture2 placeholder inside white") << format << QRectF(box2.center() - QPointF(30, 20), QSizeF(60, 40))
                                                 << QColor(Qt::white) << 0 << 0.0 << 0.0;
        row("Picture2 placeholder left outline")
            << format << QRectF(box2.left(), box2.top() + 10, 0.6, box2.height() - 20) << QColor() << 0 << 0.1 << 1.0;
        row("Picture2 placeholder number")
            << format << QRectF(box2.left() + 8, box2.top() + 8, 14, 14) << QColor() << 1 << 0.03 << 1.0;
        // Picture4 is drawn after Picture1: its top outline lies over the bottom of Picture1's object.
        // The outline is one picture pixel (0.9 units) that rasterizers smooth when they enlarge it.
        row("Picture4 outline over Picture1 object")
            << format << QRectF(box4.left() + 2, box4.top(), box4.width() - 4, 0.6) << QColor() << 0 << 0.1 << 1.0;
        // Picture6 is drawn after Picture3 and covers the bottom outline of Picture3's placeholder.
        row("Picture3 bottom outline covered")
            << format << QRectF(box6.left() + 4, box6.top() + 5.2, box6.width() - 8, 0.8) << QColor() << 0 << 0.0
            << 0.0;
        row("paper between pictures and Memo1")
            << format << QRectF(19, 480, 400, 20) << QColor(Qt::white) << 0 << 0.0 << 0.0;
        row("Memo1 text") << format << QRectF(22.68, 502.68, 139.84, 18.9) << QColor() << 1 << 0.02 << 0.6;
    }
}

void TestReportExport::rasterProbes()
{
    QFETCH(QString, format);
    QFETCH(QRectF, region);
    QFETCH(QColor, colour);
    QFETCH(int, test);
    QFETCH(qreal, least);
    QFETCH(qreal, most);
    const QImage& page = m_rasters.at(format);
    // JPEG blurs colour at edges and shifts it slightly everywhere.
    const bool lossy = format == QLatin1String("jpeg");
    if (colour.isValid()) {
        const QColor found = averageColour(page, region, kDpi);
        QVERIFY2(colourDistance(found, colour) <= (lossy ? 24 : 6),
                 qPrintable(QStringLiteral("found %1, expected %2").arg(found.name(), colour.name())));
        return;
    }
    const qreal share = fraction(page, region, kDpi, test == 0 ? isGreen : isDark);
    const qreal slack = lossy ? 0.03 : 0.0;
    QVERIFY2(share >= least - slack && share <= most + slack, qPrintable(QString::number(share)));
}

std::map<QString, FoundPicture> TestReportExport::rtfPictures(const QByteArray& rtf) const
{
    // Pictures stack in drawing order; the memo's text box takes the z between Picture10 and Picture11.
    const std::vector<FoundPicture> byZ = rtfPicturesInOrder(rtf);
    std::map<QString, FoundPicture> found;
    for (std::size_t i = 0; i < byZ.size() && i < sheetSlots().size(); ++i)
        found[QLatin1String(sheetSlots()[i].object)] = byZ[i];
    return found;
}

std::vector<FoundPicture> TestReportExport::rtfPicturesInOrder(const QByteArray& rtf)
{
    // Each picture is a shape of type 75 whose "pib" property holds a PNG picture in hex.
    const QRegularExpression shape(
        QStringLiteral("\\{\\\\shp\\{\\\\\\*\\\\shpinst\\\\shpleft(-?\\d+)\\\\shptop(-?\\d+)\\\\shpright(-?\\d+)"
                       "\\\\shpbottom(-?\\d+)[^\\n]*\\\\shpz(\\d+)[^\\n]*\\n\\{\\\\sp\\{\\\\sn shapeType\\}\\{\\\\sv "
                       "75\\}\\}.*?\\\\pngblip[^\\n]*\\n([0-9a-f\\n]+)\\}"),
        QRegularExpression::DotMatchesEverythingOption);
    std::vector<std::pair<int, FoundPicture>> byZ;
    for (auto it = shape.globalMatch(QString::fromLatin1(rtf)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        FoundPicture picture;
        picture.rect = QRectF(QPointF(m.captured(1).toInt(), m.captured(2).toInt()),
                              QPointF(m.captured(3).toInt(), m.captured(4).toInt()));
        picture.image = QImage::fromData(QByteArray::fromHex(m.captured(6).remove('\n').toLatin1()), "PNG");
        byZ.emplace_back(m.captured(5).toInt(), picture);
    }
    std::sort(byZ.begin(), byZ.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<FoundPicture> found;
    for (const auto& [z, picture] : byZ)
        found.push_back(picture);
    return found;
}

void TestReportExport::rtfPage()
{
    QVERIFY(m_rtfText.startsWith("{\\rtf1\\ansi"));
    int depth = 0;
    for (qsizetype i = 0; i < m_rtfText.size(); ++i) {
        if (m_rtfText[i] == '\\') {
            ++i; // an escaped brace is text
            continue;
        }
        if (m_rtfText[i] == '{') {
            ++depth;
        } else if (m_rtfText[i] == '}') {
            --depth;
            QVERIFY2(depth > 0 || m_rtfText.mid(i + 1).trimmed().isEmpty(), "the document group closes early");
        }
    }
    QCOMPARE(depth, 0);
    // 120 x 140 mm in twips, zero margins, one page.
    QVERIFY(m_rtfText.contains("\\paperw6803\\paperh7937\\margl0\\margr0\\margt0\\margb0"));
    QVERIFY(m_rtfText.contains("\\pgwsxn6803\\pghsxn7937\\marglsxn0\\margrsxn0\\margtsxn0\\margbsxn0"));
    QVERIFY(!m_rtfText.contains("\\page"));
    QCOMPARE(m_rtf.size(), std::size_t(11));
    // Memo1 is a text box at its place (twips are 15 per unit), after Picture10 and before Picture11.
    const QRegularExpression memo(QStringLiteral("\\\\shpleft340\\\\shptop7540\\\\shpright2438\\\\shpbottom7824[^\\n]*"
                                                 "\\\\shpz(\\d+).*?\\{\\\\shptxt [^}]*framebooth.example"),
                                  QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = memo.match(QString::fromLatin1(m_rtfText));
    QVERIFY2(m.hasMatch(), "Memo1's text box");
    QVERIFY(m.captured(1).toInt() > 0);
}

void TestReportExport::rtfProgress()
{
    // One step per picture object (the memo between Picture10 and Picture11 is none), and the file is
    // byte for byte the one written without anyone watching.
    QList<std::pair<int, int>> steps;
    QString error;
    QVERIFY2(report::exportRtf(m_report.page(), path("watched.rtf"), &error,
                               [&](int done, int total) {
                                   steps.append({done, total});
                               }),
             qPrintable(error));
    QList<std::pair<int, int>> expected;
    for (int i = 1; i <= 11; ++i)
        expected.append({i, 11});
    QCOMPARE(steps, expected);
    QFile watched(path("watched.rtf"));
    QVERIFY(watched.open(QIODevice::ReadOnly));
    QVERIFY(watched.readAll() == m_rtfText);
}

void TestReportExport::rtfPictures_data()
{
    addPictureRows();
}

void TestReportExport::rtfPictures()
{
    QFETCH(QString, object);
    QVERIFY(m_rtf.count(object));
    // Edges are whole twips (15 per unit): each is off by half a twip at most, a size by one twip.
    verifyPicture(m_rtf.at(object), slotNamed(object), m_report.findObject<report::PictureObject>(object)->picture(),
                  1.0 / 15, 1.0 / 15 + 1e-9);
}

void TestReportExport::htmlPage()
{
    QXmlStreamReader xml(m_htmlText);
    QString pageStyle;
    QString memoText;
    QString element;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const QString cls = xml.attributes().value(QLatin1String("class")).toString();
        if (cls == QLatin1String("page"))
            pageStyle = xml.attributes().value(QLatin1String("style")).toString();
        else if (cls == QLatin1String("obj memo"))
            memoText = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        else if (xml.name() == QLatin1String("img"))
            QVERIFY(xml.attributes().value(QLatin1String("src")).startsWith(QLatin1String("data:image/png;base64,")));
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QVERIFY2(m_htmlText.contains(".page{position:relative;margin:0 auto;width:120mm;height:140mm;"), "page box");
    QCOMPARE(memoText, QStringLiteral("framebooth.example"));
}

void TestReportExport::htmlPictures_data()
{
    addPictureRows();
}

void TestReportExport::htmlPictures()
{
    QFETCH(QString, object);
    // The object's box, and the picture inside it relative to the box.
    const QRegularExpression px(
        QStringLiteral("left:([-\\d.]+)px;top:([-\\d.]+)px;width:([-\\d.]+)px;height:([-\\d.]+)px"));
    const auto rectOf = [&](const QString& style) {
        const QRegularExpressionMatch m = px.match(style);
        return QRectF(m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                      m.captured(4).toDouble());
    };
    QXmlStreamReader xml(m_htmlText);
    QRectF box;
    FoundPicture found;
    bool inObject = false;
    while (!xml.atEnd() && found.image.isNull()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const auto attributes = xml.attributes();
        if (xml.name() == QLatin1String("div")) {
            inObject = attributes.value(QLatin1String("id")) == object;
            if (inObject)
                box = rectOf(attributes.value(QLatin1String("style")).toString());
        } else if (inObject && xml.name() == QLatin1String("img")) {
            found.rect = rectOf(attributes.value(QLatin1String("style")).toString()).translated(box.topLeft());
            const QString src = attributes.value(QLatin1String("src")).toString();
            found.image = QImage::fromData(QByteArray::fromBase64(src.section(',', 1).toLatin1()), "PNG");
        }
    }
    const Slot& slot = slotNamed(object);
    QCOMPARE(box, objectRect(slot));
    verifyPicture(found, slot, m_report.findObject<report::PictureObject>(object)->picture(), 1.0, 1e-4);
}

void TestReportExport::pictureKindsReadBack_data()
{
    QTest::addColumn<report::ExportFormat>("format");
    QTest::newRow("pdf") << report::ExportFormat::Pdf;
    QTest::newRow("rtf") << report::ExportFormat::Rtf;
    QTest::newRow("html") << report::ExportFormat::Html;
}

void TestReportExport::pictureKindsReadBack()
{
    // The formats that embed the pictures themselves give each back pixel for pixel, in drawing order.
    QFETCH(report::ExportFormat, format);
    const std::vector<QImage> pictures = pictureKinds();
    QByteArray document;
    QString error;
    QVERIFY2(report::encodePage(format, pictureKindsPage(pictures), document, &error), qPrintable(error));

    std::vector<QImage> found;
    if (format == report::ExportFormat::Pdf) {
        const QString pdf = path(QStringLiteral("kinds.pdf"));
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(document) == document.size());
        file.close();
        const QString prefix = path(QStringLiteral("kinds"));
        const ToolResult extracted = runTool(QStringLiteral("pdfimages"), {QStringLiteral("-png"), pdf, prefix});
        QCOMPARE(extracted.exitCode, 0);
        QCOMPARE(extracted.err, QByteArray());
        for (int i = 0; QFile::exists(prefix + QStringLiteral("-%1.png").arg(i, 3, 10, QLatin1Char('0'))); ++i)
            found.push_back(QImage(prefix + QStringLiteral("-%1.png").arg(i, 3, 10, QLatin1Char('0'))));
    } else if (format == report::ExportFormat::Rtf) {
        for (const FoundPicture& picture : rtfPicturesInOrder(document))
            found.push_back(picture.image);
    } else {
        const QRegularExpression img(QStringLiteral("<img [^>]*src=\"data:image/png;base64,([^\"]*)\""));
        for (auto it = img.globalMatch(QString::fromLatin1(document)); it.hasNext();)
            found.push_back(QImage::fromData(QByteArray::fromBase64(it.next().captured(1).toLatin1()), "PNG"));
    }
    QCOMPARE(found.size(), pictures.size());
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        QVERIFY2(
            found[i].convertToFormat(QImage::Format_RGB32) == pictures[i].convertToFormat(QImage::Format_RGB32),
            qPrintable(
                QStringLiteral("picture %1 of %2 x %3").arg(i + 1).arg(pictures[i].width()).arg(pictures[i].height())));
    }
}

void TestReportExport::exportFailure_data()
{
    QTest::addColumn<report::ExportFormat>("format");
    QTest::addColumn<bool>("intoFolder"); // the target names an existing folder rather than a missing one
    for (const report::ExportFormatInfo& info : report::exportFormats()) {
        QTest::addRow("%s into a missing folder", qPrintable(info.name)) << info.format << false;
        QTest::addRow("%s onto a folder", qPrintable(info.name)) << info.format << true;
    }
}

void TestReportExport::exportFailure()
{
    QFETCH(report::ExportFormat, format);
    QFETCH(bool, intoFolder);
    const QString target = intoFolder ? path(QStringLiteral("occupied")) : path(QStringLiteral("missing/sheet.out"));
    if (intoFolder) {
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("occupied/inside")));
    }
    QString error;
    QVERIFY(!report::exportPage(format, m_report.page(), target, &error));
    QVERIFY2(error.contains(target), qPrintable(error));
    if (intoFolder)
        QVERIFY(QDir(target).exists(QStringLiteral("inside")));
    // No temporary file is left behind beside the target.
    const QStringList leftovers =
        QDir(m_dir.path()).entryList({QStringLiteral("occupied.*"), QStringLiteral("missing*")});
    QVERIFY2(leftovers.isEmpty(), qPrintable(leftovers.join(' ')));
}

QTEST_MAIN(TestReportExport)
#include "tst_report_export.moc"
