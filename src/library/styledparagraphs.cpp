#include "styledparagraphs.h"

namespace {

void appendLines(QList<StyledParagraph>& paragraphs, const QString& text, bool title)
{
    QString line;
    for (qsizetype index = 0; index < text.size(); ++index) {
        const QChar character = text.at(index);
        if (character == u'\r' || character == u'\n' || character == QChar::ParagraphSeparator) {
            if (character == u'\r' && index + 1 < text.size() && text.at(index + 1) == u'\n')
                ++index;
            paragraphs.append({line, title});
            line.clear();
        } else {
            line.append(character);
        }
    }
    paragraphs.append({line, title});
}

} // namespace

QList<StyledParagraph> styledParagraphs(const QString& title, const QString& body)
{
    QList<StyledParagraph> paragraphs;
    if (!title.isEmpty()) {
        appendLines(paragraphs, title, true);
        paragraphs.append({QString(), true}); // the second line feed after the title
        if (body.isEmpty())
            return paragraphs;
    } else if (body.isEmpty()) {
        return paragraphs;
    }
    appendLines(paragraphs, body, false);
    const QChar last = body.back();
    if (last == u'\r' || last == u'\n' || last == QChar::ParagraphSeparator)
        paragraphs.removeLast();
    return paragraphs;
}
