#pragma once
// User-perceived characters (extended grapheme clusters, through ICU's
// character break iterator) of a QString: the one way every room counts, cuts
// and steps through characters. Pure functions; any thread.

#include <QList>
#include <QString>

namespace Graphemes {

// The number of characters of the text.
qsizetype count(const QString& text);

// The UTF-16 position where each character starts, followed by the text's
// length: a text of n characters gives n + 1 positions (an empty text gives {0}).
QList<qsizetype> boundaries(const QString& text);

// The first `count` characters of the text (all of it when it has fewer).
// Reads the text only as far as those characters.
QString left(const QString& text, qsizetype count);

// The text when it has at most `count` characters (count at least 1); else
// its first count - 1 characters and "…", so that count characters remain.
// Reads the text only as far as count + 1 characters.
QString shortened(const QString& text, qsizetype count);

} // namespace Graphemes
