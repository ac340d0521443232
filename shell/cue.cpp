#include "shell/cue.h"

#include "shell/framework/files/filereader.h"
#include "shell/framework/media/gstaudiosink.h"
#include "shell/framework/media/gstplayback.h"
#include "shell/programfolder.h"

#include <QCoreApplication>

#include <memory>

namespace {

// The one playback of every sound, built at the first sound with a sink of the factory.
struct CueSound
{
    fw::AudioSinkFactory sinkFactory;
    std::unique_ptr<fw::GstPlayback> playback;
};

CueSound& cueSound()
{
    static CueSound instance;
    return instance;
}

void releaseSound()
{
    cueSound().playback.reset();
}

fw::GstPlayback& sound()
{
    // The playback's bus watch is a Qt object: let it go with the application, not after it.
    static const bool registered = (qAddPostRoutine(releaseSound), true);
    Q_UNUSED(registered);

    CueSound& cue = cueSound();
    if (!cue.playback)
        cue.playback = std::make_unique<fw::GstPlayback>(fw::createAudioSink(cue.sinkFactory));
    return *cue.playback;
}

} // namespace

namespace win32 {

bool sndPlaySoundA(const QString& path, unsigned flags)
{
    // Every sound plays without waiting, as SND_ASYNC asks: the flags change nothing.
    Q_UNUSED(flags);
    if (path.isEmpty()) {
        if (const auto& playback = cueSound().playback)
            playback->halt();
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
    playback.start(path);
    return true;
}

} // namespace win32

bool isSoundPlaying()
{
    const auto& playback = cueSound().playback;
    return playback && playback->isPlaying();
}

QString PlayCue(const QString& name)
{
    const QString path = ProgramFolder() + QStringLiteral("sound/") + name;
    win32::sndPlaySoundA(path, win32::SND_ASYNC | win32::SND_NODEFAULT);
    return path;
}

void setCueAudioSinkFactory(fw::AudioSinkFactory factory)
{
    CueSound& cue = cueSound();
    cue.playback.reset();
    cue.sinkFactory = std::move(factory);
}
