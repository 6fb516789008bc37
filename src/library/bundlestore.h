#pragma once
// The transcript bundles: one folder per transcript under the library root
// ("<app data>/Aufnahmen"), holding a copy of the audio and the document
// "parlenta.json". BundleStore is the only code that touches these folders and
// the only reader and writer of the document. Synchronous functions without
// state; called on the GUI thread (nothing here locks, so two writers of one
// document must not run at once).
//
// Every write of the document is atomic (QSaveFile), so a crash or a full disk
// leaves the previous document in place. Listing and deleting never follow a
// symbolic link inside the library root.

#include "corrections.h"
#include "transcript.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <stdexcept>

struct StoredWord {
    QString text;
    int startMs = 0;
    int endMs = 0;

    friend bool operator==(const StoredWord&, const StoredWord&) = default;
};

struct StoredSegment {
    int startMs = 0;
    int endMs = 0;
    QString text;
    std::optional<QList<StoredWord>> words; // none when the document has no "words"

    friend bool operator==(const StoredSegment&, const StoredSegment&) = default;
};

// The document in memory, one field per key in the order they are written.
struct BundleData {
    QString displayName;
    QDateTime createdAt;    // stored as whole seconds in UTC
    QString language;
    double processingSeconds = 0.0;
    QString audioFileName;  // the audio copy's name inside the folder
    QList<StoredSegment> segments;
    QString fullText;
    QMap<QString, QString> smoothed;                 // AI versions by level in decimal ("1", "2", "3")
    std::optional<QString> speakerText;              // key written only when set
    std::optional<QList<Correction>> corrections;    // key written only when not empty

    friend bool operator==(const BundleData&, const BundleData&) = default;
};

// One bundle read from disk or just written.
struct LoadedBundle {
    QString id;     // the folder's path
    QString folder; // the folder (the same path)
    BundleData data;
};

// What create throws: the folder could not be made, or the document could not
// be encoded or written. The text names the file-system error.
class BundleStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace BundleStore {

// "<AppPaths::appDataDir()>/Aufnahmen", created with its parents on every
// call (a failure is ignored).
QString root();

// Every readable bundle directly inside the root, newest first (a stable
// sort: equal times keep the listing's order). Entries that are not real
// folders (symbolic links included) and folders whose document is missing,
// unreadable or does not decode are left out. Never fails.
QList<LoadedBundle> list();
QList<LoadedBundle> list(const QString& root);

// Makes a new bundle folder named by the creation time and the cleaned
// display name (cut further at a character where the name would pass the
// file system's 255 bytes; made unique with "-2", "-3", ...), copies the audio source
// into it as "audio.<its extension>" ("audio.m4a" without one; a failed copy
// is ignored) and writes the document. Throws BundleStoreError.
LoadedBundle create(const QString& displayName, const QDateTime& createdAt, const QString& audioSource,
                    const TranscriptionResult& result);
LoadedBundle create(const QString& root, const QString& displayName, const QDateTime& createdAt,
                    const QString& audioSource, const TranscriptionResult& result);

// Read-modify-write of one field of the bundle's document; every failure is
// ignored and leaves the document as it was.
void saveSmoothed(const QString& bundle, int level, const QString& text);
void saveCorrections(const QString& bundle, const QList<Correction>& corrections); // empty: removes the key
void saveSpeakerText(const QString& bundle, const QString& text);

// Removes the bundle folder with everything inside it, without following a
// symbolic link (a link is removed itself, never its target). Failure ignored.
void remove(const QString& bundle);

// The document's bytes and their reading, exposed for tests and tools.
QByteArray encode(const BundleData& data, bool* ok = nullptr);
std::optional<BundleData> decode(const QByteArray& document);

// The folder name for a display name and creation time:
// "yyyy-MM-dd_HH-mm-ss" in local time, "_", the cleaned name.
QString folderName(const QString& displayName, const QDateTime& createdAt);

} // namespace BundleStore
