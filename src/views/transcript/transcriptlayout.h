#pragma once
// The pure layout of the transcript text view: the text of all lines with its
// runs (time column, line text, heading), the marks of applied corrections,
// the seek anchors (line starts and found words) and the word anchors that the
// playback highlight follows; and the small choices made on it: which word to
// highlight at a position, where a click or a selection seeks.
//
// Every position and length counts UTF-16 code units of the built text, the
// unit of QTextDocument positions: the line i of the built text is block i of
// the document, and a line break counts one unit like a block separator.
// Values only; used on the GUI thread.

#include "transcriptline.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

struct TextRange {
    int start = 0;
    int length = 0;

    int end() const { return start + length; }
    friend bool operator==(const TextRange&, const TextRange&) = default;
};

// A line's text as shown, with the ranges (within it, UTF-16 code units) of
// every inserted replacement.
struct DisplayText {
    QString text;
    QList<TextRange> replacements;
};

// Applies the transcript's corrections to one line for display; an empty
// function shows the text unchanged.
using LineCorrector = std::function<DisplayText(const QString& text)>;

struct SeekAnchor {
    int position = 0; // where the anchor starts in the built text
    int ms = 0; // the time a click at or after it seeks to
    friend bool operator==(const SeekAnchor&, const SeekAnchor&) = default;
};

struct WordAnchor {
    TextRange range; // the word found in the shown line text
    int ms = 0; // the word's start
    friend bool operator==(const WordAnchor&, const WordAnchor&) = default;
};

struct LayoutBlock {
    TextRange range; // the whole line, without its line break
    bool isHeader = false;
    TextRange time; // the time column (two tabs around the time); empty when not shown
    TextRange body; // the shown text of the line (the heading for a header)
    QList<TextRange> corrections; // replaced text, marked green
};

struct TranscriptLayout {
    QString text; // the lines joined by '\n', no break after the last
    QList<LayoutBlock> blocks; // one per line, in order
    QList<SeekAnchor> anchors; // line starts and found words, sorted by position (stable)
    QList<WordAnchor> wordAnchors; // found words in text order
    QList<int> reachedMs; // reachedMs[i]: the largest ms among wordAnchors[0..i]
};

struct SeekRequest {
    int ms = 0;
    bool exact = false; // a plain click (empty selection); a selection seeks a second earlier
    friend bool operator==(const SeekRequest&, const SeekRequest&) = default;
};

namespace TranscriptLayouts {

// Builds the layout of the lines. With showTime every non-header line starts
// with a tab, its time ("m:ss") and a second tab. Words are searched in the
// shown text left to right, each behind the previous found one; a word that
// is not found (a correction changed it) gets no anchor.
TranscriptLayout build(const QList<TranscriptLine>& lines, bool showTime, const LineCorrector& corrector = {});

// "m:ss" of max(ms, 0), minutes not limited to 59; empty for no time.
QString timeText(std::optional<int> ms);

// Finds word in text at or after from, case-sensitive; canonically equivalent
// sequences match (a precomposed "é" matches "e" + U+0301) and a match never
// splits a user-perceived character.
std::optional<TextRange> findWord(const QString& text, int from, const QString& word);

// The index in layout.wordAnchors of the word to highlight: the last one whose
// start was reached by a scan from the first word that stops at the first
// later start beyond currentMs. Nothing while paused within the first 10 ms.
// O(log n). -1 for none.
int highlightIndex(const TranscriptLayout& layout, int currentMs, bool isPlaying);

// Where a selection change by the mouse seeks: the last anchor at or before
// the selection's start; nothing before the first anchor.
std::optional<SeekRequest> seekTarget(const QList<SeekAnchor>& anchors, int selectionStart, int selectionLength);

// Player position for a seek request: a click seeks to the time, a selection
// one second before it, never below 0.
double seekSeconds(const SeekRequest& request);

// Player seconds as whole milliseconds, halves away from zero; 0 for a value
// that is not finite or out of range.
int playbackMs(double seconds);

// Which of the new lines takes the place of before[index] at the top of the
// view when the text is laid out again: the same index while the line there
// is the same line (time, kind and stored text; the time column and the
// corrections do not change it), else the first new line that starts at or
// after its time (the line's own time, or the one of the nearest timed line
// above it), so switching between the recognized text and the speaker view
// keeps the spoken place; the last line when none starts that late; the
// index itself, clamped, when no line above it has a time. -1 without new
// lines.
int matchingLine(const QList<TranscriptLine>& before, int index, const QList<TranscriptLine>& after);

} // namespace TranscriptLayouts
