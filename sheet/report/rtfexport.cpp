/*
 * Builds the RTF text of a page in two passes over its objects. The first crops every picture to
 * its visible part, and all crops are then encoded to PNG together; the second appends the shapes
 * in page order. RtfPage collects fonts and colours while memos are added, so its tables are
 * complete only after the last object, although they stand before the shapes in the text. The
 * whole document is held in memory before exportRtf hands it to saveFile.
 */
#include "sheet/report/rtfexport.h"

#include "sheet/report/memoobject.h"
#include "sheet/report/page.h"
#include "sheet/report/pictureobject.h"
#include "sheet/report/pngencoding.h"
#include "sheet/report/savefile.h"
#include "sheet/report/units.h"

#include <QStringList>

#include <cmath>
#include <vector>

namespace report {

namespace {

// RTF measures are whole numbers, so the value is rounded to the nearest twip: 96 units, one inch,
// give 1440.
QByteArray twips(long double units)
{
    return QByteArray::number(qint64(std::llround(unitsToTwips(units))));
}

// English Metric Units, which shape text insets are given in: 914400 per inch.
QByteArray emu(long double units)
{
    return QByteArray::number(qint64(std::llround(units * 914400.0L / kUnitsPerInch)));
}

// Shape colours are 0x00BBGGRR.
QByteArray shapeColor(const QColor& color)
{
    // Red takes the lowest byte: red 255, green 128, blue 0 give 255 + 32768 = 33023.
    return QByteArray::number(color.red() + color.green() * 256 + color.blue() * 65536);
}

// The value goes in unescaped, so it must not contain a stray brace or backslash.
QByteArray property(const char* name, const QByteArray& value)
{
    return QByteArray("{\\sp{\\sn ") + name + "}{\\sv " + value + "}}";
}

// Text with RTF's control characters escaped; characters beyond ASCII as \u with '?' for readers
// that do not know Unicode (\uc1 is set for the document).
QByteArray rtfText(const QString& text)
{
    QByteArray out;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\n' || u == QChar::LineSeparator) {
            out += "\\line ";
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u == '\r') {
            // Dropped so that a CR LF pair gives one line break, not two.
            continue;
        } else if (u >= 0x20 && u < 0x80) {
            out += char(u);
        } else {
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
    }
    return out;
}

// The part of an object's picture that shows, and where: a picture frame stretches its picture to
// the frame, so the frame lies on the visible part of the picture and holds only that part. A null
// picture when none of it shows.
struct VisiblePicture
{
    QRectF place;
    QImage image;
};

VisiblePicture visiblePicture(const PictureObject& picture)
{
    if (picture.picture().isNull())
        return {};
    const QRectF whole = picture.pictureRect();
    const QRectF visible = whole.intersected(picture.rect());
    // Also catches a picture rectangle without width or height, so the divisions below never meet
    // a zero.
    if (visible.isEmpty())
        return {};
    QImage image = picture.picture();
    if (visible != whole) {
        // Pixels per report unit. An image 1000 pixels wide over 200 units has 5, so with 50 units
        // cut off at the left the source starts at pixel 250.
        const qreal sx = image.width() / whole.width();
        const qreal sy = image.height() / whole.height();
        const QRectF source((visible.left() - whole.left()) * sx, (visible.top() - whole.top()) * sy,
                            visible.width() * sx, visible.height() * sy);
        // Rounds outward to whole pixels, so a pixel that shows only in part is kept.
        image = image.copy(source.toAlignedRect());
    }
    return {visible, image};
}

// The bytes as hexadecimal digits, 128 to a line.
QByteArray hexLines(const QByteArray& bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    constexpr qsizetype kBytesPerLine = 64;
    // Two digits for each byte and one newline for each started line: 65 bytes need 130 + 2 = 132.
    // The array starts uninitialized, so the loop must write exactly this many characters.
    QByteArray hex(bytes.size() * 2 + (bytes.size() + kBytesPerLine - 1) / kBytesPerLine, Qt::Uninitialized);
    char* out = hex.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        *out++ = kDigits[byte >> 4];
        *out++ = kDigits[byte & 0xF];
        // The second condition ends a short last line. When the last byte also fills its line,
        // there is still only one newline, as the size above counts.
        if ((i + 1) % kBytesPerLine == 0 || i + 1 == bytes.size())
            *out++ = '\n';
    }
    return hex;
}

// Gathers the body of the document. fontIndex and colorIndex give out numbers at first use, so
// read fontTable() and colorTable() only after the last addMemo, or the shapes may refer to
// entries that are not listed.
class RtfPage
{
public:
    explicit RtfPage(const Page& page) : m_origin(page.contentOrigin()) {}

    void addPicture(const PictureObject& picture, const VisiblePicture& visible, const QByteArray& png);
    void addMemo(const MemoObject& memo);

    QByteArray fontTable() const;
    QByteArray colorTable() const;
    const QByteArray& shapes() const { return m_shapes; }

private:
    QByteArray beginShape(const QRectF& rect, int shapeType);
    int fontIndex(const QString& family);
    int colorIndex(const QColor& color);

    QPointF m_origin;
    QByteArray m_shapes;
    // The number of shapes begun so far. It gives both the stacking position and the shape id, so
    // neither repeats within a document.
    int m_z = 0;
    QStringList m_fonts;
    std::vector<QColor> m_colors;
};

// Leaves two groups open, \shp and \shpinst. The caller adds its own properties and content and
// must close them with "}}".
QByteArray RtfPage::beginShape(const QRectF& rect, int shapeType)
{
    // Object rectangles are relative to the content area but shapes are placed from the page's
    // corner: with the origin at 10 and left at 20, the shape starts at 30 units, which is 450
    // twips.
    const qreal left = m_origin.x() + rect.left();
    const qreal top = m_origin.y() + rect.top();
    // Positioned from the page's corner (both in the keywords and in posrelh/posrelv, which some
    // readers take instead), not wrapped by text, in front of it, stacked in drawing order.
    QByteArray shape =
        "{\\shp{\\*\\shpinst\\shpleft" + twips(left) + "\\shptop" + twips(top) + "\\shpright" +
        twips(left + rect.width()) + "\\shpbottom" + twips(top + rect.height()) +
        "\\shpfhdr0\\shpbxpage\\shpbxignore\\shpbypage\\shpbyignore\\shpwr3\\shpwrk0\\shpfblwtxt0\\shpz" +
        QByteArray::number(m_z) + "\\shplid" + QByteArray::number(1025 + m_z) + "\n";
    ++m_z;
    shape += property("shapeType", QByteArray::number(shapeType));
    shape += property("posrelh", "1") + property("posrelv", "1");
    // Shapes have an outline by default, which would draw a border around every object.
    shape += property("fLine", "0");
    shape += property("fLayoutInCell", "1") + property("fAllowOverlap", "1");
    return shape;
}

void RtfPage::addPicture(const PictureObject& picture, const VisiblePicture& visible, const QByteArray& png)
{
    // The background is a shape of its own because it fills the whole object, while the picture's
    // frame covers only the visible part. Begun first, it gets the lower stacking number and lies
    // behind the picture.
    if (picture.backgroundColor().alpha() > 0) {
        m_shapes += beginShape(picture.rect(), 1);
        m_shapes += property("fFilled", "1") + property("fillColor", shapeColor(picture.backgroundColor()));
        m_shapes += "}}\n";
    }
    // An object without a visible picture may still have left its background; its entry in the PNG
    // list goes unused.
    if (visible.image.isNull())
        return;
    m_shapes += beginShape(visible.place, 75);
    // picw and pich are the size of the cropped image in pixels, the goals its size on paper in
    // twips. The three closing braces end \pict, \sv and \sp.
    m_shapes += "{\\sp{\\sn pib}{\\sv {\\pict\\pngblip\\picw" + QByteArray::number(visible.image.width()) + "\\pich" +
                QByteArray::number(visible.image.height()) + "\\picwgoal" + twips(visible.place.width()) +
                "\\pichgoal" + twips(visible.place.height()) + "\n" + hexLines(png) + "}}}";
    m_shapes += "}}\n";
}

void RtfPage::addMemo(const MemoObject& memo)
{
    // Both tables are indexed by the enum's integer value, so their order must follow that of
    // HAlign and VAlign.
    static constexpr const char* kAlign[] = {"\\ql", "\\qc", "\\qr"};
    static constexpr const char* kAnchor[] = {"0", "1", "2"}; // top, middle, bottom
    m_shapes += beginShape(memo.rect(), 202);
    if (memo.backgroundColor().alpha() > 0)
        m_shapes += property("fFilled", "1") + property("fillColor", shapeColor(memo.backgroundColor()));
    else
        m_shapes += property("fFilled", "0");
    m_shapes += property("dxTextLeft", emu(memo.gapX())) + property("dyTextTop", emu(memo.gapY())) +
                property("dxTextRight", emu(memo.gapX())) + property("dyTextBottom", "0");
    m_shapes += property("anchorText", kAnchor[int(memo.vAlign())]);
    // Fitting is switched off so that the box keeps the memo's size however long the text is.
    m_shapes += property("WrapText", memo.wordWrap() ? "0" : "2") + property("fFitShapeToText", "0");
    // \plain resets the character format, so font, size and colour have to follow it. \fs counts
    // half points: 10.5 pt is written as 21. The space after the \cf number ends the keyword and
    // is not part of the text.
    m_shapes += "{\\shptxt \\pard\\plain" + QByteArray(kAlign[int(memo.hAlign())]) + "\\f" +
                QByteArray::number(fontIndex(memo.fontFamily())) + "\\fs" +
                QByteArray::number(qRound(memo.fontSizePt() * 2)) + "\\cf" +
                QByteArray::number(colorIndex(memo.textColor())) + ' ' + rtfText(memo.text()) + "\\par}";
    m_shapes += "}}\n";
}

// A family's position in the list is its \f number. Entries are only appended, so numbers already
// written into shapes stay valid.
int RtfPage::fontIndex(const QString& family)
{
    if (!m_fonts.contains(family))
        m_fonts.append(family);
    return int(m_fonts.indexOf(family));
}

int RtfPage::colorIndex(const QColor& color)
{
    for (std::size_t i = 0; i < m_colors.size(); ++i) {
        // rgb() leaves out transparency, which the colour table cannot hold, so colours differing
        // only in alpha share an entry.
        if (m_colors[i].rgb() == color.rgb())
            return int(i) + 1; // entry 0 is the automatic colour
    }
    m_colors.push_back(color);
    return int(m_colors.size());
}

QByteArray RtfPage::fontTable() const
{
    QByteArray table = "{\\fonttbl";
    // A page without memos names no font, yet the header and the carrying paragraph refer to font
    // 0, so one entry must exist.
    const QStringList fonts = m_fonts.isEmpty() ? QStringList{QStringLiteral("Arial")} : m_fonts;
    for (int i = 0; i < fonts.size(); ++i)
        table += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset0 " + rtfText(fonts[i]) + ";}";
    return table + "}\n";
}

QByteArray RtfPage::colorTable() const
{
    // The lone semicolon is the empty entry 0, which is why colorIndex counts from 1.
    QByteArray table = "{\\colortbl;";
    for (const QColor& c : m_colors) {
        table += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue" +
                 QByteArray::number(c.blue()) + ';';
    }
    return table + "}\n";
}

} // namespace

QByteArray rtfDocument(const Page& page, const ExportProgress& progress)
{
    // The pictures are the slow part: each is encoded once, all of them side by side.
    std::vector<VisiblePicture> visible;
    std::vector<QImage> images;
    for (const auto& object : page.objects()) {
        if (const auto* picture = dynamic_cast<const PictureObject*>(object.get())) {
            visible.push_back(visiblePicture(*picture));
            // A null image is added too, so that the three lists stay in step: entry i of visible,
            // images and pngs belongs to the i-th picture on the page.
            images.push_back(visible.back().image);
        }
    }
    const std::vector<QByteArray> pngs = encodePngs(images);

    const int pictures = int(visible.size());
    int done = 0;
    RtfPage content(page);
    for (const auto& object : page.objects()) {
        if (const auto* picture = dynamic_cast<const PictureObject*>(object.get())) {
            // `done` counts pictures, not objects, and so serves as the index into both lists. It
            // must rise once for each picture, shown or not.
            content.addPicture(*picture, visible[std::size_t(done)], pngs[std::size_t(done)]);
            if (progress)
                progress(done + 1, pictures);
            ++done;
        } else if (const auto* memo = dynamic_cast<const MemoObject*>(object.get()))
            content.addMemo(*memo);
    }

    // A4, 210 by 297 mm, gives 11906 by 16838 twips.
    const QByteArray width = QByteArray::number(qint64(std::llround(unitsToTwips(mmToUnits(page.paperWidthMm())))));
    const QByteArray height = QByteArray::number(qint64(std::llround(unitsToTwips(mmToUnits(page.paperHeightMm())))));
    // The sizes are written as they are, not swapped; the flag only adds the orientation keywords.
    // Square paper counts as portrait.
    const bool landscape = page.paperWidthMm() > page.paperHeightMm();

    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n";
    rtf += content.fontTable();
    rtf += content.colorTable();
    rtf += "{\\*\\generator Framebooth;}\n";
    rtf += "\\paperw" + width + "\\paperh" + height + "\\margl0\\margr0\\margt0\\margb0" +
           (landscape ? "\\landscape" : "") + "\\viewkind1\n";
    // The section repeats the document's size, margins and orientation in its own keywords.
    rtf += "\\sectd\\pgwsxn" + width + "\\pghsxn" + height + "\\marglsxn0\\margrsxn0\\margtsxn0\\margbsxn0" +
           (landscape ? "\\lndscpsxn" : "") + "\n";
    // One tiny paragraph at the top of the page carries the shapes; it must not push onto a second page.
    rtf += "\\pard\\plain\\sl20\\slmult0\\f0\\fs2\n";
    rtf += content.shapes();
    rtf += "\\par\n}\n";
    return rtf;
}

bool exportRtf(const Page& page, const QString& path, QString* errorText, const ExportProgress& progress)
{
    return saveFile(path, rtfDocument(page, progress), errorText);
}

} // namespace report
