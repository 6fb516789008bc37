#pragma once
// The document "parlenta.json" of a transcript bundle: its fields in memory
// (BundleData) and its bytes. The one encoder and decoder of the document;
// BundleStore reads and writes the files. Plain values and pure functions;
// any thread.
//
// Encoding writes the keys in a fixed order, pretty-printed (PrettyJson).
// Decoding is whole or nothing: a document that is no JSON object, misses a
// key, holds a key of the wrong type, a number that is no whole int where one
// is needed, or a time without its zone gives none. Unknown keys are ignored
// (and go at the next write).

#include "corrections.h"
#include "transcript.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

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
    QDateTime createdAt; // stored as whole seconds in UTC
    QString language;
    double processingSeconds = 0.0;
    QString audioFileName; // the audio copy's name inside the folder
    QList<StoredSegment> segments;
    QString fullText;
    QMap<QString, QString> smoothed; // AI versions by level in decimal ("1", "2", "3")
    std::optional<QString> speakerText; // key written only when set
    std::optional<QList<Correction>> corrections; // key written only when not empty

    friend bool operator==(const BundleData&, const BundleData&) = default;
};

namespace BundleDocument {

// The document's name inside its bundle folder: "parlenta.json".
QString fileName();

// The document's bytes; empty, with ok false, when the time is invalid or a
// number has no JSON form (NaN, infinite).
QByteArray encode(const BundleData& data, bool* ok = nullptr);

// The document the bytes hold, whole or none. The display name is cut as
// boundedName cuts it, so that a later update writes the cut name.
std::optional<BundleData> decode(const QByteArray& document);

// The document of a new bundle: the transcription's segments with their words
// (every segment gets its "words", also an empty list), no AI versions, no
// speaker text and no corrections.
BundleData ofResult(const QString& displayName, const QDateTime& createdAt, const QString& audioFileName,
                    const TranscriptionResult& result);

// The most characters (user-perceived ones) a display name keeps.
inline constexpr qsizetype kMaxDisplayNameCharacters = 1000;

// A display name as the library keeps it, from whatever source it comes (a
// document, the index, a file or feed title): one of more than
// kMaxDisplayNameCharacters characters keeps its first 999 and "…". A
// document's name is cut when it is read and when a bundle is created.
QString boundedName(const QString& displayName);

} // namespace BundleDocument
