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

namespace win32 {

bool sndPlaySoundA(const QString& path, unsigned flags)
{
    if (path.isEmpty()) {
        if (auto& holder = soundHolder())
            holder->halt();
        return true;
    }
    fw::GstPlayback& playback = sound();
    // Only a regular file of a sound's size is handed to the pipeline: its source would wait for ever
    // to open a FIFO, holding back every later sound, and read a device or a huge file to no end.
    if (!fw::isReadableRegularFile(path, fw::kMaxSoundFileBytes)) {
        playback.halt();
        return false;
    }
    // Playing starts without a preroll and on the playback's own thread, so the caller waits neither
    // for the file to be read nor for the sound server; a file that is no sound fails on its
    // streaming thread and only ends there.
    if (flags & SND_ASYNC) {
        playback.start(path);
    } else {
        playback.setFile(path);
        if (!playback.play())
            return false;
        playback.waitUntilDone();
    }
    return true;
}

} // namespace win32

bool isSoundPlaying()
{
    const auto& holder = soundHolder();
    return holder && holder->isPlaying();
}

QString PlayCue(const QString& name)
{
    const QString path = ProgramFolder() + QStringLiteral("sound/") + name;
    win32::sndPlaySoundA(path, win32::SND_ASYNC | win32::SND_NODEFAULT);
    return path;
}
