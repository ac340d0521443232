#include "booth/capture/capturemode.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <tuple>

namespace capture {

namespace {

using Encoding = CaptureMode::Encoding;

constexpr std::array kEncodings = {Encoding::Raw, Encoding::Jpeg, Encoding::H264};
// Up to this many pixels, raw frames cost less to scale and convert than MJPEG frames cost to decode.
constexpr qint64 kModestArea = 640 * 480;

const char* mediaType(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Raw:
        break;
    case Encoding::Jpeg:
        return "image/jpeg";
    case Encoding::H264:
        return "video/x-h264";
    }
    return "video/x-raw";
}

std::optional<Encoding> encodingOf(const GstStructure* structure)
{
    for (const Encoding encoding : kEncodings) {
        if (gst_structure_has_name(structure, mediaType(encoding)))
            return encoding;
    }
    return std::nullopt;
}

// The values of a size field that matter for `wanted`: the field's value, each value of a list, or
// the value of a range nearest to `wanted`, not below it where the range reaches that far. A camera
// that leaves the field out takes `wanted` itself.
void appendSizeValues(const GValue* value, int wanted, std::vector<int>& values)
{
    if (!value) {
        values.push_back(wanted);
    } else if (G_VALUE_HOLDS_INT(value)) {
        values.push_back(g_value_get_int(value));
    } else if (GST_VALUE_HOLDS_INT_RANGE(value)) {
        const int min = gst_value_get_int_range_min(value);
        const int max = gst_value_get_int_range_max(value);
        const int step = std::max(1, gst_value_get_int_range_step(value));
        int nearest = min + (std::clamp(wanted, min, max) - min + step - 1) / step * step;
        if (nearest > max)
            nearest -= step;
        values.push_back(nearest);
    } else if (GST_VALUE_HOLDS_LIST(value)) {
        for (guint i = 0; i < gst_value_list_get_size(value); ++i)
            appendSizeValues(gst_value_list_get_value(value, i), wanted, values);
    }
}

// The highest frame rate a field allows; a camera that does not tell is taken to be fast enough.
double highestRate(const GValue* value)
{
    constexpr double unknown = std::numeric_limits<double>::infinity();
    if (!value)
        return unknown;
    if (GST_VALUE_HOLDS_FRACTION(value)) {
        const int numerator = gst_value_get_fraction_numerator(value);
        const int denominator = gst_value_get_fraction_denominator(value);
        return numerator > 0 && denominator > 0 ? double(numerator) / denominator : unknown;
    }
    if (GST_VALUE_HOLDS_FRACTION_RANGE(value))
        return highestRate(gst_value_get_fraction_range_max(value));
    if (GST_VALUE_HOLDS_LIST(value)) {
        double highest = 0;
        for (guint i = 0; i < gst_value_list_get_size(value); ++i)
            highest = std::max(highest, highestRate(gst_value_list_get_value(value, i)));
        return highest;
    }
    return unknown;
}

struct Candidate
{
    QSize size;
    bool fastEnough = true;
};

// Lower is better: fast enough first, then big enough, then (when big enough) close to the aspect
// of `frameSize` and the smallest; too small, the largest.
auto rank(const Candidate& candidate, QSize frameSize)
{
    const qint64 width = candidate.size.width();
    const qint64 height = candidate.size.height();
    const bool bigEnough = width >= frameSize.width() && height >= frameSize.height();
    // Within a tenth of the aspect: 5:4 and 11:9 pass for 4:3, 3:2 and 16:9 do not.
    const qint64 aspectError = std::abs(width * frameSize.height() - height * frameSize.width());
    const bool closeAspect = aspectError * 10 <= height * frameSize.width();
    return std::tuple(!candidate.fastEnough, !bigEnough, bigEnough && !closeAspect,
                      bigEnough ? width * height : -width * height);
}

} // namespace

fw::GstPtr<GstCaps> acceptedCaps()
{
    return fw::GstPtr<GstCaps>::adopt(gst_caps_from_string("video/x-raw; image/jpeg; video/x-h264"));
}

std::vector<CaptureMode> captureModes(const GstCaps* offered, QSize frameSize, int framesPerSecond)
{
    std::array<std::optional<Candidate>, kEncodings.size()> best;
    for (guint i = 0; offered && i < gst_caps_get_size(offered); ++i) {
        const GstCapsFeatures* features = gst_caps_get_features(offered, i);
        if (features && !gst_caps_features_is_equal(features, GST_CAPS_FEATURES_MEMORY_SYSTEM_MEMORY))
            continue; // frames the chain cannot read
        const GstStructure* structure = gst_caps_get_structure(offered, i);
        const std::optional<Encoding> encoding = encodingOf(structure);
        if (!encoding)
            continue;
        std::vector<int> widths;
        std::vector<int> heights;
        appendSizeValues(gst_structure_get_value(structure, "width"), frameSize.width(), widths);
        appendSizeValues(gst_structure_get_value(structure, "height"), frameSize.height(), heights);
        const bool fastEnough = highestRate(gst_structure_get_value(structure, "framerate")) >= framesPerSecond;
        std::optional<Candidate>& kept = best[size_t(*encoding)];
        for (const int width : widths) {
            for (const int height : heights) {
                const Candidate candidate{QSize(width, height), fastEnough};
                if (!kept || rank(candidate, frameSize) < rank(*kept, frameSize))
                    kept = candidate;
            }
        }
    }

    std::vector<CaptureMode> modes;
    const auto add = [&](Encoding encoding, bool modest) {
        const std::optional<Candidate>& kept = best[size_t(encoding)];
        const qint64 area = kept ? qint64(kept->size.width()) * kept->size.height() : 0;
        if (kept && (area <= kModestArea) == modest)
            modes.push_back({encoding, kept->size});
    };
    add(Encoding::Raw, true);
    add(Encoding::Jpeg, true);
    add(Encoding::Raw, false);
    add(Encoding::Jpeg, false);
    add(Encoding::H264, true);
    add(Encoding::H264, false);
    for (const Encoding encoding : kEncodings) {
        if (best[size_t(encoding)])
            modes.push_back({encoding, QSize()});
    }
    return modes;
}

fw::GstPtr<GstCaps> modeCaps(const CaptureMode& mode)
{
    auto caps = fw::GstPtr<GstCaps>::adopt(gst_caps_new_empty_simple(mediaType(mode.encoding)));
    if (!mode.size.isEmpty()) {
        gst_caps_set_simple(caps.get(), "width", G_TYPE_INT, mode.size.width(), "height", G_TYPE_INT,
                            mode.size.height(), nullptr);
    }
    return caps;
}

} // namespace capture
