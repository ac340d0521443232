#pragma once

#include "shell/framework/gst.h"

#include <QString>

namespace capture {

// The source element of camera number `device`: the device's element from GStreamer's device monitor
// (its Video/Source devices in the monitor's order), or the bin of the source description set by a
// test. Empty when there is no such camera or the description does not parse.
fw::GstPtr<GstElement> createSource(int device);

} // namespace capture
