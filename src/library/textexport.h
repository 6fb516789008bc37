#pragma once
// The plain text of a transcript, with or without a time mark per segment,
// and the transcript as SubRip subtitles. Pure builders over a history entry;
// they apply no corrections and write no files. Any thread.

#include "historyitem.h"

#include <QString>

namespace TextExport {

// Without time marks the full text unchanged; with them one line per segment,
// "[m:ss] " and the segment text, joined by "\n" with none after the last.
QString plainText(const HistoryItem& item, bool withTimestamps);

// One cue per segment: number, "HH:MM:SS,mmm --> HH:MM:SS,mmm", the text, each
// followed by "\n"; cues joined by "\n". Empty without segments.
QString srt(const HistoryItem& item);

} // namespace TextExport
