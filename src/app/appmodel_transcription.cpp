// Staging what the user picked, and the transcription of one file: the busy
// clock, the background run, and storing its result as a bundle.

#include "appmodel.h"

#include "bundlestore.h"
#include "engine.h"
#include "filechooser.h"
#include "localized.h"
#include "modelstore.h"
#include "transcribecontrol.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {

QString lastPathComponent(const QString& path)
{
    return QFileInfo(path).fileName();
}

} // namespace

void AppModel::stage(const QString& url, const std::optional<QString>& displayName)
{
    PendingItem item;
    item.kind = PendingItem::Kind::File;
    item.url = url;
    item.name = displayName ? *displayName : lastPathComponent(url);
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
    const QString name = displayName ? *displayName : lastPathComponent(url);
    const QDateTime startedAt = QDateTime::currentDateTime();

    isBusy_ = true;
    emit busyChanged();
    busyElapsed_ = 0.0;
    emit busyElapsedChanged();
    busyProgress_ = 0.0;
    emit busyProgressChanged();
    busyClock_.start();

    // Cancelling the task reaches the engine through the run's control.
    const QString bundleRoot = services_.bundleRoot;
    const auto createBundle = services_.createBundle;
    transcribeTask_ = workers_.start(
        [url, modelFile, language, name, startedAt, bundleRoot, createBundle](TaskContext<double>& task) {
            RunOutcome outcome;
            auto control = std::make_shared<TranscribeControl>();
            const TaskControl::Hook stop = task.onCancel([control] { control->cancel(); });
            try {
                const TranscriptionResult result = Engine::transcribe(url, modelFile, language, control,
                                                                      [&task](double value) { task.report(value); });
                // Stored here, off the GUI thread: the result appears once it is
                // in its bundle, or as an unsaved entry with the reason shown.
                try {
                    outcome.item = HistoryItem::fromBundle(createBundle(bundleRoot, name, startedAt, url, result));
                } catch (const std::exception& error) {
                    outcome.storeError = QString::fromUtf8(error.what());
                    outcome.item = HistoryItem::unsaved(name, startedAt, result);
                }
            } catch (const EngineError& error) {
                outcome.message = error.description();
                outcome.cancelled = error.isCancelled();
            } catch (const std::exception& error) {
                outcome.message = QString::fromLocal8Bit(error.what());
            }
            return outcome;
        },
        [this](const RunOutcome& outcome) {
            if (outcome.item)
                runFinished(*outcome.item, outcome.storeError);
            else
                runFailed(outcome.message, outcome.cancelled);
        },
        [this](double value) {
            busyProgress_ = value;
            emit busyProgressChanged();
        });
}

void AppModel::runFinished(const HistoryItem& item, const std::optional<QString>& storeError)
{
    QList<HistoryItem> items = history_;
    items.prepend(item);
    setHistory(std::move(items));
    setCurrent(item);
    finishBusy();
    if (storeError)
        setErrorMessage(loc::format("Das Transkript konnte nicht gespeichert werden: %@", {*storeError}));
    // The speakers of a stored transcript, when the setup card asked for them.
    if (speakerDetection_ && item.bundlePath)
        detectSpeakers(item);
}

void AppModel::runFailed(const QString& message, bool cancelled)
{
    if (!cancelled)
        setErrorMessage(message);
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
