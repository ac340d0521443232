#include "shell/framework/media/mediaplayer.h"

#include "shell/framework/files/error.h"
#include "shell/framework/files/filereader.h"
#include "shell/framework/media/gstaudiosink.h"
#include "shell/framework/media/gstplayback.h"

#include <QFileInfo>

namespace fw {

namespace {
// A preroll takes some 10 ms (more the first time in a process); a file that is not ready after this
// long will not be.
constexpr std::chrono::milliseconds kOpenTimeout{5000};
} // namespace

MediaPlayer::MediaPlayer(QObject* parent) : MediaPlayer(AudioSinkFactory(), parent)
{
}

MediaPlayer::MediaPlayer(AudioSinkFactory sinkFactory, QObject* parent)
    : QObject(parent), m_sinkFactory(std::move(sinkFactory))
{
}

MediaPlayer::~MediaPlayer() = default;

void MediaPlayer::setFileName(const QString& fileName)
{
    m_fileName = fileName;
}

void MediaPlayer::open()
{
    close();
    // A missing file is the media system's to report ("Resource not found."). A file that is there
    // but that it must not be given, because opening or reading it would stall the window (a FIFO,
    // a device, a folder, a file far larger than any sound), is refused by the reader, whose text
    // names the file and the reason.
    if (QFileInfo::exists(m_fileName))
        checkRegularFile(m_fileName, kMaxSoundFileBytes);
    if (!m_playback)
        m_playback = std::make_unique<GstPlayback>(createAudioSink(m_sinkFactory));
    m_playback->setFile(m_fileName);
    const QString error = m_playback->preroll(kOpenTimeout);
    if (!error.isNull())
        throw Error(error);
    m_open = true;
}

void MediaPlayer::play()
{
    if (m_open)
        m_playback->play();
}

void MediaPlayer::close()
{
    m_open = false;
    if (m_playback)
        m_playback->stop();
}

} // namespace fw
