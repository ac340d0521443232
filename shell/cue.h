#pragma once

#include <QString>

// Thin stand-ins that keep the names of the Win32 calls the booth's handlers were designed around
// (winmm's sndPlaySoundA and its flags), here played through GStreamer.
namespace win32 {

inline constexpr unsigned SND_ASYNC = 1;     // return at once instead of when the sound has ended
inline constexpr unsigned SND_NODEFAULT = 2; // no default sound when the file cannot be played

// Plays the sound file `path`, stopping the sound that an earlier call started if it is still
// playing. With SND_ASYNC it returns at once; without, when the sound has ended. A missing or
// unreadable file, one that is not a regular file of at most fw::kMaxSoundFileBytes (a FIFO, a
// device, a folder), or one that is not a sound, plays nothing and reports nothing; there is no
// default sound, so SND_NODEFAULT changes nothing. An empty path only stops the sound. Returns false
// for a file that is refused at once; a file that is no sound is found out later and simply stays
// silent. Every sound plays through one pipeline, built at the first call and kept. Qt thread only.
bool sndPlaySoundA(const QString& path, unsigned flags);

} // namespace win32

// Whether a sound that sndPlaySoundA started is still playing.
bool isSoundPlaying();

// Plays the cue `name` from the program folder's "sound" folder without waiting, replacing the cue
// that is playing, and returns the cue's full path.
QString PlayCue(const QString& name);
