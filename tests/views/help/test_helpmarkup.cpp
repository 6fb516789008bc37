// The help texts' inline Markdown: emphasis, code spans, links and escapes are
// rendered, block syntax is not, blanks and line breaks stay, and delimiters
// without a partner show as written. Checked on the document a rich-text
// label makes of the HTML, so what is asserted is what the reader sees.
#include "helpmarkup.h"

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

namespace {

// The rendered text with its formats written back as tags: <b>, <i>, <code>
// and <a href="...">, one run per fragment.
QString annotated(const QString& html)
{
    QTextDocument document;
    document.setHtml(html);
    QString out;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block != document.begin())
            out += u'\n';
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            QString text = fragment.text();
            text.replace(QChar::LineSeparator, u'\n');
            if (format.fontFixedPitch() || format.fontFamilies().toStringList().contains(QStringLiteral("monospace")))
                text = QStringLiteral("<code>") + text + QStringLiteral("</code>");
            if (format.fontItalic())
                text = QStringLiteral("<i>") + text + QStringLiteral("</i>");
            if (format.fontWeight() >= QFont::Bold)
                text = QStringLiteral("<b>") + text + QStringLiteral("</b>");
            if (format.isAnchor())
                text = QStringLiteral("<a href=\"") + format.anchorHref() + QStringLiteral("\">") + text
                    + QStringLiteral("</a>");
            out += text;
        }
    }
    return out;
}

bool hasList(const QString& html)
{
    QTextDocument document;
    document.setHtml(html);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.textList())
            return true;
    }
    return false;
}

} // namespace

TEST(HelpMarkup, RendersInlineSyntaxOnly)
{
    struct Case {
        const char* text;
        const char* shown;
    };
    const Case cases[] = {
        {"**Small** ist der Standard", "<b>Small</b> ist der Standard"},
        {"__fett__ und _kursiv_ und *auch*", "<b>fett</b> und <i>kursiv</i> und <i>auch</i>"},
        {"***beides***", "<b><i>beides</i></b>"},
        {"**fett mit *kursiv* darin**", "<b>fett mit </b><b><i>kursiv</i></b><b> darin</b>"},
        {"*kursiv mit **fett** darin*", "<i>kursiv mit </i><b><i>fett</i></b><i> darin</i>"},
        {"**eins* und *zwei**", "<i>eins und zwei</i>"}, // emphasis within emphasis
        {"mit `cmake --install` und ``a`b``", "mit <code>cmake --install</code> und <code>a`b</code>"},
        {"`**kein Fett**`", "<code>**kein Fett**</code>"},
        {"[Seite](https://example.org/a?b=1)", "<a href=\"https://example.org/a?b=1\">Seite</a>"},
        {"[**fette** Seite](https://example.org)",
         "<a href=\"https://example.org\"><b>fette</b></a><a href=\"https://example.org\"> Seite</a>"},
        // Only web and mail links become links.
        {"[lokal](file:///etc/passwd) und [x](qrc:/a)", "lokal und x"},
        // Block syntax has no meaning in a help text.
        {"1. Modell laden", "1. Modell laden"},
        {"- Punkt", "- Punkt"},
        {"* Stern am Anfang", "* Stern am Anfang"},
        {"# Kein Titel", "# Kein Titel"},
        {"> kein Zitat", "> kein Zitat"},
        // Delimiters without a partner, inside words or escaped show as written.
        {"**offen", "**offen"},
        {"2 * 3 * 4", "2 * 3 * 4"},
        {"snake_case_name und Datei_", "snake_case_name und Datei_"},
        {"\\*nicht kursiv\\* und \\`kein Code\\`", "*nicht kursiv* und `kein Code`"},
        {"`offener Code", "`offener Code"},
        {"[kein Link] (https://example.org)", "[kein Link] (https://example.org)"},
        // Blanks and line breaks are kept.
        {"zwei  Leerzeichen\nneue Zeile", "zwei  Leerzeichen\nneue Zeile"},
    };
    for (const Case& c : cases) {
        const QString html = HelpMarkup::toHtml(QString::fromUtf8(c.text));
        EXPECT_EQ(annotated(html), QString::fromUtf8(c.shown)) << c.text;
        EXPECT_FALSE(hasList(html)) << c.text;
    }
}

TEST(HelpMarkup, HtmlLookingTextStaysText)
{
    QTextDocument document;
    document.setHtml(HelpMarkup::toHtml(QStringLiteral("<b>nicht fett</b> &amp; <img src=x>")));
    EXPECT_EQ(document.toPlainText(), QStringLiteral("<b>nicht fett</b> &amp; <img src=x>"));
    for (auto it = document.begin().begin(); !it.atEnd(); ++it)
        EXPECT_LT(it.fragment().charFormat().fontWeight(), QFont::Bold);
}

TEST(HelpMarkup, TextThatCannotBeParsedIsShownPlain)
{
    // A lone surrogate is no valid text: shown as written, markup included.
    QString broken = QStringLiteral("**fett** ");
    broken.append(QChar(0xD800));
    QTextDocument document;
    document.setHtml(HelpMarkup::toHtml(broken));
    EXPECT_TRUE(document.toPlainText().startsWith(QStringLiteral("**fett** ")));
}
