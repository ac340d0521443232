#pragma once

#include "shell/framework/gst.h"
#include "shell/framework/gstbuswatch.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <memory>

namespace fw {

class GstStateWorker;

// One long-lived playbin that plays local files one after the other, audio only, through one sink
// of createAudioSink() taken when it is built. Between files it rests in READY, so the sink keeps
// its device open and nothing is built again for the next file but the file's own source and
// parser. Its bus is watched once, on the Qt thread: the end of the stream or an error during
// playback stops it quietly.
//
// start() and halt() return at once: a sound server answers state changes only after a round trip
// (a few milliseconds with PulseAudio), so they run on the playback's own thread, in the order they
// were asked for. The other operations are synchronous and first wait for that thread to be idle.
// Qt thread only.
class GstPlayback
{
public:
    GstPlayback();
    ~GstPlayback();
    GstPlayback(const GstPlayback&) = delete;
    GstPlayback& operator=(const GstPlayback&) = delete;

    // False when GStreamer has no playbin: such a playback plays nothing.
    bool isValid() const { return bool(m_pipeline); }
    // The sink generation the playback was built with (see audioSinkGeneration()).
    unsigned sinkGeneration() const { return m_sinkGeneration; }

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
    // Blocks until playback has ended, by the end of the stream or by an error.
    void waitUntilDone();
    // From start() or play() to the end of the file, an error, halt() or stop().
    bool isPlaying() const { return m_playing; }

    // Playbacks built in this process so far, to show that players are reused.
    static int builtCount();

private:
    void handleMessage(GstMessage* message);

    GstPtr<GstElement> m_pipeline;
    std::unique_ptr<GstBusWatch> m_watch;
    std::unique_ptr<GstStateWorker> m_worker;
    unsigned m_sinkGeneration = 0;
    // Every start, halt and stop takes the next serial. The playback thread marks on the bus where
    // the messages of a start begin; messages before the mark of the latest start are stale.
    unsigned m_serial = 0;
    unsigned m_busSerial = 0;
    bool m_playing = false;
    // An error was posted since the pipeline last stopped: the next stop goes down to NULL.
    std::atomic<bool> m_failed{false};
};

} // namespace fw
