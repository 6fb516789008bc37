// The microphone, the memo and the live interview the model owns, the end of
// an interview (its result stored as a transcript bundle), and the interviews
// a crash left behind.

#include "appmodel.h"

#include "apppaths.h"
#include "format.h"
#include "localized.h"
#include "modelstore.h"
#include "recorder.h"
#include "recordingrecovery.h"
#include "speakerdetection.h"

#include <QDateTime>
#include <QFile>
#include <QPointer>

#include <algorithm>

namespace {

// The interview's speaker separation by the detection service: the models
// readied once per interview, each separation with the threshold. The
// models' configuration is taken now, on the GUI thread.
InterviewSession::PrepareSpeakers liveSpeakers(const SpeakerDetection& detection)
{
    return [&detection,
            config = detection.config()](const TaskControlPtr& control) -> InterviewSession::SeparateSpeakers {
        const SpeakerDetection::ModelsOutcome models = detection.models(config, control);
        if (!models.files)
            return {};
        return [&detection, files = *models.files](const QString& wav, const QList<TranscriptSegment>& segments,
                                                   const TaskControlPtr& separationControl) {
            const SpeakerDetection::Outcome outcome = detection.separate(wav, files, segments, 0, separationControl);
            InterviewSession::SpeakerSeparation separation;
            separation.succeeded = outcome.speakers.has_value();
            if (outcome.speakers && outcome.speakers->text.labelled)
                separation.text = outcome.speakers->text.text;
            return separation;
        };
    };
}

} // namespace

MicrophoneAccess& AppModel::microphone()
{
    return *services_.microphone;
}

InterviewSession::Dependencies AppModel::interviewDependencies()
{
    InterviewSession::Dependencies dependencies = services_.interview;
    dependencies.microphone = &microphone();
    if (!dependencies.prepareSpeakers)
        dependencies.prepareSpeakers = liveSpeakers(*services_.speakerDetection);
    return dependencies;
}

void AppModel::finishInterview(const InterviewResult& interview)
{
    setInterviewActive(false);

    // Recognition worked and heard nothing: nothing worth keeping.
    if (interview.result.segments.isEmpty() && !interview.recognitionFailed) {
        QFile::remove(interview.audio);
        return;
    }

    // One reading of the clock for the name and the creation date. The word
    // is not looked up: every app language stores the same name.
    const QDateTime now = QDateTime::currentDateTime();
    const QString name = QStringLiteral("Interview ") + Format::date(now);
    // The speaker text, if any, goes into the entry and its bundle; the
    // recording is held while the entry uses it.
    History::Recording recording;
    recording.displayName = name;
    recording.createdAt = now;
    recording.audio = interview.audio;
    recording.result = interview.result;
    recording.speakerText = interview.speakerText;
    recording.hold = interview.hold;
    std::optional<QString> recognitionError;
    if (interview.recognitionFailed)
        recognitionError = interview.recognitionError;
    services_.history->storeRecording(recording, this, [this, recognitionError](const HistoryItem& item) {
        setCurrent(item);
        // Before the history's own failures: the alert keeps the last one,
        // and a bundle that could not be written matters most.
        if (recognitionError) {
            setErrorMessage(recognitionError->isEmpty() ? loc::tr("Die Spracherkennung ist fehlgeschlagen.")
                                                        : *recognitionError);
        }
    });
}

Recorder& AppModel::recorder()
{
    if (!recorder_)
        recorder_ = std::make_unique<Recorder>(microphone(), services_.memoCapture);
    return *recorder_;
}

void AppModel::startMemo()
{
    if (memoHandingOver_)
        return;
    recorder().start();
}

void AppModel::stopMemo()
{
    if (memoHandingOver_)
        return;
    memoHandingOver_ = true;
    emit memoChanged();
    // The recorder lives as long as the model and calls back only while it lives.
    recorder().stop([this](const QString& file) {
        memoHandingOver_ = false;
        emit memoChanged();
        if (file.isEmpty())
            return; // nothing was recorded: the sheet stays open
        // Not looked up: every app language stores the same name.
        const QString name = QStringLiteral("Aufnahme ") + Format::date(QDateTime::currentDateTime());
        setShowRecorder(false);
        transcribe(file, name);
    });
}

void AppModel::cancelMemo()
{
    if (memoHandingOver_)
        return;
    recorder().cancel();
    setShowRecorder(false);
}

bool AppModel::interviewRecording() const
{
    return interview_ && interview_->holdsRecording();
}

bool AppModel::recordingRunning() const
{
    return interviewRecording() || memoHandingOver_ || (recorder_ && recorder_->holdsRecording());
}

void AppModel::beginInterview()
{
    dropInterview();
    interview_ = std::make_unique<InterviewSession>(interviewDependencies());
    connect(interview_.get(), &InterviewSession::changed, this, [this] {
        const bool recording = interviewRecording();
        if (recording != interviewWasRecording_) {
            interviewWasRecording_ = recording;
            emit interviewRecordingChanged();
        }
    });
    emit interviewSessionChanged();
    // The setup card that leads here made sure the model is installed; the
    // session deals with a file that is missing all the same.
    interview_->start(services_.modelStore->modelPath(selectedModel()), language_, interviewLiveSpeakers_);
}

void AppModel::dropInterview()
{
    if (!interview_)
        return;
    // It may be inside one of its own calls (the stop's hand-over): it goes
    // on a later turn, and tells nobody anything more.
    InterviewSession* gone = interview_.release();
    gone->disconnect(this);
    gone->deleteLater();
    if (interviewWasRecording_) {
        interviewWasRecording_ = false;
        emit interviewRecordingChanged();
    }
    emit interviewSessionChanged();
}

void AppModel::stopInterview()
{
    if (!interview_)
        return;
    QPointer<InterviewSession> session(interview_.get());
    interview_->stop([this, session](std::optional<InterviewResult> result) {
        if (!session || session != interview_.get())
            return;
        if (result) {
            finishInterview(*result);
            return;
        }
        setInterviewActive(false);
        // Its file stays for the repair at the next start.
        if (session->unfinished())
            setErrorMessage(loc::format("Die Aufnahme wurde unterbrochen: %@", {*session->unfinished()}));
    });
}

void AppModel::cancelInterview()
{
    if (interview_)
        interview_->cancel();
    setInterviewActive(false);
}

void AppModel::recoverRecordings()
{
    const QString folder = AppPaths::privateTempDir();
    services_.history->storeRecovered(
        [folder] {
            QList<History::Recording> recordings;
            for (const RecordingRecovery::Recovered& found : RecordingRecovery::collect(folder)) {
                // Audio and no text: "Neu transkribieren" redoes it.
                History::Recording recording;
                recording.displayName = QStringLiteral("Interview ") + Format::date(found.recordedAt);
                recording.createdAt = found.recordedAt;
                recording.audio = found.path;
                recording.hold = found.hold;
                recordings.append(std::move(recording));
            }
            return recordings;
        },
        this,
        [this](const QList<HistoryItem>&) {
            setErrorMessage(loc::tr("Eine unterbrochene Aufnahme wurde wiederhergestellt."));
        });
}
