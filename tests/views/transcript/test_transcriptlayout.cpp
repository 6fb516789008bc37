// The pure layout of the transcript text view: text and runs, anchors in
// UTF-16 units (also for emoji and combining marks), the word search, the
// highlight choice, the seek mapping and the line that keeps the reader's
// place when the text is laid out again.
#include "transcriptlayout.h"

#include <gtest/gtest.h>

namespace {

TranscriptLine line(std::optional<int> timeMs, const QString& text, QList<TranscriptWord> words)
{
    return TranscriptLine{timeMs, text, std::move(words), false};
}

QString textAt(const TranscriptLayout& layout, const TextRange& range)
{
    return layout.text.mid(range.start, range.length);
}

QStringList anchoredWords(const TranscriptLayout& layout)
{
    QStringList words;
    for (const WordAnchor& a : layout.wordAnchors)
        words.append(textAt(layout, a.range));
    return words;
}

} // namespace

TEST(TranscriptLayout, TimeText)
{
    const QList<std::pair<std::optional<int>, QString>> cases = {
        {0, QStringLiteral("0:00")},        {59999, QStringLiteral("0:59")},      {120000, QStringLiteral("2:00")},
        {4500000, QStringLiteral("75:00")}, {10800000, QStringLiteral("180:00")}, {-250, QStringLiteral("0:00")},
        {std::nullopt, QString()},
    };
    for (const auto& [ms, text] : cases)
        EXPECT_EQ(TranscriptLayouts::timeText(ms), text) << ms.value_or(-1);
}

TEST(TranscriptLayout, LinesRunsAndAnchorsWithTimeColumn)
{
    const QList<TranscriptLine> lines = {
        {61000, QStringLiteral("Sprecher 1:"), {}, true},
        line(61000, QStringLiteral("Hallo Welt"),
             {{QStringLiteral("Hallo"), 61000, 61400}, {QStringLiteral("Welt"), 61500, 62000}}),
        line(std::nullopt, QStringLiteral("ohne Zeit"), {{QStringLiteral("Zeit"), 70000, 70500}}),
    };
    const TranscriptLayout layout = TranscriptLayouts::build(lines, true);

    EXPECT_EQ(layout.text, QStringLiteral("Sprecher 1:\n\t1:01\tHallo Welt\n\t\tohne Zeit"));
    ASSERT_EQ(layout.blocks.size(), 3);
    EXPECT_TRUE(layout.blocks[0].isHeader);
    EXPECT_EQ(layout.blocks[0].time.length, 0);
    EXPECT_EQ(textAt(layout, layout.blocks[1].time), QStringLiteral("\t1:01\t"));
    EXPECT_EQ(textAt(layout, layout.blocks[1].body), QStringLiteral("Hallo Welt"));
    EXPECT_EQ(textAt(layout, layout.blocks[2].time), QStringLiteral("\t\t"));
    EXPECT_EQ(textAt(layout, layout.blocks[2].range), QStringLiteral("\t\tohne Zeit"));

    const QList<SeekAnchor> expected = {
        {0, 61000}, // the heading's start
        {12, 61000}, // the line's start (time column)
        {18, 61000}, // "Hallo"
        {24, 61500}, // "Welt"
        {36, 70000}, // "Zeit": a line without time gets no line anchor
    };
    EXPECT_EQ(layout.anchors, expected);
    EXPECT_EQ(anchoredWords(layout),
              QStringList({QStringLiteral("Hallo"), QStringLiteral("Welt"), QStringLiteral("Zeit")}));
}

TEST(TranscriptLayout, WordSearchRules)
{
    const auto corrector = [](const QString& text) {
        DisplayText shown{text, {}};
        const qsizetype at = shown.text.indexOf(QStringLiteral("Walt"));
        if (at >= 0) {
            shown.text.replace(at, 4, QStringLiteral("Welt"));
            shown.replacements.append({int(at), 4});
        }
        return shown;
    };
    const QList<TranscriptLine> lines = {
        // The same word twice: the search continues behind the first match.
        line(0, QStringLiteral("ja ja und ja"),
             {{QStringLiteral("ja"), 0, 1}, {QStringLiteral("ja"), 10, 11}, {QStringLiteral("ja"), 20, 21}}),
        // A word changed by a correction gets no anchor; the next is still found.
        line(1000, QStringLiteral("Hallo Walt heute"),
             {{QStringLiteral("Hallo"), 1050, 1},
              {QStringLiteral("Walt"), 1100, 1},
              {QStringLiteral("heute"), 1200, 1}}),
        // Blanks around a word are trimmed; a blank-only word is skipped;
        // the search is case-sensitive.
        line(2000, QStringLiteral("Gut so"),
             {{QStringLiteral(" Gut"), 2000, 1},
              {QStringLiteral(" \n"), 2050, 1},
              {QStringLiteral("SO"), 2100, 1},
              {QStringLiteral("so"), 2200, 1}}),
    };
    const TranscriptLayout layout = TranscriptLayouts::build(lines, false, corrector);

    EXPECT_EQ(anchoredWords(layout),
              QStringList({QStringLiteral("ja"), QStringLiteral("ja"), QStringLiteral("ja"), QStringLiteral("Hallo"),
                           QStringLiteral("heute"), QStringLiteral("Gut"), QStringLiteral("so")}));
    QList<int> starts;
    for (const WordAnchor& a : layout.wordAnchors)
        starts.append(a.range.start);
    EXPECT_EQ(starts, QList<int>({0, 3, 10, 13, 24, 30, 34}));
    ASSERT_EQ(layout.blocks[1].corrections.size(), 1);
    EXPECT_EQ(textAt(layout, layout.blocks[1].corrections[0]), QStringLiteral("Welt"));

    // Without the time column the word anchor and the line anchor share a
    // place; the word, appended later, is the one a click there finds.
    EXPECT_EQ(TranscriptLayouts::seekTarget(layout.anchors, 13, 0), (SeekRequest{1050, true}));
    EXPECT_EQ(TranscriptLayouts::seekTarget(layout.anchors, 12, 0), (SeekRequest{20, true}));
    EXPECT_EQ(TranscriptLayouts::seekTarget(layout.anchors, 0, 0), (SeekRequest{0, true}));
}

TEST(TranscriptLayout, OffsetsCountUtf16UnitsAcrossEmojiAndCombiningMarks)
{
    // "👋" and "🇩🇪" take 2 and 4 units; "Café" is written decomposed in the
    // text and precomposed in the word list, "naïve" the other way round.
    const QString text = QStringLiteral("\U0001F44B Cafe\u0301 \U0001F1E9\U0001F1EA na\u00EFve e");
    const QList<TranscriptLine> lines = {
        line(0, QStringLiteral("\U0001F469\u200D\U0001F4BB Start"), {{QStringLiteral("Start"), 0, 1}}),
        line(1000, text,
             {{QStringLiteral("\U0001F44B"), 1000, 1},
              {QStringLiteral("Caf\u00E9"), 1100, 1},
              {QStringLiteral("\U0001F1E9\U0001F1EA"), 1200, 1},
              {QStringLiteral("nai\u0308ve"), 1300, 1},
              {QStringLiteral("e"), 1400, 1}}),
    };
    const TranscriptLayout layout = TranscriptLayouts::build(lines, true);

    // Line 0: tab, "0:00", tab, then the ZWJ sequence (5 units), blank, "Start".
    ASSERT_FALSE(layout.wordAnchors.isEmpty());
    EXPECT_EQ(layout.wordAnchors[0].range, (TextRange{6 + 6, 5}));
    const int body = layout.blocks[1].body.start;
    const QList<TextRange> expected = {
        {body + 0, 2}, // 👋
        {body + 3, 5}, // "Cafe" + U+0301
        {body + 9, 4}, // the flag
        {body + 14, 5}, // "naïve" precomposed in the text
        {body + 20, 1}, // the lone "e", not the one inside "é"
    };
    QList<TextRange> got;
    for (qsizetype i = 1; i < layout.wordAnchors.size(); ++i)
        got.append(layout.wordAnchors[i].range);
    EXPECT_EQ(got, expected);
}

TEST(TranscriptLayout, FindWordNeverSplitsACharacter)
{
    struct Case {
        QString text;
        int from;
        QString word;
        std::optional<TextRange> found;
    };
    const QList<Case> cases = {
        {QStringLiteral("abc abc"), 1, QStringLiteral("abc"), TextRange{4, 3}},
        {QStringLiteral("Cafe\u0301"), 0, QStringLiteral("Cafe"), std::nullopt},
        {QStringLiteral("Caf\u00E9"), 0, QStringLiteral("Cafe\u0301"), TextRange{0, 4}},
        {QStringLiteral("\U0001F44D\U0001F3FD ok"), 0, QStringLiteral("\U0001F44D"), std::nullopt}, // skin tone joins
        {QStringLiteral("x \U0001F44D\U0001F3FD"), 0, QStringLiteral("\U0001F44D\U0001F3FD"), TextRange{2, 4}},
        {QStringLiteral("abc"), 0, QStringLiteral("ABC"), std::nullopt},
        {QStringLiteral("abc"), 3, QStringLiteral("c"), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TranscriptLayouts::findWord(c.text, c.from, c.word), c.found) << c.word.toStdString();
}

TEST(TranscriptLayout, LineBreaksInsideALineKeepOffsets)
{
    const TranscriptLayout layout
        = TranscriptLayouts::build({line(0, QStringLiteral("eins\r\nzwei"), {{QStringLiteral("zwei"), 5, 1}})}, false);
    EXPECT_EQ(layout.text, QStringLiteral("eins  zwei"));
    ASSERT_EQ(layout.wordAnchors.size(), 1);
    EXPECT_EQ(layout.wordAnchors[0].range, (TextRange{6, 4}));
}

TEST(TranscriptLayout, EmptyLinesGiveNothingToHighlightOrSeek)
{
    const TranscriptLayout layout = TranscriptLayouts::build({}, true);
    EXPECT_TRUE(layout.text.isEmpty());
    EXPECT_TRUE(layout.anchors.isEmpty());
    EXPECT_EQ(TranscriptLayouts::highlightIndex(layout, 5000, true), -1);
    EXPECT_EQ(TranscriptLayouts::seekTarget(layout.anchors, 0, 0), std::nullopt);
}

TEST(TranscriptLayout, HighlightFollowsTheLastReachedWordStart)
{
    // Words at 0 ms (line one), then 1000, 1500 (line two), 2000 (line three).
    const TranscriptLayout layout
        = TranscriptLayouts::build({line(0, QStringLiteral("null"), {{QStringLiteral("null"), 0, 1}}),
                                    line(1000, QStringLiteral("eins zwei"),
                                         {{QStringLiteral("eins"), 1000, 1}, {QStringLiteral("zwei"), 1500, 1}}),
                                    line(2000, QStringLiteral("drei"), {{QStringLiteral("drei"), 2000, 1}})},
                                   true);
    struct Case {
        int ms;
        bool playing;
        int index;
    };
    const QList<Case> cases = {
        {0, true, 0},    {0, false, -1},   {10, false, -1}, {11, false, 0},  {999, true, 0},    {1000, true, 1},
        {1499, true, 1}, {1500, false, 2}, {1999, true, 2}, {2000, true, 3}, {900000, true, 3}, {-5, true, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TranscriptLayouts::highlightIndex(layout, c.ms, c.playing), c.index) << c.ms << " " << c.playing;

    const TranscriptLayout late
        = TranscriptLayouts::build({line(0, QStringLiteral("spät"), {{QStringLiteral("spät"), 800, 1}})}, true);
    EXPECT_EQ(TranscriptLayouts::highlightIndex(late, 0, true), -1);
    EXPECT_EQ(TranscriptLayouts::highlightIndex(late, 799, true), -1);
    EXPECT_EQ(TranscriptLayouts::highlightIndex(late, 800, true), 0);
}

TEST(TranscriptLayout, HighlightOverOutOfOrderTimesStopsAtTheFirstLaterStart)
{
    // A scan from the first word stops at the first start beyond the position,
    // even when later words start earlier.
    const TranscriptLayout layout = TranscriptLayouts::build({line(0, QStringLiteral("a b c d"),
                                                                   {{QStringLiteral("a"), 1000, 1},
                                                                    {QStringLiteral("b"), 3000, 1},
                                                                    {QStringLiteral("c"), 2000, 1},
                                                                    {QStringLiteral("d"), 4000, 1}})},
                                                             false);
    EXPECT_EQ(TranscriptLayouts::highlightIndex(layout, 2500, true), 0);
    EXPECT_EQ(TranscriptLayouts::highlightIndex(layout, 3000, true), 2);
    EXPECT_EQ(TranscriptLayouts::highlightIndex(layout, 3999, true), 2);
    EXPECT_EQ(TranscriptLayouts::highlightIndex(layout, 4000, true), 3);
}

TEST(TranscriptLayout, SeekTargetAndSeconds)
{
    const QList<SeekAnchor> anchors = {{3, 1000}, {9, 1200}, {15, 1800}};
    struct Case {
        int start;
        int length;
        std::optional<SeekRequest> request;
    };
    const QList<Case> cases = {
        {0, 0, std::nullopt}, // before the first anchor
        {2, 5, std::nullopt},
        {3, 0, SeekRequest{1000, true}},
        {8, 0, SeekRequest{1000, true}}, // the blank before the next word
        {9, 0, SeekRequest{1200, true}},
        {10, 7, SeekRequest{1200, false}},
        {400, 0, SeekRequest{1800, true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TranscriptLayouts::seekTarget(anchors, c.start, c.length), c.request) << c.start;

    EXPECT_DOUBLE_EQ(TranscriptLayouts::seekSeconds({4200, true}), 4.2);
    EXPECT_DOUBLE_EQ(TranscriptLayouts::seekSeconds({4200, false}), 3.2);
    EXPECT_DOUBLE_EQ(TranscriptLayouts::seekSeconds({400, false}), 0.0);
}

TEST(TranscriptLayout, PlaybackMilliseconds)
{
    EXPECT_EQ(TranscriptLayouts::playbackMs(4.2), 4200);
    EXPECT_EQ(TranscriptLayouts::playbackMs(0.0625), 63); // half away from zero
    EXPECT_EQ(TranscriptLayouts::playbackMs(-0.0625), -63);
    EXPECT_EQ(TranscriptLayouts::playbackMs(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(TranscriptLayouts::playbackMs(std::numeric_limits<double>::infinity()), 0);
    EXPECT_EQ(TranscriptLayouts::playbackMs(1e12), 0);
}

TEST(TranscriptLayout, MatchingLineKeepsThePlaceAcrossRebuilds)
{
    auto heading = [](int ms, const QString& text) { return TranscriptLine{ms, text, {}, true}; };
    const QList<TranscriptLine> original = {
        line(0, QStringLiteral("Guten Morgen."), {}),       line(4200, QStringLiteral("Heute der Haushalt."), {}),
        line(8600, QStringLiteral("Frau Berger?"), {}),     line(11800, QStringLiteral("Ja, danke."), {}),
        line(16000, QStringLiteral("Die Stadthalle."), {}),
    };
    const QList<TranscriptLine> speakers = {
        heading(0, QStringLiteral("Vorsitzender:")),
        original[0],
        original[1],
        original[2],
        heading(11800, QStringLiteral("Frau Berger:")),
        original[3],
        original[4],
        line(std::nullopt, QStringLiteral("Dank an alle."), {}),
    };
    struct Case {
        const char* name;
        QList<TranscriptLine> before; // shared copies: a case may hold a list made on the spot
        int index;
        QList<TranscriptLine> after;
        int expected;
    };
    const QList<Case> cases = {
        {"same lines", original, 3, original, 3},
        {"into the speaker view", original, 1, speakers, 2},
        {"a segment that opens a turn lands on its heading", original, 3, speakers, 4},
        {"back from a segment", speakers, 6, original, 4},
        {"back from a heading", speakers, 4, original, 3},
        {"an untimed line keeps the time above it", speakers, 7, original, 4},
        {"later than every line", original, 4, original.mid(0, 2), 1},
        {"no lines after", original, 2, {}, -1},
        {"out of range", original, 9, speakers, 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TranscriptLayouts::matchingLine(c.before, c.index, c.after), c.expected) << c.name;
}
