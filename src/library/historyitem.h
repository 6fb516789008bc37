#pragma once
// The in-memory entry of one transcript: what the history lists, the result
// view shows and the later workflows change. Built from a loaded bundle, or as
// an unsaved entry when the bundle could not be written. Plain value; owned by
// the application model on the GUI thread.

#include "bundlestore.h"
#include "corrections.h"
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

    // The entry of a bundle. Segments get fresh identifiers on every call.
    static HistoryItem fromBundle(const LoadedBundle& bundle);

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
