// Apple Podcasts and iTunes links: the id in the path and the query, the
// lookup request exactly as sent, the strict decoding of its reply, and the
// choice between the named episode, the first episode and the show's feed.
#include "linkfixture.h"

#include "podcastresolver.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <limits>

namespace {

const QByteArray kFeed = "<rss><channel><item><title>Aus dem Feed</title>"
                         "<enclosure url=\"https://media.example/feed.mp3\"/></item></channel></rss>";

class Apple : public LinkTest {
protected:
    void SetUp() override { server.route("/feed", FakeHttpResponse::ok(kFeed, "application/rss+xml")); }

    void answer(const QByteArray& json) { server.route("/lookup", FakeHttpResponse::ok(json, "text/javascript")); }

    // A reply: the show row (with its feed), then the given episode rows.
    QByteArray reply(const QJsonArray& episodes, const QJsonValue& feedUrl = QJsonValue()) const
    {
        QJsonObject show{{QStringLiteral("kind"), QStringLiteral("podcast")}};
        show.insert(QStringLiteral("feedUrl"), feedUrl.isNull() ? QJsonValue(url("/feed").toString()) : feedUrl);
        QJsonArray results{show};
        for (const QJsonValue& episode : episodes)
            results.append(episode);
        return QJsonDocument(
                   QJsonObject{{QStringLiteral("resultCount"), results.size()}, {QStringLiteral("results"), results}})
            .toJson();
    }

    static QJsonObject episode(qint64 id, const QString& name, const QString& audio)
    {
        QJsonObject row{{QStringLiteral("kind"), QStringLiteral("podcast-episode")},
                        {QStringLiteral("trackId"), id},
                        {QStringLiteral("episodeUrl"), audio}};
        if (!name.isNull())
            row.insert(QStringLiteral("trackName"), name);
        return row;
    }

    ResolvedMedia resolve(const QString& text)
    {
        LinkSession session(config);
        return PodcastResolver::resolve(text, session);
    }
};

const QString kShow = QStringLiteral("https://podcasts.apple.com/de/podcast/idee-und-praxis/id1234567");

} // namespace

TEST_F(Apple, TheLookupAsksForTheShowsEpisodesExactly)
{
    answer(reply({episode(1, QStringLiteral("Eins"), QStringLiteral("https://media.example/1.mp3"))}));
    // Without a scheme, on the iTunes host; "idee-und-praxis" begins with "id" and is passed over.
    resolve(QStringLiteral("itunes.apple.com/de/podcast/idee-und-praxis/id1234567?i=1&uo=4"));
    const QList<FakeHttpRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.at(0).target, "/lookup?id=1234567&media=podcast&entity=podcastEpisode&limit=200");
    EXPECT_EQ(requests.at(0).header("User-Agent"), "Parlenta/1.0 (Linux)");
}

TEST_F(Apple, TheNamedEpisodeElseTheFirstElseTheFeedsFirstItem)
{
    const QString one = QStringLiteral("https://media.example/1.mp3");
    const QString two = QStringLiteral("https://media.example/2.mp3");
    const QJsonArray both{episode(1, QStringLiteral("Eins"), one), episode(2, QStringLiteral("Zwei"), two)};
    const ResolvedMedia fromFeed{QUrl(QStringLiteral("https://media.example/feed.mp3")),
                                 QStringLiteral("Aus dem Feed")};
    struct Case {
        const char* name;
        QString link;
        QByteArray reply;
        std::optional<ResolvedMedia> media;
        std::optional<PodcastError> error;
    };
    const Case cases[] = {
        {"show link: the first episode", kShow, reply(both), ResolvedMedia{QUrl(one), QStringLiteral("Eins")}, {}},
        {"episode link",
         kShow + QStringLiteral("?i=2"),
         reply(both),
         ResolvedMedia{QUrl(two), QStringLiteral("Zwei")},
         {}},
        {"a capital I is no episode id",
         kShow + QStringLiteral("?I=2"),
         reply(both),
         ResolvedMedia{QUrl(one), QStringLiteral("Eins")},
         {}},
        {"episode not listed: the feed", kShow + QStringLiteral("?i=3"), reply(both), fromFeed, {}},
        {"no title",
         kShow,
         reply({episode(1, QString(), one)}),
         ResolvedMedia{QUrl(one), QStringLiteral("Podcast-Episode")},
         {}},
        {"empty title", kShow, reply({episode(1, QStringLiteral(""), one)}), ResolvedMedia{QUrl(one), QString()}, {}},
        {"audio address that is a file: the feed",
         kShow,
         reply({episode(1, QStringLiteral("X"), QStringLiteral("file:///etc/passwd"))}),
         fromFeed,
         {}},
        {"relative audio address: the feed",
         kShow,
         reply({episode(1, QStringLiteral("X"), QStringLiteral("1.mp3"))}),
         fromFeed,
         {}},
        {"first feed address unusable",
         kShow,
         reply({QJsonObject{{QStringLiteral("feedUrl"), url("/feed").toString()}}},
               QStringLiteral("javascript:alert(1)")),
         {},
         PodcastError::appleNotFound()},
        {"no episode, no feed",
         kShow,
         QByteArrayLiteral(R"({"results":[{"kind":"podcast"}]})"),
         {},
         PodcastError::appleNotFound()},
        {"no id in the path",
         QStringLiteral("https://podcasts.apple.com/de/podcast/idee"),
         {},
         {},
         PodcastError::appleNotFound()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answer(c.reply);
        std::optional<ResolvedMedia> media;
        const std::optional<PodcastError> error = errorOf([&] { media = resolve(c.link); });
        EXPECT_EQ(error, c.error) << (error ? error->description().toStdString() : std::string());
        EXPECT_EQ(media, c.media) << (media ? media->url.toString().toStdString() : std::string());
    }
    EXPECT_EQ(server.requestCount("/lookup"), int(std::size(cases)) - 1); // no request without an id
}

TEST_F(Apple, RepliesThatDoNotDecodeAndFailedLookups)
{
    struct Case {
        const char* name;
        FakeHttpResponse response;
        PodcastError error;
    };
    const auto json = [](const char* text) { return FakeHttpResponse::ok(QByteArray(text), "application/json"); };
    const Case cases[] = {
        {"not JSON", json("<html>"), PodcastError::appleNotFound()},
        {"no results", json(R"({"resultCount":0})"), PodcastError::appleNotFound()},
        {"results not an array", json(R"({"results":{}})"), PodcastError::appleNotFound()},
        {"a row that is no object", json(R"({"results":[1]})"), PodcastError::appleNotFound()},
        {"trackId as text",
         json(R"({"results":[{"kind":"podcast-episode","trackId":"1","episodeUrl":"https://m.example/1.mp3"}]})"),
         PodcastError::appleNotFound()},
        {"trackId not whole",
         json(R"({"results":[{"kind":"podcast-episode","trackId":1.5,"episodeUrl":"https://m.example/1.mp3"}]})"),
         PodcastError::appleNotFound()},
        {"trackId out of range",
         json(R"({"results":[{"kind":"podcast-episode","trackId":1e300,"episodeUrl":"https://m.example/1.mp3"}]})"),
         PodcastError::appleNotFound()},
        {"lookup answers 500", FakeHttpResponse::withStatus(500, "kaputt"), PodcastError::httpStatus(500)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.route("/lookup", c.response);
        EXPECT_EQ(errorOf([&] { resolve(kShow); }), c.error);
    }

    // Nulls leave members empty, and a large id keeps every digit.
    const std::optional<AppleLookup> decoded = AppleLookup::decode(
        R"({"results":[{"kind":null,"trackId":9007199254740993,"trackName":"A","feedUrl":null,"extra":[1]}]})");
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->results.size(), 1);
    EXPECT_FALSE(decoded->results.at(0).kind);
    EXPECT_EQ(decoded->results.at(0).trackId, Q_INT64_C(9007199254740993));
    EXPECT_FALSE(decoded->results.at(0).feedUrl);
}

TEST(AppleIds, PathAndQueryIntegers)
{
    struct Case {
        const char* url;
        std::optional<qint64> collection;
        std::optional<qint64> episode;
    };
    const Case cases[] = {
        {"https://podcasts.apple.com/de/podcast/show/id123?i=456", 123, 456},
        {"https://podcasts.apple.com/de/podcast/idealist/id-5?i=+7", -5, 7},
        {"https://podcasts.apple.com/podcast/id12x/id34?i=abc", 34, std::nullopt},
        {"https://podcasts.apple.com/podcast/id?I=4&i=", std::nullopt, std::nullopt},
        {"https://podcasts.apple.com/podcast/id99999999999999999999?i=1&i=2", std::nullopt, 1},
        {"https://podcasts.apple.com/podcast/id%2012?i=%2B3", std::nullopt, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const QUrl url(QString::fromUtf8(c.url));
        EXPECT_EQ(PodcastResolver::appleCollectionId(url), c.collection);
        EXPECT_EQ(PodcastResolver::queryInt(url, QStringLiteral("i")), c.episode);
    }
    EXPECT_FALSE(PodcastResolver::lookupURL(QStringLiteral("file:///tmp"), 1));
    EXPECT_EQ(PodcastResolver::lookupURL(QStringLiteral("https://itunes.apple.com/"), 7)->toString(),
              QStringLiteral("https://itunes.apple.com/lookup?id=7&media=podcast&entity=podcastEpisode&limit=200"));
}

// A pasted link without a scheme may carry another address in its query, and
// the largest id a lookup can name is found exactly.
TEST_F(Apple, ASchemelessLinkWithAnAddressInItsQueryAndTheLargestTrackId)
{
    config.applePodcastsHost = QStringLiteral("127.0.0.1");
    const qint64 largest = std::numeric_limits<qint64>::max();
    answer(reply({episode(largest - 1, QStringLiteral("Vorletzte"), QStringLiteral("https://media.example/a.mp3")),
                  episode(largest, QStringLiteral("Letzte"), QStringLiteral("https://media.example/b.mp3"))}));
    const ResolvedMedia media
        = resolve(QStringLiteral("127.0.0.1:8080/podcast/id42?i=") + QString::number(largest)
                  + QStringLiteral("&u=http://x"));
    EXPECT_EQ(media.title, QStringLiteral("Letzte"));
    EXPECT_EQ(media.url, QUrl(QStringLiteral("https://media.example/b.mp3")));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().at(0).target, "/lookup?id=42&media=podcast&entity=podcastEpisode&limit=200");

    const std::optional<AppleLookup> decoded = AppleLookup::decode(
        R"({"results":[{"trackId":9223372036854775807},{"trackId":-9223372036854775808},{"trackId":7.0}]})");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->results.at(0).trackId, largest);
    EXPECT_EQ(decoded->results.at(1).trackId, std::numeric_limits<qint64>::min());
    EXPECT_EQ(decoded->results.at(2).trackId, 7);
    EXPECT_FALSE(AppleLookup::decode(R"({"results":[{"trackId":9223372036854775808}]})"));
}
