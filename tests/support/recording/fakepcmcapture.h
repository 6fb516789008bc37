#pragma once
// The interview's microphone without a device: factory() makes captures that
// write the 44-byte header into their file, as the system capture does, and
// the test appends the PCM on demand (each append is on disk at once), so
// the recorded time is whatever the test has appended. stop() patches the
// sizes. A test can script a capture that cannot be made or that refuses to
// begin, one that ends by itself, or one whose end cannot patch the sizes. Its file is held (flock) as the system
// capture's is. GUI thread.

#include "pcmcapture.h"

#include <QByteArray>
#include <QString>

#include <memory>

class FakePcmCapture {
public:
    FakePcmCapture();
    ~FakePcmCapture();

    // For InterviewSession::Dependencies::capture. The captures it makes may
    // outlive this object.
    PcmCaptureFactory factory();

    // The next captures cannot be made: the factory gives error (and makes no
    // file).
    void failCreation(const QString& error);
    // The next captures refuse to begin: record() answers false.
    void refuseRecording();
    // The ends of the next captures cannot patch the sizes (an input/output
    // error; the header stays as it was). lasting: the held descriptor takes
    // no writes afterwards either, so a second try fails too.
    void failEnding(bool lasting);

    int createdCount() const;
    // The latest capture's file; empty before the first.
    QString path() const;
    bool isRecording() const; // the latest capture records
    bool isStopped() const; // the latest capture was stopped

    // Append to the latest capture's file. Samples at 16 kHz mono.
    void appendSilence(qint64 ms);
    // A tone whose sample i is a function of its index in the whole
    // recording, so a test can tell which stretch a chunk holds
    // (sampleAt()).
    void appendPattern(qint64 ms);
    void appendBytes(const QByteArray& bytes);
    // The samples of a 16 kHz mono 16-bit WAV file with a 44-byte header.
    void appendWav(const QString& wavPath);
    // The latest capture ends by itself (its device went), as the system
    // capture does: sizes patched, then the handler with reason.
    void interrupt(const QString& reason);

    // The 16-bit sample appendPattern() writes at index i of the recording.
    static qint16 sampleAt(qint64 index);

    struct State;

private:
    std::shared_ptr<State> state_;
};
