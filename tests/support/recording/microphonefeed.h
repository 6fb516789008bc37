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

// Takes the test services' microphone away while it lives: the remapped
// source "mic" is unloaded (as a USB microphone that is pulled out), and put
// back, again as the default source, when this goes or plugBack() is called,
// so that later tests still have a microphone. A test that uses it holds the
// "microphone" resource lock of its suite, so no other microphone test runs
// meanwhile.
class UnpluggedMicrophone {
public:
    UnpluggedMicrophone(); // unplugs; fails the current test when it cannot
    ~UnpluggedMicrophone();
    UnpluggedMicrophone(const UnpluggedMicrophone&) = delete;
    UnpluggedMicrophone& operator=(const UnpluggedMicrophone&) = delete;
    void plugBack();

private:
    bool unplugged_ = false;
};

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
