// One border step: the arrow button's handler (load the 320 × 240 bitmap, stretch it into the
// overlay, recompute the colour key from the overlay's rendering) and the repaint that follows.
#include "benchutil.h"

#include "booth/f_border.h"
#include "booth/f_main.h"
#include "shell/app/startup.h"
#include "shell/framework/widgets/application.h"

#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    fw::Application app(argc, argv);
    bench::makeCatalogue();
    startUp(app, 0);
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents();

    frm_border->BorderIndex = 88;
    frm_border->LoadBorder();
    std::vector<double> ms;
    QElapsedTimer clock;
    for (int i = 0; i < 400; ++i) {
        clock.start();
        if ((i / 20) % 2 == 0)
            Frm_main->BtnrightClick();
        else
            Frm_main->BtnleftClick();
        frm_border->repaint();
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
        QCoreApplication::processEvents();
    }
    std::printf("border step (load, show, colour key): median %.2f ms, 95th percentile %.2f ms over %zu steps"
                " (target: at most 5 ms)\n",
                bench::median(ms), bench::percentile(ms, 0.95), ms.size());
    return 0;
}
