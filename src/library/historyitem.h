#pragma once
// The in-memory entry of one transcript: what the history lists, the result
// view shows and the later workflows change. Built from a loaded bundle, or as
// an unsaved entry when the bundle could not be written, or from what the
// library index lists of a bundle whose document is read later (an unread
// entry). Plain value; owned by the application model on the GUI thread.

#include "bundlestore.h"
#include "corrections.h"
#include "libraryindex.h"
#include "transcript.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

struct HistoryItem {
    QString id; // the bundle folder's path; a fresh upper-case UUID when unsaved
    QString fileName; // the display name
    QDateTime date; // the creation time
    TranscriptionResult result;
    std::optional<QString> audioPath; // the audio copy in the bundle (set even when missing); none when
        // unsaved or when the document names no plain file inside the folder
    std::optional<QString> bundlePath; // the bundle folder; none when unsaved
    QMap<qint64, QString> smoothed; // AI-refined versions by level
    std::optional<int> smoothingLevel; // a refinement in progress; never stored
    std::optional<QString> speakerText; // one speaker turn per line
    bool speakerBusy = false; // a speaker detection runs; never stored
    QList<Correction> corrections; // in the order they were added

    // What the history list shows of an entry whose document is not read.
    struct Unread {
        QList<qint64> levels; // the levels of the stored AI versions, ascending
        bool hasSpeakerText = false;
    };
    // Set while only the listed fields (id, fileName, date, audioPath,
    // bundlePath) hold the bundle's values: result, smoothed, speakerText and
    // corrections are then empty and mean nothing. The application model reads
    // the document before anything uses them.
    std::optional<Unread> unread;

    bool isRead() const { return !unread; }
    // The levels of the AI versions and whether speaker text exists, read or not.
    QList<qint64> levels() const;
    bool hasSpeakerText() const;

    // The entry of a bundle. Segments get fresh identifiers on every call.
    static HistoryItem fromBundle(const LoadedBundle& bundle);

    // The unread entry of a listed bundle, with the listed fields as
    // fromBundle gives them.
    static HistoryItem listed(const BundleSummary& bundle);

    // The entry kept in memory only, for a transcript whose bundle could not be
    // written; the result is kept as it is, segment identifiers included.
    static HistoryItem unsaved(const QString& displayName, const QDateTime& createdAt,
                               const TranscriptionResult& result);
};

// Whether name is one entry of a folder: not empty, not "." or "..", without
// "/" or NUL.
bool isPlainFileName(const QString& name);

// Reads a level key of the stored AI versions: an optional "+" or "-" and one
// or more ASCII digits that fit in 64 bits ("01" is 1; " 1" and "eins" do not read).
std::optional<qint64> parseLevelKey(const QString& key);
