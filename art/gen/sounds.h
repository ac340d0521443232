#pragma once

#include <QString>

// The three cues, synthesised: 16-bit PCM WAV, 44100 Hz, mono.
namespace artgen {

// Writes Clink.wav, clickerx.wav and UhhhYeah.wav into `dir`.
bool writeSounds(const QString& dir, QString* error);

} // namespace artgen
