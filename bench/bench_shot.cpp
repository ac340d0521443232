// A shot from the press to the result shown in the booth's result image (the 10 ms timer
// included), and the process's memory over 1000 shots.
#include "benchutil.h"

#include "booth/f_main.h"
#include "sheet/f_images.h"
#include "shell/app/startup.h"
#include "shell/framework/application.h"
#include "shell/framework/errorreport.h"
#include "shell/framework/timer.h"

#include <QElapsedTimer>

#include <cstdio>

namespace {

double shotMs()
{
    QElapsedTimer clock;
    clock.start();
    Frm_main->btn_setpicClick();
    while (Frm_main->Timer1->enabled())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    fw::Application app(argc, argv);
    bench::makeCatalogue();
    fw::ErrorReport::setRecorder([](QMessageBox::Icon, const QString&, const QString& text) {
        std::fprintf(stderr, "error: %s\n", qPrintable(text));
    });
    startUp(app, 0);
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents();

    std::vector<double> ms;
    for (int i = 0; i < 10; ++i)
        shotMs();
    const long after10 = bench::residentKb();
    for (int i = 10; i < 1000; ++i) {
        ms.push_back(shotMs());
        if (Frm_Images->isVisible())
            Frm_Images->hide();
    }
    const long after1000 = bench::residentKb();
    std::printf("shot from press to result: median %.2f ms, 95th percentile %.2f ms over %zu shots"
                " (target: median at most 25 ms)\n",
                bench::median(ms), bench::percentile(ms, 0.95), ms.size());
    std::printf("resident memory: %ld kB after 10 shots, %ld kB after 1000 shots, growth %ld kB"
                " (target: at most 1024 kB)\n",
                after10, after1000, after1000 - after10);
    return 0;
}
