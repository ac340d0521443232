#pragma once

#include "shell/framework/media/gst.h"

#include <QSize>

#include <vector>

namespace capture {

// A mode that the preview asks a camera for: its encoding and, where the camera told it, its size.
struct CaptureMode
{
    enum class Encoding
    {
        Raw,  // video/x-raw
        Jpeg, // image/jpeg (MJPEG)
        H264, // video/x-h264
    };
    Encoding encoding = Encoding::Raw;
    QSize size; // empty: whatever size the camera settles on
    friend bool operator==(const CaptureMode&, const CaptureMode&) = default;
};

// The caps that offer every encoding the preview can take, as a filter for asking a camera.
fw::GstPtr<GstCaps> acceptedCaps();

// The modes to ask a camera that offers `offered` for, best first, so that frames of `frameSize` cost
// the least: of each encoding the smallest size that is at least `frameSize` and close to its aspect,
// among those that reach `framesPerSecond` (else the largest size there is); raw before MJPEG when
// that needs no more than 640 × 480 pixels, MJPEG before a larger raw size, H.264 last (its decoder
// costs the most, and a camera that offers it nearly always offers raw or MJPEG too). After them,
// each encoding offered without a size, for a camera whose caps claim sizes it cannot deliver.
std::vector<CaptureMode> captureModes(const GstCaps* offered, QSize frameSize, int framesPerSecond);

// The caps that ask a camera for `mode`.
fw::GstPtr<GstCaps> modeCaps(const CaptureMode& mode);

} // namespace capture
