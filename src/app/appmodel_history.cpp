// Deleting and changing history entries, the correction rules, and the text
// exports of an entry.

#include "appmodel.h"

#include "exports.h"
#include "localized.h"
#include "textexport.h"

void AppModel::deleteItem(const HistoryItem& item)
{
    // The entry may be the history's own, which the history replaces.
    const QString id = item.id;
    cancelSpeakers(item);
    services_.history->remove(item);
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

void AppModel::historyWriteFailed(History::Write what, const QString& reason)
{
    switch (what) {
    case History::Write::change:
        setErrorMessage(loc::format("Die Änderung konnte nicht gespeichert werden: %@", {reason}));
        return;
    case History::Write::removal:
        setErrorMessage(loc::format("Das Transkript konnte nicht gelöscht werden: %@", {reason}));
        return;
    case History::Write::creation:
        setErrorMessage(loc::format("Das Transkript konnte nicht gespeichert werden: %@", {reason}));
        return;
    }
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
        services_.history->noteCorrectionChange(id, change);
}

void AppModel::persistCorrections(const QString& id)
{
    const HistoryItem* entry = item(id);
    if (entry && entry->bundlePath)
        services_.history->storeCorrections(id, *entry->bundlePath);
}

void AppModel::correctionsStored(const QString& id, const QList<Correction>& rules)
{
    // The entry shows the document's rules, with the changes made here after
    // the write started on top.
    const HistoryItem* shownEntry = findItem(id);
    if (!shownEntry || !shownEntry->isRead())
        return;
    if (rules != shownEntry->corrections)
        updateItem(id, [&](HistoryItem& changedEntry) { changedEntry.corrections = rules; });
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
    exports_.start([path = *path, title, body](TaskContext<double>&) { return Exports::writePDF(path, title, body); },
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
