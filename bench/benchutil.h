#pragma once
// Small helpers shared by the booth benchmarks: medians, resident memory, and a border catalogue and
// the sound cues laid out beside the benchmark's executable (its program folder).

#include "shell/framework/widgets/picture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <vector>

namespace bench {

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

inline double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

// A field of /proc/self/status in kB: "VmRSS" (all resident memory), "RssAnon" (the process's own
// memory), "RssShmem" (shared memory, such as the X server's window images).
inline long statusKb(const char* field = "VmRSS")
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toLong();
    }
    return -1;
}

inline long residentKb()
{
    return statusKb("VmRSS");
}

// Borders 1..176 of 320 × 240 with a white window, in the program folder.
inline void makeCatalogue()
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/花边");
    QDir().mkpath(dir);
    for (int n = 1; n <= 176; ++n) {
        const QString path = dir + QStringLiteral("/%1.bmp").arg(n);
        if (QFile::exists(path))
            continue;
        QImage image(320, 240, QImage::Format_RGB32);
        image.fill(qRgb((n * 53) % 200, (n * 97) % 200, 40 + n % 150));
        QPainter(&image).fillRect(40, 30, 240, 180, Qt::white);
        fw::Picture(image).saveToFile(path);
    }
}

// A 16-bit mono 44100 Hz WAV of a fading tone, `seconds` long.
inline void writeToneWav(const QString& path, double seconds, double hertz)
{
    constexpr int rate = 44100;
    const int samples = int(seconds * rate);
    QByteArray wav;
    const auto u32 = [&wav](quint32 v) {
        v = qToLittleEndian(v);
        wav.append(reinterpret_cast<const char*>(&v), 4);
    };
    const auto u16 = [&wav](quint16 v) {
        v = qToLittleEndian(v);
        wav.append(reinterpret_cast<const char*>(&v), 2);
    };
    wav.append("RIFF");
    u32(36 + samples * 2);
    wav.append("WAVEfmt ");
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    wav.append("data");
    u32(samples * 2);
    for (int i = 0; i < samples; ++i) {
        const double fade = 1.0 - double(i) / samples;
        u16(quint16(qint16(9000 * fade * std::sin(2 * M_PI * hertz * i / rate))));
    }
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(wav);
}

// The booth's cues in the program folder's "sound" folder, as long as the real ones.
inline void makeSounds()
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/sound/");
    QDir().mkpath(dir);
    writeToneWav(dir + QStringLiteral("Clink.wav"), 0.12, 1760);
    writeToneWav(dir + QStringLiteral("clickerx.wav"), 0.35, 880);
    writeToneWav(dir + QStringLiteral("UhhhYeah.wav"), 1.2, 440);
}

} // namespace bench
