#pragma once
// The platform side of audio playback, behind a small interface so that the
// player's rules can be tested with a fake clock. One file at a time; the
// device reports the duration of the open file once it is known and the end
// of playback. Lives on the GUI thread and reports there.

#include <QObject>
#include <QUrl>

class PlaybackDevice : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~PlaybackDevice() override = default;

    // Opens a file, replacing any open one; its duration arrives later.
    virtual void open(const QUrl& file) = 0;
    // Releases the open file; nothing is reported for it afterwards.
    virtual void close() = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    // Moves to a position in seconds, precisely (not to a key frame).
    virtual void setPosition(double seconds) = 0;
    // The playback position in seconds.
    virtual double position() const = 0;

signals:
    void durationKnown(double seconds); // finite and > 0; for the open file only
    void reachedEnd(); // playback ran to the end of the file
};
