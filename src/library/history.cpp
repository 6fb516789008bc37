#include "history.h"

#include "bundlestore.h"
#include "failure.h"
#include "libraryindex.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

#include <algorithm>

namespace {

// The recording goes only once the bundle holds all of it; until then it
// stays the entry's audio.
void removeStoredRecording(const LoadedBundle& bundle, const QString& recording, HistoryItem& item)
{
    if (BundleStore::holdsAudioOf(bundle, recording))
        QFile::remove(recording);
    else if (QFileInfo(recording).isFile())
        item.audioPath = recording;
}

// What the queue hands back of one stored recording.
struct RecordingStored {
    HistoryItem item;
    std::optional<QString> storeError; // the bundle could not be made
    std::optional<QString> speakerError; // the speaker text did not reach the bundle
    std::shared_ptr<FileOps::UniqueFd> hold; // the recording's, when the entry uses it as its audio
};

// Makes the recording's bundle and its entry; throws when the bundle cannot
// be made.
RecordingStored createFrom(const History::BundleCreator& createBundle, const QString& root,
                           const History::Recording& recording)
{
    RecordingStored stored;
    const LoadedBundle bundle
        = createBundle(root, recording.displayName, recording.createdAt, recording.audio, recording.result);
    stored.item = HistoryItem::fromBundle(bundle);
    if (recording.speakerText) {
        stored.item.speakerText = recording.speakerText;
        const FileOps::Result written = BundleStore::saveSpeakerText(bundle.folder, *recording.speakerText);
        if (!written.ok())
            stored.speakerError = written.error;
    }
    removeStoredRecording(bundle, recording.audio, stored.item);
    return stored;
}

// What storing an entry's rules hands back: the outcome, and the rules of the
// document as written.
struct CorrectionsStored {
    FileOps::Result result;
    QList<Correction> stored;
};

} // namespace

History::History(const QString& root, BundleCreator createBundle, QObject* parent)
    : QObject(parent)
    , root_(root.isEmpty() ? BundleStore::root() : root)
    , createBundle_(std::move(createBundle))
{
    if (!createBundle_) {
        createBundle_ = [](const QString& at, const QString& displayName, const QDateTime& createdAt,
                           const QString& audioSource, const TranscriptionResult& result) {
            return BundleStore::create(at, displayName, createdAt, audioSource, result);
        };
    }
    BundleStore::removeStaleStaging(root_);
    storage_.start(
        [root = root_](TaskContext<double>&) {
            BundleStore::removeStaleTemporaries(root);
            return FileOps::Result::success();
        },
        [](const FileOps::Result&) {});
    // The history as the list shows it; each document is read when its entry
    // is used.
    LibraryIndex::Listing listing = LibraryIndex::list(root_);
    entries_.reserve(listing.bundles.size());
    for (const BundleSummary& bundle : listing.bundles)
        entries_.append(HistoryItem::listed(bundle));
    if (listing.index) {
        // Only a cache: when it cannot be written, the next start reads the
        // documents again.
        storage_.start([root = root_, index = std::move(*listing.index)](
                           TaskContext<double>&) { return LibraryIndex::write(root, index); },
                       [](const FileOps::Result&) {});
    }
}

History::~History()
{
    storage_.waitForDone(); // every change the user made reaches its bundle
}

void History::waitForStorage()
{
    storage_.waitForDone();
}

const HistoryItem* History::listed(const QString& id) const
{
    for (const HistoryItem& entry : entries_) {
        if (entry.id == id)
            return &entry;
    }
    return nullptr;
}

bool History::usesAudio(const QString& path) const
{
    return std::any_of(entries_.cbegin(), entries_.cend(),
                       [&path](const HistoryItem& entry) { return entry.audioPath == path; });
}

bool History::readInPlace(HistoryItem& entry)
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
            this, [this, id] { emit entryChanged(id); }, Qt::QueuedConnection);
    }
    entry = std::move(read);
    return true;
}

HistoryItem* History::find(const QString& id)
{
    // Not through listed(): changing a list shared with a copy detaches it first.
    const auto found
        = std::find_if(entries_.begin(), entries_.end(), [&id](const HistoryItem& entry) { return entry.id == id; });
    return found == entries_.end() ? nullptr : &*found;
}

HistoryItem* History::read(const QString& id)
{
    HistoryItem* entry = find(id);
    if (!entry || readInPlace(*entry))
        return entry;
    unreadable_.insert(id);
    dropUnreadable(id);
    return nullptr;
}

const HistoryItem* History::item(const QString& id)
{
    HistoryItem* entry = find(id);
    if (!entry || readInPlace(*entry))
        return entry;
    // The caller may be drawing, or iterating over the entries: the entry
    // leaves them afterwards.
    if (!unreadable_.contains(id)) {
        unreadable_.insert(id);
        QMetaObject::invokeMethod(
            this, [this, id] { dropUnreadable(id); }, Qt::QueuedConnection);
    }
    return nullptr;
}

void History::dropUnreadable(const QString& id)
{
    const HistoryItem* entry = listed(id);
    if (!entry || !unreadable_.contains(id)) {
        unreadable_.remove(id); // gone already
        return;
    }
    // The folder stays on disk as it is; the next start leaves it out as well.
    const QString name = entry->fileName;
    unreadable_.remove(id);
    QList<HistoryItem> items = entries_;
    items.removeIf([&](const HistoryItem& listedEntry) { return listedEntry.id == id; });
    setEntries(std::move(items));
    emit entryDropped(id, name);
}

void History::setEntries(QList<HistoryItem> entries)
{
    entries_ = std::move(entries);
    emit changed();
}

void History::add(const HistoryItem& item)
{
    QList<HistoryItem> items = entries_;
    items.prepend(item);
    setEntries(std::move(items));
}

void History::remove(const HistoryItem& item)
{
    // The item may be the history's own, which the new list replaces.
    const QString id = item.id;
    unstoredCorrections_.remove(id);
    if (item.bundlePath) {
        const QString bundle = *item.bundlePath;
        store([bundle] { return BundleStore::remove(bundle); }, Write::removal);
    }
    QList<HistoryItem> items = entries_;
    items.removeIf([&](const HistoryItem& entry) { return entry.id == id; });
    setEntries(std::move(items));
}

void History::store(std::function<FileOps::Result()> write, Write what)
{
    // A write never looks at cancellation: what the user changed reaches its
    // bundle also while the history closes (the runner then waits for it).
    storage_.start([write = std::move(write)](TaskContext<double>&) { return write(); },
                   [this, what](const FileOps::Result& result) {
                       if (!result.ok())
                           emit writeFailed(what, result.error);
                   });
}

void History::noteCorrectionChange(const QString& id, const CorrectionChange& change)
{
    unstoredCorrections_[id].append({++correctionSerial_, change});
}

void History::storeCorrections(const QString& id, const QString& bundle)
{
    const auto changesOf = [](const QList<UnstoredCorrection>& unstored) {
        QList<CorrectionChange> changes;
        for (const UnstoredCorrection& change : unstored)
            changes.append(change.change);
        return changes;
    };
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
                emit writeFailed(Write::change, out.result.error);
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
            emit correctionsStored(id, Corrections::applied(out.stored, later));
        });
}

void History::storeRecording(const Recording& recording, QObject* context,
                             std::function<void(const HistoryItem&)> added)
{
    // The copy of a long recording takes a while: it runs on the queue, after
    // the writes queued before it. A job always runs to its end, also while
    // the history closes, so the recording is never left half-handled.
    storage_.start(
        [recording, root = root_, createBundle = createBundle_](TaskContext<double>&) {
            RecordingStored stored;
            try {
                stored = createFrom(createBundle, root, recording);
            } catch (const std::exception& error) {
                stored.storeError = failureOf(error).text;
                stored.item = HistoryItem::unsaved(recording.displayName, recording.createdAt, recording.result);
                stored.item.speakerText = recording.speakerText;
                stored.item.audioPath = recording.audio;
            }
            if (stored.item.audioPath == recording.audio)
                stored.hold = recording.hold;
            return stored;
        },
        [this, context = QPointer<QObject>(context), added = std::move(added)](const RecordingStored& stored) {
            if (stored.hold && stored.item.audioPath)
                recordingHolds_.insert(*stored.item.audioPath, stored.hold);
            add(stored.item);
            if (context)
                added(stored.item);
            // The most important reason last: it is the one a receiver that
            // shows one reason keeps.
            if (stored.speakerError)
                emit writeFailed(Write::change, *stored.speakerError);
            if (stored.storeError)
                emit writeFailed(Write::creation, *stored.storeError);
        });
}

void History::storeRecovered(std::function<QList<Recording>()> collect, QObject* context,
                             std::function<void(const QList<HistoryItem>&)> added)
{
    struct Outcome {
        QList<HistoryItem> items;
        std::optional<QString> storeError;
    };
    storage_.start(
        [collect = std::move(collect), root = root_, createBundle = createBundle_](TaskContext<double>&) {
            Outcome outcome;
            for (const Recording& found : collect()) {
                try {
                    outcome.items.append(createFrom(createBundle, root, found).item);
                } catch (const std::exception& error) {
                    // It stays where it is for the next start.
                    outcome.storeError = failureOf(error).text;
                }
            }
            return outcome;
        },
        [this, context = QPointer<QObject>(context), added = std::move(added)](const Outcome& outcome) {
            if (!outcome.items.isEmpty()) {
                QList<HistoryItem> items = entries_;
                for (const HistoryItem& item : outcome.items)
                    items.prepend(item);
                setEntries(std::move(items));
                if (context)
                    added(outcome.items);
            }
            if (outcome.storeError)
                emit writeFailed(Write::creation, *outcome.storeError);
        });
}

void History::releaseHolds(const std::optional<QString>& shownAudio)
{
    for (auto it = recordingHolds_.begin(); it != recordingHolds_.end();) {
        if (usesAudio(it.key()) || shownAudio == it.key())
            ++it;
        else
            it = recordingHolds_.erase(it);
    }
}
