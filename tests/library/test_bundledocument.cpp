// The bundle document "parlenta.json" as bytes: what decodes, what does not,
// and the bound of a display name.
#include "bundledocument.h"
#include "librarytestsupport.h"

#include <cmath>
#include <limits>

// A document decodes whole or not at all: a key missing, a key of the wrong
// type, an integer that is no whole int, a time without its zone or out of
// the calendar each refuse the whole document, never give a part of it.
TEST(BundleDocumentDecode, RefusesEveryFaultyDocument)
{
    const QByteArray valid = documentWith();
    const struct {
        const char* name;
        QByteArray document;
    } broken[] = {
        {"truncated", valid.left(valid.size() / 2)},
        {"not an object", QByteArray("[]")},
        {"empty", QByteArray()},
        {"no smoothed",
         documentWith(R"(,
  "smoothed" : { "1" : "eins" })",
                      "")},
        {"no display name", documentWith(R"("displayName" : "Hand.wav",)", "")},
        {"display name null", documentWith(R"("Hand.wav")", "null")},
        {"language a number", documentWith(R"("language" : "de")", R"("language" : 7)")},
        {"seconds as text", documentWith(R"("processingSeconds" : 2.5)", R"("processingSeconds" : "2.5")")},
        {"seconds null", documentWith(R"("processingSeconds" : 2.5)", R"("processingSeconds" : null)")},
        {"segments an object",
         documentWith(R"("segments" : [ {)", R"("segments" : { "x" : [ {)").replace("} ] } ],", "} ] } ] },")},
        {"segment a number", documentWith(R"("segments" : [ {)", R"("segments" : [ 1, {)")},
        {"start as text", documentWith(R"("startMs" : 0, "endMs" : 1000)", R"("startMs" : "0", "endMs" : 1000)")},
        {"end a fraction", documentWith(R"("endMs" : 1000)", R"("endMs" : 1000.5)")},
        {"end past int", documentWith(R"("endMs" : 1000)", R"("endMs" : 2147483648)")},
        {"end too large", documentWith(R"("endMs" : 1000)", R"("endMs" : 3000000000)")},
        {"end below int", documentWith(R"("endMs" : 1000)", R"("endMs" : -2147483649)")},
        {"end overflows", documentWith(R"("endMs" : 1000)", R"("endMs" : 1e999)")},
        {"segment without text", documentWith(R"(, "text" : "a", "words")", R"(, "words")")},
        {"words not an array", documentWith(R"("words" : [)", R"("words" : 1, "x" : [)")},
        {"word a string", documentWith(R"("words" : [ {)", R"("words" : [ "a", {)")},
        {"word end as bool", documentWith(R"("endMs" : 900)", R"("endMs" : true)")},
        {"smoothed a number", documentWith(R"("eins")", "1")},
        {"smoothed null", documentWith(R"("eins")", "null")},
        {"speaker text a number", documentWith(R"("fullText" : "a")", R"("fullText" : "a", "speakerText" : 3)")},
        {"corrections an object", documentWith(R"("fullText" : "a")", R"("fullText" : "a", "corrections" : {})")},
        {"correction no uuid",
         documentWith(
             R"("fullText" : "a")",
             R"("fullText" : "a", "corrections" : [ { "id" : "nope", "from" : "a", "to" : "b", "caseSensitive" : true, "wholeWord" : false } ])")},
        {"correction uuid in braces",
         documentWith(
             R"("fullText" : "a")",
             R"("fullText" : "a", "corrections" : [ { "id" : "{0E5A2F5C-54A1-4F4C-9C55-3C8B4C1C2C11}", "from" : "a", "to" : "b", "caseSensitive" : true, "wholeWord" : false } ])")},
        {"correction flag a number",
         documentWith(
             R"("fullText" : "a")",
             R"("fullText" : "a", "corrections" : [ { "id" : "0E5A2F5C-54A1-4F4C-9C55-3C8B4C1C2C11", "from" : "a", "to" : "b", "caseSensitive" : 1, "wholeWord" : false } ])")},
        {"correction without to",
         documentWith(
             R"("fullText" : "a")",
             R"("fullText" : "a", "corrections" : [ { "id" : "0E5A2F5C-54A1-4F4C-9C55-3C8B4C1C2C11", "from" : "a", "caseSensitive" : true, "wholeWord" : false } ])")},
        {"date without zone", documentWith({}, {}, "2026-01-05T08:26:53")},
        {"date only", documentWith({}, {}, "2026-01-05")},
        {"no such day", documentWith({}, {}, "2026-02-30T08:26:53Z")},
        {"hour 24", documentWith({}, {}, "2026-01-05T24:00:00Z")},
        {"offset of a day", documentWith({}, {}, "2026-01-05T08:26:53+24:00")},
        {"date a number", documentWith(R"("2026-01-05T08:26:53Z")", "1767601613")},
    };
    for (const auto& b : broken)
        EXPECT_EQ(BundleDocument::decode(b.document), std::nullopt) << b.name;
}

// What a document may leave out or write otherwise and still be read: the
// optional keys absent or null, a whole number in any JSON form, a time with
// an offset or a fraction.
TEST(BundleDocumentDecode, ReadsTheFormsADocumentMayTake)
{
    const auto read = [](const QByteArray& document) {
        const std::optional<BundleData> data = BundleDocument::decode(document);
        EXPECT_TRUE(data) << document.toStdString();
        return data.value_or(BundleData());
    };
    const BundleData plain = read(documentWith());
    EXPECT_EQ(plain.displayName, QStringLiteral("Hand.wav"));
    EXPECT_EQ(plain.createdAt, QDateTime(QDate(2026, 1, 5), QTime(8, 26, 53), Qt::UTC));
    EXPECT_EQ(plain.processingSeconds, 2.5);
    EXPECT_EQ(plain.segments,
              QList<StoredSegment>({{0, 1000, QStringLiteral("a"), QList<StoredWord>{{QStringLiteral("a"), 0, 900}}}}));
    EXPECT_EQ(plain.smoothed, (QMap<QString, QString>{{QStringLiteral("1"), QStringLiteral("eins")}}));
    EXPECT_EQ(plain.speakerText, std::nullopt);
    EXPECT_EQ(plain.corrections, std::nullopt);

    EXPECT_EQ(
        read(documentWith(R"(, "words" : [ { "text" : "a", "startMs" : 0, "endMs" : 900 } ])", R"(, "extra" : 1)"))
            .segments.first()
            .words,
        std::nullopt);
    EXPECT_EQ(read(documentWith(R"("words" : [)", R"("words" : null, "x" : [)")).segments.first().words, std::nullopt);
    const BundleData nulls
        = read(documentWith(R"("fullText" : "a")", R"("fullText" : "a", "speakerText" : null, "corrections" : null)"));
    EXPECT_EQ(nulls.speakerText, std::nullopt);
    EXPECT_EQ(nulls.corrections, std::nullopt);
    const BundleData empties
        = read(documentWith(R"("fullText" : "a")", R"("fullText" : "a", "speakerText" : "", "corrections" : [])"));
    EXPECT_EQ(empties.speakerText, QString());
    EXPECT_EQ(empties.corrections, QList<Correction>());

    const struct {
        const char* name;
        QByteArray endMs;
        int expected;
    } numbers[] = {
        {"an exponent", "1e3", 1000},
        {"a zero fraction", "1000.0", 1000},
        {"the largest int", "2147483647", 2147483647},
        {"the smallest int", "-2147483648", std::numeric_limits<int>::min()},
    };
    for (const auto& n : numbers)
        EXPECT_EQ(read(documentWith(R"("endMs" : 1000)", R"("endMs" : )" + n.endMs)).segments.first().endMs, n.expected)
            << n.name;
    EXPECT_EQ(read(documentWith(R"("processingSeconds" : 2.5)", R"("processingSeconds" : 3)")).processingSeconds, 3.0);

    const struct {
        QByteArray text;
        QDateTime utc;
    } dates[] = {
        {"2026-01-05T10:00:00+01:00", QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC)},
        {"2026-01-05T10:00:00+0100", QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC)},
        {"2026-01-05T00:30:00-02:30", QDateTime(QDate(2026, 1, 5), QTime(3, 0), Qt::UTC)},
        {"2026-01-05T06:00:00.250Z", QDateTime(QDate(2026, 1, 5), QTime(6, 0, 0, 250), Qt::UTC)},
        {"2026-01-05T06:00:00.1234567Z", QDateTime(QDate(2026, 1, 5), QTime(6, 0, 0, 123), Qt::UTC)},
    };
    for (const auto& d : dates)
        EXPECT_EQ(read(documentWith({}, {}, d.text)).createdAt, d.utc) << d.text.toStdString();
}

// A document that could not be read back is never written: no time, or a
// number JSON has no form for.
TEST(BundleDocumentEncode, FailsForWhatCannotBeReadBack)
{
    const BundleData valid = *BundleDocument::decode(documentWith());
    bool ok = false;
    const QByteArray bytes = BundleDocument::encode(valid, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(BundleDocument::decode(bytes), valid);

    BundleData noTime = valid;
    noTime.createdAt = QDateTime();
    BundleData infinite = valid;
    infinite.processingSeconds = std::numeric_limits<double>::infinity();
    BundleData notANumber = valid;
    notANumber.processingSeconds = std::nan("");
    for (const BundleData& data : {noTime, infinite, notANumber}) {
        ok = true;
        EXPECT_TRUE(BundleDocument::encode(data, &ok).isEmpty());
        EXPECT_FALSE(ok);
    }
}

// A display name from outside (a feed title, a document written by hand) is
// kept to 1000 characters, cut between two characters with "…".
TEST(DisplayNames, AreCutToAThousandCharactersAtACharacterBoundary)
{
    const QString accented = QStringLiteral("e\u0301"); // one character of two code units
    const QString flag = QStringLiteral("\U0001F1E9\U0001F1EA");
    const struct {
        const char* what;
        QString name;
        QString kept;
    } cases[] = {
        {"short", QStringLiteral("Vortrag.mp3"), QStringLiteral("Vortrag.mp3")},
        {"empty", QString(), QString()},
        {"exactly the limit", QString(1000, u'a'), QString(1000, u'a')},
        {"one more", QString(1001, u'a'), QString(999, u'a') + u'…'},
        {"characters, not code units", accented.repeated(1000), accented.repeated(1000)},
        {"cut between characters", accented.repeated(1001), accented.repeated(999) + u'…'},
        {"pairs stay pairs", flag.repeated(1500), flag.repeated(999) + u'…'},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BundleDocument::boundedName(c.name), c.kept) << c.what;
}
