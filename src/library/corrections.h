#pragma once
// Search-and-replace rules of one transcript and the two pure functions that
// apply them. Texts are handled as user-perceived characters (extended
// grapheme clusters); the ranges that come back are UTF-16 positions of the
// QString they refer to, ready for QTextCursor and QTextDocument. Plain values
// and pure functions; any thread.

#include <QList>
#include <QString>
#include <QUuid>

struct Correction {
    QUuid id = QUuid::createUuid(); // identity of the rule within its transcript
    QString from; // the text to find; an empty one is never applied
    QString to; // put in its place; may be empty
    bool caseSensitive = false; // false: compared after full lower-case mapping
    bool wholeWord = false; // true: no letter or number may touch the match

    friend bool operator==(const Correction&, const Correction&) = default;
};

size_t qHash(const Correction& correction, size_t seed = 0) noexcept;

// One change of a transcript's rules.
struct CorrectionChange {
    enum class Kind { Add, Remove };
    Kind kind = Kind::Add;
    Correction rule; // the rule added; for a removal only its id counts
};

// A half-open range of UTF-16 positions [begin, end).
struct TextSpan {
    qsizetype begin = 0;
    qsizetype end = 0;

    qsizetype length() const { return end - begin; }
    friend bool operator==(const TextSpan&, const TextSpan&) = default;
};

struct CorrectedText {
    QString text; // the rewritten text
    QList<TextSpan> ranges; // where replacements were inserted, in text order
};

namespace Corrections {

// Walks the text once from left to right; at each character the rules are
// tried in list order and the first that matches is replaced, then the scan
// goes on behind the matched span (replacements are never searched again).
// Rules with an empty `from` are skipped; with none left the text comes back
// unchanged with no ranges.
CorrectedText apply(const QList<Correction>& corrections, const QString& text);

// The non-overlapping places of the text that the one rule would replace, in
// the searched text, in text order.
QList<TextSpan> matchRanges(const QString& from, bool caseSensitive, bool wholeWord, const QString& text);

// The rules with the changes applied in order: an added rule goes to the end
// unless the list has a rule of its id already, a removal takes out the rules
// of its id. Applying a change twice does what applying it once does, so the
// changes of one program can be applied to a list that another program has
// changed meanwhile, and again after a write that failed.
QList<Correction> applied(QList<Correction> rules, const QList<CorrectionChange>& changes);

} // namespace Corrections
