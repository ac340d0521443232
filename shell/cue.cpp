#include "shell/cue.h"

#include "shell/framework/gstplayback.h"
#include "shell/programfolder.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <memory>

namespace {

std::unique_ptr<fw::GstPlayback>& currentSound()
{
    static std::unique_ptr<fw::GstPlayback> sound;
    return sound;
}

void releaseCurrentSound()
{
    currentSound().reset();
}

} // namespace

bool sndPlaySoundA(const QString& path, unsigned flags)
{
    // The sound's bus watch is a Qt object: let it go with the application, not after it.
    static const bool registered = (qAddPostRoutine(releaseCurrentSound), true);
    Q_UNUSED(registered);

    auto& sound = currentSound();
    sound.reset();
    if (path.isEmpty())
        return true;
    // A missing or unreadable file is silence at once, without building a pipeline for it.
    const QFileInfo file(path);
    if (!file.isFile() || !file.isReadable())
        return false;
    // Playing starts without a preroll, so the caller never waits for the file to be read; a file
    // that is no sound fails on its own streaming thread and only ends there.
    sound = std::make_unique<fw::GstPlayback>(path);
    if (!sound->play()) {
        sound.reset();
        return false;
    }
    if (!(flags & SND_ASYNC))
        sound->waitUntilDone();
    return true;
}

QString PlayCue(const QString& name)
{
    const QString path = ProgramFolder() + QStringLiteral("sound/") + name;
    sndPlaySoundA(path, SND_ASYNC | SND_NODEFAULT);
    return path;
}
