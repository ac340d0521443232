/*
 * Turns a template's JSON text into a ReportTemplate and stops at the first problem by throwing
 * fw::Error through fail(). The typed readers share one rule: an absent key gives the fallback, a
 * value of the wrong type throws. Most fallbacks are read from the freshly made object itself, so
 * the defaults are kept in those classes and not here. The result is built in a local value, so a
 * failure hands the caller nothing half read; Report::loadTemplate relies on this to keep its old
 * report.
 */
#include "sheet/report/templatereader.h"

#include "sheet/report/memoobject.h"
#include "sheet/report/pictureobject.h"
#include "shell/framework/files/error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <array>
#include <utility>

namespace report {

namespace {

// Being [[noreturn]], it can end a function that returns a value, as in choice().
[[noreturn]] void fail(const QString& what)
{
    throw fw::Error(QStringLiteral("The report template is not valid: %1.").arg(what));
}

// Only an absent key counts as undefined: "left": null is present and throws. JSON numbers arrive
// as double, so a value from the template has no more precision than that, whatever the return
// type.
long double number(const QJsonObject& json, const char* key, long double fallback)
{
    const QJsonValue value = json.value(QLatin1String(key));
    if (value.isUndefined())
        return fallback;
    if (!value.isDouble())
        fail(QStringLiteral("\"%1\" is not a number").arg(QLatin1String(key)));
    return value.toDouble();
}

QString string(const QJsonObject& json, const char* key, const QString& fallback = {})
{
    const QJsonValue value = json.value(QLatin1String(key));
    if (value.isUndefined())
        return fallback;
    if (!value.isString())
        fail(QStringLiteral("\"%1\" is not a text").arg(QLatin1String(key)));
    return value.toString();
}

bool boolean(const QJsonObject& json, const char* key, bool fallback)
{
    const QJsonValue value = json.value(QLatin1String(key));
    if (value.isUndefined())
        return fallback;
    if (!value.isBool())
        fail(QStringLiteral("\"%1\" is not true or false").arg(QLatin1String(key)));
    return value.toBool();
}

// An empty text counts as absent. QColor reads names as well as hex forms, in which eight digits
// start with alpha: "#80FF0000" is half-transparent red.
QColor color(const QJsonObject& json, const char* key, const QColor& fallback)
{
    const QString text = string(json, key);
    if (text.isEmpty())
        return fallback;
    const QColor result = QColor::fromString(text);
    if (!result.isValid())
        fail(QStringLiteral("\"%1\" is not a colour: %2").arg(QLatin1String(key), text));
    return result;
}

// The value named by `text`, or `fallback` when the text is empty.
template <typename Enum, std::size_t N>
Enum choice(const QString& text, const char* key, Enum fallback,
            const std::array<std::pair<const char*, Enum>, N>& names)
{
    if (text.isEmpty())
        return fallback;
    // The comparison is exact, case included: "left" is found, "Left" is refused.
    for (const auto& [name, value] : names) {
        if (text == QLatin1String(name))
            return value;
    }
    fail(QStringLiteral("\"%1\" has an unknown value: %2").arg(QLatin1String(key), text));
}

PreviewOptions readPreview(const QJsonObject& json)
{
    // The tools a template may name; this engine has no loading, saving, search, outline, page setup,
    // tools menu, designer or page navigator, and offers nothing for them.
    static constexpr std::array<std::pair<const char*, PreviewButtons>, 11> kButtons{{
        {"print", PreviewButton::Print},
        {"load", {}},
        {"save", {}},
        {"export", PreviewButton::Export},
        {"zoom", PreviewButton::Zoom},
        {"find", {}},
        {"outline", {}},
        {"pageSetup", {}},
        {"tools", {}},
        {"edit", {}},
        {"navigator", {}},
    }};
    // Starts from the defaults of PreviewOptions. A template without "preview" arrives here as an
    // empty object and keeps them all.
    PreviewOptions options;
    options.maximized = boolean(json, "maximized", options.maximized);
    options.zoom = double(number(json, "zoom", options.zoom));
    if (options.zoom <= 0)
        fail(QStringLiteral("the preview zoom must be positive"));
    // An absent list keeps the default buttons, an empty one offers none. The flags are cleared
    // first so that only named tools remain: "print" and "find" together leave just Print, as
    // "find" is known but maps to no flag.
    if (json.contains(QLatin1String("buttons"))) {
        options.buttons = {};
        for (const QJsonValue& button : json.value(QLatin1String("buttons")).toArray()) {
            // The empty name has to be caught here, because choice() would take it as absent and
            // let it pass.
            if (!button.isString() || button.toString().isEmpty())
                fail(QStringLiteral("a preview button is not a name"));
            options.buttons |= choice(button.toString(), "buttons", PreviewButtons(), kButtons);
        }
    }
    return options;
}

// An absent coordinate or size is 0, not the object's current value.
void readGeometry(const QJsonObject& json, ReportObject& object)
{
    object.setGeometry(number(json, "left", 0), number(json, "top", 0), number(json, "width", 0),
                       number(json, "height", 0));
}

std::unique_ptr<ReportObject> readPicture(const QJsonObject& json, const QString& name)
{
    // Only the place and the display options come from the template; no image is read.
    auto picture = std::make_unique<PictureObject>(name);
    readGeometry(json, *picture);
    picture->setStretched(boolean(json, "stretched", picture->stretched()));
    picture->setKeepAspectRatio(boolean(json, "keepAspectRatio", picture->keepAspectRatio()));
    picture->setCentered(boolean(json, "centered", picture->centered()));
    picture->setBackgroundColor(color(json, "color", picture->backgroundColor()));
    return picture;
}

std::unique_ptr<ReportObject> readMemo(const QJsonObject& json, const QString& name)
{
    static constexpr std::array<std::pair<const char*, MemoObject::HAlign>, 3> kHAlign{{
        {"left", MemoObject::HAlign::Left},
        {"center", MemoObject::HAlign::Center},
        {"right", MemoObject::HAlign::Right},
    }};
    static constexpr std::array<std::pair<const char*, MemoObject::VAlign>, 3> kVAlign{{
        {"top", MemoObject::VAlign::Top},
        {"center", MemoObject::VAlign::Center},
        {"bottom", MemoObject::VAlign::Bottom},
    }};
    auto memo = std::make_unique<MemoObject>(name);
    readGeometry(json, *memo);
    memo->setText(string(json, "text"));
    // Without a "font" entry this is an empty object, so the family, size and colour below all
    // fall back to the memo's own.
    const QJsonObject font = json.value(QLatin1String("font")).toObject();
    memo->setFontFamily(string(font, "name", memo->fontFamily()));
    memo->setFontSizePt(double(number(font, "size", memo->fontSizePt())));
    // Checked on the memo after setting, so the value tested is the one that will be used, whether
    // read or default.
    if (memo->fontSizePt() <= 0)
        fail(QStringLiteral("the font size of %1 must be positive").arg(name));
    // There are two "color" keys: the one inside "font" is the text's, the one on the memo itself,
    // read below, is the background's.
    memo->setTextColor(color(font, "color", memo->textColor()));
    // An absent key reads as an empty text, which choice() answers with the memo's present
    // alignment.
    memo->setHAlign(choice(string(json, "hAlign"), "hAlign", memo->hAlign(), kHAlign));
    memo->setVAlign(choice(string(json, "vAlign"), "vAlign", memo->vAlign(), kVAlign));
    memo->setWordWrap(boolean(json, "wordWrap", memo->wordWrap()));
    memo->setBackgroundColor(color(json, "color", memo->backgroundColor()));
    memo->setGaps(double(number(json, "gapX", memo->gapX())), double(number(json, "gapY", memo->gapY())));
    return memo;
}

Page readPage(const QJsonObject& json)
{
    Page page(string(json, "name", QStringLiteral("Page1")));
    // Paper sizes are in millimetres, while object geometry is in report units. Either side may be
    // left out and then keeps the page's default.
    page.setPaperSize(number(json, "paperWidth", page.paperWidthMm()),
                      number(json, "paperHeight", page.paperHeightMm()));
    if (page.paperWidthMm() <= 0 || page.paperHeightMm() <= 0)
        fail(QStringLiteral("the paper size must be positive"));
    const QJsonObject margins = json.value(QLatin1String("margins")).toObject();
    // All four margins are set together and a missing one becomes 0: a template that names only
    // "left" has none on the other sides.
    page.setMarginsMm(QMarginsF(double(number(margins, "left", 0)), double(number(margins, "top", 0)),
                                double(number(margins, "right", 0)), double(number(margins, "bottom", 0))));

    for (const QJsonValue& value : json.value(QLatin1String("objects")).toArray()) {
        const QJsonObject object = value.toObject();
        const QString name = string(object, "name");
        if (name.isEmpty())
            fail(QStringLiteral("an object has no name"));
        // Names compare without regard to case, so "Photo" and "photo" clash. Checking before the
        // object is added keeps every later lookup by name unambiguous.
        if (page.findObject(name))
            fail(QStringLiteral("the name %1 is used twice").arg(name));
        const QString type = string(object, "type");
        if (type == QLatin1String("picture"))
            page.addObject(readPicture(object, name));
        else if (type == QLatin1String("memo"))
            page.addObject(readMemo(object, name));
        else
            fail(QStringLiteral("%1 has an unknown type \"%2\"").arg(name, type));
    }
    return page;
}

} // namespace

ReportTemplate readTemplate(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // A null document means the text could not be parsed; the offset tells where parsing stopped.
    // Valid JSON with an array at the top gets past this and is refused by the next check.
    if (document.isNull())
        fail(QStringLiteral("%1 at offset %2").arg(error.errorString()).arg(error.offset));
    if (!document.isObject())
        fail(QStringLiteral("the text is not a JSON object"));
    const QJsonObject root = document.object();

    ReportTemplate result;
    result.name = string(root, "name");
    result.settings.printer = string(root, "printer", result.settings.printer);
    result.settings.preview = readPreview(root.value(QLatin1String("preview")).toObject());

    const QJsonArray pages = root.value(QLatin1String("pages")).toArray();
    // A missing "pages", or one that is not an array, reads as an empty array and is reported as
    // holding 0 pages.
    if (pages.size() != 1)
        fail(QStringLiteral("a report holds exactly one page, this one holds %1").arg(pages.size()));
    result.page = readPage(pages.first().toObject());
    return result;
}

} // namespace report
