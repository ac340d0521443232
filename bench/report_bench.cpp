// Times the report engine on the full sheet page: opening the preview until it is shown and painted,
// and each export (PDF, JPEG and BMP at 300 dpi, RTF, HTML). Prints the median, fastest and
// slowest of repeated runs in milliseconds. Run under an X server (tests/xvfb-run-test.sh).
#include "sheet/report/exportformat.h"
#include "sheet/report/pictureobject.h"
#include "sheet/report/previewwindow.h"
#include "sheet/report/report.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRuns = 21;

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

// The stored template with the eleven picture objects where printing puts them, every slot holding
// a camera-like shot of its own: the full sheet, the largest page the exports ever write, with
// pictures that compress the way real photos compress.
void loadSheet(report::Report& report)
{
    const struct
    {
        const char* object;
        long double left, top, width, height;
    } places[] = {
        {"Picture1", 19, 20.2L, 135, 108},
        {"Picture2", 154, 20.2L, 135, 108},
        {"Picture3", 289, 20.2L, 135, 108},
        {"Picture4", 19, 122.2L, 135, 108},
        {"Picture5", 154, 122.2L, 135, 108},
        {"Picture6", 289, 122.2L, 135, 108},
        {"Picture7", 19, 224.2L, 135, 108},
        {"Picture8", 154, 224.2L, 135, 108},
        {"Picture9", 289, 224.2L, 135, 108},
        {"Picture10", 19, 326.2L, 202.5L, 151.2L},
        {"Picture11", 221.5L, 326.2L, 202.5L, 151.2L},
    };
    QFile stored(QStringLiteral(":/sheet/sheetreport.json"));
    if (!stored.open(QIODevice::ReadOnly))
        qFatal("the stored sheet template is missing");
    report.loadTemplate(stored.readAll());
    quint32 seed = 0;
    for (const auto& slot : places) {
        auto* picture = report.findObject<report::PictureObject>(QLatin1String(slot.object));
        if (!picture)
            qFatal("no picture object %s", slot.object);
        picture->setGeometry(slot.left, slot.top, slot.width, slot.height);
        picture->setPicture(shot(seed++));
    }
}

template <typename Run> void measure(const char* name, const char* target, Run run)
{
    std::vector<double> times;
    run(); // the first run in a process pays for loading fonts and plugins; it is reported apart
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    std::printf("%-22s median %8.2f ms   min %8.2f   max %8.2f   (target %s, %d runs)\n", name, times[times.size() / 2],
                times.front(), times.back(), target, kRuns);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    report::Report report;
    loadSheet(report);

    // Preview: from the call until the window is up and its page painted.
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
    measure("preview open", "<= 300 ms", [&] { report.showReport(); });
    report::PreviewWindow::setShownHook({});

    report.prepareReport();
    const report::Page& page = *report.preparedPage();
    const struct
    {
        report::ExportFormat format;
        const char* name;
        const char* target;
    } exports[] = {
        {report::ExportFormat::Pdf, "export PDF", "<= 100 ms"},
        {report::ExportFormat::Jpeg, "export JPEG 300 dpi", "<= 150 ms"},
        {report::ExportFormat::Bmp, "export BMP 300 dpi", "<= 150 ms"},
        {report::ExportFormat::Rtf, "export RTF", "none"},
        {report::ExportFormat::Html, "export HTML", "none"},
    };
    for (const auto& e : exports) {
        const QString path = dir.filePath(QStringLiteral("sheet.") + report::exportFormatInfo(e.format).suffix);
        measure(e.name, e.target, [&] {
            QString error;
            if (!report::exportPage(e.format, page, path, &error))
                qFatal("%s", qPrintable(error));
        });
        std::printf("%-22s %8lld bytes\n", "", static_cast<long long>(QFile(path).size()));
    }
    return 0;
}
