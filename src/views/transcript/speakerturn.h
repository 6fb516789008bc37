#pragma once
// Speaker turns: the lines of a speaker-labelled text ("Sprecher 1: ...", or
// names the AI put in their place) aligned to the timed segments of the
// transcript, so that the speaker view can show times, highlight and seek like
// the recognized text. Pure functions on values; called on the GUI thread.

#include "transcript.h"
#include "transcriptline.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct SpeakerTurn {
    int id = 0; // index of the line in the text split at '\n', empty lines counted
    std::optional<int> ms; // start of the turn's first segment; none when the line matched nothing
    QString text; // the whole line without horizontal white space at its ends, label included
    QList<TranscriptWord> words; // the words of all the turn's segments, in order
    std::optional<QString> label; // the line's label including its colon
    QList<TranscriptSegment> segments; // the consecutive run of segments spoken in this turn

    friend bool operator==(const SpeakerTurn&, const SpeakerTurn&) = default;
};

namespace SpeakerTurns {

struct LabelSplit {
    std::optional<QString> label; // up to and including the first colon, trimmed
    QString content; // after the colon, trimmed; the whole text when there is no label

    friend bool operator==(const LabelSplit&, const LabelSplit&) = default;
};

// One turn per line that is not blank, in line order. A line starts at the
// first segment at or after the previous match whose first words (up to three)
// equal the line's first content words; a turn holds the segments up to the
// next matched line's start. Lines that match nothing hold no segments.
QList<SpeakerTurn> build(const QString& text, const QList<TranscriptSegment>& segments);

// The label (up to and including the colon, trimmed of blanks) and the
// content (after the colon, trimmed of blanks) when the speaker-label rule
// (SpeakerLabel) finds a label. Without a label the text comes back unchanged
// (not trimmed).
LabelSplit splitLabel(const QString& text);

// Lower-cased words: runs of letters, marks and numbers of any script; every
// other character (punctuation, apostrophes, hyphens, white space) separates.
QStringList words(const QString& text);

// The display lines of the speaker view: a heading per labelled turn, then the
// turn's segments with their own times and words; a turn without segments
// shows its own wording (after the label) without a time.
QList<TranscriptLine> displayLines(const QList<SpeakerTurn>& turns);

} // namespace SpeakerTurns
