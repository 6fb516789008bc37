#pragma once
// The live interview: records the microphone into a growing 16 kHz PCM WAV
// file in the private temporary folder, transcribes what has not been
// transcribed yet in chunks while it records, and, with live speakers on,
// separates the speakers of the whole recording again every 15 seconds of new
// audio. stop() transcribes the tail, separates once more and hands back an
// InterviewResult; cancel() deletes the recording.
//
// The model is loaded once per interview, on the first chunk, and that one
// recognizer serves every chunk and the tail. A chunk never holds more than
// 30 seconds of audio: a backlog (a slow machine) is recognised in 30-second
// pieces, and while stop() works through the rest the status says how much
// is left. A recording whose device goes or whose writes fail ends at once:
// interruption() says why, the time stands still, the text so far stays, and
// stop() hands over what was recorded as after a normal end.
//
// Lives on the GUI thread; every published field is read and written there.
// Chunk cutting, recognition and speaker separation run on worker threads and
// come back as separate GUI-thread steps; they never keep the session alive
// and do nothing once it is gone. Knows nothing of AppModel, the views or the
// speaker room: its recognizer and speaker separation come with its
// Dependencies.

#include "backgroundtask.h"
#include "fileops.h"
#include "microphoneaccess.h"
#include "pcmcapture.h"
#include "transcript.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

struct InterviewResult {
    QString audio; // the recording; from now on the caller's
    TranscriptionResult result; // processingSeconds 0, language as given to start()
    std::optional<QString> speakerText;
    // A stretch of the recording stayed without text because its recognition
    // (a chunk's or the tail's) failed; a later success over it clears this.
    bool recognitionFailed = false;
    QString recognitionError; // the engine's text of that failure
    // Holds the recording (its flock) until the last copy of the result goes,
    // so that no clean-up takes it before it is stored; may be none.
    std::shared_ptr<FileOps::UniqueFd> hold;
};

namespace WhisperEngine {
class Recognizer;
}

class InterviewSession final : public QObject {
    Q_OBJECT
public:
    static constexpr int kSampleRate = 16000;
    static constexpr qint64 kTranscribeIntervalMs = 5000;
    static constexpr qint64 kDiarIntervalMs = 15000;
    static constexpr qint64 kMaxChunkMs = 30000; // a longer backlog goes in pieces of this length

    // Worker-thread operations; each may throw.
    // control is the cancellation token of the worker's task, cancelled only
    // when the session goes, so that its destruction waits just until the
    // operation has noticed; no run of a living session is interrupted.
    using Recognize = std::function<TranscriptionResult(const QString& chunk, const QString& model,
                                                        const QString& language, const TaskControlPtr& control)>;
    // What one speaker separation of the recording gave.
    struct SpeakerSeparation {
        bool succeeded = false; // false: it failed, and the speaker text stays as it was
        std::optional<QString> text; // the segments under speaker labels; none below two speakers
    };
    // Separates the speakers of a 16 kHz mono WAV file (the recording so far)
    // and labels the segments with them.
    using SeparateSpeakers = std::function<SpeakerSeparation(
        const QString& wav, const QList<TranscriptSegment>& segments, const TaskControlPtr& control)>;
    // Readies the speaker separation of one interview (its models, downloaded
    // when missing): the separation to run, or none when it cannot be
    // readied; the interview then goes without speakers.
    using PrepareSpeakers = std::function<SeparateSpeakers(const TaskControlPtr& control)>;
    // Loads the model for the interview's own recognition (worker thread);
    // throws EngineError. Called once per interview unless it fails.
    using LoadModel = std::function<std::shared_ptr<WhisperEngine::Recognizer>(const QString& model)>;

    // The session's parts, given by its maker: the application model hands
    // it the system's capture, a loader of WhisperEngine::Recognizer and the
    // speaker room's separation.
    struct Dependencies {
        MicrophoneAccess* microphone = nullptr; // required, outlives the session
        PcmCaptureFactory capture; // required
        // none: each chunk decoded and recognized with the interview's one
        // recognizer, which loadModel loads
        Recognize recognize;
        LoadModel loadModel; // required without recognize
        PrepareSpeakers prepareSpeakers; // none: no live speakers
        bool timer = true; // false: no one-second timer; tests call tick()
    };

    explicit InterviewSession(Dependencies dependencies, QObject* parent = nullptr);
    ~InterviewSession() override;

    // Published fields; changed() follows any change, segmentsChanged() a
    // change of segments().
    const QList<TranscriptSegment>& segments() const { return segments_; }
    const std::optional<QString>& speakerText() const { return speakerText_; }
    double elapsed() const { return elapsed_; } // recorded seconds, from the file's size
    bool isRecording() const { return isRecording_; }
    bool isFinalizing() const { return isFinalizing_; }
    bool permissionDenied() const { return permissionDenied_; }
    // The recording ended by itself: the reason as shown ("Mikrofon
    // getrennt", ...); none otherwise. Stays until the session goes.
    const std::optional<QString>& interruption() const { return interruption_; }
    // "Die Aufnahme wurde unterbrochen: <reason>", or empty.
    QString interruptionNotice() const;
    // The stop could not write the recording's sizes: why (the file error's
    // text); none otherwise. The file was not handed over: it stays in the
    // private temporary folder, where the next start repairs and stores it.
    const std::optional<QString>& unfinished() const { return unfinished_; }
    // A recording exists that is neither handed over by stop() nor deleted
    // by cancel(): recording, interrupted or being finished.
    bool holdsRecording() const;
    QString status() const; // as shown, in the app language
    QString fullText() const; // segment texts joined by one blank

    // Once. The outcome shows in the published fields.
    void start(const QString& modelPath, const QString& language, bool liveSpeakers);
    // Ends the recording; done gets the result (none when no recording was
    // ever begun, or when its file could not be finished: unfinished()) on
    // the GUI thread, never from inside stop().
    void stop(std::function<void(std::optional<InterviewResult>)> done);
    // Ends the recording and deletes its file.
    void cancel();
    // The one-second step: measures, starts a chunk or a separation when due.
    void tick();

signals:
    void changed();
    void segmentsChanged();
    // A chunk (or a piece of the tail) was recognised and applied, or failed:
    // its stretch and the wall seconds from its start to this step.
    void chunkRecognized(qint64 fromMs, qint64 toMs, double seconds);

private:
    struct Private;
    Dependencies dependencies_;
    QList<TranscriptSegment> segments_;
    std::optional<QString> speakerText_;
    double elapsed_ = 0;
    bool isRecording_ = false;
    bool isFinalizing_ = false;
    bool permissionDenied_ = false;
    std::optional<QString> interruption_;
    std::optional<QString> unfinished_;
    std::unique_ptr<Private> d_;
};
