#pragma once
// A playback device whose clock the test moves: position() returns what the
// test set, play/pause/seek are recorded, and the duration and the end of
// playback are reported when the test says so. Like a device on a compressed
// file it can land a little before the place it is sent to, and like a real
// one it sits at the end of the file once playback has run out. GUI thread.

#include "playbackdevice.h"

#include <QList>

#include <algorithm>

class FakePlaybackDevice final : public PlaybackDevice {
    Q_OBJECT
public:
    void open(const QUrl& file) override
    {
        openedFiles.append(file);
        isOpen = true;
        playing = false;
        clock = 0.0;
        length = 0.0;
    }
    void close() override
    {
        isOpen = false;
        playing = false;
        ++closeCount;
    }
    void play() override
    {
        playing = true;
        playedFrom.append(clock);
    }
    void pause() override { playing = false; }
    void setPosition(double seconds) override
    {
        seeks.append(seconds);
        clock = std::max(0.0, seconds - landsEarlierBy);
    }
    double position() const override
    {
        ++positionReads;
        return clock;
    }

    // Test controls.
    void advanceTo(double seconds) { clock = seconds; }
    void announceDuration(double seconds)
    {
        length = seconds;
        emit durationKnown(seconds);
    }
    // Playback ran out: the device stops at the end of the file.
    void finish()
    {
        playing = false;
        if (length > 0.0)
            clock = length;
        emit reachedEnd();
    }

    QList<QUrl> openedFiles;
    QList<double> seeks; // the places asked for
    QList<double> playedFrom; // the clock at every play()
    int closeCount = 0;
    bool isOpen = false;
    bool playing = false;
    double clock = 0.0;
    double length = 0.0; // the duration announced for the open file
    double landsEarlierBy = 0.0; // a seek lands this far before the place asked for
    mutable int positionReads = 0;
};
