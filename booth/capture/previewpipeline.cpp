#include "booth/capture/previewpipeline.h"

#include <QMutexLocker>

#include <gst/video/video.h>

#include <algorithm>
#include <memory>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace capture {

namespace {

int maxRateFor(int rateMs)
{
    return rateMs > 0 ? std::max(1, (1000 + rateMs / 2) / rateMs) : G_MAXINT;
}

fw::GstPtr<GstElement> makeElement(const char* factory)
{
    return fw::GstPtr<GstElement>::adopt(gst_element_factory_make(factory, nullptr));
}

// Threads for decoding H.264 frames of `size`: one decodes 1920 × 1080 at 85 frames a second on a
// desktop core (measured with avdec_h264), far above any preview rate; a larger picture, or one of a
// size the camera did not tell, gets a second.
int decoderThreads(QSize size)
{
    return !size.isEmpty() && qint64(size.width()) * size.height() <= 1920 * 1088 ? 1 : 2;
}

// What the camera says when it has stopped for good; other words for an error without a message.
const char* const kEnded = "the camera stopped delivering pictures";
const char* const kNoFormat = "the camera offers no picture that the preview can show";
const char* const kCannotOpen = "the camera cannot be opened";

bool isBusy(GstMessage* error)
{
    GError* parsed = nullptr;
    gst_message_parse_error(error, &parsed, nullptr);
    const fw::GErrorHandle owned(parsed);
    return owned && g_error_matches(owned.get(), GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_BUSY);
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx"))) void zeroUpperHalves()
{
    _mm256_zeroupper();
}
#endif

// GStreamer's scalers and converters run code compiled at run time with SSE instructions, which run at
// half their speed or less on a thread whose AVX registers have dirty upper halves, as a streaming
// thread can have from the thread that started it or from library code it runs. Clearing them after
// each frame lets the next frame's conversion run at full speed (measured: the raw preview's streaming
// thread costs a third more CPU without it in a Qt GUI process).
void clearUpperVectorState()
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool hasAvx = __builtin_cpu_supports("avx");
    if (hasAvx)
        zeroUpperHalves();
#endif
}

void unmapFrame(void* frame)
{
    const std::unique_ptr<GstVideoFrame> owned(static_cast<GstVideoFrame*>(frame));
    gst_video_frame_unmap(owned.get());
}

} // namespace

PreviewPipeline::PreviewPipeline(std::vector<fw::GstPtr<GstElement>> sources, QSize frameSize, int rateMs,
                                 QObject* parent)
    : QObject(parent), m_sources(std::move(sources)), m_frameSize(frameSize), m_rateMs(rateMs)
{
}

PreviewPipeline::~PreviewPipeline()
{
    // Joins the streaming threads, so that no sample callback runs into a dying object.
    stop();
    closeSources();
}

void PreviewPipeline::closeSources()
{
    for (const auto& source : m_sources)
        gst_element_set_state(source.get(), GST_STATE_NULL);
}

bool PreviewPipeline::open()
{
    if (m_pipeline)
        return gst_element_set_state(m_pipeline.get(), GST_STATE_READY) != GST_STATE_CHANGE_FAILURE;
    if (m_sources.empty())
        return false;
    m_openError.clear();
    const bool probed = probe();
    if (!probed || !build()) {
        closeSources();
        m_pipeline.reset();
        m_rate = nullptr;
        fail(!m_openError.isEmpty() ? m_openError : QString::fromLatin1(probed ? kCannotOpen : kNoFormat));
        return false;
    }
    if (gst_element_set_state(m_pipeline.get(), GST_STATE_READY) == GST_STATE_CHANGE_FAILURE) {
        const auto error = fw::waitForMessage(m_pipeline.get(), GST_MESSAGE_ERROR, std::chrono::nanoseconds(0));
        fail(error ? fw::messageErrorText(error.get()) : QString::fromLatin1(kCannotOpen));
        return false;
    }
    return true;
}

bool PreviewPipeline::probe()
{
    // READY opens the device, after which its source pad tells the modes it really has. Asking with
    // the accepted encodings as filter lets elements that translate formats answer for what their
    // upstream can give.
    const fw::GstPtr<GstCaps> accepted = acceptedCaps();
    m_offered.clear();
    auto offered = fw::GstPtr<GstCaps>::adopt(gst_caps_new_empty());
    for (const auto& source : m_sources) {
        // A source outside a pipeline has no bus: this one keeps the reason it gives for failing.
        const auto bus = fw::GstPtr<GstBus>::adopt(gst_bus_new());
        gst_element_set_bus(source.get(), bus.get());
        const bool opened = gst_element_set_state(source.get(), GST_STATE_READY) != GST_STATE_CHANGE_FAILURE;
        gst_element_set_bus(source.get(), nullptr);
        if (!opened) {
            if (const auto error = fw::GstPtr<GstMessage>::adopt(gst_bus_pop_filtered(bus.get(), GST_MESSAGE_ERROR)))
                m_openError = fw::messageErrorText(error.get());
            return false;
        }
        const auto pad = fw::GstPtr<GstPad>::adopt(gst_element_get_static_pad(source.get(), "src"));
        auto caps =
            fw::GstPtr<GstCaps>::adopt(pad ? gst_pad_query_caps(pad.get(), accepted.get()) : gst_caps_new_empty());
        offered = fw::GstPtr<GstCaps>::adopt(gst_caps_merge(offered.release(), gst_caps_ref(caps.get())));
        m_offered.push_back(std::move(caps));
    }
    m_modes = captureModes(offered.get(), m_frameSize, maxRateFor(m_rateMs));
    return m_format < int(m_modes.size());
}

bool PreviewPipeline::build()
{
    const CaptureMode& mode = m_modes[size_t(m_format)];
    const auto format = modeCaps(mode);
    // The first source that offers the mode delivers it.
    m_source = nullptr;
    for (size_t i = 0; i < m_sources.size() && !m_source; ++i) {
        if (gst_caps_can_intersect(m_offered[i].get(), format.get()))
            m_source = m_sources[i].get();
    }
    if (!m_source)
        return false;
    const bool jpeg = mode.encoding == CaptureMode::Encoding::Jpeg;
    const bool h264 = mode.encoding == CaptureMode::Encoding::H264;

    m_pipeline = fw::GstPtr<GstElement>::adopt(gst_pipeline_new("capture-preview"));
    const auto filter = makeElement("capsfilter");
    const auto rate = makeElement("videorate");
    const auto decoder = jpeg ? makeElement("jpegdec") : h264 ? makeElement("avdec_h264") : fw::GstPtr<GstElement>();
    const auto scaler = makeElement("videoscale");
    const auto converter = makeElement("videoconvert");
    const auto sink = makeElement("appsink");
    if (!filter || !rate || ((jpeg || h264) && !decoder) || !scaler || !converter || !sink)
        return false;
    // A JPEG frame stands alone, so frames are dropped before they are decoded; an H.264 frame
    // needs the ones before it, so every frame is decoded and the dropping follows the decoder.
    std::vector<GstElement*> chain = {m_source, filter.get()};
    if (h264)
        chain.insert(chain.end(), {decoder.get(), rate.get()});
    else if (jpeg)
        chain.insert(chain.end(), {rate.get(), decoder.get()});
    else
        chain.push_back(rate.get());
    chain.insert(chain.end(), {scaler.get(), converter.get(), sink.get()});
    for (GstElement* element : chain)
        gst_bin_add(GST_BIN(m_pipeline.get()), element);
    for (size_t i = 0; i + 1 < chain.size(); ++i) {
        if (!gst_element_link(chain[i], chain[i + 1]))
            return false;
    }

    g_object_set(filter.get(), "caps", format.get(), nullptr);
    if (h264)
        g_object_set(decoder.get(), "max-threads", decoderThreads(mode.size), nullptr);
    // Frames are dropped before they are decoded, and scaled before they are converted.
    m_rate = rate.get(); // held by the pipeline
    g_object_set(m_rate, "drop-only", TRUE, "max-rate", maxRateFor(m_rateMs), nullptr);
    const auto frameCaps = fw::GstPtr<GstCaps>::adopt(
        gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", "width", G_TYPE_INT, m_frameSize.width(),
                            "height", G_TYPE_INT, m_frameSize.height(), nullptr));
    g_object_set(sink.get(), "caps", frameCaps.get(), "max-buffers", 1u, "drop", TRUE, "sync", FALSE,
                 "enable-last-sample", FALSE, nullptr);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = &PreviewPipeline::onNewSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink.get()), &callbacks, this, nullptr);

    m_watch = std::make_unique<fw::GstBusWatch>(m_pipeline.get(), [this](GstMessage* m) { handleMessage(m); });
    m_watch->stop();
    return true;
}

bool PreviewPipeline::start()
{
    if (!m_pipeline)
        return false;
    if (gst_element_set_state(m_pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        // The reason waits on the bus, which the watch does not read while stopped.
        const auto error = fw::waitForMessage(m_pipeline.get(), GST_MESSAGE_ERROR, std::chrono::nanoseconds(0));
        stop();
        fail(error ? fw::messageErrorText(error.get()) : QString::fromLatin1(kCannotOpen));
        return false;
    }
    m_running = true;
    m_watch->start();
    return true;
}

void PreviewPipeline::stop()
{
    m_running = false;
    if (m_watch)
        m_watch->stop();
    if (m_pipeline)
        gst_element_set_state(m_pipeline.get(), GST_STATE_NULL);
}

void PreviewPipeline::setRate(int rateMs)
{
    m_rateMs = rateMs;
    if (m_rate)
        g_object_set(m_rate, "max-rate", maxRateFor(rateMs), nullptr);
}

std::optional<CaptureMode> PreviewPipeline::mode() const
{
    if (!m_pipeline)
        return std::nullopt;
    return m_modes[size_t(m_format)];
}

GstFlowReturn PreviewPipeline::onNewSample(GstAppSink* sink, gpointer self)
{
    static_cast<PreviewPipeline*>(self)->takeSample(sink);
    clearUpperVectorState();
    return GST_FLOW_OK;
}

void PreviewPipeline::takeSample(GstAppSink* sink)
{
    // Streaming thread: nothing here may throw or touch a widget.
    const auto sample = fw::GstPtr<GstSample>::adopt(gst_app_sink_pull_sample(sink));
    if (!sample)
        return;
    // The caps change only when the chain negotiates again: they are read then, not for every frame.
    GstCaps* caps = gst_sample_get_caps(sample.get());
    if (caps != m_frameCaps.get()) {
        m_frameCaps.reset();
        if (!caps || !gst_video_info_from_caps(&m_frameInfo, caps))
            return;
        m_frameCaps = fw::GstPtr<GstCaps>::ref(caps);
    }
    // The image shares the frame's memory instead of copying it: the mapped frame holds the buffer,
    // and the image unmaps it when its last copy goes, on whichever thread that happens.
    auto frame = std::make_unique<GstVideoFrame>();
    if (!gst_video_frame_map(frame.get(), &m_frameInfo, gst_sample_get_buffer(sample.get()), GST_MAP_READ))
        return;
    const auto* data = static_cast<const uchar*>(GST_VIDEO_FRAME_PLANE_DATA(frame.get(), 0));
    const int width = GST_VIDEO_FRAME_WIDTH(frame.get());
    const int height = GST_VIDEO_FRAME_HEIGHT(frame.get());
    const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(frame.get(), 0);
    const QImage image(data, width, height, stride, QImage::Format_RGB32, &unmapFrame, frame.release());

    if (m_directPresent && m_directPresent(image)) {
        m_gotFrame = true;
        QMutexLocker lock(&m_frameMutex);
        m_directFrame = image;
        ++m_directCount;
        return;
    }
    QMutexLocker lock(&m_frameMutex);
    m_latestFrame = image;
    if (!m_deliveryPending) {
        m_deliveryPending = true;
        QMetaObject::invokeMethod(this, &PreviewPipeline::deliverFrame, Qt::QueuedConnection);
    }
}

std::pair<QImage, qint64> PreviewPipeline::takeDirectFrames()
{
    QMutexLocker lock(&m_frameMutex);
    std::pair<QImage, qint64> taken{std::move(m_directFrame), m_directCount};
    m_directFrame = QImage();
    m_directCount = 0;
    return taken;
}

void PreviewPipeline::deliverFrame()
{
    QImage frame;
    {
        QMutexLocker lock(&m_frameMutex);
        frame = std::move(m_latestFrame);
        m_latestFrame = QImage();
        m_deliveryPending = false;
    }
    // A frame that was on its way when the camera stopped would be a picture of the past.
    if (!frame.isNull() && m_running) {
        m_gotFrame = true;
        emit frameReady(frame);
    }
}

void PreviewPipeline::handleMessage(GstMessage* message)
{
    const GstMessageType type = GST_MESSAGE_TYPE(message);
    if (type != GST_MESSAGE_ERROR && type != GST_MESSAGE_EOS)
        return;
    // A camera can claim a format it then fails to deliver: before the first frame, an error moves
    // on to the next format it offers (a busy camera is busy in every format). The chain is rebuilt
    // outside this bus callback. What the failed chain posts after its error (its end of stream, more
    // errors) may already wait on the bus on a slow machine; none of it may stop or skip the retry,
    // so the watch stops here.
    if (type == GST_MESSAGE_ERROR && !m_gotFrame && m_running && m_format + 1 < int(m_modes.size()) &&
        !isBusy(message)) {
        m_watch->stop();
        QMetaObject::invokeMethod(this, &PreviewPipeline::retryWithNextFormat, Qt::QueuedConnection);
        return;
    }
    // An unplugged camera ends here ("Could not read from resource."), and so does one that ends its
    // stream.
    const bool wasRunning = m_running;
    stop();
    if (wasRunning)
        fail(type == GST_MESSAGE_ERROR ? fw::messageErrorText(message) : QString::fromLatin1(kEnded));
}

void PreviewPipeline::fail(const QString& reason)
{
    emit failed(reason.isEmpty() ? QString::fromLatin1(kCannotOpen) : reason);
}

void PreviewPipeline::retryWithNextFormat()
{
    if (!m_running)
        return;
    stop();
    m_watch.reset();
    if (m_pipeline)
        gst_bin_remove(GST_BIN(m_pipeline.get()), m_source); // the source stays ours
    m_pipeline.reset();
    m_rate = nullptr;
    ++m_format;
    if (open())
        start();
}

} // namespace capture
