#pragma once
// The speaker text of one transcript: the segments' speakers decided from the
// spans of a diarization run, consecutive segments of one speaker merged into
// a turn, one line per turn, "Sprecher <n>: <text>" with n counted 1, 2, ... in
// order of first appearance. The label word is the same in every language.
// A pure function; any thread.

#include "speakerspan.h"
#include "transcript.h"

#include <QList>
#include <QString>

struct SpeakerText {
    QString text; // the labelled lines joined by line feeds, or the plain transcript
    bool labelled = false; // true only for the labelled form (two or more speakers)
};

namespace Diarizer {

// A segment's speaker is the majority of its words, each word voting at its
// midpoint (a segment without words: its own midpoint) for the span that holds
// that time, else the nearest span; ties go to the lower cluster number, equal
// distances to the earlier span. With fewer than two speakers winning a
// segment, no segments or no spans, the result is the plain transcript (the
// segment texts joined by single blanks, labelled false).
SpeakerText speakerLabeledText(const QList<TranscriptSegment>& segments, const QList<SpeakerSpan>& spans);

} // namespace Diarizer
