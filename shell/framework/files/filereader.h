#pragma once

#include <QByteArray>
#include <QString>

namespace fw {

// Size limits of the files the program reads at run time. A border is a bitmap of a few hundred
// kilobytes; 256 MiB holds a 24-bit bitmap of about 89 million pixels, more than any camera or
// scanner makes, and stays far below what would stall the window while it is read.
inline constexpr qint64 kMaxBitmapFileBytes = qint64(256) << 20;
// A sound cue lasts a second or two; 64 MiB is six minutes of CD-quality PCM.
inline constexpr qint64 kMaxSoundFileBytes = qint64(64) << 20;

// Opens `path` for reading only when it is a regular file no larger than `maxBytes`, and reads it
// whole. The open never blocks: a FIFO, socket, device or folder is refused before anything is
// read from it. Throws fw::Error "Cannot open file "%s". %s" naming the cause.
QByteArray readRegularFile(const QString& path, qint64 maxBytes);

// The same checks as readRegularFile without reading the content. Throws the same errors.
void checkRegularFile(const QString& path, qint64 maxBytes);

// True when checkRegularFile would pass.
bool isReadableRegularFile(const QString& path, qint64 maxBytes) noexcept;

} // namespace fw
