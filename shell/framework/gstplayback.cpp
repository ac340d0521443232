#include "shell/framework/gstplayback.h"

#include "shell/framework/gstaudiosink.h"

#include <QUrl>

namespace fw {

namespace {

// playbin's flags: audio and software volume only, so that no file ever opens a video window.
constexpr guint kPlayFlagAudio = 0x2;
constexpr guint kPlayFlagSoftVolume = 0x10;

int& built()
{
    static int count = 0;
    return count;
}

GstPtr<GstElement> createPlaybin()
{
    ensureGstreamer();
    auto playbin = GstPtr<GstElement>::adopt(gst_element_factory_make("playbin", nullptr));
    if (!playbin)
        return playbin;
    g_object_set(playbin.get(), "flags", kPlayFlagAudio | kPlayFlagSoftVolume, nullptr);
    if (const auto sink = createAudioSink())
        g_object_set(playbin.get(), "audio-sink", sink.get(), nullptr);
    return playbin;
}

} // namespace

GstPlayback::GstPlayback() : m_pipeline(createPlaybin()), m_sinkGeneration(audioSinkGeneration())
{
    ++built();
    if (m_pipeline)
        m_watch = std::make_unique<GstBusWatch>(m_pipeline.get(), [this](GstMessage* m) { handleMessage(m); });
}

GstPlayback::~GstPlayback()
{
    if (m_pipeline)
        gst_element_set_state(m_pipeline.get(), GST_STATE_NULL);
}

int GstPlayback::builtCount()
{
    return built();
}

void GstPlayback::setFile(const QString& fileName)
{
    stop();
    if (!m_pipeline)
        return;
    const QByteArray uri = QUrl::fromLocalFile(fileName).toEncoded();
    g_object_set(m_pipeline.get(), "uri", uri.constData(), nullptr);
}

QString GstPlayback::preroll(std::chrono::milliseconds timeout)
{
    if (!m_pipeline)
        return QStringLiteral("No element \"playbin\"");
    const QString error = changeStateSync(m_pipeline.get(), GST_STATE_PAUSED, timeout);
    if (!error.isNull())
        stop(GST_STATE_NULL);
    return error;
}

bool GstPlayback::play()
{
    if (!m_pipeline)
        return false;
    if (gst_element_set_state(m_pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        stop(GST_STATE_NULL);
        return false;
    }
    m_playing = true;
    return true;
}

void GstPlayback::stop(GstState state)
{
    m_playing = false;
    if (!m_pipeline)
        return;
    // Going down is synchronous: when it returns, the streaming threads of the file have stopped and
    // post nothing more. READY keeps the sink's device open for the next file. After an error only
    // NULL will do: a file that failed before it was ready leaves its source and type finder in
    // uridecodebin, which a step down to READY keeps and the next file would then stumble over.
    gst_element_set_state(m_pipeline.get(), state);
    const auto bus = GstPtr<GstBus>::adopt(gst_element_get_bus(m_pipeline.get()));
    gst_bus_set_flushing(bus.get(), TRUE);
    gst_bus_set_flushing(bus.get(), FALSE);
}

void GstPlayback::waitUntilDone()
{
    if (!m_pipeline || !m_playing)
        return;
    const auto types = static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR);
    const auto message = waitForMessage(m_pipeline.get(), types, std::chrono::nanoseconds::max());
    stop(message && GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_ERROR ? GST_STATE_NULL : GST_STATE_READY);
}

void GstPlayback::handleMessage(GstMessage* message)
{
    // An error during playback is reported to no one: the sound simply ends there. Every other
    // message is dropped here, so that none piles up on the bus.
    const GstMessageType type = GST_MESSAGE_TYPE(message);
    if (type == GST_MESSAGE_ERROR)
        stop(GST_STATE_NULL);
    else if (m_playing && type == GST_MESSAGE_EOS)
        stop();
}

} // namespace fw
