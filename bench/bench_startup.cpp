// Start-up work after the splash's sleep until the booth is shown: creating the four windows
// (border 176 loaded, eleven slots drawn), destroying the splash and showing the booth with its
// overlay. Each run is a fresh process, as a real start is; the figure is the median.
#include "benchutil.h"

#include "shell/app/startup.h"
#include "shell/framework/widgets/application.h"

#include <QProcess>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "--once") {
        fw::Application app(argc, argv);
        bench::makeCatalogue();
        const StartupTrace trace = startUp(app, 0);
        std::printf("%lld\n", static_cast<long long>(trace.boothShown - trace.sleepEnded));
        return 0;
    }
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? QByteArray(argv[1]).toInt() : 15;
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--once")});
        child.waitForFinished(30000);
        ms.push_back(child.readAllStandardOutput().trimmed().toDouble());
    }
    std::printf("start-up after the sleep until the booth is shown: median %.1f ms, worst %.1f ms over %d runs"
                " (target: at most 100 ms)\n",
                bench::median(ms), *std::max_element(ms.begin(), ms.end()), runs);
    return 0;
}
