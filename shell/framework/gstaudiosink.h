#pragma once

#include "shell/framework/gst.h"

#include <functional>

namespace fw {

// Makes the audio sink of one playback. The media player and the sound cues take a fresh sink from it
// for every file they play. Used on the Qt thread only.
using AudioSinkFactory = std::function<GstElement*()>;

// Replaces the sink of every later playback (a test that records what would be heard); nullptr
// restores the default, autoaudiosink, which plays silently into a fake sink when there is no sound
// card. A factory's sink must keep sync=true, so that playback runs in real time.
void setAudioSinkFactory(AudioSinkFactory factory);

// The sink for the next playback, or empty for the default.
GstPtr<GstElement> createAudioSink();

} // namespace fw
