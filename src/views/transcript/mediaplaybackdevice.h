#pragma once
// Plays a file through QMediaPlayer and QAudioOutput on the default audio
// output. A fresh media player is made for every file, so no report of an
// earlier file (a late duration, an end) reaches the player. The player is
// made once the media back end is loaded (MediaBackend, on a worker thread);
// until then the device keeps the position and whether it should play, and
// hands them to the player it makes. GUI thread.

#include "playbackdevice.h"

#include <QUrl>

class QAudioOutput;
class QMediaPlayer;

class MediaPlaybackDevice final : public PlaybackDevice {
    Q_OBJECT
public:
    explicit MediaPlaybackDevice(QObject* parent = nullptr);
    ~MediaPlaybackDevice() override;

    void open(const QUrl& file) override;
    void close() override;
    void play() override;
    void pause() override;
    void setPosition(double seconds) override;
    double position() const override;

private:
    void makePlayer();

    QUrl file_; // the open file; empty when closed
    double position_ = 0.0; // seconds; the player's once there is one
    bool playing_ = false; // asked to play, for a player still to come
    QMediaPlayer* player_ = nullptr;
    QAudioOutput* output_ = nullptr;
};
