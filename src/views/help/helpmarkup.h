#pragma once
// Inline Markdown of the help texts as HTML for a rich-text label: strong
// (**a**, __a__), emphasis (*a*, _a_), code spans (`a`), links ([a](url)) and
// backslash escapes, after the CommonMark rules for inline syntax. Block
// syntax has no meaning here: "1. ", "- ", "# " or "> " at the start of a text
// stay as written, and blanks and line breaks are kept. Delimiters without a
// partner show as written. A text that cannot be parsed (one that is not valid
// UTF-16) is shown as plain text, markup characters included. Pure function;
// any thread.

#include <QString>

namespace HelpMarkup {

// The HTML of one help text: one paragraph without margins that wraps at its
// blanks and keeps them.
QString toHtml(const QString& text);

} // namespace HelpMarkup
