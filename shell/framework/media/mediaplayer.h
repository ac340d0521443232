#pragma once

#include "shell/framework/media/gstaudiosinkfactory.h"

#include <QObject>
#include <QString>

#include <memory>

namespace fw {

class GstPlayback;

// An invisible player of one sound file at a time, in the manner of a media control: set the file
// name, open it (which checks that it can be played at all), then play it without waiting.
class MediaPlayer : public QObject
{
    Q_OBJECT

public:
    explicit MediaPlayer(QObject* parent = nullptr);
    // Plays through the sink of `sinkFactory`, which is asked once, at the first open(); an empty
    // factory gives the desktop's sink, as the other constructor does.
    explicit MediaPlayer(AudioSinkFactory sinkFactory, QObject* parent = nullptr);
    ~MediaPlayer() override;

    void setFileName(const QString& fileName);
    QString fileName() const { return m_fileName; }

    // Closes whatever an earlier open still holds, then opens fileName() and makes it ready to play.
    // Throws fw::Error with the media system's own text ("Resource not found.", "Could not determine
    // type of stream.", ...) when the file cannot be played, or with the file reader's "Cannot open
    // file ..." when the file is not a regular file of at most kMaxSoundFileBytes; nothing stays
    // open then. A file that opens but cannot be heard (no sound card) is not an error. One pipeline
    // serves every open of the player.
    void open();
    // Starts playing the open file and returns at once. Reports nothing, also not later: an error
    // during playback only ends it. Does nothing when no file is open.
    void play();
    // Stops and releases the open file, if any.
    void close();
    bool isOpen() const { return m_open; }

private:
    AudioSinkFactory m_sinkFactory;
    QString m_fileName;
    std::unique_ptr<GstPlayback> m_playback;
    bool m_open = false;
};

} // namespace fw
