// Times the report engine on the sheet page: opening the preview until it is shown and painted, and
// each export (PDF, JPEG and BMP at 300 dpi, RTF, HTML) with 0, 1, 4 and 11 of the eleven slots
// holding a shot and the others their placeholder, as printing lays them out. Prints, per format, the
// full sheet's median, fastest and slowest of repeated runs in milliseconds beside its target, and
// the cost of each filled slot (the slope of the medians over the filled counts). Run under an X
// server (tests/xvfb-run-test.sh).
#include "sheet/report/exportformat.h"
#include "sheet/report/pictureobject.h"
#include "sheet/report/previewwindow.h"
#include "sheet/report/report.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRuns = 21;
constexpr int kFilledCounts[] = {0, 1, 4, 11};

// A camera-like shot: smooth gradients with sensor noise, which compresses the way a photo does.
QImage shot(quint32 seed)
{
    QImage image(240, 180, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int noise = int(random.bounded(24u)) - 12;
            line[x] = qRgb(std::clamp(x + noise, 0, 255), std::clamp(y + 40 + noise, 0, 255),
                           std::clamp(int(seed * 20) + noise, 0, 255));
        }
    }
    return image;
}

// An unfilled slot as the panel draws it: white inside a dotted green outline, its number at (10, 10).
QImage placeholder(int number, const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(QColor(0x00, 0xFF, 0x00), 1, Qt::DotLine));
    painter.drawRect(0, 0, size.width() - 1, size.height() - 1);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(10, 10 + painter.fontMetrics().ascent()), QString::number(number));
    return image;
}

// The stored template with the eleven picture objects where printing puts them; the first `filled`
// slots hold a camera-like shot each, the others their placeholder.
void loadSheet(report::Report& report, int filled)
{
    const struct
    {
        const char* object;
        long double left, top, width, height;
        QSize slot; // the slot on the panel, the placeholder's size
    } places[] = {
        {"Picture1", 19, 20.2L, 135, 108, {150, 120}},
        {"Picture2", 154, 20.2L, 135, 108, {150, 120}},
        {"Picture3", 289, 20.2L, 135, 108, {150, 120}},
        {"Picture4", 19, 122.2L, 135, 108, {150, 120}},
        {"Picture5", 154, 122.2L, 135, 108, {150, 120}},
        {"Picture6", 289, 122.2L, 135, 108, {150, 120}},
        {"Picture7", 19, 224.2L, 135, 108, {150, 120}},
        {"Picture8", 154, 224.2L, 135, 108, {150, 120}},
        {"Picture9", 289, 224.2L, 135, 108, {150, 120}},
        {"Picture10", 19, 326.2L, 202.5L, 151.2L, {225, 168}},
        {"Picture11", 221.5L, 326.2L, 202.5L, 151.2L, {225, 168}},
    };
    QFile stored(QStringLiteral(":/sheet/sheetreport.json"));
    if (!stored.open(QIODevice::ReadOnly))
        qFatal("the stored sheet template is missing");
    report.loadTemplate(stored.readAll());
    int number = 0;
    for (const auto& slot : places) {
        auto* picture = report.findObject<report::PictureObject>(QLatin1String(slot.object));
        if (!picture)
            qFatal("no picture object %s", slot.object);
        picture->setGeometry(slot.left, slot.top, slot.width, slot.height);
        picture->setPicture(number < filled ? shot(quint32(number)) : placeholder(number + 1, slot.slot));
        ++number;
    }
}

struct Timing
{
    double median, min, max;
};

template <typename Run> Timing measure(Run run)
{
    std::vector<double> times;
    run(); // the first run in a process pays for loading fonts and plugins; it is left out
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.front(), times.back()};
}

// The least-squares slope of y over x.
double slope(const std::vector<double>& x, const std::vector<double>& y)
{
    double mx = 0, my = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        mx += x[i];
        my += y[i];
    }
    mx /= double(x.size());
    my /= double(y.size());
    double sxy = 0, sxx = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        sxy += (x[i] - mx) * (y[i] - my);
        sxx += (x[i] - mx) * (x[i] - mx);
    }
    return sxy / sxx;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;

    // Preview of the full sheet: from the call until the window is up and its page painted.
    {
        report::Report report;
        loadSheet(report, 11);
        QElapsedTimer firstOpen;
        firstOpen.start();
        double firstMs = 0;
        report::PreviewWindow::setShownHook([&](report::PreviewWindow& window) {
            window.repaint();
            firstMs = firstOpen.nsecsElapsed() / 1e6;
            window.close();
        });
        report.showReport();
        std::printf("%-22s %8.2f ms\n", "preview open (first)", firstMs);
        report::PreviewWindow::setShownHook([](report::PreviewWindow& window) {
            window.repaint();
            window.close();
        });
        const Timing open = measure([&] { report.showReport(); });
        report::PreviewWindow::setShownHook({});
        std::printf("%-22s median %8.2f ms   min %8.2f   max %8.2f   (target <= 300 ms, %d runs)\n", "preview open",
                    open.median, open.min, open.max, kRuns);
    }

    // One prepared page per count of filled slots.
    std::vector<std::unique_ptr<report::Report>> sheets;
    for (int filled : kFilledCounts) {
        sheets.push_back(std::make_unique<report::Report>());
        loadSheet(*sheets.back(), filled);
        sheets.back()->prepareReport();
    }

    const struct
    {
        report::ExportFormat format;
        const char* name;
        double targetMs; // for the full sheet
    } exports[] = {
        {report::ExportFormat::Pdf, "export PDF", 30},
        {report::ExportFormat::Jpeg, "export JPEG 300 dpi", 30}, // as it was
        {report::ExportFormat::Bmp, "export BMP 300 dpi", 40},   // as it was
        {report::ExportFormat::Rtf, "export RTF", 30},
        {report::ExportFormat::Html, "export HTML", 30},
    };
    std::printf("\nExports, %d runs each; the full sheet has all 11 slots filled.\n", kRuns);
    std::printf("%-22s %10s %10s %10s %10s %12s %12s  %s\n", "", "0 filled", "1 filled", "4 filled", "11 filled",
                "per slot", "bytes (11)", "full sheet");
    for (const auto& e : exports) {
        const QString path = dir.filePath(QStringLiteral("sheet.") + report::exportFormatInfo(e.format).suffix);
        std::vector<double> counts;
        std::vector<double> medians;
        Timing full{};
        for (std::size_t i = 0; i < sheets.size(); ++i) {
            const report::Page& page = *sheets[i]->preparedPage();
            const Timing t = measure([&] {
                QString error;
                if (!report::exportPage(e.format, page, path, &error))
                    qFatal("%s", qPrintable(error));
            });
            counts.push_back(kFilledCounts[i]);
            medians.push_back(t.median);
            full = t;
        }
        std::printf("%-22s %7.2f ms %7.2f ms %7.2f ms %7.2f ms %7.2f ms/slot %12lld  min %.2f max %.2f, "
                    "target <= %.0f ms: %s\n",
                    e.name, medians[0], medians[1], medians[2], medians[3], slope(counts, medians),
                    static_cast<long long>(QFile(path).size()), full.min, full.max, e.targetMs,
                    full.median <= e.targetMs ? "met" : "MISSED");
    }
    return 0;
}
