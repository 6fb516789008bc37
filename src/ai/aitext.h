#pragma once
// The texts the AI passes send and the rules they cut and test text by: the
// German system prompts (sent in German whatever the app language, never
// looked up), the carry-over prefixes of the speaker passes, the cutting of a
// long text into sentence units and chunks, the speaker labels of an answer and
// the word-count test of the renaming pass. Pure functions; any thread.
//
// Characters are user-perceived characters (Graphemes): a carriage return
// followed by a line feed is one character, and it is not a line feed.
// "Trimmed" means white space and line breaks removed at both ends
// (QString::trimmed).

#include <QString>
#include <QStringList>

namespace AIText {

constexpr int kChunkChars = 9000; // the largest chunk of a chunked request
constexpr int kRefineTokens = 8192; // "max_tokens" of levels 1 and 2 and of both speaker passes
constexpr int kRewriteTokens = 16384; // "max_tokens" of the one level-3 request
constexpr double kPlausibleMinRatio = 0.6; // answer words / input words, both bounds included
constexpr double kPlausibleMaxRatio = 1.4;

// The refinement prompt: the level's text (level 1, level 2, or the level-3
// text for every other level), then the speaker paragraph when speakerAware,
// then the common tail.
QString systemPrompt(int level, bool speakerAware);
// The system prompts of the renaming pass and of the detection pass.
QString renamingPrompt();
QString detectionPrompt();
// The carry-over prefixes put before a later chunk: the known labels joined by
// ", " inside the pass's fixed sentence, then a blank line. Empty for no labels.
QString renamingPrefix(const QStringList& knownLabels);
QString detectionPrefix(const QStringList& knownLabels);

// The text cut into trimmed, non-empty units, each ending after ".", "!", "?"
// or a line feed (every period ends one, also inside a number). A unit longer
// than maxChars is cut into pieces of exactly maxChars characters and a rest;
// pieces are not trimmed and may split a word.
QStringList sentenceUnits(const QString& text, int maxChars);

// The trimmed text as one chunk when it has at most maxChars characters (also
// when empty); otherwise its sentence units packed greedily, joined by single
// blanks, into chunks of at most maxChars characters. The line breaks of a text
// that needs more than one chunk do not reach the chunks.
QStringList chunk(const QString& text, int maxChars);

// The distinct speaker labels of the text's lines (split at line feeds) in
// order of first appearance: the name of each line's label by the one
// speaker-label rule (SpeakerLabel), when it is not empty.
QStringList speakerLabels(const QString& text);

// The renaming pass's word-count test: the refined text has from 0.6 to 1.4
// times the original's words (runs between white space or line breaks). An
// original without words is never plausibly refined.
bool plausibleRefinement(const QString& original, const QString& refined);

} // namespace AIText
