#pragma once
// One microphone memo for the recording sheet: AAC in an .m4a file in the
// private temporary folder, through QMediaCaptureSession + QAudioInput +
// QMediaRecorder, with the elapsed time and a 0...1 input level published ten
// times a second. Beside it the same microphone is captured as 16 kHz PCM
// (PcmCapture): it drives the meter and notices a device that goes or a disk
// that fills. A recording that ends by itself (the device went, the encoder
// or a write failed) stops at once with interruption() set; once the encoder
// is done, stop() hands over the memo when its file was finished, else the
// PCM copy, which always decodes; when neither holds audio both are removed
// and lost() says so. Knows nothing of transcription. GUI thread.

#include "microphoneaccess.h"
#include "pcmcapture.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Recorder final : public QObject {
    Q_OBJECT
public:
    // capture: the PCM copy beside the memo; none: createSystemPcmCapture.
    explicit Recorder(MicrophoneAccess& microphone, PcmCaptureFactory capture = {}, QObject* parent = nullptr);
    ~Recorder() override;

    // Published fields; changed() follows any change.
    bool isRecording() const { return isRecording_; }
    double elapsed() const { return elapsed_; } // seconds
    float level() const { return level_; } // 0...1
    bool permissionDenied() const { return permissionDenied_; }
    // The last recording ended by itself: why, as shown; none otherwise.
    // Cleared by the next start.
    const std::optional<QString>& interruption() const { return interruption_; }
    // The last recording could not be finished into any decodable file and
    // was removed. Cleared by the next start.
    bool lost() const { return lost_; }
    // A recording is running, or one that ended by itself waits for stop()
    // to hand it over or cancel() to delete it.
    bool holdsRecording() const { return isRecording_ || (interruption_ && !lost_); }

    // Asks for access when needed and starts a recording; every outcome shows
    // in the published fields. Does nothing while a recording is held.
    void start();
    // Ends the recording. Qt finishes the file a moment later: done gets the
    // complete file once the recorder has stopped (or failed), or an empty
    // path when no start succeeded or after cancel(); always on the GUI thread,
    // never from inside stop().
    void stop(std::function<void(const QString& file)> done);
    // Ends the recording and deletes its file; clears interruption() and lost().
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
    std::optional<QString> interruption_;
    bool lost_ = false;
    std::unique_ptr<Private> d_;
};
