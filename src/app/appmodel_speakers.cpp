// Speaker detection of an entry: the acoustic separation on a worker, the AI
// passes and the storing on the GUI thread, one run per entry at a time.

#include "appmodel.h"

#include "aimodelref.h"
#include "backgroundtask.h"
#include "bundlestore.h"
#include "localized.h"
#include "smoother.h"
#include "speakerdetection.h"

#include <QFileInfo>

// One entry's detection. The serial tells a run from a later one of the same
// entry, so that a late report of an ended run changes nothing.
struct AppModel::SpeakerRun {
    quint64 serial = 0;
    QString status;
    TaskHandle task; // the acoustic separation, while it runs; cancelling it reaches every stage
    SmoothingHandle pass; // the AI pass, while it runs
    bool cancelled = false;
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
        started.pass = smoother().detectSpeakers(
            text, key, model, [this, id, serial](const SmoothingResult& result) { speakersNamed(id, serial, result); });
        return;
    }

    const QList<TranscriptSegment> segments = entry->result.segments;
    const int numClusters = speakerCount_;
    const SpeakerDetection* detection = services_.speakerDetection;
    const DiarizationModels::Config config = detection->config();

    SpeakerRun& started = startSpeakerRun(id);
    const quint64 serial = started.serial;

    using Stage = SpeakerDetection::Stage;
    started.task = speakerWorkers_.start<Stage>(
        [detection, config, audio = *audio, segments, numClusters](TaskContext<Stage>& context) {
            return detection->detect(audio, config, segments, numClusters, context.control(),
                                     [&context](const Stage& stage) { context.report(stage); });
        },
        [this, id, serial, key, keyStored, model](const SpeakerDetection::Outcome& outcome) {
            SpeakerRun* ended = speakerRun(id, serial);
            if (!ended)
                return;
            ended->task = {};
            if (!outcome.speakers) {
                failSpeakers(id, serial,
                             outcome.failure.isCancelled() ? std::nullopt
                                                           : std::optional<QString>(outcome.failure.text));
                return;
            }
            if (ended->cancelled || !findItem(id)) {
                failSpeakers(id, serial, std::nullopt);
                return;
            }
            const SpeakerText& text = outcome.speakers->text;
            if (!keyStored || outcome.speakers->clusterCount < 2) {
                finishSpeakers(id, serial, text.text);
                return;
            }
            setSpeakerStatus(id, serial, loc::tr("KI ergänzt Namen und Rollen…"));
            ended->pass
                = smoother().refineSpeakers(text.text, key, model, [this, id, serial](const SmoothingResult& result) {
                      speakersNamed(id, serial, result);
                  });
        },
        [this, id, serial](const Stage& stage) {
            switch (stage.kind) {
            case Stage::Kind::Models:
                setSpeakerStatus(id, serial, loc::tr("Lade Sprecher-Modelle (einmalig)…"));
                break;
            case Stage::Kind::Audio:
                setSpeakerStatus(id, serial, loc::tr("Bereite Audio auf…"));
                break;
            case Stage::Kind::Separating:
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
        services_.history->store([folder = *bundle, text] { return BundleStore::saveSpeakerText(folder, text); });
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
