// The speaker text built from recognized segments and diarization spans.
#include "speakertext.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Times are in milliseconds here but in seconds in the spans, so 2500 in a segment matches 2.5 in
// a span.
TranscriptSegment segment(int startMs, int endMs, const QString& text, const QList<TranscriptWord>& words = {})
{
    TranscriptSegment made;
    made.startMs = startMs;
    made.endMs = endMs;
    made.text = text;
    made.words = words;
    return made;
}

// All words have the same text, because only their times matter: the expected output takes its
// text from the segment.
TranscriptWord word(int startMs, int endMs)
{
    return {QStringLiteral("w"), startMs, endMs};
}

struct Case {
    const char* name;
    QList<TranscriptSegment> segments;
    QList<SpeakerSpan> spans;
    // Compared exactly, including the blank that remains after the label of an empty turn.
    QString text;
    // False for the plain form, so a caller need not search the text for labels.
    bool labelled;
};

} // namespace

// Runs each case through speakerLabeledText(), which assigns every segment to a cluster, by its
// words' votes or else by its midpoint, and then joins neighbouring segments of one cluster into
// turns.
TEST(SpeakerText, Table)
{
    // A cluster number this large would break code that used it as an index or added 1 to it.
    const qint64 largest = std::numeric_limits<qint64>::max();
    // The second segment often exposes a wrong choice. In the majority case two words lie in 2.9
    // to 5.0 and one before it, so cluster 1 wins; the midpoint, 2.0, would choose cluster 0 for
    // both segments and give plain text. In the tie, clusters 3 and 1 have two votes each and 1
    // wins. For the nearest span, "mitte" has its midpoint at 10.0, one second from both spans,
    // and goes to the earlier; "später", at 10.6, is 0.4 from the later one.
    const QList<Case> cases = {
        {"one winning cluster gives the plain form, other spans notwithstanding",
         {segment(0, 1000, QStringLiteral("Hallo")), segment(1000, 2000, QStringLiteral("Welt"))},
         {{0.0, 2.5, 0}, {10.0, 11.0, 1}},
         QStringLiteral("Hallo Welt"),
         false},
        {"a plain transcript with a time in it is no speaker text",
         {segment(0, 1000, QStringLiteral("Um 10:30")), segment(1000, 2000, QStringLiteral("Uhr"))},
         {{0.0, 5.0, 0}},
         QStringLiteral("Um 10:30 Uhr"),
         false},
        {"speakers are numbered by first appearance, not by cluster",
         {segment(0, 1000, QStringLiteral("Erst")), segment(2000, 3000, QStringLiteral("Dann"))},
         {{0.0, 1.5, 4}, {1.5, 3.5, 1}},
         QStringLiteral("Sprecher 1: Erst\nSprecher 2: Dann"),
         true},
        {"consecutive segments of one speaker merge into a turn",
         {segment(0, 1000, QStringLiteral("a")), segment(1000, 2000, QStringLiteral("b")),
          segment(2000, 3000, QStringLiteral("c")), segment(3000, 4000, QStringLiteral("d"))},
         {{0.0, 2.0, 0}, {2.0, 3.0, 1}, {3.0, 4.0, 0}},
         QStringLiteral("Sprecher 1: a b\nSprecher 2: c\nSprecher 1: d"),
         true},
        {"three clusters, numbered 1, 2, 1, 3",
         {segment(0, 1000, QStringLiteral("a")), segment(1000, 2000, QStringLiteral("b")),
          segment(2000, 3000, QStringLiteral("c")), segment(3000, 4000, QStringLiteral("d"))},
         {{0.0, 1.0, 7}, {1.0, 2.0, 2}, {2.0, 3.0, 7}, {3.0, 4.0, 5}},
         QStringLiteral("Sprecher 1: a\nSprecher 2: b\nSprecher 1: c\nSprecher 3: d"),
         true},
        {"the words' majority decides, not the segment's midpoint",
         {segment(0, 4000, QStringLiteral("eins"), {word(3000, 3400), word(3400, 3800), word(100, 300)}),
          segment(6000, 7000, QStringLiteral("zwei"))},
         {{0.0, 2.9, 0}, {2.9, 5.0, 1}, {5.0, 9.0, 0}},
         QStringLiteral("Sprecher 1: eins\nSprecher 2: zwei"),
         true},
        {"equal votes go to the lower cluster",
         {segment(0, 4000, QStringLiteral("x"), {word(0, 1000), word(1000, 2000), word(2000, 3000), word(3000, 4000)}),
          segment(5000, 6000, QStringLiteral("y"))},
         {{0.0, 2.0, 3}, {2.0, 4.0, 1}, {4.0, 7.0, 3}},
         QStringLiteral("Sprecher 1: x\nSprecher 2: y"),
         true},
        {"between spans the nearest wins, the earlier one on equal gaps",
         {segment(9500, 10500, QStringLiteral("mitte")), segment(10100, 11100, QStringLiteral("später"))},
         {{8.0, 9.0, 0}, {11.0, 12.0, 1}},
         QStringLiteral("Sprecher 1: mitte\nSprecher 2: später"),
         true},
        {"a time on a shared boundary belongs to the first span in the list",
         {segment(1500, 2500, QStringLiteral("grenze")), segment(3000, 3500, QStringLiteral("danach"))},
         {{0.0, 2.0, 5}, {2.0, 4.0, 6}},
         QStringLiteral("Sprecher 1: grenze\nSprecher 2: danach"),
         true},
        {"a segment without words is placed by its midpoint",
         {segment(1000, 3000, QStringLiteral("zwei Sekunden")), segment(4000, 5000, QStringLiteral("vier"))},
         {{0.0, 1.9, 0}, {1.9, 2.1, 1}, {2.1, 6.0, 0}},
         QStringLiteral("Sprecher 1: zwei Sekunden\nSprecher 2: vier"),
         true},
        {"cluster numbers are keys of any size",
         {segment(0, 1000, QStringLiteral("a")), segment(1000, 2000, QStringLiteral("b"))},
         {{0.0, 1.0, largest}, {1.0, 2.0, -5}},
         QStringLiteral("Sprecher 1: a\nSprecher 2: b"),
         true},
        {"empty texts give a label with nothing after it; blanks trimmed, line breaks kept",
         {segment(0, 1000, QString()), segment(1000, 2000, QString()), segment(2000, 3000, QStringLiteral(" \tB\n"))},
         {{0.0, 2.0, 0}, {2.0, 3.0, 1}},
         QStringLiteral("Sprecher 1: \nSprecher 2: B\n"),
         true},
        {"no segments", {}, {{0.0, 1.0, 0}, {1.0, 2.0, 1}}, QString(), false},
        {"no spans",
         {segment(0, 1000, QStringLiteral("a")), segment(1000, 2000, QStringLiteral("b"))},
         {},
         QStringLiteral("a b"),
         false},
    };
    for (const Case& c : cases) {
        // Names the case in a failure message, since all cases share the same checks.
        SCOPED_TRACE(c.name);
        const SpeakerText result = Diarizer::speakerLabeledText(c.segments, c.spans);
        // Both results are checked with EXPECT, so one wrong case does not hide the ones after it.
        EXPECT_EQ(result.text, c.text);
        EXPECT_EQ(result.labelled, c.labelled);
    }
}
