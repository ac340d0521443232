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
#include <malloc.h>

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

    const int total = argc > 1 ? QByteArray(argv[1]).toInt() : 1000;
    // By default the panel, which every shot after the eleventh opens, is sent back each time, as
    // a guest going back to shooting does; "keep" leaves it open.
    const bool hidePanel = !(argc > 2 && QByteArray(argv[2]) == "keep");
    std::vector<double> ms;
    for (int i = 0; i < 10; ++i)
        shotMs();
    const long after10 = bench::residentKb();
    const long anon10 = bench::statusKb("RssAnon");
    const size_t heap10 = mallinfo2().uordblks;
    for (int i = 10; i < total; ++i) {
        ms.push_back(shotMs());
        if (hidePanel && Frm_Images->isVisible())
            Frm_Images->hide();
        if ((i + 1) % 250 == 0 || i < 20 || (i < 250 && (i + 1) % 25 == 0))
            std::printf("  %d shots: %ld kB resident (%ld kB own, %ld kB shared), %zu kB heap\n", i + 1,
                        bench::residentKb(), bench::statusKb("RssAnon"), bench::statusKb("RssShmem"),
                        mallinfo2().uordblks / 1024);
    }
    const long after1000 = bench::residentKb();
    const long anonEnd = bench::statusKb("RssAnon");
    const size_t heapEnd = mallinfo2().uordblks;
    std::printf("shot from press to result: median %.2f ms, 95th percentile %.2f ms over %zu shots"
                " (target: median at most 25 ms)\n",
                bench::median(ms), bench::percentile(ms, 0.95), ms.size());
    std::printf("resident memory: %ld kB after 10 shots, %ld kB after %d shots, growth %ld kB"
                " (target: at most 1024 kB)\n",
                after10, after1000, total, after1000 - after10);
    std::printf("own memory (anonymous): %ld kB after 10 shots, %ld kB at the end, growth %ld kB\n", anon10, anonEnd,
                anonEnd - anon10);
    std::printf("heap in use: %zu kB after 10 shots, %zu kB at the end, growth %ld kB\n", heap10 / 1024, heapEnd / 1024,
                (long(heapEnd) - long(heap10)) / 1024);
    return 0;
}
