#pragma once
// What a blank is, and trimming a text of blanks. Pure functions; any thread.
//
// Text is trimmed by one of two rules, and by no third:
// - trimBlanks removes blanks and tabs: the Unicode space separators (the
//   space, the no-break space, the ideographic space and the others of
//   category Zs) and U+0009. Line breaks stay. Segment texts, speaker lines
//   and labels, speaker text turns and folder names are trimmed so.
// - QString::trimmed removes white space and line breaks: the Unicode
//   White_Space characters (the blanks above, line feed, vertical tab, form
//   feed, carriage return, U+0085 and the line and paragraph separators).
//   Words, answers, keys, links, sentence units and chunks are trimmed so.

#include <QString>
#include <QStringView>

namespace Text {

// A blank or a tab; never a line break.
bool isBlank(QChar c);

// The text without blanks and tabs at either end.
QStringView trimBlanks(QStringView text);
QString trimBlanks(const QString& text);

} // namespace Text
