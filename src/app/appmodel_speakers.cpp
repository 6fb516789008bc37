// Speaker detection of an entry: the acoustic separation on a worker, the AI
// passes and the storing on the GUI thread, one run per entry at a time.

#include "appmodel.h"

#include "aimodelref.h"
#include "backgroundtask.h"
#include "bundlestore.h"
#include "decoder.h"
#include "diarizationmodels.h"
#include "diarizer.h"
#include "diarizererror.h"
#include "localized.h"
#include "modelstore.h"
#include "smoother.h"
#include "speakertext.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>

namespace {

// Passed to every acoustic run; a fixed speaker count replaces it.
constexpr double kClusterThreshold = 0.9;

int distinctClusters(const QList<SpeakerSpan>& spans)
{
    QSet<qint64> clusters;
    for (const SpeakerSpan& span : spans)
        clusters.insert(span.speaker);
    return int(clusters.size());
}

} // namespace

// One entry's detection. The serial tells a run from a later one of the same
// entry, so that a late report of an ended run changes nothing.
struct AppModel::SpeakerRun {
    quint64 serial = 0;
    QString status;
    TaskHandle task; // the acoustic separation, while it runs; cancelling it reaches every stage
    SmoothingHandle pass; // the AI pass, while it runs
    bool cancelled = false;
};

// Where the worker is; the status text is made on the GUI thread.
struct AppModel::SpeakerStage {
    enum class Kind { Models, Audio, Separating };
    Kind kind = Kind::Models;
    int percent = 0;
};

// What the worker hands back: the spans, or why there are none.
struct AppModel::SpeakerOutcome {
    std::optional<QList<SpeakerSpan>> spans;
    Failure failure; // without spans: why there are none
};

std::optional<QString> AppModel::speakerStatus(const QString& id) const
{
    const auto run = speakerRuns_.find(id);
    if (run == speakerRuns_.end())
        return std::nullopt;
    return run->second->status;
}

AppModel::SpeakerRun* AppModel::speakerRun(const QString& id, quint64 serial)
{
    const auto run = speakerRuns_.find(id);
    if (run == speakerRuns_.end() || run->second->serial != serial)
        return nullptr;
    return run->second.get();
}

void AppModel::setSpeakerStatus(const QString& id, quint64 serial, const QString& status)
{
    SpeakerRun* run = speakerRun(id, serial);
    if (!run)
        return;
    run->status = status;
    emit speakerStatusChanged();
}

AppModel::SpeakerRun& AppModel::startSpeakerRun(const QString& id)
{
    auto run = std::make_shared<SpeakerRun>();
    run->serial = nextSpeakerSerial_++;
    run->status = loc::tr("Sprecher werden erkannt…");
    SpeakerRun& started = *run;
    speakerRuns_[id] = std::move(run);
    updateItem(id, [](HistoryItem& changed) { changed.speakerBusy = true; });
    emit speakerStatusChanged();
    return started;
}

void AppModel::detectSpeakers(const HistoryItem& item)
{
    const QString id = item.id;
    const HistoryItem* entry = this->item(id);
    if (!entry || entry->speakerBusy || speakerRuns_.count(id))
        return;
    // Taken now: a setting or the entry changed while it runs does not change it.
    const QString key = activeKey();
    const bool keyStored = hasActiveKey();
    const AIModelRef model = aiModelRef(AIModel::by(activeModelId_));
    const std::optional<QString> audio = entry->audioPath;
    const bool acoustic = audio && QFileInfo(*audio).isFile();

    if (!acoustic) {
        if (!keyStored) {
            setErrorMessage(SmoothingError::noKey().description());
            setShowSettings(true);
            return;
        }
        const QString text = entry->result.fullText;
        if (text.trimmed().isEmpty())
            return;
        SpeakerRun& started = startSpeakerRun(id);
        const quint64 serial = started.serial;
        smoother_->setEndpoints(AIEndpoints::fromSettings(*services_.settings));
        started.pass = smoother_->detectSpeakers(
            text, key, model, [this, id, serial](const SmoothingResult& result) { speakersNamed(id, serial, result); });
        return;
    }

    const QList<TranscriptSegment> segments = entry->result.segments;
    const int numClusters = speakerCount_;
    DiarizationModels::Config config = DiarizationModels::Config::fromSettings(*services_.settings);
    config.dir = services_.modelStore->modelsDir();

    SpeakerRun& started = startSpeakerRun(id);
    const quint64 serial = started.serial;

    started.task = speakerWorkers_.start<SpeakerStage>(
        [config, wavSource = *audio, numClusters](TaskContext<SpeakerStage>& context) {
            const TaskControlPtr& control = context.control();
            SpeakerOutcome outcome;
            try {
                const DiarizationModels::Outcome models = DiarizationModels::ensure(
                    [&context](const QString&) {
                        context.report({SpeakerStage::Kind::Models, 0});
                    },
                    control, config);
                if (!models.files) {
                    const Failure failure = models.failure.value_or(DiarizationModels::Failure{}).failure();
                    if (failure.isCancelled())
                        throw DiarizerError::cancelled();
                    throw DiarizerError::failed(failure.text);
                }
                if (control->isCancelled())
                    throw DiarizerError::cancelled();
                context.report({SpeakerStage::Kind::Audio, 0});
                const QString wav = Engine::extractWav(wavSource, control);
                // The copy goes whatever the separation does.
                const auto removeWav = qScopeGuard([&wav] { QFile::remove(wav); });
                if (control->isCancelled())
                    throw DiarizerError::cancelled();
                QList<SpeakerSpan> spans
                    = Diarizer::diarize(wav, models.files->seg, models.files->emb, kClusterThreshold, numClusters,
                                        control, [&context](double, int percent) {
                                            context.report({SpeakerStage::Kind::Separating, percent});
                                        });
                if (control->isCancelled())
                    throw DiarizerError::cancelled();
                outcome.spans = std::move(spans);
            } catch (const std::exception& error) {
                outcome.failure = failureOf(error);
            }
            return outcome;
        },
        [this, id, serial, segments, key, keyStored, model](const SpeakerOutcome& outcome) {
            SpeakerRun* ended = speakerRun(id, serial);
            if (!ended)
                return;
            ended->task = {};
            if (!outcome.spans) {
                failSpeakers(id, serial,
                             outcome.failure.isCancelled() ? std::nullopt
                                                           : std::optional<QString>(outcome.failure.text));
                return;
            }
            if (ended->cancelled || !findItem(id)) {
                failSpeakers(id, serial, std::nullopt);
                return;
            }
            const SpeakerText text = Diarizer::speakerLabeledText(segments, *outcome.spans);
            if (!keyStored || distinctClusters(*outcome.spans) < 2) {
                finishSpeakers(id, serial, text.text);
                return;
            }
            setSpeakerStatus(id, serial, loc::tr("KI ergänzt Namen und Rollen…"));
            smoother_->setEndpoints(AIEndpoints::fromSettings(*services_.settings));
            ended->pass
                = smoother_->refineSpeakers(text.text, key, model, [this, id, serial](const SmoothingResult& result) {
                      speakersNamed(id, serial, result);
                  });
        },
        [this, id, serial](const SpeakerStage& stage) {
            switch (stage.kind) {
            case SpeakerStage::Kind::Models:
                setSpeakerStatus(id, serial, loc::tr("Lade Sprecher-Modelle (einmalig)…"));
                break;
            case SpeakerStage::Kind::Audio:
                setSpeakerStatus(id, serial, loc::tr("Bereite Audio auf…"));
                break;
            case SpeakerStage::Kind::Separating:
                setSpeakerStatus(id, serial, loc::format("Stimmen trennen… %d %%", {stage.percent}));
                break;
            }
        });
}

void AppModel::speakersNamed(const QString& id, quint64 serial, const SmoothingResult& result)
{
    SpeakerRun* run = speakerRun(id, serial);
    if (!run)
        return;
    run->pass = {};
    if (run->cancelled || !findItem(id)) {
        failSpeakers(id, serial, std::nullopt);
        return;
    }
    if (!result.ok()) {
        failSpeakers(id, serial, result.error->failure().text);
        return;
    }
    finishSpeakers(id, serial, result.text);
}

void AppModel::finishSpeakers(const QString& id, quint64 serial, const QString& text)
{
    if (!speakerRun(id, serial))
        return;
    speakerRuns_.erase(id);
    emit speakerStatusChanged();
    // An entry deleted meanwhile keeps nothing: its folder is gone or going.
    const HistoryItem* entry = findItem(id);
    if (!entry)
        return;
    const std::optional<QString> bundle = entry->bundlePath;
    updateItem(id, [&](HistoryItem& changed) {
        changed.speakerText = text;
        changed.speakerBusy = false;
    });
    if (bundle) {
        history_->store([folder = *bundle, text] { return BundleStore::saveSpeakerText(folder, text); });
    }
}

void AppModel::failSpeakers(const QString& id, quint64 serial, const std::optional<QString>& message)
{
    if (!speakerRun(id, serial))
        return;
    speakerRuns_.erase(id);
    emit speakerStatusChanged();
    if (!findItem(id))
        return;
    updateItem(id, [](HistoryItem& changed) { changed.speakerBusy = false; });
    if (message)
        setErrorMessage(*message);
}

void AppModel::cancelSpeakers(const HistoryItem& item)
{
    const auto found = speakerRuns_.find(item.id);
    if (found == speakerRuns_.end())
        return;
    SpeakerRun& run = *found->second;
    run.cancelled = true;
    run.task.cancel();
    run.pass.abort();
}
