#pragma once

#include "shell/framework/media/gst.h"
#include "shell/framework/media/gstaudiosinkfactory.h"

namespace fw {

// A new sink for a player: the sink of `factory` when there is one, else the sink the desktop plays
// sound through. For the latter the process asks autoaudiosink once which sink that is (it tries
// every sink it knows, opening each device in turn), keeps the answer, and from then on makes that
// sink directly. With no sound device the answer is a fake sink that plays silently in real time.
GstPtr<GstElement> createAudioSink(const AudioSinkFactory& factory = {});

} // namespace fw
