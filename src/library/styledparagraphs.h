#pragma once
// The paragraphs of an exported document: the title (when not empty), the
// empty line after it in the title's style, then one paragraph per line of
// the body. Shared by the PDF and DOCX writers. Pure; any thread.

#include <QList>
#include <QString>

struct StyledParagraph {
    QString text; // one line, without its line break
    bool title = false;
};

// The text "title\n\nbody" (or the body alone when the title is empty) split
// at each line break ("\n", "\r\n", "\r", U+2029); a break at the very end
// closes the last paragraph and opens no new one.
QList<StyledParagraph> styledParagraphs(const QString& title, const QString& body);
