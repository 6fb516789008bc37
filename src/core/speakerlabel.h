#pragma once
// The speaker-label rule: whether a line of speaker text starts with a label
// such as "Sprecher 1:", "Interviewer:" or "Dr. Müller:". The speaker view
// reads it to show a line's label as a heading, the AI speaker passes to tell
// later chunks which labels earlier answers used; both read this one rule.
// Pure; any thread.
//
// A line has a label when it holds a colon and the part before its first
// colon, trimmed of blanks (Text::trimBlanks), has at most 40 characters and
// at most five words. Characters are user-perceived characters (Graphemes);
// a colon carrying a combining mark is another character and no colon. A word
// is a run of characters between space characters (several in a row make no
// empty word). Any colon counts: a short sentence that introduces a quotation
// gives its words as a label. The name may be empty: a line that starts with a
// colon has a label without a name.

#include <QString>

#include <optional>

namespace SpeakerLabel {

constexpr int kMaxChars = 40; // the longest name
constexpr int kMaxWords = 5; // the most words in a name

struct Label {
    QString name; // the part before the colon, trimmed of blanks; may be empty
    qsizetype colonIndex = 0; // UTF-16 position of the colon in the line
};

// The line's label, or none.
std::optional<Label> find(const QString& line);

} // namespace SpeakerLabel
