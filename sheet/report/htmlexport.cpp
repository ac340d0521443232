/*
 * Turns a page into one HTML string and hands it to saveFile. htmlDocument writes the head with
 * the shared style classes, then walks the page's objects twice: first to gather the pictures,
 * which are encoded together, then to write an element for each picture or memo. The second walk
 * follows drawing order, so a later element covers an earlier one as on the page. Encoded pictures
 * are matched to their objects by position alone, so both walks must select the same objects in
 * the same order.
 */
#include "sheet/report/htmlexport.h"

#include "sheet/report/units.h"

#include "sheet/report/memoobject.h"
#include "sheet/report/page.h"
#include "sheet/report/pictureobject.h"
#include "sheet/report/pngencoding.h"
#include "sheet/report/savefile.h"

#include <vector>

namespace report {

namespace {

QByteArray px(long double value)
{
    return decimalText(value, 4) + "px";
}

QByteArray cssColor(const QColor& color)
{
    // HexRgb drops the alpha channel, so without this case Qt::transparent would come out as
    // #000000, a black box.
    if (color.alpha() == 0)
        return "transparent";
    return color.name(QColor::HexRgb).toLatin1();
}

QByteArray escaped(const QString& text)
{
    // toHtmlEscaped covers <, >, & and the double quote; with the apostrophe replaced too, the
    // result fits element text and attribute values in either kind of quote.
    return text.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&#39;")).toUtf8();
}

QByteArray box(const QPointF& origin, const ReportObject& object)
{
    // Object coordinates count from the content origin, but the page box starts at the paper's
    // corner. With an origin of 20, an object whose left is 10 lands 30 pixels from the paper's
    // edge.
    return "left:" + px(origin.x() + object.left()) + ";top:" + px(origin.y() + object.top()) +
           ";width:" + px(object.width()) + ";height:" + px(object.height());
}

// `png` is the object's picture as a PNG file.
QByteArray pictureElement(const QPointF& origin, const PictureObject& picture, const QByteArray& png)
{
    QByteArray html = "<div class=\"obj picture\" id=\"" + escaped(picture.name()) + "\" style=\"" +
                      box(origin, picture) + ";background:" + cssColor(picture.backgroundColor()) + "\">";
    // A null picture still gets its background box, only without an image in it.
    if (!picture.picture().isNull()) {
        // pictureRect() shares the object's coordinate system, while the img is positioned against
        // the enclosing div; subtracting the object's corner converts one to the other.
        const QRectF at = picture.pictureRect();
        html += "<img alt=\"\" style=\"left:" + px(at.left() - picture.left()) +
                ";top:" + px(at.top() - picture.top()) + ";width:" + px(at.width()) + ";height:" + px(at.height()) +
                "\" src=\"data:image/png;base64," + png.toBase64() + "\"/>";
    }
    return html + "</div>\n";
}

QByteArray memoElement(const QPointF& origin, const MemoObject& memo)
{
    // Both tables are indexed by the enum's integer value, so their order must follow HAlign and
    // VAlign in MemoObject.
    static constexpr const char* kAlign[] = {"left", "center", "right"};
    static constexpr const char* kJustify[] = {"flex-start", "center", "flex-end"};
    QString text = memo.text();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QByteArray lines;
    const QStringList parts = text.split(QLatin1Char('\n'));
    // Escaping happens after the split, so the breaks stay markup. Empty parts are kept: "a\n\nb"
    // becomes a<br/><br/>b.
    for (qsizetype i = 0; i < parts.size(); ++i)
        lines += (i ? "<br/>" : "") + escaped(parts[i]);
    // The memo is a flex column, so justify-content does the vertical alignment. The inner div
    // makes all lines a single flex item that moves as one block.
    return "<div class=\"obj memo\" id=\"" + escaped(memo.name()) + "\" style=\"" + box(origin, memo) +
           ";background:" + cssColor(memo.backgroundColor()) + ";padding:" + px(memo.gapY()) + ' ' + px(memo.gapX()) +
           " 0 " + px(memo.gapX()) + ";justify-content:" + kJustify[int(memo.vAlign())] + ";font-family:'" +
           escaped(memo.fontFamily()) +
           "','Liberation Sans',Helvetica,sans-serif;font-size:" + QByteArray::number(memo.fontSizePt()) +
           "pt;color:" + cssColor(memo.textColor()) + ";text-align:" + kAlign[int(memo.hAlign())] +
           ";white-space:" + (memo.wordWrap() ? "normal" : "nowrap") + "\"><div>" + lines + "</div></div>\n";
}

} // namespace

QByteArray htmlDocument(const Page& page)
{
    // The paper goes out in millimetres and the objects in pixels; the two agree because CSS fixes
    // 96 pixels to the inch, which makes 210 mm about 793.7 pixels.
    const QByteArray width = QByteArray::number(double(page.paperWidthMm())) + "mm";
    const QByteArray height = QByteArray::number(double(page.paperHeightMm())) + "mm";
    QByteArray html = "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\">\n<head>\n"
                      "<meta charset=\"utf-8\"/>\n<title>" +
                      escaped(page.name()) +
                      "</title>\n<style>\n"
                      "body{margin:0;padding:16px 0;background:#808080}\n"
                      ".page{position:relative;margin:0 auto;width:" +
                      width + ";height:" + height +
                      ";background:#fff;overflow:hidden}\n"
                      ".obj{position:absolute;box-sizing:border-box;margin:0}\n"
                      ".picture{overflow:hidden}\n"
                      ".picture img{position:absolute;display:block}\n"
                      ".memo{display:flex;flex-direction:column;line-height:normal}\n"
                      "@page{size:" +
                      width + ' ' + height +
                      ";margin:0}\n"
                      "@media print{body{padding:0;background:none}}\n"
                      "</style>\n</head>\n<body>\n<div class=\"page\">\n";
    // The pictures are the slow part: each is encoded once, all of them side by side.
    std::vector<QImage> pictures;
    for (const auto& object : page.objects()) {
        if (const auto* picture = dynamic_cast<const PictureObject*>(object.get()))
            pictures.push_back(picture->picture());
    }
    // Null pictures are passed along as well, so that pngs[i] still belongs to the i-th picture
    // object.
    const std::vector<QByteArray> pngs = encodePngs(pictures);
    std::size_t next = 0;
    const QPointF origin = page.contentOrigin();
    for (const auto& object : page.objects()) {
        // `next` advances for pictures only. An object that is neither a picture nor a memo yields
        // no element.
        if (const auto* picture = dynamic_cast<const PictureObject*>(object.get()))
            html += pictureElement(origin, *picture, pngs[next++]);
        else if (const auto* memo = dynamic_cast<const MemoObject*>(object.get()))
            html += memoElement(origin, *memo);
    }
    html += "</div>\n</body>\n</html>\n";
    return html;
}

bool exportHtml(const Page& page, const QString& path, QString* errorText)
{
    return saveFile(path, htmlDocument(page), errorText);
}

} // namespace report
