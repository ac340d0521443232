// A shot from the press to the result shown in the booth's result image (the 10 ms timer
// included), the process's memory over 1000 shots with the cues playing, and what one cue costs
// the window's thread. Then the same shots without a record of them, with the sheet's journal,
// and with the journal and --keep-shots: the time to the screen, the window thread's own CPU time
// per shot, what the recording costs it, and how long its threads take to write one shot.
#include "benchutil.h"

#include "booth/f_main.h"
#include "booth/shotkeeper.h"
#include "sheet/f_images.h"
#include "sheet/sheetjournal.h"
#include "shell/app/shotrecording.h"
#include "shell/app/startup.h"
#include "shell/cue.h"
#include "shell/framework/media/gstaudiosink.h"
#include "shell/framework/media/gstplayback.h"
#include "shell/framework/widgets/application.h"
#include "shell/framework/widgets/errorreport.h"
#include "shell/framework/widgets/imagecontrol.h"
#include "shell/framework/widgets/timer.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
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

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Shots as a guest takes them, one after the other, and what each cost.
struct ShotFigures
{
    std::vector<double> toScreen;  // press to result, wall time
    std::vector<double> threadCpu; // the window thread's own CPU time for the shot
    std::vector<double> recording; // of that, in the journal's and the keeper's hand-over
};

ShotFigures takeShots(int count, bool hidePanel, ShotRecording* recording)
{
    ShotFigures figures;
    QElapsedTimer hook;
    double hookMs = 0;
    // Around the recording's own slot: connected before and after it, they run before and after it.
    const QMetaObject::Connection before = QObject::connect(Frm_main, &TFrm_main::shotAdded, [&hook] { hook.start(); });
    if (recording)
        recording->start();
    const QMetaObject::Connection after = QObject::connect(
        Frm_main, &TFrm_main::shotAdded, [&hook, &hookMs] { hookMs = double(hook.nsecsElapsed()) / 1e6; });
    for (int i = 0; i < count; ++i) {
        const double cpu = threadCpuMs();
        figures.toScreen.push_back(shotMs());
        figures.threadCpu.push_back(threadCpuMs() - cpu);
        figures.recording.push_back(hookMs);
        if (hidePanel && Frm_Images->isVisible())
            Frm_Images->hide();
    }
    QObject::disconnect(before);
    QObject::disconnect(after);
    return figures;
}

void printShots(const char* what, const ShotFigures& figures)
{
    std::printf("  %-28s to the screen: median %.2f ms, 95th percentile %.2f ms; window thread: median %.2f ms,"
                " of which the recording %.3f ms (largest %.3f ms)\n",
                what, bench::median(figures.toScreen), bench::percentile(figures.toScreen, 0.95),
                bench::median(figures.threadCpu), bench::median(figures.recording),
                *std::max_element(figures.recording.begin(), figures.recording.end()));
}

// What the threads of the recording take to write one shot, each shot waited for.
template <typename Write, typename Wait> double writeMs(int count, Write write, Wait wait)
{
    std::vector<double> ms;
    for (int i = 0; i < count; ++i) {
        QElapsedTimer clock;
        clock.start();
        write(i);
        wait();
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    return bench::median(ms);
}

// A cue through the booth's own path, timed on the window's thread alone: the sound itself plays
// in GStreamer's threads.
double cueMs(const QString& name)
{
    QElapsedTimer clock;
    clock.start();
    PlayCue(name);
    return double(clock.nsecsElapsed()) / 1e6;
}

void printMemory(int shots)
{
    std::printf("  %d shots: %ld kB resident (%ld kB own, %ld kB shared), %zu kB heap\n", shots, bench::residentKb(),
                bench::statusKb("RssAnon"), bench::statusKb("RssShmem"), mallinfo2().uordblks / 1024);
}

} // namespace

int main(int argc, char** argv)
{
    fw::Application app(argc, argv);
    bench::makeCatalogue();
    bench::makeSounds();
    fw::ErrorReport::setRecorder([](QMessageBox::Icon, const QString&, const QString& text) {
        std::fprintf(stderr, "error: %s\n", qPrintable(text));
    });
    // The cues play through the desktop's sink as always; each pipeline built asks for one.
    int soundPipelines = 0;
    setCueAudioSinkFactory([&soundPipelines] {
        ++soundPipelines;
        return fw::createAudioSink().release();
    });
    startUp(app, 0);
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents();

    const int total = argc > 1 ? QByteArray(argv[1]).toInt() : 1000;
    // By default the panel, which every shot after the eleventh opens, is sent back each time, as
    // a guest going back to shooting does; "keep" leaves it open.
    const bool hidePanel = !(argc > 2 && QByteArray(argv[2]) == "keep");
    // Every shot plays two cues ("clickerx.wav", cut short by the border step's "Clink.wav"). The
    // first 20 shots are not counted: the panel's first showing allocates its backing store once.
    constexpr int kWarmUp = 20;
    std::vector<double> ms;
    for (int i = 0; i < total; ++i) {
        const double shot = shotMs();
        if (i >= kWarmUp)
            ms.push_back(shot);
        if (hidePanel && Frm_Images->isVisible())
            Frm_Images->hide();
        if (i + 1 == kWarmUp)
            break;
    }
    const long rssStart = bench::residentKb();
    const long shmStart = bench::statusKb("RssShmem");
    const long anonStart = bench::statusKb("RssAnon");
    const size_t heapStart = mallinfo2().uordblks;
    const int playbacksStart = soundPipelines;
    for (int i = kWarmUp; i < total; ++i) {
        ms.push_back(shotMs());
        if (hidePanel && Frm_Images->isVisible())
            Frm_Images->hide();
        if ((i + 1) % 250 == 0 || (i < 250 && (i + 1) % 50 == 0))
            printMemory(i + 1);
    }
    const long rssEnd = bench::residentKb();
    const long shmEnd = bench::statusKb("RssShmem");
    const long anonEnd = bench::statusKb("RssAnon");
    const size_t heapEnd = mallinfo2().uordblks;

    // The cues alone, one after the other as quickly as a guest can click: each stops the one
    // before, which is still playing.
    std::vector<double> cue;
    for (int i = 0; i < total; ++i) {
        cue.push_back(cueMs(i % 2 ? QStringLiteral("Clink.wav") : QStringLiteral("clickerx.wav")));
        QCoreApplication::processEvents();
    }
    win32::sndPlaySoundA(QString(), win32::SND_ASYNC);

    std::printf("shot from press to result, with its two cues: median %.2f ms, 95th percentile %.2f ms over %zu shots"
                " (target: median at most 25 ms)\n",
                bench::median(ms), bench::percentile(ms, 0.95), ms.size());
    std::printf("one cue on the window's thread: median %.3f ms, 95th percentile %.3f ms, largest %.3f ms over %zu"
                " cues (target: median at most 1 ms)\n",
                bench::median(cue), bench::percentile(cue, 0.95), *std::max_element(cue.begin(), cue.end()),
                cue.size());
    std::printf("sound pipelines built during the shots: %d\n", soundPipelines - playbacksStart);
    std::printf("resident memory: %ld kB after %d shots, %ld kB after %d shots, growth %ld kB\n", rssStart, kWarmUp,
                rssEnd, total, rssEnd - rssStart);
    // The window images shared with the X server are mapped when a window is first shown, but their
    // pages count only once the process has written them, which for the panel's 1.7 MB image can
    // happen at any later showing, cues or none: they are shown apart.
    std::printf("  of which window images shared with the X server: %ld kB, then %ld kB\n", shmStart, shmEnd);
    std::printf("resident memory without them: %ld kB after %d shots, %ld kB after %d shots, growth %ld kB"
                " (target: at most 512 kB)\n",
                rssStart - shmStart, kWarmUp, rssEnd - shmEnd, total, (rssEnd - shmEnd) - (rssStart - shmStart));
    std::printf("own memory (anonymous): %ld kB after %d shots, %ld kB at the end, growth %ld kB\n", anonStart, kWarmUp,
                anonEnd, anonEnd - anonStart);
    std::printf("heap in use: %zu kB after %d shots, %zu kB at the end, growth %ld kB\n", heapStart / 1024, kWarmUp,
                heapEnd / 1024, (long(heapEnd) - long(heapStart)) / 1024);

    // The same shots recorded: the journal in a state folder of the benchmark's own, and a folder
    // for --keep-shots.
    const int recorded = std::min(total, 300);
    QTemporaryDir state;
    QTemporaryDir keep;
    qputenv("XDG_STATE_HOME", QFile::encodeName(state.path()));
    std::printf("%d shots each (the journal on the file system of %s):\n", recorded, qPrintable(state.path()));
    printShots("without a record (as before)", takeShots(recorded, hidePanel, nullptr));
    {
        ShotRecording journal(QStringLiteral("framebooth-bench"), QString());
        printShots("with the journal", takeShots(recorded, hidePanel, &journal));
        journal.finish(false);
    }
    {
        ShotRecording both(QStringLiteral("framebooth-bench"), keep.path());
        printShots("with journal and keep-shots", takeShots(recorded, hidePanel, &both));
        both.finish(false);
    }
    const QImage shot = Frm_main->image_getpic->picture().image();
    SheetJournal journal(ShotRecording::journalFolder(), QStringLiteral("framebooth-bench.journal"));
    const double journalMs = writeMs(
        100, [&](int i) { journal.record(i % 11, (i + 1) % 11, true, QStringLiteral("第 1 张"), shot); },
        [&] { journal.waitForWrites(); });
    journal.forget();
    ShotKeeper keeper(keep.path());
    const double keepMs = writeMs(
        100, [&](int) { keeper.keep(shot); }, [&] { keeper.waitForWrites(); });
    std::printf("one shot written on the recording's thread (encoded, written, flushed to disk): journal of 11 slots"
                " %.2f ms, kept shot %.2f ms (medians over 100)\n",
                journalMs, keepMs);
    return 0;
}
