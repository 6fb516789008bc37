#pragma once
// One display line of the transcript text view, and the lines of the
// recognized text. Plain values; built and read on the GUI thread.

#include "transcript.h"

#include <QList>
#include <QString>

#include <optional>

struct TranscriptLine {
    std::optional<int> timeMs; // shown in the time column and the line's seek target
    QString text; // as stored; corrections are applied only for display
    QList<TranscriptWord> words; // timed words in spoken order (text and startMs are read)
    bool isHeader = false; // a speaker heading: no time column, corrections or word timing

    friend bool operator==(const TranscriptLine&, const TranscriptLine&) = default;
};

namespace TranscriptLines {

// One line per segment, timed by the segment's start. A segment without word
// timings gets one word covering the whole segment, so it highlights and seeks
// as a unit.
QList<TranscriptLine> fromSegments(const QList<TranscriptSegment>& segments);

} // namespace TranscriptLines
