// Feeds arbitrary bytes to the bitmap decoder. The decoder may refuse them with fw::Error; anything
// else (a crash, a sanitizer report, another exception) is a fault.
#include "shell/framework/files/bitmapdecoder.h"
#include "shell/framework/files/error.h"

#include <cstddef>
#include <cstdint>

namespace {
// A lower pixel limit than the program's: run-length data makes a picture of the full limit
// (256 MiB) from a few bytes, and allocating it on every run would slow fuzzing a thousandfold.
// The decoding paths are the same.
constexpr qint64 kFuzzMaxPixels = qint64(1) << 20;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        const QImage image = fw::BitmapDecoder::decode(
            QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), kFuzzMaxPixels);
        // Read every pixel, so that a sanitizer sees an image smaller than it claims to be.
        quint32 sum = 0;
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                sum += line[x];
        }
        volatile quint32 sink = sum;
        (void)sink;
    } catch (const fw::Error&) {
    }
    return 0;
}
