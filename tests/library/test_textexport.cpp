// Plain text with and without time marks, and SubRip subtitles.
#include "librarytestsupport.h"
#include "textexport.h"

namespace {

HistoryItem itemWith(QList<TranscriptSegment> segments, const QString& fullText = {})
{
    return HistoryItem::unsaved(QStringLiteral("a.wav"), QDateTime::currentDateTime(),
                                resultOf(std::move(segments), fullText));
}

} // namespace

TEST(PlainText, WithoutTimeMarksIsTheFullTextUnchanged)
{
    const HistoryItem item = itemWith({segment(0, 10, QStringLiteral("anders"))}, QStringLiteral(" Voller Text\n"));
    EXPECT_EQ(TextExport::plainText(item, false), QStringLiteral(" Voller Text\n"));
}

TEST(PlainText, TimeMarksInMinutesAndSeconds)
{
    const HistoryItem item = itemWith({
        segment(75500, 80000, QStringLiteral("a")),
        segment(-40, 0, QStringLiteral("b")),
        segment(3725000, 3726000, QStringLiteral(" c ")),
        segment(36000000, 36000001, QString()),
        segment(59999, 60000, QStringLiteral("e")),
    });
    EXPECT_EQ(TextExport::plainText(item, true),
              QStringLiteral("[1:15] a\n[0:00] b\n[62:05]  c \n[600:00] \n[0:59] e"));
    EXPECT_EQ(TextExport::plainText(itemWith({}, QStringLiteral("x")), true), QString());
}

TEST(Srt, CuesOfTheSegments)
{
    const HistoryItem item
        = itemWith({segment(0, 2500, QStringLiteral("Hallo")), segment(2500, 61234, QStringLiteral("Welt"))});
    EXPECT_EQ(TextExport::srt(item),
              QStringLiteral("1\n00:00:00,000 --> 00:00:02,500\nHallo\n\n2\n00:00:02,500 --> 00:01:01,234\nWelt\n"));
    EXPECT_EQ(TextExport::srt(itemWith({})), QString());
}

TEST(Srt, TimesAndTextsAreWrittenAsTheyAre)
{
    const HistoryItem item = itemWith({
        segment(36000000, 360000000, QString()), // 10 h to 100 h; an empty text keeps its line
        segment(-5, 3723004, QStringLiteral(" zwei\nZeilen ")), // negative counts as 0; 1:02:03,004
        segment(5000, 1000, QStringLiteral("rückwärts")), // no check of order
    });
    EXPECT_EQ(TextExport::srt(item),
              QStringLiteral("1\n10:00:00,000 --> 100:00:00,000\n\n\n"
                             "2\n00:00:00,000 --> 01:02:03,004\n zwei\nZeilen \n\n"
                             "3\n00:00:05,000 --> 00:00:01,000\nrückwärts\n"));
}
