// Feeds and feed discovery: the first item's title and enclosure as the XML
// reader sees them (entities, CDATA, prefixes, errors after the enclosure,
// DTD tricks), the cap on what is read, and the feed a page announces.
#include "linkfixture.h"

#include "podcastresolver.h"

namespace {

std::optional<std::pair<QString, QString>> episodeOf(const QByteArray& feed)
{
    const std::optional<FeedParser::Episode> episode = FeedParser::firstEpisode(feed);
    if (!episode)
        return std::nullopt;
    return std::make_pair(episode->title, episode->url.toString());
}

std::optional<std::pair<QString, QString>> episode(const char* title, const char* url)
{
    return std::make_pair(QString::fromUtf8(title), QString::fromUtf8(url));
}

} // namespace

TEST(FeedParser, TheFirstItemsTitleAndEnclosure)
{
    struct Case {
        const char* name;
        QByteArray feed;
        std::optional<std::pair<QString, QString>> episode;
    };
    const Case cases[] = {
        {"rss", R"(<?xml version="1.0"?><rss><channel><title>Show</title><item><title> Folge 1 </title>
            <enclosure url=" https://m.example/1.mp3 " type="audio/mpeg"/></item>
            <item><title>Folge 2</title><enclosure url="https://m.example/2.mp3"/></item></channel></rss>)",
         episode("Folge 1", "https://m.example/1.mp3")},
        {"capitals and two enclosures",
         R"(<RSS><Channel><ITEM><Title>Groß</Title><Enclosure url="https://m.example/a.mp3"/>
            <enclosure url="https://m.example/b.mp3"/></ITEM></Channel></RSS>)",
         episode("Groß", "https://m.example/a.mp3")},
        {"atom entry with an enclosure element", R"(<feed xmlns="http://www.w3.org/2005/Atom"><title>Show</title>
            <entry><title>Atom</title><enclosure url="https://m.example/atom.mp3"/></entry></feed>)",
         episode("Atom", "https://m.example/atom.mp3")},
        {"atom link relation only", R"(<feed><entry><title>Atom</title>
            <link rel="enclosure" href="https://m.example/atom.mp3"/></entry></feed>)",
         std::nullopt},
        {"first item without enclosure", R"(<rss><item><title>A</title></item>
            <item><enclosure url="https://m.example/b.mp3"/></item></rss>)",
         std::nullopt},
        {"entities join whole", R"(<rss><item><title>Fragen &amp; Antworten &#8211; &lt;live&gt;</title>
            <enclosure url="https://m.example/x.mp3?a=1&amp;b=2"/></item></rss>)",
         episode("Fragen & Antworten – <live>", "https://m.example/x.mp3?a=1&b=2")},
        {"text around a comment joins", R"(<rss><item><title>Teil 1<!-- x -->: Anfang</title>
            <enclosure url="https://m.example/t.mp3"/></item></rss>)",
         episode("Teil 1: Anfang", "https://m.example/t.mp3")},
        {"cdata is not read", R"(<rss><item><title><![CDATA[Nur CDATA]]></title>
            <enclosure url="https://m.example/c.mp3"/></item></rss>)",
         episode("Podcast-Episode", "https://m.example/c.mp3")},
        {"prefixed title is not the title", R"(<rss xmlns:itunes="http://www.itunes.com/dtds/podcast-1.0.dtd"><item>
            <itunes:title>Erweiterung</itunes:title><title>Eigentlich</title>
            <itunes:enclosure url="https://m.example/no.mp3"/><enclosure url="https://m.example/yes.mp3"/></item></rss>)",
         episode("Eigentlich", "https://m.example/yes.mp3")},
        {"syntax error after the enclosure", R"(<rss><item><title>Halb</title><enclosure url="https://m.example/h.mp3"/>
            <oops <<</item></rss>)",
         episode("Halb", "https://m.example/h.mp3")},
        {"channel title outside the item", R"(<rss><channel><title>Kanal</title><item>
            <enclosure url="https://m.example/k.mp3"/></item></channel></rss>)",
         episode("Podcast-Episode", "https://m.example/k.mp3")},
        {"relative enclosure", R"(<rss><item><enclosure url="/k.mp3"/></item></rss>)", std::nullopt},
        {"file enclosure", R"(<rss><item><enclosure url="file:///etc/passwd"/></item></rss>)", std::nullopt},
        {"javascript enclosure", R"~(<rss><item><enclosure url="javascript:alert(1)"/></item></rss>)~", std::nullopt},
        {"enclosure url attribute in capitals", R"(<rss><item><enclosure URL="https://m.example/u.mp3"/></item></rss>)",
         std::nullopt},
        {"not xml", "Hallo", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(episodeOf(c.feed), c.episode);
    }
}

TEST(FeedParser, DocumentTypesNeitherFetchNorExplode)
{
    // An external entity is never read: its reference adds nothing.
    const QByteArray external = R"(<?xml version="1.0"?><!DOCTYPE rss [<!ENTITY geheim SYSTEM "file:///etc/passwd">]>
        <rss><item><title>Vor&geheim;Nach</title><enclosure url="https://m.example/e.mp3"/></item></rss>)";
    const std::optional<FeedParser::Episode> read = FeedParser::firstEpisode(external);
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->title.contains(u"root")) << read->title.toStdString();
    EXPECT_EQ(read->url.toString(), QStringLiteral("https://m.example/e.mp3"));

    // A billion laughs: the expansion stops at its limit, with what came before it.
    QByteArray bomb = R"(<?xml version="1.0"?><!DOCTYPE rss [<!ENTITY l0 "hahahahahahahahahaha">)";
    for (int i = 1; i <= 9; ++i) {
        const QByteArray previous = "&l" + QByteArray::number(i - 1) + ';';
        bomb += "<!ENTITY l" + QByteArray::number(i) + " \"" + previous.repeated(10) + "\">";
    }
    bomb += R"(]><rss><item><enclosure url="https://m.example/b.mp3"/><title>&l9;</title></item></rss>)";
    const std::optional<FeedParser::Episode> exploded = FeedParser::firstEpisode(bomb);
    ASSERT_TRUE(exploded);
    EXPECT_EQ(exploded->url.toString(), QStringLiteral("https://m.example/b.mp3"));
    EXPECT_LT(exploded->title.size(), 1000000);
}

TEST(FeedDiscovery, TheAddressNearTheRssMarker)
{
    const QUrl page(QStringLiteral("https://show.example/folgen/index.html"));
    struct Case {
        const char* name;
        QByteArray page;
        std::optional<QString> feed;
    };
    const QByteArray padding(300, 'x');
    const Case cases[] = {
        {"relative", R"(<link rel="alternate" type="application/rss+xml" href="/feed.xml">)",
         QStringLiteral("https://show.example/feed.xml")},
        {"relative to the folder", R"(<link type="application/rss+xml" href='rss'>)",
         QStringLiteral("https://show.example/folgen/rss")},
        {"protocol-relative", R"(<link type="application/rss+xml" href="//cdn.example/f.xml">)",
         QStringLiteral("https://cdn.example/f.xml")},
        {"href before the marker", R"(<link href="https://other.example/a.rss" type="application/rss+xml">)",
         QStringLiteral("https://other.example/a.rss")},
        {"a style sheet written just before",
         R"(<link rel="stylesheet" href="/s.css"><link type="application/rss+xml" href="/f">)",
         QStringLiteral("https://show.example/s.css")},
        {"marker in capitals", R"(<link type="APPLICATION/RSS+XML" href="/feed.xml">)", std::nullopt},
        {"atom only", R"(<link type="application/atom+xml" href="/atom.xml">)", std::nullopt},
        {"href too far away", "<a href=\"/far\">" + padding + "</a><link type=\"application/rss+xml\">", std::nullopt},
        {"unquoted up to a later quote", R"(<link type="application/rss+xml" href=/feed.xml">)",
         QStringLiteral("https://show.example/feed.xml")},
        {"unquoted up to a quote after a blank", R"(<link type="application/rss+xml" href=/feed.xml class="x">)",
         std::nullopt}, // "/feed.xml class=" is no address
        {"unquoted without a quote after it", R"(<link type="application/rss+xml" href=/feed.xml>)", std::nullopt},
        {"file link", R"(<link type="application/rss+xml" href="file:///etc/passwd">)", std::nullopt},
        {"javascript link", R"~(<link type="application/rss+xml" href="javascript:alert(1)">)~", std::nullopt},
        {"latin-1 page",
         "<title>Gr\xf6\xdf"
         "e</title><link type=\"application/rss+xml\" href=\"/feed.xml\">",
         std::nullopt},
        {"no marker", "<html></html>", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QUrl> feed = PodcastResolver::announcedFeed(c.page, page);
        EXPECT_EQ(feed ? std::optional<QString>(feed->toString(QUrl::FullyEncoded)) : std::nullopt, c.feed);
    }

    // The window counts characters, not bytes: 150 two-byte letters before the
    // marker are within its 200.
    const QByteArray umlauts
        = QByteArray("<a href=\"/nah\">") + QString(150, u'ä').toUtf8() + "<link type=\"application/rss+xml\">";
    EXPECT_EQ(PodcastResolver::announcedFeed(umlauts, page), QUrl(QStringLiteral("https://show.example/nah")));
}

class FeedRequests : public LinkTest {};

TEST_F(FeedRequests, BodiesPastTheCapAndErrorStatusesAreNetworkErrors)
{
    config.bodyMaxBytes = 64 * 1024;
    QByteArray big = "<rss><item><title>";
    big += QByteArray(100 * 1024, 'x');
    big += "</title><enclosure url=\"https://m.example/x.mp3\"/></item></rss>";
    server.route("/big", FakeHttpResponse::ok(big, "application/rss+xml"));
    server.route("/big-unannounced",
                 FakeHttpResponse::ok(big, "application/rss+xml").framed(FakeHttpResponse::Framing::Chunked));
    server.route("/endless", FakeHttpResponse::ok("<rss><item>", "application/rss+xml").repeatedEndlessly());
    server.route("/gone", FakeHttpResponse::withStatus(404));
    LinkSession session(config);
    for (const char* path : {"/big", "/big-unannounced", "/endless"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(errorOf([&] { PodcastResolver::resolveFeed(url(path), session); }), PodcastError::tooLarge());
    }
    const std::optional<PodcastError> gone = errorOf([&] { PodcastResolver::resolveFeed(url("/gone"), session); });
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->description(), QStringLiteral("Netzwerkfehler: HTTP 404"));
}
