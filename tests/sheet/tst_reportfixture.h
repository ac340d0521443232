#pragma once

#include "sheet/report/previewwindow.h"
#include "sheet/report/report.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>

#include <array>
#include <functional>

// The sheet as printing it lays it out: the stored template with the eleven picture objects moved to
// their page places and given pictures, some of them shots and the others the slot placeholders.
namespace sheetfixture {

struct Slot
{
    const char* object; // name of the picture object
    long double left, top, width, height;
    QSize slotSize;    // size of the slot on the panel, the size of its placeholder picture
    QColor shotColour; // the colour of the shot in this slot; invalid for a placeholder
};

const std::array<Slot, 11>& sheetSlots();

// Where the picture of a slot lands: a shot keeps its 4:3 shape from the top-left corner, a
// placeholder has its object's shape and fills it.
QRectF pictureRect(const Slot& slot);

QImage shot(const QColor& colour);
// White inside a dotted #00FF00 outline (every other pixel), the slot number at (10, 10).
QImage placeholder(int number, const QSize& size);

// Loads the stored template into `report` and maps the slots onto it.
void loadSheet(report::Report& report);

// Runs report.showReport(); `inspect` is called with the open window, which is closed afterwards.
// A window left open by a failing test is closed after a few seconds instead of hanging the run.
void showAndInspect(report::Report& report, const std::function<void(report::PreviewWindow&)>& inspect);

// Pixel probes on a page picture of `dpi`, over a rectangle in report units.
QColor averageColour(const QImage& page, const QRectF& units, int dpi);
qreal fraction(const QImage& page, const QRectF& units, int dpi, const std::function<bool(QRgb)>& test);
bool isGreen(QRgb pixel);
bool isDark(QRgb pixel);
int colourDistance(const QColor& a, const QColor& b);

} // namespace sheetfixture
