// The shared text rules: user-perceived characters and trimming of blanks.
#include "graphemes.h"
#include "text.h"

#include <gtest/gtest.h>

// Each text is checked two ways: the count must match the table, and the boundaries must number
// one more than the characters, the last being the end of the text. "Hallo!" must give 6
// characters and 7 boundaries ending at 6.
TEST(Graphemes, CountsExtendedGraphemeClusters)
{
    struct Case {
        const char* name;
        QString text;
        // Counts clusters, not UTF-16 units: the family of four emoji and three joiners takes 4 *
        // 2 + 3 = 11 units yet is 1 character.
        qsizetype characters;
    };
    // Three regional indicators take 6 units and make 2 characters, as the first two pair up and
    // the third has no partner.
    const Case cases[] = {
        {"empty", QString(), 0},
        {"ASCII", QStringLiteral("Hallo!"), 6},
        {"CR LF is one character", QStringLiteral("a\r\nb"), 3},
        {"a letter and a combining accent", QStringLiteral("e\u0301"), 1},
        {"stacked Vietnamese accents", QStringLiteral("Tie\u0302\u0301ng"), 5},
        {"Hangul jamo of one syllable", QStringLiteral("\u1100\u1161\u11A8"), 1},
        {"a character outside the basic plane", QStringLiteral("\U0001F600"), 1},
        {"an emoji with a skin tone", QStringLiteral("\U0001F44D\U0001F3FD"), 1},
        {"a family joined by ZWJ",
         QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466"), 1},
        {"a ZWJ sequence with a skin tone", QStringLiteral("\U0001F469\U0001F3FD\u200D\U0001F4BB"), 1},
        {"the rainbow flag", QStringLiteral("\U0001F3F3\uFE0F\u200D\U0001F308"), 1},
        {"a tag sequence flag", QStringLiteral("\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F"), 1},
        {"a keycap", QStringLiteral("1\uFE0F\u20E3"), 1},
        {"a heart with its variation selector", QStringLiteral("\u2764\uFE0F"), 1},
        {"regional indicators pair up", QStringLiteral("\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7"), 2},
        {"an odd regional indicator stands alone", QStringLiteral("\U0001F1E9\U0001F1EA\U0001F1EB"), 2},
        {"ZWJ after a letter joins nothing", QStringLiteral("a\u200Db"), 2},
        // Mixed scripts: an emoji beside Devanagari or Thai stays whole, and so
        // do the syllables.
        {"an emoji before Devanagari", QStringLiteral("\U0001F600नमस्ते"), 4},
        {"a ZWJ sequence before Devanagari", QStringLiteral("\U0001F469\U0001F3FD\u200D\U0001F4BBनमस्ते"), 4},
        {"a flag before Devanagari", QStringLiteral("\U0001F1E9\U0001F1EAनमस्ते"), 4},
        {"Thai before an emoji", QStringLiteral("ไทย\U0001F600"), 4},
        {"Devanagari with a Latin accent", QStringLiteral("नमस्ते\u0301"), 3},
        {"Thai sara am joins its consonant", QStringLiteral("\u0E01\u0E33"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Graphemes::count(c.text), c.characters);
        const QList<qsizetype> starts = Graphemes::boundaries(c.text);
        // Must hold before last() is called, which needs a non-empty list. An empty text still has
        // one boundary, so 0 characters ask for size 1.
        ASSERT_EQ(starts.size(), c.characters + 1);
        // This entry is an end offset and no valid index, so the loop below compares start with
        // the size before it calls at().
        EXPECT_EQ(starts.last(), c.text.size());
        // No character starts inside a surrogate pair.
        for (const qsizetype start : starts)
            EXPECT_FALSE(start < c.text.size() && c.text.at(start).isLowSurrogate());
    }
}

TEST(Text, TrimBlanksRemovesSpaceSeparatorsAndTabsButNoLineBreaks)
{
    struct Case {
        const char* name;
        QString text;
        // A null and an empty QString compare equal, so QString() here asks only for an empty
        // result.
        QString trimmed;
    };
    // Trimming stops at the first character from each end that is no blank: " \nHallo\r\n " loses
    // just its two outer spaces.
    const Case cases[] = {
        {"empty", QString(), QString()},
        {"blanks only", QStringLiteral(" \t "), QString()},
        {"blanks and tabs", QStringLiteral(" \t Hallo Welt\t "), QStringLiteral("Hallo Welt")},
        {"other space separators",
         QStringLiteral("\u00A0\u2007\u202F\u3000\u1680Hallo\u2009\u205F"), QStringLiteral("Hallo")},
        {"line breaks stay", QStringLiteral(" \nHallo\r\n "), QStringLiteral("\nHallo\r\n")},
        {"other line breaks stay", QStringLiteral("\u2028\u2029\u0085\v\fHallo"),
         QStringLiteral("\u2028\u2029\u0085\v\fHallo")},
        {"blanks inside stay", QStringLiteral("a \t\u00A0b"), QStringLiteral("a \t\u00A0b")},
        {"zero-width characters are no blanks", QStringLiteral("\u200BHallo\uFEFF"), QStringLiteral("\u200BHallo\uFEFF")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Text::trimBlanks(c.text), c.trimmed);
        // The same text goes in as a view too, so both ways of calling must agree.
        EXPECT_EQ(Text::trimBlanks(QStringView(c.text)), c.trimmed);
    }
}
