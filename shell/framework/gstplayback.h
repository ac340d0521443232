#pragma once

#include "shell/framework/gst.h"
#include "shell/framework/gstbuswatch.h"

#include <QString>

#include <chrono>
#include <memory>

namespace fw {

// One playbin playing one local file, audio only, through the sink of createAudioSink(). Its bus is
// handled on the Qt thread: the end of the stream or an error during playback releases the pipeline
// quietly. Destroying the playback stops it at once.
class GstPlayback
{
public:
    explicit GstPlayback(const QString& fileName);
    ~GstPlayback();
    GstPlayback(const GstPlayback&) = delete;
    GstPlayback& operator=(const GstPlayback&) = delete;

    // Prerolls synchronously. Returns the media system's error text, or a null string when the file
    // is ready to play.
    QString preroll(std::chrono::milliseconds timeout);
    // Starts playing and returns at once; false when the pipeline refused at once (a missing file).
    bool play();
    // Blocks until playback has ended, by the end of the stream or by an error.
    void waitUntilDone();

private:
    void handleMessage(GstMessage* message);
    void release();

    GstPtr<GstElement> m_pipeline;
    std::unique_ptr<GstBusWatch> m_watch;
};

} // namespace fw
