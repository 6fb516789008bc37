#pragma once
// The library index: a cache file in the library root (".parlenta-index.json",
// beside the bundle folders and never listed as one) that holds, for each
// bundle whose document decoded, what the history list shows of it (the
// name, the creation time, the audio copy's name, the levels of the AI
// versions, whether speaker text is stored) together with the identity of the
// document file it was taken from (size, inode, modification and change time
// to the nanosecond). Listing the library through the index reads only the
// documents it does not hold as they are on disk now — new, changed, replaced
// or touched ones — and decodes those on several threads; every other bundle
// costs one status call of its document.
//
// The index is a cache and nothing more: one that cannot be read, is not
// ours or is of another version is ignored (and written anew), and a listing
// always gives what reading every document would give. It is written
// atomically, so two running copies may both write it: the last one stays,
// and whatever in it is out of date is told by the identity.
//
// What stays open: a document changed in place (not replaced) to the same
// size within the file system's timestamp resolution of the moment it was
// read keeps its identity. Parlenta itself always replaces a document.
//
// Functions without state; any thread.

#include "bundlestore.h"
#include "fileops.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the history list shows of one bundle.
struct BundleSummary {
    QString folder; // the folder's path, as BundleStore::list gives it
    QString displayName;
    QDateTime createdAt;
    QString audioFileName; // as the document names it
    QStringList levelKeys; // the keys of the stored AI versions ("1", "2", ...), as the document has them
    bool hasSpeakerText = false;

    static BundleSummary of(const LoadedBundle& bundle);

    friend bool operator==(const BundleSummary&, const BundleSummary&) = default;
};

namespace LibraryIndex {

// The index file's name inside the library root.
QString fileName();

struct Listing {
    QList<BundleSummary> bundles; // the bundles BundleStore::list would give, in its order
    int documentsRead = 0; // documents read because the index did not hold them as they are now
    // The index to write (write()) when the one on disk is missing what this
    // listing found, holds more, or cannot be used; none when it is current.
    std::optional<QByteArray> index;
};

// The bundles directly inside the root, as BundleStore::list finds them,
// newest first, read through the index on disk. Never fails; writes nothing.
Listing list(const QString& root);

// Replaces the index file in the root with the given bytes, atomically.
FileOps::Result write(const QString& root, const QByteArray& index);

} // namespace LibraryIndex
