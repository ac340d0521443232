#include "shell/framework/widgets/writeprogress.h"

#include "shell/framework/files/error.h"
#include "shell/framework/files/filewriter.h"
#include "shell/framework/widgets/application.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>

namespace fw {

namespace {

// A write that ends within this is waited for in place: less than two frames, and it keeps the
// common quick save free of a nested event loop, in which other handlers would run halfway
// through the one that saves.
constexpr int kWaitInPlaceMs = 25;
// How long a write runs before its progress is shown: a quick one never flashes a window.
constexpr int kProgressDelayMs = 500;
// How often the progress and the stall are looked at.
constexpr int kTickMs = 50;
constexpr int kSteps = 1000;

// What the writing thread leaves for the window's thread. The fields are set before the thread
// ends and read only after that.
struct Job
{
    WriteControl control;
    QString error;
    bool written = false;
};

std::atomic<int> g_running{0};

QWidget* defaultParent()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

} // namespace

bool writeFileWithProgress(const QString& path, const QByteArray& data, QWidget* parent)
{
    const auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread()) {
        writeFileReplacing(path, data);
        return true;
    }

    const auto job = std::make_shared<Job>();
    // A thread of its own rather than the global pool: the pool waits for its work when the
    // program ends, and a write stuck on a dead medium must not keep the program from ending.
    ++g_running;
    bool finished = false;
    QThread* const thread = QThread::create([job, path, data] {
        const auto done = qScopeGuard([] { --g_running; });
        try {
            job->written = writeFileReplacing(path, data, job->control);
        } catch (const Error& e) {
            job->error = e.message();
        } catch (const std::exception&) {
            job->error = QString::fromLatin1(kStreamWriteError);
        }
    });
    // A write given up goes on alone: its thread object goes once it has ended. One waited for to
    // its end goes here, at once.
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    const QPointer<QThread> guard(thread);
    const auto reap = qScopeGuard([&] {
        if (finished && guard) {
            guard->wait();
            delete guard.data();
        }
    });
    QEventLoop loop;
    bool woken = false;
    const auto wake = [&] {
        woken = true;
        loop.quit();
    };
    QObject::connect(thread, &QThread::finished, &loop, [&] {
        finished = true;
        wake();
    });
    thread->start();
    if (thread->wait(QDeadlineTimer(kWaitInPlaceMs)))
        finished = true;

    if (!finished) {
        QProgressDialog progress(QStringLiteral("正在写入 %1 …").arg(QFileInfo(path).fileName()),
                                 QStringLiteral("取消"), 0, kSteps, parent ? parent : defaultParent());
        progress.setWindowTitle(Application::title());
        progress.setWindowModality(Qt::ApplicationModal);
        progress.setAutoClose(false);
        progress.setAutoReset(false);
        progress.setMinimumDuration(kProgressDelayMs);
        progress.setValue(0); // the delay counts from here

        bool cancelled = false;
        bool stalled = false;
        QObject::connect(&progress, &QProgressDialog::canceled, &loop, [&] {
            // Too late once the new content is being put in place: that completes.
            if (job->control.abandon()) {
                cancelled = true;
                wake();
            }
        });
        QTimer tick;
        tick.setInterval(kTickMs);
        bool shown = false;
        QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
            if (job->control.idleFor() >= writeStallTimeout() && job->control.abandon()) {
                stalled = true;
                wake();
                return;
            }
            const qint64 total = std::max<qint64>(1, data.size());
            if (!progress.wasCanceled())
                progress.setValue(int(std::min<qint64>(kSteps - 1, job->control.written() * kSteps / total)));
            if (progress.isVisible() != shown)
                wake(); // the dialog came up: from now on it takes the user's input
        });
        tick.start();
        while (!finished && !cancelled && !stalled) {
            // Until the dialog is up, which then blocks the other windows, the user's input waits,
            // so that no other action starts in the middle of this one.
            shown = progress.isVisible();
            woken = false;
            loop.exec(shown ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
            if (!woken) {
                // The application is ending: the write is given up where it still may be.
                job->control.abandon();
                return false;
            }
        }
        if (stalled)
            throw Error(QString::fromLatin1(kStreamWriteError));
        if (cancelled)
            return false;
    }
    if (!job->error.isEmpty())
        throw Error(job->error);
    return job->written;
}

int writesInProgress()
{
    return g_running.load();
}

} // namespace fw
