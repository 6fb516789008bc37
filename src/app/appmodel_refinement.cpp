// The AI versions of an entry: one refinement at a time per entry, its answer
// kept in the entry and in its bundle.

#include "appmodel.h"

#include "aimodelref.h"
#include "apikey.h"
#include "bundlestore.h"
#include "smoother.h"

bool AppModel::hasActiveKey() const
{
    const QString key = activeKey();
    return !key.isEmpty() && ApiKey::isSendable(key);
}

void AppModel::smooth(const HistoryItem& item, int level)
{
    if (level < 1 || level > 3)
        return;
    if (!hasActiveKey()) {
        setErrorMessage(SmoothingError::noKey().description());
        setShowSettings(true);
        return;
    }
    // The model's own entry, read: the text is the document's, and the level
    // of a run already going is the one the model holds.
    const QString id = item.id;
    const HistoryItem* entry = this->item(id);
    if (!entry || entry->smoothingLevel)
        return;
    const bool speakerAware = entry->speakerText.has_value();
    const QString text = speakerAware ? *entry->speakerText : entry->result.fullText;
    if (text.trimmed().isEmpty())
        return;
    // Taken now: a key or model chosen while it runs does not change it.
    const QString key = activeKey();
    const AIModelRef model = aiModelRef(AIModel::by(activeModelId_));
    const std::optional<QString> bundle = entry->bundlePath;

    updateItem(id, [level](HistoryItem& changed) { changed.smoothingLevel = level; });
    smoother().smooth(text, key, model, level, speakerAware,
                      [this, id, bundle, level](const SmoothingResult& result) { refined(id, bundle, level, result); });
}

void AppModel::refined(const QString& id, const std::optional<QString>& bundle, int level,
                       const SmoothingResult& result)
{
    if (!result.ok()) {
        updateItem(id, [](HistoryItem& changed) { changed.smoothingLevel.reset(); });
        setErrorMessage(result.error->description());
        return;
    }
    // An entry deleted meanwhile keeps nothing: its folder is gone or going.
    if (!findItem(id))
        return;
    const QString text = result.text;
    updateItem(id, [&](HistoryItem& changed) {
        changed.smoothed.insert(level, text);
        changed.smoothingLevel.reset();
    });
    if (bundle) {
        services_.history->store(
            [folder = *bundle, level, text] { return BundleStore::saveSmoothed(folder, level, text); });
    }
}
