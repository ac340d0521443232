#include "shell/cue.h"

#include "shell/framework/filereader.h"
#include "shell/framework/gstaudiosink.h"
#include "shell/framework/gstplayback.h"
#include "shell/programfolder.h"

#include <QCoreApplication>

#include <memory>

namespace {

std::unique_ptr<fw::GstPlayback>& soundHolder()
{
    static std::unique_ptr<fw::GstPlayback> sound;
    return sound;
}

void releaseSound()
{
    soundHolder().reset();
}

// The one playback of every sound, built at the first sound and rebuilt only when the audio sink
// changed (a test that records the sound).
fw::GstPlayback& sound()
{
    // The playback's bus watch is a Qt object: let it go with the application, not after it.
    static const bool registered = (qAddPostRoutine(releaseSound), true);
    Q_UNUSED(registered);

    auto& holder = soundHolder();
    if (!holder || holder->sinkGeneration() != fw::audioSinkGeneration()) {
        holder.reset();
        holder = std::make_unique<fw::GstPlayback>();
    }
    return *holder;
}

} // namespace

bool sndPlaySoundA(const QString& path, unsigned flags)
{
    if (path.isEmpty()) {
        if (auto& holder = soundHolder())
            holder->stop();
        return true;
    }
    fw::GstPlayback& playback = sound();
    playback.stop();
    // Only a regular file of a sound's size is handed to the pipeline: its source opens the file on
    // this thread and would wait for ever on a FIFO, and read a device or a huge file to no end.
    if (!fw::isReadableRegularFile(path, fw::kMaxSoundFileBytes))
        return false;
    // Playing starts without a preroll, so the caller never waits for the file to be read; a file
    // that is no sound fails on its own streaming thread and only ends there.
    playback.setFile(path);
    if (!playback.play())
        return false;
    if (!(flags & SND_ASYNC))
        playback.waitUntilDone();
    return true;
}

bool isSoundPlaying()
{
    const auto& holder = soundHolder();
    return holder && holder->isPlaying();
}

QString PlayCue(const QString& name)
{
    const QString path = ProgramFolder() + QStringLiteral("sound/") + name;
    sndPlaySoundA(path, SND_ASYNC | SND_NODEFAULT);
    return path;
}
