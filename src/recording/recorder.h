#pragma once
// One microphone memo for the recording sheet: AAC in an .m4a file in the
// private temporary folder, through QMediaCaptureSession + QAudioInput +
// QMediaRecorder, with the elapsed time and a 0...1 input level (from a
// QAudioSource beside it) published ten times a second. Knows nothing of
// transcription. GUI thread.

#include "microphoneaccess.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class Recorder final : public QObject {
    Q_OBJECT
public:
    explicit Recorder(MicrophoneAccess& microphone, QObject* parent = nullptr);
    ~Recorder() override;

    // Published fields; changed() follows any change.
    bool isRecording() const { return isRecording_; }
    double elapsed() const { return elapsed_; } // seconds
    float level() const { return level_; } // 0...1
    bool permissionDenied() const { return permissionDenied_; }

    // Asks for access when needed and starts a recording; every outcome shows
    // in the published fields.
    void start();
    // Ends the recording. Qt finishes the file a moment later: done gets the
    // complete file once the recorder has stopped (or failed), or an empty
    // path when no start succeeded or after cancel(); always on the GUI thread,
    // never from inside stop().
    void stop(std::function<void(const QString& file)> done);
    // Ends the recording and deletes its file.
    void cancel();

    // The meter's level for an average power in dBFS: 10^(dB/20) * 1.6,
    // at most 1, never below 0 (silence is 0).
    static float levelForPower(float decibels);

signals:
    void changed();

private:
    struct Private;
    MicrophoneAccess& microphone_;
    bool isRecording_ = false;
    double elapsed_ = 0;
    float level_ = 0;
    bool permissionDenied_ = false;
    std::unique_ptr<Private> d_;
};
