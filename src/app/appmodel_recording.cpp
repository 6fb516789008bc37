// The microphone for the recording sheet and the live interview, and the end
// of an interview: its result stored as a transcript bundle.

#include "appmodel.h"

#include "bundlestore.h"
#include "format.h"
#include "localized.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

// What the storage queue hands back of a finished interview.
struct AppModel::InterviewStored {
    HistoryItem item;
    std::optional<QString> storeError; // the bundle could not be made: the entry is unsaved
    std::optional<QString> speakerError; // the speaker text did not reach the bundle
    std::optional<QString> recognitionError; // the engine's error, when a recognition failed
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
                // The recording goes only once the bundle holds all of it;
                // until then it stays the entry's audio.
                const QFileInfo copy(bundle.folder + u'/' + bundle.data.audioFileName);
                const QFileInfo recording(interview.audio);
                if (copy.isFile() && recording.isFile() && copy.size() == recording.size())
                    QFile::remove(interview.audio);
                else if (recording.isFile())
                    stored.item.audioPath = interview.audio;
            } catch (const std::exception& error) {
                stored.storeError = QString::fromUtf8(error.what());
                stored.item = HistoryItem::unsaved(name, now, interview.result);
                stored.item.speakerText = interview.speakerText;
                stored.item.audioPath = interview.audio;
            }
            return stored;
        },
        [this](const InterviewStored& stored) { interviewStored(stored); });
}

void AppModel::interviewStored(const InterviewStored& stored)
{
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
