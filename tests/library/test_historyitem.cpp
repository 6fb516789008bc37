// History entries built from bundles, the unsaved entry, and the forms of a
// date, a time as minutes and seconds and a number with fixed decimals.
#include "bundlestore.h"
#include "format.h"
#include "historyitem.h"
#include "librarytestsupport.h"

#include <QLocale>
#include <QRegularExpression>

#include <cstdio>

namespace {

LoadedBundle loaded(BundleData data)
{
    return {QStringLiteral("/lib/b"), std::move(data)};
}

BundleData sampleData()
{
    BundleData data;
    data.displayName = QStringLiteral("Vortrag.mp3");
    data.createdAt = QDateTime(QDate(2026, 1, 5), QTime(8, 26, 53), Qt::UTC);
    data.language = QStringLiteral("de");
    data.processingSeconds = 3.5;
    data.audioFileName = QStringLiteral("audio.mp3");
    data.segments = {{0, 1000, QStringLiteral("Hallo"), QList<StoredWord>{{QStringLiteral("Hallo"), 0, 900}}},
                     {1000, 2000, QStringLiteral("Welt"), std::nullopt}};
    data.fullText = QStringLiteral("Hallo Welt");
    return data;
}

} // namespace

TEST(HistoryItemFromBundle, CarriesTheDocumentWithFreshSegmentIds)
{
    BundleData data = sampleData();
    data.smoothed = {{QStringLiteral("1"), QStringLiteral("a")},
                     {QStringLiteral("x"), QStringLiteral("b")},
                     {QStringLiteral("+3"), QStringLiteral("c")}};
    data.speakerText = QStringLiteral("Sprecher 1: Hallo");
    const Correction rule{QUuid::createUuid(), QStringLiteral("Welt"), QStringLiteral("Erde"), false, true};
    data.corrections = QList<Correction>{rule};

    const HistoryItem item = HistoryItem::fromBundle(loaded(data));
    EXPECT_EQ(item.id, QStringLiteral("/lib/b"));
    EXPECT_EQ(item.fileName, QStringLiteral("Vortrag.mp3"));
    EXPECT_EQ(item.date, data.createdAt);
    EXPECT_EQ(item.audioPath, QStringLiteral("/lib/b/audio.mp3"));
    EXPECT_EQ(item.bundlePath, QStringLiteral("/lib/b"));
    EXPECT_EQ(item.smoothed, (QMap<qint64, QString>{{1, QStringLiteral("a")}, {3, QStringLiteral("c")}}));
    EXPECT_EQ(item.speakerText, QStringLiteral("Sprecher 1: Hallo"));
    EXPECT_EQ(item.corrections, QList<Correction>{rule});
    EXPECT_EQ(item.smoothingLevel, std::nullopt);
    EXPECT_FALSE(item.speakerBusy);

    EXPECT_EQ(item.result.fullText, QStringLiteral("Hallo Welt"));
    EXPECT_EQ(item.result.language, QStringLiteral("de"));
    EXPECT_EQ(item.result.processingSeconds, 3.5);
    ASSERT_EQ(item.result.segments.size(), 2);
    EXPECT_EQ(item.result.segments[0].words, QList<TranscriptWord>({{QStringLiteral("Hallo"), 0, 900}}));
    EXPECT_TRUE(item.result.segments[1].words.isEmpty());
    EXPECT_EQ(item.result.segments[1].startMs, 1000);
    EXPECT_EQ(item.result.segments[1].endMs, 2000);
    EXPECT_EQ(item.result.segments[1].text, QStringLiteral("Welt"));

    const HistoryItem again = HistoryItem::fromBundle(loaded(data));
    for (int index = 0; index < 2; ++index) {
        EXPECT_NE(again.result.segments[index].id, item.result.segments[index].id);
        EXPECT_EQ(again.result.segments[index].text, item.result.segments[index].text);
        EXPECT_EQ(again.result.segments[index].startMs, item.result.segments[index].startMs);
    }
    EXPECT_NE(item.result.segments[0].id, item.result.segments[1].id);
}

TEST(HistoryItemFromBundle, AbsentOptionalKeysGiveEmptyValues)
{
    const HistoryItem item = HistoryItem::fromBundle(loaded(sampleData()));
    EXPECT_TRUE(item.corrections.isEmpty());
    EXPECT_EQ(item.speakerText, std::nullopt);
    EXPECT_TRUE(item.smoothed.isEmpty());
}

TEST(HistoryItemFromBundle, LevelKeysReadAsDecimalIntegers)
{
    const struct {
        const char* key;
        std::optional<qint64> level;
    } cases[] = {
        {"1", 1},
        {"01", 1},
        {"+3", 3},
        {"-1", -1},
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"-9223372036854775808", std::numeric_limits<qint64>::min()},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775809", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"eins", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"+-1", std::nullopt},
        {"1.0", std::nullopt},
        {"\xef\xbc\x91", std::nullopt}, // a full-width digit one
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseLevelKey(QString::fromUtf8(c.key)), c.level) << c.key;
}

// A hand-edited document must not point the player or a re-transcription
// at a file outside its bundle.
TEST(HistoryItemFromBundle, AudioIsOnlyAPlainNameInsideTheFolder)
{
    const struct {
        QString audioFileName;
        std::optional<QString> audioPath;
    } cases[] = {
        {QStringLiteral("audio.MOV"), QStringLiteral("/lib/b/audio.MOV")},
        {QStringLiteral("..audio"), QStringLiteral("/lib/b/..audio")},
        {QStringLiteral("../../x.wav"), std::nullopt},
        {QStringLiteral("/etc/passwd"), std::nullopt},
        {QStringLiteral("sub/audio.wav"), std::nullopt},
        {QStringLiteral(".."), std::nullopt},
        {QStringLiteral("."), std::nullopt},
        {QString(), std::nullopt},
        {QStringLiteral("a") + QChar(0) + QStringLiteral("b"), std::nullopt},
    };
    for (const auto& c : cases) {
        BundleData data = sampleData();
        data.audioFileName = c.audioFileName;
        EXPECT_EQ(HistoryItem::fromBundle(loaded(data)).audioPath, c.audioPath) << c.audioFileName.toStdString();
    }
}

TEST(HistoryItemUnsaved, KeepsTheResultAndHasNoFolder)
{
    const TranscriptionResult result = resultOf({segment(0, 10, QStringLiteral("a"))}, QStringLiteral("a"));
    const QDateTime now = QDateTime::currentDateTime();
    const HistoryItem item = HistoryItem::unsaved(QStringLiteral("Aufnahme.m4a"), now, result);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                    .match(item.id)
                    .hasMatch())
        << item.id.toStdString();
    EXPECT_NE(HistoryItem::unsaved(QStringLiteral("a"), now, result).id, item.id);
    EXPECT_EQ(item.fileName, QStringLiteral("Aufnahme.m4a"));
    EXPECT_EQ(item.date, now);
    EXPECT_EQ(item.result.segments, result.segments); // identifiers included
    EXPECT_EQ(item.audioPath, std::nullopt);
    EXPECT_EQ(item.bundlePath, std::nullopt);
    EXPECT_TRUE(item.smoothed.isEmpty());
    EXPECT_TRUE(item.corrections.isEmpty());
    EXPECT_EQ(item.speakerText, std::nullopt);
}

TEST(FormatDate, IsGermanLocalTimeWithoutSeconds)
{
    // The test processes run in Central European Time.
    EXPECT_EQ(Format::date(QDateTime(QDate(2026, 1, 5), QTime(9, 26, 59), Qt::LocalTime)),
              QStringLiteral("05.01.2026 09:26"));
    EXPECT_EQ(Format::date(QDateTime(QDate(2026, 1, 5), QTime(8, 26, 59, 999), Qt::UTC)),
              QStringLiteral("05.01.2026 09:26"));
    EXPECT_EQ(Format::date(QDateTime(QDate(2026, 7, 1), QTime(22, 5), Qt::UTC)), QStringLiteral("02.07.2026 00:05"));
}

TEST(FormatMinutesSeconds, TruncatesSecondsAndLeavesMinutesUnbounded)
{
    const QList<std::pair<qint64, QString>> cases = {
        {0, QStringLiteral("0:00")},        {999, QStringLiteral("0:00")},
        {59999, QStringLiteral("0:59")},    {60000, QStringLiteral("1:00")},
        {120000, QStringLiteral("2:00")},   {3725500, QStringLiteral("62:05")},
        {4500000, QStringLiteral("75:00")}, {-1, QStringLiteral("0:00")},
        {-600000, QStringLiteral("0:00")},  {36000000000, QStringLiteral("600000:00")},
    };
    for (const auto& [ms, text] : cases)
        EXPECT_EQ(Format::minutesSeconds(ms), text) << ms;
}

TEST(FormatFixed, RoundsLikePrintfWithAPointInEveryLocale)
{
    const QList<std::pair<double, QString>> cases = {
        {0.25, QStringLiteral("0.2")},    {0.75, QStringLiteral("0.8")}, {1.25, QStringLiteral("1.2")},
        {0.35, QStringLiteral("0.3")},    {2.45, QStringLiteral("2.5")}, {0.05, QStringLiteral("0.1")},
        {12.345, QStringLiteral("12.3")}, {0.0, QStringLiteral("0.0")},  {-0.25, QStringLiteral("-0.2")},
        {9.96, QStringLiteral("10.0")},
    };
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    for (const auto& [value, text] : cases)
        EXPECT_EQ(Format::fixed(value, 1), text) << value;
    // Quarter and twentieth steps hit every kind of tie.
    for (int i = 0; i <= 4000; ++i) {
        const double value = i / 40.0;
        char expected[32];
        std::snprintf(expected, sizeof expected, "%.1f", value);
        ASSERT_EQ(Format::fixed(value, 1), QString::fromLatin1(expected)) << value;
    }
    EXPECT_EQ(Format::fixed(2.5, 0), QStringLiteral("2"));
    EXPECT_EQ(Format::fixed(1.005, 2), QStringLiteral("1.00"));
    QLocale::setDefault(before);
}
