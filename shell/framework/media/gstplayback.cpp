#include "shell/framework/media/gstplayback.h"

#include <QUrl>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace fw {

// Runs the state changes of one playback, one after the other, on a thread of its own. Its tasks
// only call GStreamer and never throw.
class GstStateWorker
{
public:
    GstStateWorker() : m_thread([this] { run(); }) {}
    ~GstStateWorker()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    GstStateWorker(const GstStateWorker&) = delete;
    GstStateWorker& operator=(const GstStateWorker&) = delete;

    void post(std::function<void()> task)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_tasks.push_back(std::move(task));
        }
        m_wake.notify_all();
    }

    // Returns when every task posted so far has run.
    void waitIdle()
    {
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [this] { return m_tasks.empty() && !m_busy; });
    }

private:
    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_quit || !m_tasks.empty(); });
            if (m_tasks.empty())
                return; // quitting, with nothing left to do
            std::function<void()> task = std::move(m_tasks.front());
            m_tasks.pop_front();
            m_busy = true;
            lock.unlock();
            task();
            lock.lock();
            m_busy = false;
            if (m_tasks.empty())
                m_idle.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_tasks;
    bool m_busy = false;
    bool m_quit = false;
    std::thread m_thread; // last: starts when everything it uses exists
};

namespace {

// playbin's flags: audio and software volume only, so that no file ever opens a video window.
constexpr guint kPlayFlagAudio = 0x2;
constexpr guint kPlayFlagSoftVolume = 0x10;

constexpr const char* kStartMark = "framebooth-playback-start";
constexpr const char* kFailedMark = "framebooth-playback-failed";

GstPtr<GstElement> createPlaybin(const GstPtr<GstElement>& audioSink)
{
    ensureGstreamer();
    auto playbin = GstPtr<GstElement>::adopt(gst_element_factory_make("playbin", nullptr));
    if (!playbin)
        return playbin;
    g_object_set(playbin.get(), "flags", kPlayFlagAudio | kPlayFlagSoftVolume, nullptr);
    if (audioSink)
        g_object_set(playbin.get(), "audio-sink", audioSink.get(), nullptr);
    return playbin;
}

// Stops `pipeline` and drops every message its file left on the bus, so that the file's end or
// error can never stop the next one. Going down is synchronous: when it returns, the streaming
// threads have stopped and post nothing more. READY keeps the sink's device open for the next
// file. After an error only NULL will do: a file that failed before it was ready leaves its source
// and type finder in uridecodebin, which a step down to READY keeps and the next file would then
// stumble over. (NULL is not the rule: playbin keeps a few kilobytes each time it comes back up
// from there.)
void stopPipeline(GstElement* pipeline, std::atomic<bool>& failed)
{
    gst_element_set_state(pipeline, failed.exchange(false) ? GST_STATE_NULL : GST_STATE_READY);
    const auto bus = GstPtr<GstBus>::adopt(gst_element_get_bus(pipeline));
    gst_bus_set_flushing(bus.get(), TRUE);
    gst_bus_set_flushing(bus.get(), FALSE);
}

// Notes every error as it is posted, on the thread that posts it, for the next stopPipeline().
GstBusSyncReply noteError(GstBus*, GstMessage* message, gpointer failed)
{
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR)
        static_cast<std::atomic<bool>*>(failed)->store(true);
    return GST_BUS_PASS;
}

void postMark(GstElement* pipeline, const char* name, unsigned serial)
{
    gst_element_post_message(
        pipeline, gst_message_new_application(GST_OBJECT(pipeline),
                                              gst_structure_new(name, "serial", G_TYPE_UINT, serial, nullptr)));
}

} // namespace

GstPlayback::GstPlayback(const GstPtr<GstElement>& audioSink) : m_pipeline(createPlaybin(audioSink))
{
    if (m_pipeline) {
        m_watch = std::make_unique<GstBusWatch>(m_pipeline.get(), [this](GstMessage* m) { handleMessage(m); });
        const auto bus = GstPtr<GstBus>::adopt(gst_element_get_bus(m_pipeline.get()));
        gst_bus_set_sync_handler(bus.get(), noteError, &m_failed, nullptr);
        m_worker = std::make_unique<GstStateWorker>();
    }
}

GstPlayback::~GstPlayback()
{
    m_worker.reset(); // runs what was asked for, then ends
    if (m_pipeline) {
        gst_element_set_state(m_pipeline.get(), GST_STATE_NULL);
        const auto bus = GstPtr<GstBus>::adopt(gst_element_get_bus(m_pipeline.get()));
        gst_bus_set_sync_handler(bus.get(), nullptr, nullptr, nullptr);
    }
}

void GstPlayback::start(const QString& fileName)
{
    if (!m_pipeline)
        return;
    m_playing = true;
    const unsigned serial = ++m_serial;
    // The pipeline and the error flag outlive the worker.
    GstElement* pipeline = m_pipeline.get();
    std::atomic<bool>* failed = &m_failed;
    m_worker->post([pipeline, failed, serial, uri = QUrl::fromLocalFile(fileName).toEncoded()] {
        stopPipeline(pipeline, *failed);
        g_object_set(pipeline, "uri", uri.constData(), nullptr);
        postMark(pipeline, kStartMark, serial);
        if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
            failed->store(true);
            stopPipeline(pipeline, *failed);
            postMark(pipeline, kFailedMark, serial);
        }
    });
}

void GstPlayback::halt()
{
    if (!m_pipeline)
        return;
    m_playing = false;
    ++m_serial;
    GstElement* pipeline = m_pipeline.get();
    std::atomic<bool>* failed = &m_failed;
    m_worker->post([pipeline, failed] { stopPipeline(pipeline, *failed); });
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
    m_worker->waitIdle();
    const QString error = changeStateSync(m_pipeline.get(), GST_STATE_PAUSED, timeout);
    if (!error.isNull())
        stop();
    return error;
}

bool GstPlayback::play()
{
    if (!m_pipeline)
        return false;
    m_worker->waitIdle();
    if (gst_element_set_state(m_pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        m_failed = true;
        stop();
        return false;
    }
    m_playing = true;
    return true;
}

void GstPlayback::stop()
{
    m_playing = false;
    if (!m_pipeline)
        return;
    m_worker->waitIdle();
    stopPipeline(m_pipeline.get(), m_failed);
    // Nothing of an earlier file is left on the bus: what comes now belongs to the current one.
    m_busSerial = ++m_serial;
}

void GstPlayback::handleMessage(GstMessage* message)
{
    // An error during playback is reported to no one: the sound simply ends there. Every other
    // message is dropped here, so that none piles up on the bus.
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_APPLICATION: {
        const GstStructure* mark = gst_message_get_structure(message);
        guint serial = 0;
        if (!mark || !gst_structure_get_uint(mark, "serial", &serial))
            break;
        if (gst_structure_has_name(mark, kStartMark))
            m_busSerial = serial;
        else if (gst_structure_has_name(mark, kFailedMark) && serial == m_serial)
            m_playing = false;
        break;
    }
    case GST_MESSAGE_EOS:
    case GST_MESSAGE_ERROR:
        // Only the current file's end counts; a stale one belongs to a file already replaced. An
        // error also stops a file that was only made ready.
        if (m_busSerial == m_serial && (m_playing || GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR))
            halt();
        break;
    default:
        break;
    }
}

} // namespace fw
