#pragma once
// The transcript bundles: one folder per transcript under the library root
// ("<app data>/Aufnahmen"), holding a copy of the audio and the document
// "parlenta.json". BundleStore is the only code that touches these folders and
// the only reader and writer of the document's file; the document's bytes are
// BundleDocument's, the folder names BundleFolder's. Synchronous functions
// without state.
//
// Every write of the document is atomic and checked (FileOps::writeAtomically),
// so a crash or a full disk leaves the previous document in place and the
// failure is reported. A new bundle is put together in a hidden staging folder
// (".staging-...") and renamed into place only when complete: at any moment
// the root holds either the complete bundle or none. Listing and deleting
// never follow a symbolic link inside the library root.
//
// The functions keep no state, so they may run on any thread; updates of one
// document, also from several running programs, run one after another.

#include "bundledocument.h"
#include "bundlefolder.h"
#include "corrections.h"
#include "failure.h"
#include "fileops.h"
#include "transcript.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>

// One bundle read from disk or just written.
struct LoadedBundle {
    QString folder; // the folder's path
    BundleData data;

    // The entry's identifier: its folder's path, so the two never disagree.
    const QString& id() const { return folder; }
};

// What create throws: the folder could not be made, the audio not copied, or
// the document not encoded or written. Its failure (and what(), in UTF-8) is
// the text for the user, looked up in the app language when it was thrown:
// the step that failed and the reason (FileOps::errorText).
class BundleStoreError : public FailureError {
public:
    explicit BundleStoreError(const QString& text)
        : FailureError(text)
        , text_(text)
    {
    }
    Failure failure() const override { return Failure::failed(text_); }

private:
    QString text_;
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

// The paths of the entries directly inside the root that list() reads, in
// the order of the folder listing (QDir's, by name): the real folders (no
// symbolic link), not the staging folders. Never fails.
QStringList folders(const QString& root);

// One bundle read and decoded now, as list() reads each: none when the folder
// or its document is missing, a symbolic link, unreadable or does not decode.
// With identity, the identity of the document file the bytes were read from.
std::optional<LoadedBundle> read(const QString& folder, FileOps::FileIdentity* identity = nullptr);

// Makes a new bundle folder named by the creation time and the cleaned
// display name (cut further at a character where the name would pass the
// file system's 255 bytes; made unique with "-2", "-3", ...), with the audio
// source copied into it as "audio.<its extension>" ("audio.m4a" without one)
// and the document. A source that does not exist gives a bundle without its
// audio copy; a copy or document write that fails (a full disk) fails the
// whole creation and leaves nothing behind. Throws BundleStoreError with the
// system's reason.
LoadedBundle create(const QString& displayName, const QDateTime& createdAt, const QString& audioSource,
                    const TranscriptionResult& result);
LoadedBundle create(const QString& root, const QString& displayName, const QDateTime& createdAt,
                    const QString& audioSource, const TranscriptionResult& result);

// Read-modify-write of the bundle's document: change is applied to the
// document as it is on disk now, and the result is written; with written, the
// document as written. The bundle folder is held (FileOps::holdExisting) from
// the reading to the writing, so two running copies of the program updating
// one document never lose each other's change. A failure (the document
// unreadable, the disk full) leaves the document byte for byte as it was and
// is returned with its reason.
FileOps::Result update(const QString& bundle, const std::function<void(BundleData&)>& change,
                       BundleData* written = nullptr);

// Updates of one field, as update() makes them.
FileOps::Result saveSmoothed(const QString& bundle, int level, const QString& text);
FileOps::Result saveCorrections(const QString& bundle, const QList<Correction>& corrections); // empty: removes the key
FileOps::Result saveSpeakerText(const QString& bundle, const QString& text);

// Whether the bundle holds its audio copy whole: a regular file (not a
// symbolic link) of the source file's size. What a caller checks before it
// removes a temporary source of its own.
bool holdsAudioOf(const LoadedBundle& bundle, const QString& source);

// Removes the bundle folder with everything inside it, without following a
// symbolic link (a link is removed itself, never its target). A failure (with
// what could not be removed left in place) is returned with its reason.
FileOps::Result remove(const QString& bundle);

// Removes the staging folders that a crash left in the root; a folder that a
// running program is still putting together is locked and stays. Called once
// at start, before listing.
void removeStaleStaging(const QString& root);

// Removes the temporary files that writes cut short by a crash or a kill left
// in the root (beside the library index) and in the bundle folders directly
// inside it; the one of a write under way, here or in another running copy,
// is held and stays. Never follows a symbolic link. Reads every bundle
// folder: run it once at start, off the GUI thread.
void removeStaleTemporaries(const QString& root);

// The document's bytes and their reading (BundleDocument), for tests and tools.
using BundleDocument::decode;
using BundleDocument::encode;

// A display name as the library keeps it (BundleDocument::boundedName).
using BundleDocument::boundedName;

// The folder name for a display name and creation time (BundleFolder).
using BundleFolder::folderName;

} // namespace BundleStore
