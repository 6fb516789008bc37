#pragma once
// A playback device whose clock the test moves: position() returns what the
// test set, play/pause/seek are recorded, and the duration and the end of
// playback are reported when the test says so. GUI thread.

#include "playbackdevice.h"

#include <QList>

class FakePlaybackDevice final : public PlaybackDevice {
    Q_OBJECT
public:
    void open(const QUrl& file) override
    {
        openedFiles.append(file);
        isOpen = true;
        playing = false;
        clock = 0.0;
    }
    void close() override
    {
        isOpen = false;
        playing = false;
        ++closeCount;
    }
    void play() override { playing = true; }
    void pause() override { playing = false; }
    void setPosition(double seconds) override
    {
        seeks.append(seconds);
        clock = seconds;
    }
    double position() const override { return clock; }

    // Test controls.
    void advanceTo(double seconds) { clock = seconds; }
    void announceDuration(double seconds) { emit durationKnown(seconds); }
    void finish() { playing = false; emit reachedEnd(); }

    QList<QUrl> openedFiles;
    QList<double> seeks;
    int closeCount = 0;
    bool isOpen = false;
    bool playing = false;
    double clock = 0.0;
};
