#include "sheet/report/pdfexport.h"

#include "sheet/report/memolayout.h"
#include "sheet/report/memoobject.h"
#include "sheet/report/page.h"
#include "sheet/report/pdfwriter.h"
#include "sheet/report/pictureobject.h"
#include "sheet/report/savefile.h"
#include "sheet/report/units.h"

#include <QFontInfo>
#include <QHash>
#include <QPainterPath>

#include <array>
#include <map>

namespace report {

namespace {

using Num = PdfWriter;

// The three standard font families, in resource order /F1 /F2 /F3.
constexpr std::array<const char*, 3> kStandardFonts{"Helvetica", "Times-Roman", "Courier"};

int standardFontIndex(const QFont& font)
{
    const QFontInfo info(font);
    if (info.fixedPitch())
        return 2;
    const QString family = info.family();
    if (family.contains(QLatin1String("Times")) ||
        (family.contains(QLatin1String("Serif")) && !family.contains(QLatin1String("Sans"))))
        return 1;
    return 0;
}

// Windows-1252 codes 0x80..0x9F, the only ones where WinAnsiEncoding differs from Latin-1.
constexpr std::array<char16_t, 32> kWinAnsiHigh{0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The text in WinAnsiEncoding, or false when a character has no code there.
bool toWinAnsi(const QString& text, QByteArray& out)
{
    out.clear();
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x20 && u < 0x7F) || (u >= 0xA0 && u <= 0xFF)) {
            out += char(u);
            continue;
        }
        const auto* found = std::find(kWinAnsiHigh.begin(), kWinAnsiHigh.end(), u);
        if (u == 0 || found == kWinAnsiHigh.end())
            return false;
        out += char(0x80 + (found - kWinAnsiHigh.begin()));
    }
    return true;
}

// A text string for the document information: UTF-16BE behind its byte-order mark, in hex.
QByteArray textString(const QString& text)
{
    QByteArray utf16 = "\xFE\xFF";
    for (QChar c : text) {
        utf16 += char(c.unicode() >> 8);
        utf16 += char(c.unicode() & 0xFF);
    }
    return '<' + utf16.toHex().toUpper() + '>';
}

QByteArray rgb(const QColor& color)
{
    return Num::number(color.redF()) + ' ' + Num::number(color.greenF()) + ' ' + Num::number(color.blueF());
}

class PageContent
{
public:
    PageContent(const Page& page, PdfWriter& writer) : m_writer(writer)
    {
        m_heightPt = unitsToPoints(mmToUnits(page.paperHeightMm()));
        m_origin = page.contentOrigin();
    }

    void addPicture(const PictureObject& picture);
    void addMemo(const MemoObject& memo);

    const QByteArray& operators() const { return m_ops; }
    QByteArray resources() const;

private:
    QByteArray x(long double units) const { return Num::number(unitsToPoints(m_origin.x() + units)); }
    QByteArray y(long double units) const { return Num::number(m_heightPt - unitsToPoints(m_origin.y() + units)); }
    QByteArray length(long double units) const { return Num::number(unitsToPoints(units)); }
    QByteArray rectangle(const QRectF& r) const;
    int imageObject(const QImage& image);
    void addOutline(const MemoLayout& layout, const MemoLine& line);

    PdfWriter& m_writer;
    long double m_heightPt = 0;
    QPointF m_origin;
    QByteArray m_ops;
    std::map<int, int> m_images;     // resource number -> object number
    QHash<qint64, int> m_imageByKey; // QImage cache key -> resource number, so shared pictures go in once
    std::array<int, 3> m_fonts{};    // object number of each standard font used, 0 when unused
};

QByteArray PageContent::rectangle(const QRectF& r) const
{
    return x(r.left()) + ' ' + y(r.bottom()) + ' ' + length(r.width()) + ' ' + length(r.height()) + " re";
}

int PageContent::imageObject(const QImage& image)
{
    if (const auto found = m_imageByKey.constFind(image.cacheKey()); found != m_imageByKey.cend())
        return *found;

    const bool alpha = image.hasAlphaChannel();
    const QImage pixels = image.convertToFormat(QImage::Format_RGB888);
    QByteArray data;
    data.reserve(qsizetype(pixels.width()) * pixels.height() * 3);
    for (int row = 0; row < pixels.height(); ++row)
        data.append(reinterpret_cast<const char*>(pixels.constScanLine(row)), qsizetype(pixels.width()) * 3);

    const QByteArray size = " /Width " + QByteArray::number(image.width()) + " /Height " +
                            QByteArray::number(image.height()) + " /BitsPerComponent 8";
    QByteArray dictionary = "/Type /XObject /Subtype /Image" + size + " /ColorSpace /DeviceRGB";
    if (alpha) {
        const QImage mask = image.convertToFormat(QImage::Format_Alpha8);
        QByteArray maskData;
        for (int row = 0; row < mask.height(); ++row)
            maskData.append(reinterpret_cast<const char*>(mask.constScanLine(row)), mask.width());
        const int maskObject = m_writer.reserveObject();
        m_writer.writeStream(maskObject, "/Type /XObject /Subtype /Image" + size + " /ColorSpace /DeviceGray",
                             maskData);
        dictionary += " /SMask " + QByteArray::number(maskObject) + " 0 R";
    }
    const int object = m_writer.reserveObject();
    m_writer.writeStream(object, dictionary, data);
    const int resource = int(m_images.size()) + 1;
    m_images[resource] = object;
    m_imageByKey.insert(image.cacheKey(), resource);
    return resource;
}

void PageContent::addPicture(const PictureObject& picture)
{
    const QRectF box = picture.rect();
    m_ops += "q\n" + rectangle(box) + " W n\n";
    if (picture.backgroundColor().alpha() > 0)
        m_ops += rgb(picture.backgroundColor()) + " rg " + rectangle(box) + " f\n";
    if (!picture.picture().isNull()) {
        const QRectF target = picture.pictureRect();
        const int resource = imageObject(picture.picture());
        // An image fills the unit square; cm maps that square onto the target rectangle.
        m_ops += "q " + length(target.width()) + " 0 0 " + length(target.height()) + ' ' + x(target.left()) + ' ' +
                 y(target.bottom()) + " cm /Im" + QByteArray::number(resource) + " Do Q\n";
    }
    m_ops += "Q\n";
}

void PageContent::addOutline(const MemoLayout& layout, const MemoLine& line)
{
    QPainterPath path;
    path.addText(line.baseline * kMemoFontScale, layout.font, line.text);
    const auto point = [this](const QPointF& p) { return x(p.x() / kMemoFontScale) + ' ' + y(p.y() / kMemoFontScale); };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            m_ops += point(e) + " m\n";
        } else if (e.isLineTo()) {
            m_ops += point(e) + " l\n";
        } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
            m_ops += point(e) + ' ' + point(path.elementAt(i + 1)) + ' ' + point(path.elementAt(i + 2)) + " c\n";
            i += 2;
        }
    }
    m_ops += "f\n";
}

void PageContent::addMemo(const MemoObject& memo)
{
    if (memo.backgroundColor().alpha() > 0)
        m_ops += "q " + rgb(memo.backgroundColor()) + " rg " + rectangle(memo.rect()) + " f Q\n";
    const MemoLayout layout = layoutMemo(memo);
    if (layout.lines.empty())
        return;
    const int font = standardFontIndex(layout.font);
    m_ops += "q " + rgb(memo.textColor()) + " rg\n";
    QByteArray encoded;
    for (const MemoLine& line : layout.lines) {
        if (line.text.isEmpty())
            continue;
        if (!toWinAnsi(line.text, encoded)) {
            addOutline(layout, line);
            continue;
        }
        if (m_fonts[std::size_t(font)] == 0) {
            m_fonts[std::size_t(font)] = m_writer.reserveObject();
            m_writer.writeObject(m_fonts[std::size_t(font)], QByteArray("<< /Type /Font /Subtype /Type1 /BaseFont /") +
                                                                 kStandardFonts[std::size_t(font)] +
                                                                 " /Encoding /WinAnsiEncoding >>");
        }
        m_ops += "BT /F" + QByteArray::number(font + 1) + ' ' + Num::number(layout.fontSizePt) + " Tf " +
                 x(line.baseline.x()) + ' ' + y(line.baseline.y()) + " Td " + Num::literal(encoded) + " Tj ET\n";
    }
    m_ops += "Q\n";
}

QByteArray PageContent::resources() const
{
    QByteArray fonts;
    for (std::size_t i = 0; i < m_fonts.size(); ++i) {
        if (m_fonts[i])
            fonts += " /F" + QByteArray::number(int(i) + 1) + ' ' + QByteArray::number(m_fonts[i]) + " 0 R";
    }
    QByteArray images;
    for (const auto& [resource, object] : m_images)
        images += " /Im" + QByteArray::number(resource) + ' ' + QByteArray::number(object) + " 0 R";
    QByteArray result = "<< /ProcSet [/PDF /Text /ImageB /ImageC]";
    if (!fonts.isEmpty())
        result += " /Font <<" + fonts + " >>";
    if (!images.isEmpty())
        result += " /XObject <<" + images + " >>";
    return result + " >>";
}

} // namespace

QByteArray pdfDocument(const Page& page)
{
    PdfWriter writer;
    const int catalog = writer.reserveObject();
    const int pages = writer.reserveObject();
    const int pageObject = writer.reserveObject();
    const int contents = writer.reserveObject();
    const int info = writer.reserveObject();

    PageContent content(page, writer);
    for (const auto& object : page.objects()) {
        if (const auto* picture = dynamic_cast<const PictureObject*>(object.get()))
            content.addPicture(*picture);
        else if (const auto* memo = dynamic_cast<const MemoObject*>(object.get()))
            content.addMemo(*memo);
    }

    const long double widthPt = unitsToPoints(mmToUnits(page.paperWidthMm()));
    const long double heightPt = unitsToPoints(mmToUnits(page.paperHeightMm()));
    writer.writeStream(contents, {}, content.operators());
    writer.writeObject(pageObject, "<< /Type /Page /Parent " + QByteArray::number(pages) + " 0 R /MediaBox [0 0 " +
                                       Num::number(widthPt) + ' ' + Num::number(heightPt) + "] /Resources " +
                                       content.resources() + " /Contents " + QByteArray::number(contents) + " 0 R >>");
    writer.writeObject(pages, "<< /Type /Pages /Kids [" + QByteArray::number(pageObject) + " 0 R] /Count 1 >>");
    writer.writeObject(catalog, "<< /Type /Catalog /Pages " + QByteArray::number(pages) + " 0 R >>");
    writer.writeObject(info, "<< /Producer (Framebooth) /Title " + textString(page.name()) + " >>");
    return writer.finish(catalog, info);
}

bool exportPdf(const Page& page, const QString& path, QString* errorText)
{
    return saveFile(path, pdfDocument(page), errorText);
}

} // namespace report
