// The texts and text rules of the AI passes: the prompts, the carry-over
// prefixes, sentence units and chunks counted in user-perceived characters,
// the speaker labels of an answer and the word-count test.

#include "aitext.h"
#include "expectedprompts.h"
#include "graphemes.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

QString repeated(const QString& piece, int times)
{
    QString text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// "Satz 0001 ist hier." ... made of sentences of 20 characters each.
QString sentences(int count)
{
    QStringList parts;
    for (int i = 0; i < count; ++i)
        parts.append(QStringLiteral("Satz %1 ist hier.").arg(i, 4, 10, QChar(u'0')));
    return parts.join(u' ');
}

} // namespace

TEST(AIText, PromptsHaveTheirExactTextsAndLengths)
{
    using namespace ExpectedPrompts;
    struct Case {
        const char* name;
        QString text;
        qsizetype characters;
    };
    const Case pieces[] = {
        {"level one", kLevelOne, 356},
        {"level two", kLevelTwo, 304},
        {"level three", kLevelThree, 283},
        {"speaker paragraph", kSpeakerParagraph, 214},
        {"tail", kTail, 236},
        {"renaming", AIText::renamingPrompt(), 1049},
        {"detection", AIText::detectionPrompt(), 822},
    };
    for (const Case& c : pieces) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Graphemes::count(c.text), c.characters);
    }
    EXPECT_EQ(AIText::renamingPrompt(), kRenaming);
    EXPECT_EQ(AIText::detectionPrompt(), kDetection);
    // The dashes are en dashes.
    EXPECT_TRUE(kLevelTwo.contains(u'\u2013'));
    EXPECT_TRUE(kTail.contains(u'\u2013'));
    EXPECT_TRUE(kRenaming.contains(u'\u2013'));

    EXPECT_EQ(AIText::systemPrompt(1, false), kLevelOne + kTail);
    EXPECT_EQ(AIText::systemPrompt(2, false), kLevelTwo + kTail);
    EXPECT_EQ(AIText::systemPrompt(3, false), kLevelThree + kTail);
    EXPECT_EQ(AIText::systemPrompt(1, true), kLevelOne + kSpeakerParagraph + kTail);
    EXPECT_EQ(AIText::systemPrompt(3, true), kLevelThree + kSpeakerParagraph + kTail);
    // Every other level takes the level-three text.
    EXPECT_EQ(AIText::systemPrompt(4, false), kLevelThree + kTail);
    EXPECT_EQ(AIText::systemPrompt(0, true), kLevelThree + kSpeakerParagraph + kTail);
}

TEST(AIText, CarryOverPrefixes)
{
    const QStringList labels = {QStringLiteral("Sprecher 1"), QStringLiteral("Interviewer")};
    EXPECT_EQ(AIText::renamingPrefix(labels),
              QStringLiteral("[Bereits vergebene Sprecher-Bezeichnungen: Sprecher 1, Interviewer. Verwende exakt diese "
                             "weiter, wenn dieselbe Person spricht. Gib nur den bearbeiteten Abschnitt zurück.]\n\n"));
    EXPECT_EQ(AIText::detectionPrefix(labels),
              QStringLiteral("[Bereits erkannte Sprecher aus vorherigen Abschnitten: Sprecher 1, Interviewer. Verwende "
                             "exakt diese Bezeichnungen weiter, wenn dieselbe Person spricht. Gib nur den gegliederten "
                             "Text dieses Abschnitts zurück, ohne Kommentar.]\n\n"));
    EXPECT_EQ(AIText::renamingPrefix({}), QString());
    EXPECT_EQ(AIText::detectionPrefix({}), QString());
}

TEST(AIText, SentenceUnits)
{
    const QString thumbs = QStringLiteral("👍🏽"); // one character, four UTF-16 units
    const QString family = QStringLiteral("👨\u200D👩\u200D👧"); // one character joined by ZWJ
    const QString accented = QStringLiteral("e\u0301"); // e and a combining acute: one character
    struct Case {
        const char* name;
        QString text;
        int maxChars;
        QStringList units;
    };
    const Case cases[] = {
        {"each closer ends a unit, trimmed",
         QStringLiteral("  Eins. Zwei!Drei?  Vier\nFünf  "),
         100,
         {QStringLiteral("Eins."), QStringLiteral("Zwei!"), QStringLiteral("Drei?"), QStringLiteral("Vier"),
          QStringLiteral("Fünf")}},
        {"a period inside a number ends a unit",
         QStringLiteral("Es kostet 3.50 Euro."),
         100,
         {QStringLiteral("Es kostet 3."), QStringLiteral("50 Euro.")}},
        {"empty units are dropped", QStringLiteral(" . \n\n ! \n"), 100, {QStringLiteral("."), QStringLiteral("!")}},
        {"nothing but white space", QStringLiteral(" \n\t "), 100, {}},
        {"CR LF is no line feed",
         QStringLiteral("Erste Zeile\r\nzweite Zeile. Dritte\nvierte"),
         100,
         {QStringLiteral("Erste Zeile\r\nzweite Zeile."), QStringLiteral("Dritte"), QStringLiteral("vierte")}},
        {"a period with a combining mark is no period",
         QStringLiteral("Ende.\u0301 Weiter."),
         100,
         {QStringLiteral("Ende.\u0301 Weiter.")}},
        {"a long unit is cut into pieces that are not trimmed",
         QStringLiteral("aaaa bbbb cc."),
         5,
         {QStringLiteral("aaaa "), QStringLiteral("bbbb "), QStringLiteral("cc.")}},
        {"emoji count as one character each",
         repeated(thumbs, 5),
         2,
         {repeated(thumbs, 2), repeated(thumbs, 2), thumbs}},
        {"joined emoji count as one", repeated(family, 3), 2, {repeated(family, 2), family}},
        {"combining marks stay with their letter", repeated(accented, 3), 2, {repeated(accented, 2), accented}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AIText::sentenceUnits(c.text, c.maxChars), c.units);
    }

    // One sentence of 20000 characters without a closer: 9000, 9000 and 2000.
    const QStringList pieces = AIText::sentenceUnits(QString(20000, u'a'), 9000);
    ASSERT_EQ(pieces.size(), 3);
    EXPECT_EQ(pieces.at(0).size(), 9000);
    EXPECT_EQ(pieces.at(1).size(), 9000);
    EXPECT_EQ(pieces.at(2).size(), 2000);
}

TEST(AIText, ChunksAtTheLimit)
{
    const QString thumbs = QStringLiteral("👍🏽");

    // Up to the limit the trimmed text is one chunk, whatever it holds.
    struct Whole {
        const char* name;
        QString text;
        QString chunk;
    };
    const QString exactly = sentences(450); // 450 sentences of 20 characters, 449 blanks
    const QString exactlyTrimmed = exactly + QString(1, u'x'); // 9000 characters
    const Whole whole[] = {
        {"exactly 9000 characters", QStringLiteral("  \n") + exactlyTrimmed + QStringLiteral("\n\n "), exactlyTrimmed},
        {"9000 characters with a CR LF pair", QString(4499, u'a') + QStringLiteral("\r\n") + QString(4500, u'b'),
         QString(4499, u'a') + QStringLiteral("\r\n") + QString(4500, u'b')},
        {"9000 emoji", repeated(thumbs, 9000), repeated(thumbs, 9000)},
        {"empty", QString(), QString()},
        {"white space only", QStringLiteral(" \n\t"), QString()},
    };
    for (const Whole& c : whole) {
        SCOPED_TRACE(c.name);
        const QStringList chunks = AIText::chunk(c.text, 9000);
        ASSERT_EQ(chunks.size(), 1);
        EXPECT_EQ(chunks.first(), c.chunk);
    }
    ASSERT_EQ(Graphemes::count(exactlyTrimmed), 9000);

    // One character more takes two chunks, none over the limit.
    struct Split {
        const char* name;
        QString text;
        qsizetype chunks;
    };
    const Split split[] = {
        {"9001 characters of sentences", exactlyTrimmed + u'y', 2},
        {"9001 emoji", repeated(thumbs, 9001), 2},
        {"9001 characters with a CR LF pair", QString(4500, u'a') + QStringLiteral("\r\n") + QString(4500, u'b'), 2},
        {"two sentences of 4500 characters and the blank between",
         QString(4499, u'a') + QStringLiteral(". ") + QString(4499, u'b') + u'.', 2},
        {"20000 characters without a closer", QString(20000, u'a'), 3},
    };
    for (const Split& c : split) {
        SCOPED_TRACE(c.name);
        const QStringList chunks = AIText::chunk(c.text, 9000);
        EXPECT_EQ(chunks.size(), c.chunks);
        for (const QString& chunk : chunks)
            EXPECT_LE(Graphemes::count(chunk), 9000);
    }
    EXPECT_EQ(AIText::chunk(repeated(thumbs, 9001), 9000), (QStringList{repeated(thumbs, 9000), thumbs}));
}

TEST(AIText, ChunksPackUnitsWithSingleBlanks)
{
    // Units of 5 characters: two and a blank fill 11 exactly, a third does not fit.
    EXPECT_EQ(AIText::chunk(QStringLiteral("Eins.\nZwei.  Drei.\n\nVier.  Fünf."), 11),
              (QStringList{QStringLiteral("Eins. Zwei."), QStringLiteral("Drei. Vier."), QStringLiteral("Fünf.")}));
    // A period inside a number: the chunk carries a blank after it.
    EXPECT_EQ(AIText::chunk(QStringLiteral("Es kostet 3.50 Euro. Danke."), 21),
              (QStringList{QStringLiteral("Es kostet 3. 50 Euro."), QStringLiteral("Danke.")}));

    // A speaker text over the limit reaches the chunks as running text.
    QStringList lines;
    for (int i = 0; i < 400; ++i)
        lines.append(QStringLiteral("Sprecher %1: Das ist Beitrag %2 und er endet ohne Punkt").arg(i % 2 + 1).arg(i));
    const QString speakerText = lines.join(u'\n');
    const QStringList chunks = AIText::chunk(speakerText, 9000);
    ASSERT_GE(chunks.size(), 2);
    QStringList rejoined;
    for (const QString& chunk : chunks) {
        EXPECT_FALSE(chunk.contains(u'\n'));
        EXPECT_LE(Graphemes::count(chunk), 9000);
        rejoined.append(chunk);
    }
    EXPECT_EQ(rejoined.join(u' '), lines.join(u' '));
}

TEST(AIText, SpeakerLabels)
{
    const QString forty = QString(40, u'a');
    struct Case {
        const char* name;
        QString text;
        QStringList labels;
    };
    const Case cases[] = {
        {"in order of first appearance, each once",
         QStringLiteral("Sprecher 2: Hallo.\nSprecher 1: Hi.\n\nSprecher 2: Tschüss."),
         {QStringLiteral("Sprecher 2"), QStringLiteral("Sprecher 1")}},
        {"blanks around the label", QStringLiteral("   Interviewer   : Frage?"), {QStringLiteral("Interviewer")}},
        {"tabs and other space separators", QStringLiteral("\tAnna\u00A0: Ja"), {QStringLiteral("Anna")}},
        {"compared case-sensitively",
         QStringLiteral("anna: a\nAnna: b"),
         {QStringLiteral("anna"), QStringLiteral("Anna")}},
        {"the first colon decides", QStringLiteral("Dr. Müller: Es ist 10:30 Uhr."), {QStringLiteral("Dr. Müller")}},
        {"any colon counts", QStringLiteral("Er sagte: Hallo"), {QStringLiteral("Er sagte")}},
        {"no colon, or nothing before it", QStringLiteral("Nur Text\n: leer\n   : auch leer"), {}},
        {"40 characters are a label, 41 are not",
         forty + QStringLiteral(": x\n") + forty + QStringLiteral("b: y"),
         {forty}},
        {"characters, not UTF-16 units",
         repeated(QStringLiteral("👍🏽"), 40) + QStringLiteral(": x"),
         {repeated(QStringLiteral("👍🏽"), 40)}},
        {"five words are a label, six are not",
         QStringLiteral("Frau Dr. Anna Maria Müller: a\nFrau Prof. Dr. Anna Maria Müller: b"),
         {QStringLiteral("Frau Dr. Anna Maria Müller")}},
        {"several blanks make no empty word",
         QStringLiteral("Herr   von   der   Heide   Senior: x"),
         {QStringLiteral("Herr   von   der   Heide   Senior")}},
        {"CR LF is no line feed",
         QStringLiteral("Anna: eins\r\nBert: zwei\nCarl: drei"),
         {QStringLiteral("Anna"), QStringLiteral("Carl")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AIText::speakerLabels(c.text), c.labels);
    }
}

TEST(AIText, PlausibleRefinementKeepsTheWordCountWithinBounds)
{
    const QString five = QStringLiteral("eins zwei drei vier fünf");
    const QString ten = five + u' ' + five;
    struct Case {
        const char* name;
        QString original;
        QString refined;
        bool plausible;
    };
    const Case cases[] = {
        {"same words", ten, ten, true},
        {"exactly 0.6", five, QStringLiteral("a b c"), true},
        {"exactly 1.4", five, QStringLiteral("a b c d e f g"), true},
        {"half", ten, five, false},
        {"just over 1.4", ten, ten + QStringLiteral(" a b c d e"), false},
        {"words across line breaks", QStringLiteral("a\nb\r\nc\td  e"), QStringLiteral("a b c d"), true},
        {"an input without words", QStringLiteral(" \n "), QStringLiteral(" "), false},
        {"an empty input", QString(), five, false},
        {"an answer like \"Verstanden.\"", ten, QStringLiteral("Verstanden."), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AIText::plausibleRefinement(c.original, c.refined), c.plausible);
    }
}
