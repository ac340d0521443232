/*
 * Gives report tests a known page and the means to measure it. One table of places drives both
 * sides: loadSheet moves and fills the template's picture objects from it, and pictureRect works
 * out from the same entry where the picture must be found. showAndInspect lends the caller the
 * preview window while it is open. The probes turn a rectangle in report units, 96 to the inch,
 * into page pixels and average or count them; isGreen and isDark are tests to hand to fraction.
 */
#include "tst_reportfixture.h"

#include "sheet/report/pictureobject.h"
#include "sheet/report/previewwindow.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace sheetfixture {

namespace {

const QSize kSmallSlot(150, 120);
const QSize kLargeSlot(225, 168);

} // namespace

// Rows start 102 units apart but the small objects are 108 high, so a placeholder reaches 6 units
// into the row below. A shot scaled into 135 x 108 is 101.25 high and ends before it.
const std::array<Slot, 11>& sheetSlots()
{
    static const std::array<Slot, 11> table{{
        {"Picture1", 19, 20.2L, 135, 108, kSmallSlot, QColor(0xC0, 0x20, 0x40)},
        {"Picture2", 154, 20.2L, 135, 108, kSmallSlot, {}},
        {"Picture3", 289, 20.2L, 135, 108, kSmallSlot, {}},
        {"Picture4", 19, 122.2L, 135, 108, kSmallSlot, {}},
        {"Picture5", 154, 122.2L, 135, 108, kSmallSlot, QColor(0x20, 0x40, 0xC0)},
        {"Picture6", 289, 122.2L, 135, 108, kSmallSlot, {}},
        {"Picture7", 19, 224.2L, 135, 108, kSmallSlot, {}},
        {"Picture8", 154, 224.2L, 135, 108, kSmallSlot, QColor(0x80, 0x30, 0x90)},
        {"Picture9", 289, 224.2L, 135, 108, kSmallSlot, {}},
        {"Picture10", 19, 326.2L, 202.5L, 151.2L, kLargeSlot, QColor(0xE0, 0x80, 0x20)},
        {"Picture11", 221.5L, 326.2L, 202.5L, 151.2L, kLargeSlot, {}},
    }};
    return table;
}

QRectF pictureRect(const Slot& slot)
{
    const qreal left = double(slot.left);
    const qreal top = double(slot.top);
    const qreal width = double(slot.width);
    const qreal height = double(slot.height);
    if (!slot.shotColour.isValid())
        return QRectF(left, top, width, height);
    // The tighter side sets the scale: 135 / 240 = 0.5625 against 108 / 180 = 0.6 gives 135 x
    // 101.25. The 240 x 180 here must match the size shot() makes.
    const qreal scale = std::min(width / 240, height / 180);
    return QRectF(left, top, 240 * scale, 180 * scale);
}

QImage shot(const QColor& colour)
{
    QImage image(240, 180, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

QImage placeholder(int number, const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QRgb green = qRgb(0, 0xFF, 0);
    for (int x = 0; x < size.width(); x += 2) {
        image.setPixel(x, 0, green);
        image.setPixel(x, size.height() - 1, green);
    }
    for (int y = 0; y < size.height(); y += 2) {
        image.setPixel(0, y, green);
        image.setPixel(size.width() - 1, y, green);
    }
    QPainter painter(&image);
    painter.setPen(Qt::black);
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    painter.drawText(QRect(10, 10, 40, 14), Qt::AlignLeft | Qt::AlignTop, QString::number(number));
    return image;
}

void loadSheet(report::Report& report)
{
    QFile stored(QStringLiteral(":/sheet/sheetreport.json"));
    if (!stored.open(QIODevice::ReadOnly))
        qFatal("the stored sheet template is missing");
    report.loadTemplate(stored.readAll());
    int number = 1;
    for (const Slot& slot : sheetSlots()) {
        auto* picture = report.findObject<report::PictureObject>(QLatin1String(slot.object));
        if (!picture)
            qFatal("no picture object %s", slot.object);
        picture->setGeometry(slot.left, slot.top, slot.width, slot.height);
        picture->setPicture(slot.shotColour.isValid() ? shot(slot.shotColour) : placeholder(number, slot.slotSize));
        // Shots use up a number too, so the placeholder in Picture2 shows 2 although Picture1
        // holds a shot.
        ++number;
    }
}

void showAndInspect(report::Report& report, const std::function<void(report::PreviewWindow&)>& inspect)
{
    QPointer<QWidget> open;
    // The hook refers to locals and to `inspect`, so it is cleared below before they go out of
    // scope.
    report::PreviewWindow::setShownHook([&](report::PreviewWindow& window) {
        open = &window;
        inspect(window);
        window.close();
    });
    // Only for a preview that never shows: a cap that a machine with every core busy cannot reach.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    guard.start(60000);
    report.showReport();
    report::PreviewWindow::setShownHook({});
}

namespace {

// Device pixels whose centres lie inside the rectangle given in report units.
template <typename Visit> void forPixels(const QImage& page, const QRectF& units, int dpi, Visit visit)
{
    const qreal scale = dpi / 96.0;
    // Pixel i has its centre at i + 0.5. At 96 dpi a span from 19 to 154 gives ceil(18.5) = 19 to
    // floor(153.5) = 153, which is 135 pixels. A rectangle off the page gives none.
    const int x0 = std::max(0, int(std::ceil(units.left() * scale - 0.5)));
    const int x1 = std::min(page.width() - 1, int(std::floor(units.right() * scale - 0.5)));
    const int y0 = std::max(0, int(std::ceil(units.top() * scale - 0.5)));
    const int y1 = std::min(page.height() - 1, int(std::floor(units.bottom() * scale - 0.5)));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x)
            visit(page.pixel(x, y));
    }
}

} // namespace

QColor averageColour(const QImage& page, const QRectF& units, int dpi)
{
    qint64 r = 0, g = 0, b = 0, n = 0;
    forPixels(page, units, dpi, [&](QRgb p) {
        r += qRed(p);
        g += qGreen(p);
        b += qBlue(p);
        ++n;
    });
    // With no pixel sampled the result is an invalid colour, not black.
    if (n == 0)
        return {};
    return QColor(int(r / n), int(g / n), int(b / n));
}

qreal fraction(const QImage& page, const QRectF& units, int dpi, const std::function<bool(QRgb)>& test)
{
    qint64 hits = 0, n = 0;
    forPixels(page, units, dpi, [&](QRgb p) {
        hits += test(p) ? 1 : 0;
        ++n;
    });
    // An area without pixels also gives 0, so a zero alone does not show that anything was
    // sampled.
    return n ? qreal(hits) / n : 0;
}

bool isGreen(QRgb pixel)
{
    // The limits still accept green mixed half with white, about (127, 255, 127); white itself
    // fails on red and blue.
    return qGreen(pixel) > 150 && qRed(pixel) < 150 && qBlue(pixel) < 150;
}

bool isDark(QRgb pixel)
{
    // Pure #00FF00 has a qGray of 127, so it counts as dark too.
    return qGray(pixel) < 128;
}

int colourDistance(const QColor& a, const QColor& b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

} // namespace sheetfixture
