#pragma once

#include "shell/framework/gst.h"
#include "shell/framework/gstbuswatch.h"

#include <QString>

#include <chrono>
#include <memory>

namespace fw {

// One long-lived playbin that plays local files one after the other, audio only, through one sink
// of createAudioSink() taken when it is built. Between files it rests in READY, so the sink keeps
// its device open and nothing is built again for the next file but the file's own source and
// parser. Its bus is watched once, on the Qt thread: the end of the stream or an error during
// playback stops it quietly. Qt thread only.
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

    // Stops what is playing and makes `fileName` the file of the next preroll() or play().
    void setFile(const QString& fileName);
    // Prerolls synchronously. Returns the media system's error text, or a null string when the file
    // is ready to play; after an error the playback is stopped.
    QString preroll(std::chrono::milliseconds timeout);
    // Starts playing and returns at once; false when the pipeline refused at once.
    bool play();
    // Stops at once and drops every message the stopped file left on the bus, so that its end or
    // error can never stop the next file. `state` is READY, or NULL to take everything down.
    void stop(GstState state = GST_STATE_READY);
    // Blocks until playback has ended, by the end of the stream or by an error.
    void waitUntilDone();
    // Between play() and the end of the file, an error or stop().
    bool isPlaying() const { return m_playing; }

    // Playbacks built in this process so far, to show that players are reused.
    static int builtCount();

private:
    void handleMessage(GstMessage* message);

    GstPtr<GstElement> m_pipeline;
    std::unique_ptr<GstBusWatch> m_watch;
    unsigned m_sinkGeneration = 0;
    bool m_playing = false;
};

} // namespace fw
