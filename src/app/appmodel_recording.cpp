// The microphone, the memo and the live interview the model owns, the end of
// an interview (its result stored as a transcript bundle), and the interviews
// a crash left behind.

#include "appmodel.h"

#include "apppaths.h"
#include "bundlestore.h"
#include "format.h"
#include "localized.h"
#include "modelstore.h"
#include "recorder.h"
#include "recordingrecovery.h"
#include "speakerdetection.h"
#include "whisperengine.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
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

// The recording goes only once the bundle holds all of it; until then it
// stays the entry's audio.
void removeStoredRecording(const LoadedBundle& bundle, const QString& recording, HistoryItem& item)
{
    if (BundleStore::holdsAudioOf(bundle, recording))
        QFile::remove(recording);
    else if (QFileInfo(recording).isFile())
        item.audioPath = recording;
}

} // namespace

// What the storage queue hands back of a finished interview.
struct AppModel::InterviewStored {
    HistoryItem item;
    std::optional<QString> storeError; // the bundle could not be made: the entry is unsaved
    std::optional<QString> speakerError; // the speaker text did not reach the bundle
    std::optional<QString> recognitionError; // the engine's error, when a recognition failed
    std::shared_ptr<FileOps::UniqueFd> hold; // the recording's, when the entry uses it as its audio
};

MicrophoneAccess& AppModel::microphone()
{
    if (services_.microphone)
        return *services_.microphone;
    if (!systemMicrophone_)
        systemMicrophone_ = std::make_unique<SystemMicrophoneAccess>();
    return *systemMicrophone_;
}

InterviewSession::Dependencies AppModel::interviewDependencies()
{
    InterviewSession::Dependencies dependencies = services_.interview;
    dependencies.microphone = &microphone();
    if (!dependencies.capture)
        dependencies.capture = createSystemPcmCapture;
    if (!dependencies.recognize && !dependencies.loadModel) {
        dependencies.loadModel
            = [](const QString& model) { return std::make_shared<WhisperEngine::Recognizer>(model); };
    }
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
    const QString root = services_.bundleRoot;
    const auto createBundle = services_.createBundle;

    // The copy of a long recording takes a while: it runs on the storage
    // queue, after the writes queued before it. A job always runs to its end,
    // also while the model closes, so the recording is never left half-handled.
    storage_.start(
        [interview, name, now, root, createBundle](TaskContext<double>&) {
            InterviewStored stored;
            if (interview.recognitionFailed)
                stored.recognitionError = interview.recognitionError;
            try {
                const LoadedBundle bundle = createBundle(root, name, now, interview.audio, interview.result);
                stored.item = HistoryItem::fromBundle(bundle);
                if (interview.speakerText) {
                    stored.item.speakerText = interview.speakerText;
                    const FileOps::Result written = BundleStore::saveSpeakerText(bundle.folder, *interview.speakerText);
                    if (!written.ok())
                        stored.speakerError = written.error;
                }
                removeStoredRecording(bundle, interview.audio, stored.item);
            } catch (const std::exception& error) {
                stored.storeError = failureOf(error).text;
                stored.item = HistoryItem::unsaved(name, now, interview.result);
                stored.item.speakerText = interview.speakerText;
                stored.item.audioPath = interview.audio;
            }
            if (stored.item.audioPath == interview.audio)
                stored.hold = interview.hold;
            return stored;
        },
        [this](const InterviewStored& stored) { interviewStored(stored); });
}

void AppModel::interviewStored(const InterviewStored& stored)
{
    if (stored.hold && stored.item.audioPath) {
        recordingHolds_.insert(*stored.item.audioPath, stored.hold);
        connect(this, &AppModel::historyChanged, this, &AppModel::releaseRecordingHolds, Qt::UniqueConnection);
        connect(this, &AppModel::currentChanged, this, &AppModel::releaseRecordingHolds, Qt::UniqueConnection);
    }
    QList<HistoryItem> items = history_;
    items.prepend(stored.item);
    setHistory(std::move(items));
    setCurrent(stored.item);
    // The most important reason last: it is the one the alert keeps.
    if (stored.recognitionError) {
        setErrorMessage(stored.recognitionError->isEmpty() ? loc::tr("Die Spracherkennung ist fehlgeschlagen.")
                                                           : *stored.recognitionError);
    }
    if (stored.speakerError)
        setErrorMessage(changeNotStored(*stored.speakerError));
    if (stored.storeError)
        setErrorMessage(loc::format("Das Transkript konnte nicht gespeichert werden: %@", {*stored.storeError}));
}

void AppModel::releaseRecordingHolds()
{
    for (auto it = recordingHolds_.begin(); it != recordingHolds_.end();) {
        const auto uses = [&](const HistoryItem& item) { return item.audioPath == it.key(); };
        const std::optional<HistoryItem> shown = current();
        if (std::any_of(history_.begin(), history_.end(), uses) || (shown && uses(*shown)))
            ++it;
        else
            it = recordingHolds_.erase(it);
    }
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
    const QString root = services_.bundleRoot;
    const auto createBundle = services_.createBundle;
    struct Outcome {
        QList<HistoryItem> items;
        std::optional<QString> storeError;
    };
    storage_.start(
        [folder, root, createBundle](TaskContext<double>&) {
            Outcome outcome;
            for (const RecordingRecovery::Recovered& found : RecordingRecovery::collect(folder)) {
                // Audio and no text: "Neu transkribieren" redoes it.
                const QString name = QStringLiteral("Interview ") + Format::date(found.recordedAt);
                TranscriptionResult result;
                try {
                    const LoadedBundle bundle = createBundle(root, name, found.recordedAt, found.path, result);
                    HistoryItem item = HistoryItem::fromBundle(bundle);
                    removeStoredRecording(bundle, found.path, item);
                    outcome.items.append(std::move(item));
                } catch (const std::exception& error) {
                    // It stays in the temporary folder for the next start.
                    outcome.storeError = failureOf(error).text;
                }
            }
            return outcome;
        },
        [this](const Outcome& outcome) {
            if (!outcome.items.isEmpty()) {
                QList<HistoryItem> items = history_;
                for (const HistoryItem& item : outcome.items)
                    items.prepend(item);
                setHistory(std::move(items));
                setErrorMessage(loc::tr("Eine unterbrochene Aufnahme wurde wiederhergestellt."));
            }
            if (outcome.storeError)
                setErrorMessage(
                    loc::format("Das Transkript konnte nicht gespeichert werden: %@", {*outcome.storeError}));
        });
}
