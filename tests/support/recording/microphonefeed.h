#pragma once
// Sound for the test microphone: the test services' PulseAudio server has a
// null sink "out" and a source "mic" that hears it, so what paplay plays into
// "out" is what a recording from the default input receives, in real time.
// The server's source wakes up about two seconds after the first recording
// asks for it and delivers nothing before: a test plays its clip once the
// recording has received its first samples.
// GUI thread (the playback is a child process watched by the event loop).

#include <QProcess>
#include <QString>

#include <memory>

// Whether the test services' microphone is there (a default audio input).
bool testMicrophoneAvailable();

// Writes German espeak-ng speech of text to path (a 22.05 kHz WAV file).
void writeSpeechClip(const QString& path, const QString& text);

// Plays one file into the microphone with "paplay --device=out".
class MicrophoneFeed {
public:
    MicrophoneFeed();
    ~MicrophoneFeed(); // ends a playback still running

    void play(const QString& wavPath);
    bool isPlaying() const;
    // Waits (running the event loop) until the playback has ended; fails the
    // current test when it did not end well within timeoutMs.
    void waitForEnd(int timeoutMs = 60000);

private:
    std::unique_ptr<QProcess> player_;
};
