// Deleting and changing history entries, the correction rules, and the text
// exports of an entry.

#include "appmodel.h"

#include "bundlestore.h"
#include "exports.h"
#include "localized.h"
#include "textexport.h"

void AppModel::deleteItem(const HistoryItem& item)
{
    // The entry may be the history's own, which the new list replaces.
    const QString id = item.id;
    cancelSpeakers(item);
    unstoredCorrections_.remove(id);
    if (item.bundlePath) {
        const QString bundle = *item.bundlePath;
        storeInBundle([bundle] { return BundleStore::remove(bundle); },
                      [](const QString& reason) {
                          return loc::format("Das Transkript konnte nicht gelöscht werden: %@", {reason});
                      });
    }
    QList<HistoryItem> items = history_;
    items.removeIf([&](const HistoryItem& entry) { return entry.id == id; });
    setHistory(std::move(items));
    if (currentId_ == id)
        setCurrent(std::nullopt);
}

void AppModel::updateItem(const QString& id, const std::function<void(HistoryItem&)>& change)
{
    // The history's entry, or the current one outside the history: the one
    // copy that every view reads. A change starts from the document's content.
    const QString key = id;
    HistoryItem* entry = readItem(key);
    if (!entry)
        return;
    change(*entry);
    emit itemChanged(key);
}

bool AppModel::readInPlace(HistoryItem& entry)
{
    if (entry.isRead())
        return true;
    if (!entry.bundlePath || unreadable_.contains(entry.id))
        return false;
    const std::optional<LoadedBundle> bundle = BundleStore::read(*entry.bundlePath);
    if (!bundle)
        return false;
    HistoryItem read = HistoryItem::fromBundle(*bundle);
    read.id = entry.id;
    // Changed on disk since the listing: the row shows the document's values,
    // once the caller is done.
    if (read.fileName != entry.fileName || read.date != entry.date || read.audioPath != entry.audioPath) {
        const QString id = entry.id;
        QMetaObject::invokeMethod(
            this, [this, id] { emit itemChanged(id); }, Qt::QueuedConnection);
    }
    entry = std::move(read);
    return true;
}

HistoryItem* AppModel::readItem(const QString& id)
{
    HistoryItem* entry = findItem(id);
    if (!entry || readInPlace(*entry))
        return entry;
    unreadable_.insert(id);
    dropUnreadable(id);
    return nullptr;
}

void AppModel::dropUnreadable(const QString& id)
{
    const HistoryItem* entry = listedItem(id);
    if (!entry || !unreadable_.contains(id)) {
        unreadable_.remove(id); // gone already
        return;
    }
    // The folder stays on disk as it is; the next start leaves it out as well.
    const QString name = entry->fileName;
    unreadable_.remove(id);
    QList<HistoryItem> items = history_;
    items.removeIf([&](const HistoryItem& listed) { return listed.id == id; });
    setHistory(std::move(items));
    if (currentId_ == id)
        setCurrent(std::nullopt);
    setErrorMessage(
        loc::format("Das Transkript %@ konnte nicht gelesen werden und wurde aus dem Verlauf entfernt.", {name}));
}

void AppModel::addCorrection(const HistoryItem& item, const Correction& correction)
{
    if (correction.from.isEmpty())
        return;
    // The entry may be the history's own, which a slot of itemChanged could replace.
    const QString key = item.id;
    updateItem(key, [&](HistoryItem& entry) { entry.corrections.append(correction); });
    noteCorrectionChange(key, {CorrectionChange::Kind::Add, correction});
    persistCorrections(key);
}

void AppModel::removeCorrection(const HistoryItem& item, const QUuid& id)
{
    const QString key = item.id;
    updateItem(key, [&](HistoryItem& entry) {
        entry.corrections.removeIf([&](const Correction& rule) { return rule.id == id; });
    });
    Correction removed;
    removed.id = id;
    noteCorrectionChange(key, {CorrectionChange::Kind::Remove, removed});
    persistCorrections(key);
}

void AppModel::noteCorrectionChange(const QString& id, const CorrectionChange& change)
{
    const HistoryItem* entry = findItem(id);
    if (entry && entry->bundlePath)
        unstoredCorrections_[id].append({++correctionSerial_, change});
}

namespace {

// What storing an entry's rules hands back: the outcome, and the rules of the
// document as written.
struct CorrectionsStored {
    FileOps::Result result;
    QList<Correction> stored;
};

} // namespace

void AppModel::persistCorrections(const QString& id)
{
    const HistoryItem* entry = item(id);
    if (!entry || !entry->bundlePath)
        return;
    // Every change the bundle does not hold yet is applied to the document as
    // it is on disk when the write runs, so what another running copy stored
    // meanwhile stays; a change whose write failed is carried by the next.
    const auto changesOf = [](const QList<UnstoredCorrection>& unstored) {
        QList<CorrectionChange> changes;
        for (const UnstoredCorrection& change : unstored)
            changes.append(change.change);
        return changes;
    };
    const QString bundle = *entry->bundlePath;
    const QList<UnstoredCorrection> unstored = unstoredCorrections_.value(id);
    const QList<CorrectionChange> changes = changesOf(unstored);
    const quint64 carried = unstored.isEmpty() ? 0 : unstored.last().serial;
    storage_.start(
        [bundle, changes](TaskContext<double>&) {
            CorrectionsStored out;
            BundleData written;
            out.result = BundleStore::update(
                bundle,
                [&](BundleData& data) {
                    const QList<Correction> rules
                        = Corrections::applied(data.corrections.value_or(QList<Correction>()), changes);
                    if (rules.isEmpty())
                        data.corrections.reset();
                    else
                        data.corrections = rules;
                },
                &written);
            out.stored = written.corrections.value_or(QList<Correction>());
            return out;
        },
        [this, id, carried, changesOf](const CorrectionsStored& out) {
            if (!out.result.ok()) {
                setErrorMessage(changeNotStored(out.result.error));
                return;
            }
            auto unstoredNow = unstoredCorrections_.find(id);
            QList<CorrectionChange> later;
            if (unstoredNow != unstoredCorrections_.end()) {
                unstoredNow->removeIf([carried](const UnstoredCorrection& change) { return change.serial <= carried; });
                later = changesOf(*unstoredNow);
                if (unstoredNow->isEmpty())
                    unstoredCorrections_.erase(unstoredNow);
            }
            // The entry shows the document's rules, with the changes made
            // here after this write started on top.
            const HistoryItem* shownEntry = findItem(id);
            if (!shownEntry || !shownEntry->isRead())
                return;
            const QList<Correction> shown = Corrections::applied(out.stored, later);
            if (shown != shownEntry->corrections)
                updateItem(id, [&](HistoryItem& changedEntry) { changedEntry.corrections = shown; });
        });
}

QString AppModel::changeNotStored(const QString& reason)
{
    return loc::format("Die Änderung konnte nicht gespeichert werden: %@", {reason});
}

void AppModel::storeInBundle(std::function<FileOps::Result()> write, std::function<QString(const QString&)> message)
{
    // A write never looks at cancellation: what the user changed reaches its
    // bundle also while the model closes (the runner then waits for it).
    storage_.start([write = std::move(write)](TaskContext<double>&) { return write(); },
                   [this, message = std::move(message)](const FileOps::Result& result) {
                       if (!result.ok())
                           setErrorMessage(message(result.error));
                   });
}

void AppModel::showExportOutcome(const ExportOutcome& outcome)
{
    if (outcome.failed())
        setErrorMessage(loc::format("Die Datei %@ konnte nicht geschrieben werden: %@", {outcome.path, outcome.error}));
}

QString AppModel::plainText(const HistoryItem& item, bool withTimestamps) const
{
    return TextExport::plainText(item, withTimestamps);
}

QString AppModel::srt(const HistoryItem& item) const
{
    return TextExport::srt(item);
}

void AppModel::exportPDF(const QString& defaultName, const QString& title, const QString& body)
{
    if (!services_.saveChooser)
        return;
    // The destination is chosen here; laying out a long transcript's pages
    // takes a while, so they are written off the GUI thread and the outcome
    // is shown when it is there.
    const std::optional<QString> path
        = services_.saveChooser->chooseSaveFile(defaultName, SaveDestinationChooser::FileKind::Pdf);
    if (!path || path->isEmpty())
        return;
    exports_.start(
        [path = *path, title, body](TaskContext<double>&) { return Exports::writePDF(path, title, body); },
        [this](const ExportOutcome& outcome) { showExportOutcome(outcome); });
}

void AppModel::exportDocx(const QString& defaultName, const QString& title, const QString& body)
{
    if (services_.saveChooser)
        showExportOutcome(Exports::exportDocx(*services_.saveChooser, defaultName, title, body));
}

void AppModel::exportText(const QString& defaultName, const QString& text)
{
    if (services_.saveChooser)
        showExportOutcome(Exports::exportText(*services_.saveChooser, defaultName, text));
}
