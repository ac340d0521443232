#pragma once

#include <QByteArray>
#include <QtEndian>

#include <span>

// The one WAV writer of the project: the art generator's cues and the sounds the tests lay out.
namespace artgen {

// A complete WAV file of 16-bit PCM mono `samples` at `rate` Hz: the RIFF header, the 16-byte
// format chunk and the data chunk, all little-endian.
inline QByteArray monoWav(std::span<const qint16> samples, int rate)
{
    const auto dataSize = quint32(samples.size() * 2);
    QByteArray wav;
    wav.reserve(qsizetype(44 + dataSize));
    const auto u32 = [&wav](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        wav.append(b, 4);
    };
    const auto u16 = [&wav](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        wav.append(b, 2);
    };
    wav.append("RIFF");
    u32(36 + dataSize);
    wav.append("WAVEfmt ");
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(quint32(rate));
    u32(quint32(rate) * 2); // bytes per second
    u16(2);                 // bytes per sample frame
    u16(16);                // bits per sample
    wav.append("data");
    u32(dataSize);
    for (const qint16 sample : samples)
        u16(quint16(sample));
    return wav;
}

} // namespace artgen
