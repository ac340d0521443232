#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

// The file format of the sheet's journal. The file is a header and one entry per slot that holds a
// shot, in the order the shots were taken; the last entry is the last shot. Every entry carries
// the state of the booth after its shot, so the state after the last whole entry is a state the
// booth really had:
//
//   header   8 bytes "FBSHEET\n", then the format version (32 bits)
//   entry    the marker "SHOT", the payload's length (32 bits), the payload, then the SHA-256 of
//            the payload (32 bytes)
//   payload  the slot filled, the slot cursor after the shot, whether the save button is visible
//            (8 bits each, then a zero byte), the counter label's text (16-bit length, UTF-8), the
//            shot as a PNG (32-bit length, then the bytes)
//
// Numbers are big-endian. An entry whose checksum or fields do not hold is skipped; a length that
// does not fit ends the reading, so a file cut anywhere gives back every entry before the cut.
namespace journal {

inline constexpr quint32 kFormatVersion = 1;

// One shot as the journal keeps it.
struct Shot
{
    int slot = 0;             // the slot the shot filled
    int cursor = 0;           // the slot the next shot fills
    bool saveVisible = false; // the save button after the shot
    QString counter;          // the counter label after the shot
    QByteArray png;           // the shot
    QImage picture;           // the shot, decoded (when read)
};

// The entry of one shot (`png` is taken as it is; `picture` is not used).
QByteArray encodeEntry(const Shot& shot);
// The whole file: the header, then the entries as they are.
QByteArray encodeFile(const QList<QByteArray>& entries);

// What a journal file held.
struct Contents
{
    enum class Status
    {
        Whole,       // every byte belongs to a whole entry
        Damaged,     // some of it was cut off or damaged and is skipped
        Foreign,     // not a journal
        OtherVersion // a journal of another format version
    };
    Status status = Status::Whole;
    quint32 version = 0;
    QList<Shot> shots; // the whole entries, in order, each with its picture decoded
};

// Reads a journal file. Never throws: whatever the bytes, they are either entries or skipped.
Contents decodeFile(const QByteArray& data) noexcept;

// The PNG of a shot, and a shot decoded from one (a null image when the bytes are not a picture of
// a sane size).
QByteArray encodePng(const QImage& image);
QImage decodePng(const QByteArray& png);

} // namespace journal
