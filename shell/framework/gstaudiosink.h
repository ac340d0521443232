#pragma once

#include "shell/framework/gst.h"

#include <functional>

namespace fw {

// Makes the audio sink of one player. The media player and the sound cues each take one sink when
// they build their pipeline and keep it for every file they play. Used on the Qt thread only.
using AudioSinkFactory = std::function<GstElement*()>;

// Replaces the sink of every player built later (a test that records what would be heard); nullptr
// restores the default. A factory's sink must keep sync=true, so that playback runs in real time.
// Players built earlier notice the change through audioSinkGeneration() and rebuild themselves.
void setAudioSinkFactory(AudioSinkFactory factory);

// Counts the calls of setAudioSinkFactory: a player whose sink is of an older generation is stale.
unsigned audioSinkGeneration();

// A new sink for a player. Without a factory, the sink the desktop plays sound through: the process
// asks autoaudiosink once which sink that is (it tries every sink it knows, opening each device in
// turn), keeps the answer, and from then on makes that sink directly. With no sound device the
// answer is a fake sink that plays silently in real time.
GstPtr<GstElement> createAudioSink();

} // namespace fw
