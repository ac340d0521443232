#include "shell/framework/gstplayback.h"

#include "shell/framework/gstaudiosink.h"

#include <QUrl>

namespace fw {

namespace {

// playbin's flags: audio and software volume only, so that no file ever opens a video window.
constexpr guint kPlayFlagAudio = 0x2;
constexpr guint kPlayFlagSoftVolume = 0x10;

GstPtr<GstElement> createPlaybin(const QString& fileName)
{
    ensureGstreamer();
    auto playbin = GstPtr<GstElement>::adopt(gst_element_factory_make("playbin", nullptr));
    if (!playbin)
        return playbin;
    const QByteArray uri = QUrl::fromLocalFile(fileName).toEncoded();
    g_object_set(playbin.get(), "uri", uri.constData(), "flags", kPlayFlagAudio | kPlayFlagSoftVolume, nullptr);
    if (const auto sink = createAudioSink())
        g_object_set(playbin.get(), "audio-sink", sink.get(), nullptr);
    return playbin;
}

} // namespace

GstPlayback::GstPlayback(const QString& fileName) : m_pipeline(createPlaybin(fileName))
{
    if (m_pipeline)
        m_watch = std::make_unique<GstBusWatch>(m_pipeline.get(), [this](GstMessage* m) { handleMessage(m); });
}

GstPlayback::~GstPlayback()
{
    release();
}

QString GstPlayback::preroll(std::chrono::milliseconds timeout)
{
    if (!m_pipeline)
        return QStringLiteral("No element \"playbin\"");
    return changeStateSync(m_pipeline.get(), GST_STATE_PAUSED, timeout);
}

bool GstPlayback::play()
{
    if (!m_pipeline)
        return false;
    m_watch->start();
    if (gst_element_set_state(m_pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        release();
        return false;
    }
    return true;
}

void GstPlayback::waitUntilDone()
{
    if (!m_pipeline)
        return;
    const auto types = static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR);
    waitForMessage(m_pipeline.get(), types, std::chrono::nanoseconds::max());
    release();
}

void GstPlayback::handleMessage(GstMessage* message)
{
    // An error during playback is reported to no one: the sound simply ends there.
    const GstMessageType type = GST_MESSAGE_TYPE(message);
    if (type == GST_MESSAGE_EOS || type == GST_MESSAGE_ERROR)
        release();
}

void GstPlayback::release()
{
    if (m_watch)
        m_watch->stop();
    if (m_pipeline)
        gst_element_set_state(m_pipeline.get(), GST_STATE_NULL);
}

} // namespace fw
