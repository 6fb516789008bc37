#pragma once
// The history of one library root: its entries, newest first, and every
// write that keeps their bundles up to date.
//
// The entries start from the library index (LibraryIndex): an entry listed
// there holds only what the list shows until its document is read, on the
// GUI thread, when the entry is first used (read(), item()). A document that
// no longer reads takes its entry out of the history (entryDropped). The index
// is brought up to date on the storage queue at start, and the clean-up of
// what an earlier run left in the root (staging folders, temporary files)
// happens there too.
//
// Every write or removal of a bundle runs on one storage queue, in the order
// they were asked for, off the GUI thread; a job always runs to its end, also
// while the history closes (its destruction waits for them). A write that
// fails keeps the change in memory and reports writeFailed with the reason;
// the receiver words it in the language of then. Storing a new bundle (a
// finished interview, a recording a crash left) also runs there, with the
// bundle creator the history was made with.
//
// Lives on the GUI thread; knows nothing of who shows its entries.

#include "backgroundtask.h"
#include "corrections.h"
#include "fileops.h"
#include "historyitem.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class History : public QObject {
    Q_OBJECT

public:
    // Stores a finished transcription as a bundle (BundleStore::create); runs
    // on a worker thread and throws when the bundle cannot be made.
    using BundleCreator = std::function<LoadedBundle(const QString& root, const QString& displayName,
                                                     const QDateTime& createdAt, const QString& audioSource,
                                                     const TranscriptionResult& result)>;

    // What a failed write was about.
    enum class Write {
        change, // a change of an existing bundle
        removal, // the removal of a bundle
        creation, // a new bundle
    };
    Q_ENUM(Write)

    // A recording to store as a new bundle.
    struct Recording {
        QString displayName;
        QDateTime createdAt;
        QString audio; // the recording's file, removed once the bundle holds all of it
        TranscriptionResult result;
        std::optional<QString> speakerText; // one speaker turn per line
        // Keeps the recording held (its flock) while it is being stored and,
        // when the entry ends up using it as its audio, as long as an entry does.
        std::shared_ptr<FileOps::UniqueFd> hold;
    };

    // Lists root (empty: BundleStore::root()) and queues the clean-up and the
    // index upkeep. An empty creator is BundleStore::create.
    explicit History(const QString& root = {}, BundleCreator createBundle = {}, QObject* parent = nullptr);
    ~History() override; // waits for the queued writes

    QString root() const { return root_; }
    // The creator for a bundle made elsewhere (the transcription's worker).
    const BundleCreator& bundleCreator() const { return createBundle_; }

    // --- entries ---
    const QList<HistoryItem>& entries() const { return entries_; }
    bool holds(const QString& id) const { return listed(id) != nullptr; }
    // The entry with this id as the list shows it, never read here; null
    // when the history does not hold it.
    const HistoryItem* listed(const QString& id) const;
    // Whether an entry plays this file as its audio.
    bool usesAudio(const QString& path) const;
    // The entry with this id, read; null when the history does not hold it or
    // its document no longer reads, in which case it leaves the history at once.
    HistoryItem* read(const QString& id);
    // The same, for a caller that may be drawing or iterating over the
    // entries: an entry that no longer reads leaves the history once the
    // caller has returned to the event loop. Valid until the next change.
    const HistoryItem* item(const QString& id);
    // Reads the document of an unread entry (the history's or a copy) into
    // it; false when it does not read now or did not at an earlier try (the
    // history's entry is then on its way out). A read entry is left as it is.
    // An entry whose listed fields changed on disk reports entryChanged later.
    bool readInPlace(HistoryItem& entry);

    // Puts a new entry on top.
    void add(const HistoryItem& item);
    // Takes the entry out of the history and removes the item's bundle, if
    // it has one, on the queue. Reports changed also when the history did not
    // hold it.
    void remove(const HistoryItem& item);

    // --- the storage queue ---
    // Runs one write (or removal) of a bundle on the queue.
    void store(std::function<FileOps::Result()> write, Write what = Write::change);
    // Notes a change of the rules of the entry with this bundle until its
    // bundle holds it.
    void noteCorrectionChange(const QString& id, const CorrectionChange& change);
    // Writes every rule change of the entry the bundle does not hold yet,
    // applied to the document as it is on disk when the write runs, so that
    // what another running copy stored meanwhile stays; a change whose write
    // failed is carried by the next. Then reports correctionsStored.
    void storeCorrections(const QString& id, const QString& bundle);
    // Stores the recording as a bundle on the queue, after the writes queued
    // before it. Its entry goes on top, with the speaker text (also written
    // into the bundle); when the bundle cannot be made, the entry stays
    // unsaved in memory with the recording as its audio. The recording is
    // deleted only once the bundle's audio copy exists with its size, and is
    // held while an entry uses it as its audio. added(entry) runs on the GUI
    // thread once the entry is on top (not when context is gone), before the
    // failures are reported.
    void storeRecording(const Recording& recording, QObject* context,
                        std::function<void(const HistoryItem&)> added);
    // Stores the recordings collect gives (it runs on the queue), each as a
    // bundle without text; one that cannot be stored stays where it is and is
    // reported. The new entries go on top, then added(entries) runs (not when
    // none was stored or context is gone).
    void storeRecovered(std::function<QList<Recording>()> collect, QObject* context,
                        std::function<void(const QList<HistoryItem>&)> added);
    // Lets go of the held recordings no entry uses as its audio any more,
    // nor the file named shownAudio (an entry shown outside the history). Who
    // shows the entries calls it once the entries or the shown one changed.
    void releaseHolds(const std::optional<QString>& shownAudio = std::nullopt);
    // Blocks until every queued write has ended; their results are then
    // waiting for the GUI thread.
    void waitForStorage();

signals:
    void changed(); // entries were added to or removed from the history
    void entryChanged(const QString& id); // a read entry's listed fields differed from the listing
    // An entry whose document no longer reads left the history (after changed).
    void entryDropped(const QString& id, const QString& fileName);
    // A write failed; the change stays in memory.
    void writeFailed(History::Write what, const QString& reason);
    // A rule write of the entry went through: rules are the document's, with
    // the changes made since the write started on top.
    void correctionsStored(const QString& id, const QList<Correction>& rules);

private:
    HistoryItem* find(const QString& id); // the entry as it is, read or not
    void dropUnreadable(const QString& id);
    void setEntries(QList<HistoryItem> entries);

    QString root_;
    BundleCreator createBundle_;
    QList<HistoryItem> entries_;
    QSet<QString> unreadable_; // entries whose document did not read, until they leave the history
    // The recordings (by path) that entries use as their audio while no
    // bundle holds them: held, so that the clean-up at another copy's start
    // never takes them.
    QHash<QString, std::shared_ptr<FileOps::UniqueFd>> recordingHolds_;
    // The rule changes of each entry (by id) that its bundle does not hold
    // yet, numbered in the order they were made; a successful write drops
    // those it carried.
    struct UnstoredCorrection {
        quint64 serial = 0;
        CorrectionChange change;
    };
    QHash<QString, QList<UnstoredCorrection>> unstoredCorrections_;
    quint64 correctionSerial_ = 0;
    TaskRunner storage_{1}; // bundle writes and removals, one at a time, in order
};
