#pragma once

#include "shell/framework/media/gst.h"
#include "shell/framework/media/gstbuswatch.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <memory>

namespace fw {

class GstStateWorker;

// One long-lived playbin that plays local files one after the other, audio only, through the sink
// it is built with (see createAudioSink()). Between files it rests in READY, so the sink keeps its
// device open and nothing is built again for the next file but the file's own source and parser.
// Its bus is watched once, on the Qt thread: the end of the stream or an error during playback
// stops it quietly.
//
// start() and halt() return at once: a sound server answers state changes only after a round trip
// (a few milliseconds with PulseAudio), so they run on the playback's own thread, in the order they
// were asked for. The other operations are synchronous and first wait for that thread to be idle.
// Without playbin in GStreamer, a playback plays nothing. Qt thread only.
class GstPlayback
{
public:
    // Plays through `audioSink`, taking a reference of its own; a null sink leaves playbin's choice.
    explicit GstPlayback(const GstPtr<GstElement>& audioSink);
    ~GstPlayback();
    GstPlayback(const GstPlayback&) = delete;
    GstPlayback& operator=(const GstPlayback&) = delete;

    // Stops what is playing and plays `fileName` from its start, without waiting for either.
    void start(const QString& fileName);
    // Stops what is playing, without waiting.
    void halt();

    // Stops what is playing and makes `fileName` the file of the next preroll() or play().
    void setFile(const QString& fileName);
    // Prerolls synchronously. Returns the media system's error text, or a null string when the file
    // is ready to play; after an error the playback is stopped.
    QString preroll(std::chrono::milliseconds timeout);
    // Starts playing the file of setFile(); false when the pipeline refused at once.
    bool play();
    // Stops at once.
    void stop();
    // From start() or play() to the end of the file, an error, halt() or stop().
    bool isPlaying() const { return m_playing; }

private:
    void handleMessage(GstMessage* message);

    GstPtr<GstElement> m_pipeline;
    std::unique_ptr<GstBusWatch> m_watch;
    std::unique_ptr<GstStateWorker> m_worker;
    // Every start, halt and stop takes the next serial. The playback thread marks on the bus where
    // the messages of a start begin; messages before the mark of the latest start are stale.
    unsigned m_serial = 0;
    unsigned m_busSerial = 0;
    bool m_playing = false;
    // An error was posted since the pipeline last stopped: the next stop goes down to NULL.
    std::atomic<bool> m_failed{false};
};

} // namespace fw
