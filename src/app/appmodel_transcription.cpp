// Staging what the user picked, and the transcription of one file: the busy
// clock, the background run, and storing its result as a bundle.

#include "appmodel.h"

#include "apppaths.h"
#include "backgroundtask.h"
#include "bundlestore.h"
#include "engine.h"
#include "filechooser.h"
#include "localized.h"
#include "modelstore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

QString lastPathComponent(const QString& path)
{
    return QFileInfo(path).fileName();
}

// Whether path is a file that this program put into its private temporary
// folder itself (a memo recording, a downloaded episode): a regular file, not
// a link, directly inside AppPaths::privateTempDir(), named by a fresh UUID
// with an optional prefix of letters ("aufnahme-") and an extension. A user's
// own file is never such a file.
bool isOwnTemporaryFile(const QString& path)
{
    static const QRegularExpression ownName(
        QStringLiteral("^(?:[a-z]+-)?[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}(?:\\.[^/]+)?$"));
    const QFileInfo file(path);
    if (!ownName.match(file.fileName()).hasMatch() || !FileOps::regularFileIdentity(path))
        return false;
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    return !folder.isEmpty() && folder == QFileInfo(AppPaths::privateTempDir()).canonicalFilePath();
}

} // namespace

void AppModel::stage(const QString& url, const std::optional<QString>& displayName)
{
    PendingItem item;
    item.kind = PendingItem::Kind::File;
    item.url = url;
    item.name = BundleStore::boundedName(displayName ? *displayName : lastPathComponent(url));
    stageItem(item);
}

void AppModel::stageItem(const PendingItem& item)
{
    // A running transcription or interview is never dropped for another item.
    if (!mayStage())
        return;
    setErrorMessage(std::nullopt);
    setCurrent(std::nullopt);
    setInterviewActive(false);
    setPending(item);
}

void AppModel::stageRecording()
{
    stageItem({QUuid::createUuid(), PendingItem::Kind::Recording, {}, {}});
}

void AppModel::stageInterview()
{
    stageItem({QUuid::createUuid(), PendingItem::Kind::Interview, {}, {}});
}

void AppModel::openPanel()
{
    if (!services_.openChooser)
        return;
    const std::optional<QString> path = services_.openChooser->chooseMediaFile(openPanelExtensions());
    if (path && !path->isEmpty())
        stage(*path);
}

void AppModel::reTranscribe(const HistoryItem& item)
{
    if (item.audioPath && QFileInfo(*item.audioPath).isFile()) {
        stage(*item.audioPath, item.fileName);
        return;
    }
    setErrorMessage(loc::tr("Audiodatei nicht gefunden."));
}

void AppModel::startPending()
{
    if (!pending_)
        return;
    const PendingItem item = *pending_;
    setPending(std::nullopt);
    switch (item.kind) {
    case PendingItem::Kind::File:
        transcribe(item.url, item.name);
        break;
    case PendingItem::Kind::Recording:
        setShowRecorder(true);
        break;
    case PendingItem::Kind::Interview:
        setInterviewActive(true);
        beginInterview();
        break;
    }
}

void AppModel::transcribe(const QString& url, const std::optional<QString>& displayName)
{
    if (isBusy_)
        return;
    setErrorMessage(std::nullopt);

    const WhisperModel model = selectedModel();
    if (!services_.modelStore->isInstalled(model)) {
        // Joined from its parts; not looked up.
        setErrorMessage(QStringLiteral("Modell ") + model.name
                        + QStringLiteral(" ist nicht installiert. Bitte in den Einstellungen herunterladen."));
        return;
    }

    const QString modelFile = services_.modelStore->modelPath(model);
    const QString language = language_;
    const QString name = BundleStore::boundedName(displayName ? *displayName : lastPathComponent(url));
    const QDateTime startedAt = QDateTime::currentDateTime();

    isBusy_ = true;
    emit busyChanged();
    busyElapsed_ = 0.0;
    emit busyElapsedChanged();
    busyProgress_ = 0.0;
    emit busyProgressChanged();
    busyClock_.start();

    // A recording or download of ours goes once its bundle holds all of it
    // (it would take its space twice), unless an entry still plays it (the
    // recording of an interview that could not be stored).
    const bool removeSource = isOwnTemporaryFile(url) && !services_.history->usesAudio(url)
        && !(currentOutsideHistory_ && currentOutsideHistory_->audioPath == url);

    // Cancelling the task reaches the engine through the task's own token.
    const QString bundleRoot = services_.history->root();
    const History::BundleCreator createBundle = services_.history->bundleCreator();
    transcribeTask_ = workers_.start(
        [url, modelFile, language, name, startedAt, bundleRoot, createBundle, removeSource](TaskContext<double>& task) {
            RunOutcome outcome;
            try {
                const TranscriptionResult result = Engine::transcribe(url, modelFile, language, task.control(),
                                                                      [&task](double value) { task.report(value); });
                // Stored here, off the GUI thread: the result appears once it is
                // in its bundle, or as an unsaved entry with the reason shown.
                try {
                    const LoadedBundle bundle = createBundle(bundleRoot, name, startedAt, url, result);
                    outcome.item = HistoryItem::fromBundle(bundle);
                    if (removeSource && BundleStore::holdsAudioOf(bundle, url))
                        QFile::remove(url);
                } catch (const std::exception& error) {
                    outcome.storeError = failureOf(error).text;
                    outcome.item = HistoryItem::unsaved(name, startedAt, result);
                }
            } catch (const std::exception& error) {
                outcome.failure = failureOf(error);
            }
            return outcome;
        },
        [this](const RunOutcome& outcome) {
            if (outcome.item)
                runFinished(*outcome.item, outcome.storeError);
            else
                runFailed(outcome.failure);
        },
        [this](double value) {
            busyProgress_ = value;
            emit busyProgressChanged();
        });
}

void AppModel::runFinished(const HistoryItem& item, const std::optional<QString>& storeError)
{
    services_.history->add(item);
    setCurrent(item);
    finishBusy();
    if (storeError)
        historyWriteFailed(History::Write::creation, *storeError);
    // The speakers of a stored transcript, when the setup card asked for them.
    if (speakerDetection_ && item.bundlePath)
        detectSpeakers(item);
}

void AppModel::runFailed(const Failure& failure)
{
    if (!failure.isCancelled())
        setErrorMessage(failure.text);
    finishBusy();
}

void AppModel::finishBusy()
{
    isBusy_ = false;
    emit busyChanged();
    busyProgress_ = 0.0;
    emit busyProgressChanged();
    busyClock_.stop();
    transcribeTask_ = {};
}

void AppModel::cancelTranscription()
{
    transcribeTask_.cancel();
}
