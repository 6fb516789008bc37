// Speaker turns: the label rule, the word normalisation, the alignment of
// speaker lines to the timed segments and the display lines built from it.
#include "speakerturn.h"

#include "aitext.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <optional>

namespace {

// A segment whose words are its blank-separated pieces, 100 ms apart.
TranscriptSegment segment(int startMs, const QString& text)
{
    TranscriptSegment s;
    s.startMs = startMs;
    s.endMs = startMs + 900;
    s.text = text;
    int ms = startMs;
    for (const QString& piece : text.split(u' ', Qt::SkipEmptyParts)) {
        s.words.append({piece, ms, ms + 90});
        ms += 100;
    }
    return s;
}

QList<TranscriptSegment> numberedSegments(int count)
{
    QList<TranscriptSegment> segments;
    for (int i = 0; i < count; ++i)
        segments.append(segment(i * 1000, QStringLiteral("satz%1 eins zwei").arg(i)));
    return segments;
}

QList<int> segmentStarts(const SpeakerTurn& turn)
{
    QList<int> starts;
    for (const TranscriptSegment& s : turn.segments)
        starts.append(s.startMs / 1000);
    return starts;
}

QString repeated(const QString& piece, int count)
{
    QString s;
    for (int i = 0; i < count; ++i)
        s += piece;
    return s;
}

} // namespace

TEST(SpeakerTurnWords, SplitsAtEverythingButLettersMarksAndNumbers)
{
    struct Case {
        QString text;
        QStringList words;
    };
    const QList<Case> cases = {
        {QStringLiteral("Also, GUT"), {QStringLiteral("also"), QStringLiteral("gut")}},
        {QStringLiteral("l'homme-orchestre!"),
         {QStringLiteral("l"), QStringLiteral("homme"), QStringLiteral("orchestre")}},
        {QStringLiteral("Punkt 3: wichtig"), {QStringLiteral("punkt"), QStringLiteral("3"), QStringLiteral("wichtig")}},
        {QStringLiteral("ПРИВЕТ\tмир"), {QStringLiteral("привет"), QStringLiteral("мир")}},
        // A combining accent belongs to its letter; an emoji separates.
        {QStringLiteral("Cafe\u0301\U0001F44Bnai\u0308ve"),
         {QStringLiteral("cafe\u0301"), QStringLiteral("nai\u0308ve")}},
        // A heart with its variation selector is one character, and no letter.
        {QStringLiteral("\u2764\uFE0F ja"), {QStringLiteral("ja")}},
        {QStringLiteral("  ,;  "), {}},
        {QString(), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpeakerTurns::words(c.text), c.words) << c.text.toStdString();
}

TEST(SpeakerTurnLabel, FindsShortPrefixesBeforeTheFirstColon)
{
    using Split = SpeakerTurns::LabelSplit;
    const std::optional<QString> none;
    struct Case {
        QString text;
        Split expected;
    };
    const QString forty = repeated(QStringLiteral("a"), 40);
    const QList<Case> cases = {
        {QStringLiteral("Sprecher 1: Hallo zusammen"),
         {QStringLiteral("Sprecher 1:"), QStringLiteral("Hallo zusammen")}},
        {QStringLiteral("Anmerkung: siehe Punkt 3: wichtig"),
         {QStringLiteral("Anmerkung:"), QStringLiteral("siehe Punkt 3: wichtig")}},
        {QStringLiteral(":abc"), {QStringLiteral(":"), QStringLiteral("abc")}},
        {QStringLiteral("\tDr.  Anna   Berg :  Guten Tag \t"),
         {QStringLiteral("Dr.  Anna   Berg :"), QStringLiteral("Guten Tag")}},
        {QStringLiteral("a b c d e: fünf"), {QStringLiteral("a b c d e:"), QStringLiteral("fünf")}},
        // Without a label the text comes back as it was, blanks included.
        {QStringLiteral(" kein Doppelpunkt "), {none, QStringLiteral(" kein Doppelpunkt ")}},
        {QStringLiteral("a b c d e f: sechs"), {none, QStringLiteral("a b c d e f: sechs")}},
        {forty + QStringLiteral(": x"), {forty + u':', QStringLiteral("x")}},
        {forty + QStringLiteral("a: x"), {none, forty + QStringLiteral("a: x")}},
        // Characters, not UTF-16 units, are counted: 40 emoji or accented
        // letters are 80 units but still a label; 41 emoji are not.
        {repeated(QStringLiteral("\U0001F600"), 40) + QStringLiteral(":x"),
         {repeated(QStringLiteral("\U0001F600"), 40) + u':', QStringLiteral("x")}},
        {repeated(QStringLiteral("e\u0301"), 40) + QStringLiteral(":x"),
         {repeated(QStringLiteral("e\u0301"), 40) + u':', QStringLiteral("x")}},
        {repeated(QStringLiteral("\U0001F600"), 41) + QStringLiteral(":x"),
         {none, repeated(QStringLiteral("\U0001F600"), 41) + QStringLiteral(":x")}},
    };
    for (const Case& c : cases) {
        const Split got = SpeakerTurns::splitLabel(c.text);
        EXPECT_EQ(got.label, c.expected.label) << c.text.toStdString();
        EXPECT_EQ(got.content, c.expected.content) << c.text.toStdString();
    }
}

// The label rule has a second reader: the carry-over of the AI speaker
// passes, which tells later chunks the labels earlier answers used. The
// speaker view and the carry-over must agree on every line whether it starts
// with a label.
TEST(SpeakerLabelRule, TheSpeakerViewAndTheCarryOverAgreeOnEveryLine)
{
    const QString letters38 = repeated(QStringLiteral("a"), 38);
    const QString letters40 = repeated(QStringLiteral("a"), 40);
    // A programmer emoji (a ZWJ sequence with a skin tone) beside a Devanagari
    // word: four characters, ten of them make 40.
    const QString mixed40 = repeated(QStringLiteral("\U0001F469\U0001F3FD\u200D\U0001F4BBनमस्ते"), 10);
    struct Case {
        const char* what;
        QString line;
        std::optional<QString> name; // the label's name before its colon; none for no label
    };
    const std::optional<QString> none;
    const Case cases[] = {
        {"a numbered speaker", QStringLiteral("Sprecher 1: Hallo"), QStringLiteral("Sprecher 1")},
        {"38 letters, three blanks and a colon: the blanks are no part of the name",
         letters38 + QStringLiteral("   : x"), letters38},
        {"blanks, tabs and other space separators around the name",
         QStringLiteral("\t  Interviewer\u00A0\u3000 : Frage?"), QStringLiteral("Interviewer")},
        {"40 characters", letters40 + QStringLiteral(": x"), letters40},
        {"41 characters", letters40 + QStringLiteral("b: x"), none},
        {"40 characters of emoji and Devanagari", mixed40 + QStringLiteral(": x"), mixed40},
        {"five words", QStringLiteral("Frau Dr. Anna Maria Müller: x"), QStringLiteral("Frau Dr. Anna Maria Müller")},
        {"six words", QStringLiteral("Frau Prof. Dr. Anna Maria Müller: x"), none},
        {"several blanks make no empty word", QStringLiteral("Herr   von   der   Heide   Senior: x"),
         QStringLiteral("Herr   von   der   Heide   Senior")},
        {"the first colon decides", QStringLiteral("Dr. Müller: Es ist 10:30 Uhr."), QStringLiteral("Dr. Müller")},
        {"a colon carrying a combining mark is another character", QStringLiteral("Anna:\u0301 ja"), none},
        {"a line that starts with a colon: a label without a name", QStringLiteral(": abc"), QString()},
        {"no colon", QStringLiteral("Nur Text"), none},
        {"empty", QString(), none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The speaker view: a heading exactly when the rule finds a label.
        EXPECT_EQ(SpeakerTurns::splitLabel(c.line).label.has_value(), c.name.has_value());
        // The carry-over: the name, when the rule finds one that is not empty
        // (an empty name would tell the next chunk nothing).
        const QStringList carried
            = c.name && !c.name->isEmpty() ? QStringList{*c.name} : QStringList{};
        EXPECT_EQ(AIText::speakerLabels(c.line), carried);
    }
}

TEST(SpeakerTurnBuild, BlankTextsGiveNoTurns)
{
    const QList<TranscriptSegment> segments = numberedSegments(3);
    for (const QString& text : {QString(), QStringLiteral("\n \n\t\n")}) {
        EXPECT_TRUE(SpeakerTurns::build(text, segments).isEmpty());
        EXPECT_TRUE(SpeakerTurns::displayLines(SpeakerTurns::build(text, segments)).isEmpty());
    }
}

TEST(SpeakerTurnBuild, MatchedLinesDivideTheSegmentsBetweenThem)
{
    const QList<TranscriptSegment> segments = numberedSegments(12);
    const QString text = QStringLiteral("Sprecher 1: Satz0 eins zwei und mehr\n"
                                        "\n"
                                        "  Sprecher 2: satz4, EINS zwei\n"
                                        "Sprecher 1: satz9 eins");
    const QList<SpeakerTurn> turns = SpeakerTurns::build(text, segments);
    ASSERT_EQ(turns.size(), 3);
    EXPECT_EQ(turns[0].id, 0);
    EXPECT_EQ(turns[1].id, 2); // the blank line keeps its index
    EXPECT_EQ(turns[2].id, 3);
    EXPECT_EQ(segmentStarts(turns[0]), QList<int>({0, 1, 2, 3}));
    EXPECT_EQ(segmentStarts(turns[1]), QList<int>({4, 5, 6, 7, 8}));
    EXPECT_EQ(segmentStarts(turns[2]), QList<int>({9, 10, 11}));
    EXPECT_EQ(turns[1].ms, 4000);
    EXPECT_EQ(turns[1].text, QStringLiteral("Sprecher 2: satz4, EINS zwei"));
    EXPECT_EQ(turns[1].label, QStringLiteral("Sprecher 2:"));
    EXPECT_EQ(turns[2].words.size(), 9); // three words in each of three segments
    EXPECT_EQ(turns[2].words.first(), segments[9].words.first());
    EXPECT_EQ(turns[2].words.last(), segments[11].words.last());
}

TEST(SpeakerTurnBuild, MatchingRules)
{
    QList<TranscriptSegment> segments = {
        segment(0, QStringLiteral("vorweg etwas")),
        segment(1000, QString()), // no words: never matches
        segment(2000, QStringLiteral("also gut, dann weiter")),
        segment(3000, QStringLiteral("ja genau so war es")),
        segment(4000, QStringLiteral("ja")),
        segment(5000, QStringLiteral("ende")),
    };
    const QString text = QStringLiteral("A: Also, GUT dann\n" // segment 2, case and punctuation ignored
                                        "B: ja genau so ist es\n" // the first three words decide: segment 3
                                        "A: vorweg\n" // only before the cursor: no match
                                        "B: ja bitte\n" // one word against segment 4's one word
                                        "C:\n" // no content words
                                        "ende gut"); // no label, matches segment 5
    const QList<SpeakerTurn> turns = SpeakerTurns::build(text, segments);
    ASSERT_EQ(turns.size(), 6);
    EXPECT_EQ(turns[0].ms, 2000);
    EXPECT_EQ(segmentStarts(turns[0]), QList<int>({2}));
    EXPECT_EQ(segmentStarts(turns[1]), QList<int>({3}));
    EXPECT_EQ(turns[2].ms, std::nullopt);
    EXPECT_TRUE(turns[2].segments.isEmpty());
    EXPECT_TRUE(turns[2].words.isEmpty());
    EXPECT_EQ(segmentStarts(turns[3]), QList<int>({4}));
    EXPECT_EQ(turns[4].label, QStringLiteral("C:"));
    EXPECT_TRUE(turns[4].segments.isEmpty());
    EXPECT_EQ(turns[5].label, std::nullopt);
    EXPECT_EQ(segmentStarts(turns[5]), QList<int>({5}));

    // Segments before the first matched line belong to no turn.
    for (const SpeakerTurn& turn : turns) {
        for (const TranscriptSegment& s : turn.segments)
            EXPECT_GE(s.startMs, 2000);
    }
}

TEST(SpeakerTurnBuild, PlainTranscriptOnOneLineIsOneTurnWithAllSegments)
{
    const QList<TranscriptSegment> segments = numberedSegments(4);
    const QList<SpeakerTurn> turns
        = SpeakerTurns::build(QStringLiteral("satz0 eins zwei satz1 eins zwei satz2 satz3"), segments);
    ASSERT_EQ(turns.size(), 1);
    EXPECT_EQ(segmentStarts(turns[0]), QList<int>({0, 1, 2, 3}));
    const QList<TranscriptLine> lines = SpeakerTurns::displayLines(turns);
    ASSERT_EQ(lines.size(), 4); // no heading
    EXPECT_FALSE(lines[0].isHeader);
    EXPECT_EQ(lines[3].timeMs, 3000);
}

TEST(SpeakerTurnDisplay, HeadingsSegmentsAndUnmatchedWording)
{
    QList<TranscriptSegment> segments
        = {segment(1000, QStringLiteral("hallo welt")), segment(2500, QStringLiteral("noch mehr"))};
    segments[1].words.clear(); // a segment without word timings
    const QString text = QStringLiteral("Anna: Hallo Welt\n"
                                        "Ben: ganz etwas anderes\n"
                                        "ohne Zuordnung");
    const QList<TranscriptLine> lines = SpeakerTurns::displayLines(SpeakerTurns::build(text, segments));

    const QList<TranscriptLine> expected = {
        {1000, QStringLiteral("Anna:"), {}, true},
        {1000, QStringLiteral("hallo welt"), segments[0].words, false},
        {2500, QStringLiteral("noch mehr"), {}, false},
        {std::nullopt, QStringLiteral("Ben:"), {}, true},
        {std::nullopt, QStringLiteral("ganz etwas anderes"), {}, false},
        {std::nullopt, QStringLiteral("ohne Zuordnung"), {}, false},
    };
    EXPECT_EQ(lines, expected);
}

TEST(TranscriptLines, SegmentWithoutWordsBecomesOneWord)
{
    QList<TranscriptSegment> segments
        = {segment(0, QStringLiteral("eins zwei")), segment(5000, QStringLiteral("drei"))};
    segments[1].words.clear();
    const QList<TranscriptLine> lines = TranscriptLines::fromSegments(segments);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].words, segments[0].words);
    EXPECT_EQ(lines[1].timeMs, 5000);
    EXPECT_EQ(lines[1].words, QList<TranscriptWord>({{QStringLiteral("drei"), 5000, 5900}}));
}
