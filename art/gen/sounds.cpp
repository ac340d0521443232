#include "sounds.h"

#include "rng.h"
#include "wav.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <vector>

namespace artgen {
namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

using Samples = std::vector<double>;

Samples silence(double seconds)
{
    return Samples(std::size_t(seconds * kRate), 0.0);
}

// A struck, bell-like partial: sine with an exponential decay and a short attack to avoid a click.
void addTone(Samples& out, double start, double freq, double amplitude, double decay, double attack = 0.002)
{
    const std::size_t from = std::size_t(start * kRate);
    for (std::size_t i = from; i < out.size(); ++i) {
        const double t = double(i - from) / kRate;
        const double env = std::min(1.0, t / attack) * std::exp(-t / decay);
        if (env < 1e-4 && t > attack)
            break;
        out[i] += amplitude * env * std::sin(2 * kPi * freq * t);
    }
}

// A burst of noise through a simple resonant band-pass, for the shutter's mechanical clicks.
void addNoiseBurst(Samples& out, double start, double centre, double amplitude, double decay, Rng& rng)
{
    const std::size_t from = std::size_t(start * kRate);
    const double r = 0.985;
    const double theta = 2 * kPi * centre / kRate;
    const double a1 = 2 * r * std::cos(theta);
    const double a2 = -r * r;
    double y1 = 0, y2 = 0;
    for (std::size_t i = from; i < out.size(); ++i) {
        const double t = double(i - from) / kRate;
        const double env = std::exp(-t / decay);
        if (env < 1e-4)
            break;
        const double x = rng.real(-1, 1) * env;
        const double y = x + a1 * y1 + a2 * y2;
        y2 = y1;
        y1 = y;
        out[i] += amplitude * 0.08 * y;
    }
}

// Scales to a fixed peak, so that no cue clips and all sound equally loud; fades the last few milliseconds.
void finish(Samples& s, double peak)
{
    double top = 0;
    for (const double v : s)
        top = std::max(top, std::abs(v));
    const double gain = top > 0 ? peak / top : 0;
    const std::size_t fade = std::min<std::size_t>(s.size(), kRate / 200);
    for (std::size_t i = 0; i < s.size(); ++i) {
        s[i] *= gain;
        const std::size_t fromEnd = s.size() - 1 - i;
        if (fromEnd < fade)
            s[i] *= double(fromEnd) / fade;
    }
}

Samples clink()
{
    Samples s = silence(0.12);
    addTone(s, 0, 2637, 0.6, 0.03);  // E7
    addTone(s, 0, 3951, 0.35, 0.02); // B7
    addTone(s, 0, 5274, 0.2, 0.012);
    Rng rng(12);
    addNoiseBurst(s, 0, 6000, 0.5, 0.003, rng);
    finish(s, 0.7);
    return s;
}

Samples shutter()
{
    Samples s = silence(0.35);
    Rng rng(35);
    // Opening: a sharp click with a low body thump.
    addNoiseBurst(s, 0.0, 3200, 1.0, 0.008, rng);
    addNoiseBurst(s, 0.004, 1200, 0.6, 0.015, rng);
    addTone(s, 0.0, 180, 0.35, 0.03);
    // Closing: a second, slightly softer click, then the small rattle of the mirror settling.
    addNoiseBurst(s, 0.14, 2800, 0.85, 0.01, rng);
    addNoiseBurst(s, 0.145, 1000, 0.5, 0.02, rng);
    addTone(s, 0.14, 150, 0.3, 0.035);
    addNoiseBurst(s, 0.2, 4200, 0.25, 0.02, rng);
    finish(s, 0.75);
    return s;
}

Samples jingle()
{
    Samples s = silence(1.2);
    // A rising major arpeggio ending on a bright chord: C5 E5 G5, then C6 with E6 and G5.
    const struct
    {
        double at, freq;
    } notes[] = {{0.0, 523.25}, {0.12, 659.25}, {0.24, 783.99}, {0.40, 1046.5}, {0.40, 1318.5}, {0.40, 783.99}};
    for (const auto& n : notes) {
        const double decay = n.at >= 0.4 ? 0.32 : 0.16;
        addTone(s, n.at, n.freq, 0.5, decay, 0.006);
        addTone(s, n.at, n.freq * 2, 0.16, decay * 0.6, 0.006);
        addTone(s, n.at, n.freq * 3, 0.06, decay * 0.4, 0.006);
    }
    finish(s, 0.7);
    return s;
}

bool writeWav(const QString& path, const Samples& samples)
{
    std::vector<qint16> pcm(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        pcm[i] = qint16(std::lround(std::clamp(samples[i], -1.0, 1.0) * 32767));
    const QByteArray wav = monoWav(pcm, kRate);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(wav) == wav.size();
}

} // namespace

bool writeSounds(const QString& dir, QString* error)
{
    if (!QDir().mkpath(dir)) {
        *error = QStringLiteral("cannot create %1").arg(dir);
        return false;
    }
    const QDir out(dir);
    if (!writeWav(out.filePath(QStringLiteral("Clink.wav")), clink()) ||
        !writeWav(out.filePath(QStringLiteral("clickerx.wav")), shutter()) ||
        !writeWav(out.filePath(QStringLiteral("UhhhYeah.wav")), jingle())) {
        *error = QStringLiteral("cannot write the sounds into %1").arg(dir);
        return false;
    }
    return true;
}

} // namespace artgen
