#pragma once

#include <functional>

typedef struct _GstElement GstElement; // as <gst/gstelement.h> declares it

namespace fw {

// Makes the audio sink that one player plays through and hands its reference over, as
// gst_element_factory_make() does (a floating reference is fine). The player asks once, when it
// builds its pipeline, and keeps the sink for every file it plays. A test gives one to record what
// would be heard; its sink must keep sync=true, so that playback runs in real time. Only a pointer
// is named here, so that the headers that pass a factory on need no GStreamer header.
using AudioSinkFactory = std::function<GstElement*()>;

} // namespace fw
