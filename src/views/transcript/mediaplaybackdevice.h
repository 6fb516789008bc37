#pragma once
// Plays a file through QMediaPlayer and QAudioOutput on the default audio
// output. A fresh media player is made for every file, so no report of an
// earlier file (a late duration, an end) reaches the player. GUI thread.

#include "playbackdevice.h"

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
    QMediaPlayer* player_ = nullptr;
    QAudioOutput* output_ = nullptr;
};
