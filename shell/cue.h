#pragma once

#include "shell/framework/media/gstaudiosinkfactory.h"

#include <QString>

// Thin stand-ins that keep the names of the Win32 calls the booth's handlers were designed around
// (winmm's sndPlaySoundA and its flags), here played through GStreamer.
namespace win32 {

inline constexpr unsigned SND_ASYNC = 1;     // return at once instead of when the sound has ended
inline constexpr unsigned SND_NODEFAULT = 2; // no default sound when the file cannot be played

// Plays the sound file `path`, stopping the sound that an earlier call started if it is still
// playing. It always returns at once, the sound playing on GStreamer's threads: the booth only ever
// asks for that (SND_ASYNC), and a call without the flag plays the same way. A missing or unreadable
// file, one that is not a regular file of at most fw::kMaxSoundFileBytes (a FIFO, a device, a
// folder), or one that is not a sound, plays nothing and reports nothing; there is no default sound,
// so SND_NODEFAULT changes nothing. An empty path only stops the sound. Returns false for a file that
// is refused at once; a file that is no sound is found out later and simply stays silent. Every sound
// plays through one pipeline, built at the first call and kept. Qt thread only.
bool sndPlaySoundA(const QString& path, unsigned flags);

} // namespace win32

// Whether a sound that sndPlaySoundA started is still playing.
bool isSoundPlaying();

// Plays the cue `name` from the program folder's "sound" folder without waiting, replacing the cue
// that is playing, and returns the cue's full path.
QString PlayCue(const QString& name);

// Makes every later sound play through a sink of `factory` (a test that records what would be heard,
// or counts the pipelines built); the sound playing now stops, and the next one builds the pipeline
// anew. An empty factory goes back to the desktop's sink.
void setCueAudioSinkFactory(fw::AudioSinkFactory factory);
