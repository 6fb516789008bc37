#pragma once
// The built-in help: fifteen sections, each a title, a symbol and a sequence
// of blocks (paragraphs, subheadings, bullet lists, tips), once in German and
// once in English. Both lists have the same section ids, symbols and block
// kinds in the same order, so a selected id stays valid when the language
// changes. The texts are shown as they stand, never looked up in the string
// tables; paragraphs, bullets and tips may hold inline Markdown (bold, italic,
// code, links), titles and subheadings are plain text. Plain values, made
// once on first use and kept for the life of the process; any thread.

#include <QString>
#include <QStringList>

#include <vector>

struct HelpBlock {
    enum class Kind { Paragraph, Subheading, Bullets, Tip };

    Kind kind = Kind::Paragraph;
    QStringList texts; // one text, or one per bullet row

    // Identifies the block within its section: "p:", "h:" or "t:" and the
    // text, or "b:" and the bullet texts joined with "|".
    QString id() const;
};

struct HelpSection {
    QString id; // stable key, the same in both languages
    QString icon; // a bundled symbol's name (see symbols.h)
    QString title;
    std::vector<HelpBlock> blocks;
};

namespace HelpContent {

const std::vector<HelpSection>& german();
const std::vector<HelpSection>& english();

// The list the help window shows for an effective language code: German for
// a code that begins with "de", else English.
const std::vector<HelpSection>& forLanguage(const QString& languageCode);

} // namespace HelpContent
