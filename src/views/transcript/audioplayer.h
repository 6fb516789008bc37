#pragma once
// The player of one transcript's audio copy. Publishes the position, the
// duration and whether it plays; the position is read from the device every
// 30 ms while playing (by a child timer) and set at once by a seek. A device
// that lands a little before the requested place (a compressed file seeks to
// a frame start) keeps showing that place until its reported position gets
// there, so what was clicked stays what is shown. Reaching the end pauses and
// returns to the start. isPlaying follows our own calls and the end of
// playback; it is not read back from the device. GUI thread.

#include "playbackdevice.h"

#include <QObject>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <optional>

class AudioPlayer final : public QObject {
    Q_OBJECT
    Q_PROPERTY(double currentTime READ currentTime NOTIFY currentTimeChanged)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)
public:
    static constexpr int kPositionIntervalMs = 30;
    // How far before a requested place a device may land and still count as
    // having gone there.
    static constexpr double kEarlyLandingSeconds = 1.0;

    // Plays through QMediaPlayer on the default audio output.
    explicit AudioPlayer(QObject* parent = nullptr);
    // Plays through the given device (a fake one in tests); takes ownership.
    explicit AudioPlayer(std::unique_ptr<PlaybackDevice> device, QObject* parent = nullptr);
    ~AudioPlayer() override;

    double currentTime() const { return currentTime_; } // seconds
    double duration() const { return duration_; } // seconds; 0 until known
    bool isPlaying() const { return isPlaying_; }
    QUrl loadedUrl() const { return loadedUrl_; }

    // Opens the file, paused at 0; the same file again changes nothing.
    void load(const QUrl& file);
    // Moves to seconds, clamped to 0 and (once known) the duration; nothing
    // without a loaded file.
    void seek(double seconds);
    // Pauses when playing, else plays (from the start when at the end).
    void togglePlay();
    // Pauses at the current position.
    void pause();
    // Releases the loaded file (it went away): paused at 0, duration 0.
    void unload();

signals:
    void currentTimeChanged(double seconds);
    void durationChanged(double seconds);
    void isPlayingChanged(bool playing);

private:
    void teardown();
    void readPosition();
    void onDurationKnown(double seconds);
    void onReachedEnd();
    void setCurrentTime(double seconds);
    void setDuration(double seconds);
    void setPlaying(bool playing);

    std::unique_ptr<PlaybackDevice> device_;
    QTimer positionTimer_;
    QUrl loadedUrl_;
    bool loaded_ = false;
    std::optional<double> seekTarget_; // the place asked for, until the device reports it
    double currentTime_ = 0.0;
    double duration_ = 0.0;
    bool isPlaying_ = false;
};
