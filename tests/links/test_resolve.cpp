// Link resolution against the loopback server: what each kind of link
// becomes, in the order of the classification; what is refused before any
// request; the probe's range, its cap of 4096 bytes and the User-Agent on every
// hop; redirects that are followed and those that are refused.
#include "linkfixture.h"

#include "podcastresolver.h"

#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>

namespace {

// The enclosure lies on a host under the reserved name .example, which does not exist. The tests
// can use it because resolving returns the media's address without requesting it.
const QByteArray kFeed
    = "<?xml version=\"1.0\"?><rss><channel><title>Show</title><item><title>Folge eins</title>"
      "<enclosure url=\"https://media.example/eins.mp3\" type=\"audio/mpeg\"/></item></channel></rss>";

// Leaves the content type unset, so the probe reports an empty media type and the link has to be
// classified by the first bytes of its body.
FakeHttpResponse untyped(const QByteArray& body)
{
    FakeHttpResponse response;
    response.body = body;
    return response;
}

class Resolve : public LinkTest {
protected:
    // One server layout for all tests of the class; single tests add routes of their own. The
    // bodies matter as much as the types, since some links are classified by their first bytes.
    void SetUp() override
    {
        server.route("/folge.mp3", FakeHttpResponse::ok(QByteArray(6000, 'a'), "Audio/MPEG; charset=binary"));
        server.route("/Folge_12_final.mp3", FakeHttpResponse::ok("ID3", "audio/mpeg"));
        server.route("/clip", FakeHttpResponse::ok("mp4", "video/mp4"));
        server.route("/feed", FakeHttpResponse::ok(kFeed, "application/rss+xml"));
        // The same feed under a type that says nothing of it, so that it must be recognised by its
        // content.
        server.route("/feed-as-text", FakeHttpResponse::ok(kFeed, "text/plain"));
        server.route("/xhtml", FakeHttpResponse::ok("<html><body>keine Folge</body></html>", "application/xhtml+xml"));
        // The announced address is relative, so it leads back to this server and discovery
        // continues with the feed stored above.
        server.route("/page",
                     FakeHttpResponse::ok("<html><head><link rel=\"alternate\" type=\"application/rss+xml\" "
                                          "href=\"/feed\"></head></html>",
                                          "text/html; charset=utf-8"));
        server.route("/untyped-page",
                     untyped("<!doctype html><html><link type=\"application/rss+xml\" href=\"feed\">"));
        server.route("/plain-page", FakeHttpResponse::ok("<html><body>nichts</body></html>", "text/html"));
        server.route("/gone", FakeHttpResponse::withStatus(404, "<html>weg</html>"));
        // Neither type nor content gives a hint, which leaves the last case of the classification:
        // the link is taken for the media itself.
        server.route("/blob", untyped(QByteArray(100, '\x01')));
        server.route("/old", FakeHttpResponse::redirect("/folge.mp3", 301));
    }

    ResolvedMedia resolve(const QString& text)
    {
        // A new session for each call, so nothing carries over from one link to the next. config
        // is read at this moment; a test has to change it before it resolves.
        LinkSession session(config);
        return PodcastResolver::resolve(text, session);
    }
};

} // namespace

TEST_F(Resolve, EachKindOfLinkBecomesItsMediaInTheOrderOfTheClassification)
{
    // Each row sets either media or error and leaves the other empty. Both are compared, so a row
    // also fails if the wrong one of the two appears.
    struct Case {
        const char* name;
        QString text;
        std::optional<ResolvedMedia> media;
        std::optional<PodcastError> error;
    };
    const QUrl episode(QStringLiteral("https://media.example/eins.mp3"));
    // A direct link keeps its address and takes its title from the file name, a feed link takes
    // both from the first item. The XHTML page ends in noEnclosure and not in unsupported because
    // its type sends it to the feed parser. The missing page is probed without an error of its
    // own; the 404 surfaces in the step after that. A redirected link keeps the address and the
    // name that were pasted: /old stays "old", although it leads to folge.mp3.
    const Case cases[] = {
        {"audio type", url("/folge.mp3").toString(), ResolvedMedia{url("/folge.mp3"), QStringLiteral("folge")}, {}},
        {"surrounding blanks",
         QStringLiteral("  ") + url("/folge.mp3").toString() + QStringLiteral("\n"),
         ResolvedMedia{url("/folge.mp3"), QStringLiteral("folge")},
         {}},
        {"scheme in capitals",
         url("/folge.mp3").toString().replace(QStringLiteral("http"), QStringLiteral("HTTP")),
         ResolvedMedia{url("/folge.mp3"), QStringLiteral("folge")},
         {}},
        {"underscores",
         url("/Folge_12_final.mp3").toString(),
         ResolvedMedia{url("/Folge_12_final.mp3"), QStringLiteral("Folge 12 final")},
         {}},
        {"video type", url("/clip").toString(), ResolvedMedia{url("/clip"), QStringLiteral("clip")}, {}},
        {"feed type", url("/feed").toString(), ResolvedMedia{episode, QStringLiteral("Folge eins")}, {}},
        {"feed by its head", url("/feed-as-text").toString(), ResolvedMedia{episode, QStringLiteral("Folge eins")}, {}},
        {"xhtml takes the feed branch", url("/xhtml").toString(), {}, PodcastError::noEnclosure()},
        {"page announcing its feed", url("/page").toString(), ResolvedMedia{episode, QStringLiteral("Folge eins")}, {}},
        {"untyped page by its head",
         url("/untyped-page").toString(),
         ResolvedMedia{episode, QStringLiteral("Folge eins")},
         {}},
        {"page without a feed", url("/plain-page").toString(), {}, PodcastError::unsupported()},
        {"error page goes to discovery", url("/gone").toString(), {}, PodcastError::httpStatus(404)},
        {"anything else is the media",
         url("/blob").toString(),
         ResolvedMedia{url("/blob"), QStringLiteral("blob")},
         {}},
        {"a redirect keeps the pasted address",
         url("/old").toString(),
         ResolvedMedia{url("/old"), QStringLiteral("old")},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared afresh for each row; it stays empty if resolve throws.
        std::optional<ResolvedMedia> media;
        const std::optional<PodcastError> error = errorOf([&] { media = resolve(c.text); });
        EXPECT_EQ(error, c.error) << (error ? error->description().toStdString() : std::string());
        EXPECT_EQ(media, c.media) << (media ? media->url.toString().toStdString() : std::string());
    }
}

TEST_F(Resolve, TextsThatAreNoWebLinkAndSpotifyAreRefusedBeforeAnyRequest)
{
    struct Case {
        const char* text;
        PodcastError error;
    };
    const Case cases[] = {
        {"", PodcastError::invalidURL()},
        {" \n\t ", PodcastError::invalidURL()},
        {"httpbin.example/folge.mp3", PodcastError::invalidURL()}, // begins with "http" but has no scheme
        {"file:///etc/passwd", PodcastError::invalidURL()},
        {"ftp://example.org/folge.mp3", PodcastError::invalidURL()},
        {"javascript:alert(1)", PodcastError::invalidURL()},
        {"data:audio/mpeg;base64,AAAA", PodcastError::invalidURL()},
        {"http://", PodcastError::invalidURL()},
        {"https://open.spotify.com/episode/4rOoJ6Egrf8K2IrywzwOMk", PodcastError::spotify()},
        {"open.spotify.com/episode/4rOoJ6Egrf8K2IrywzwOMk", PodcastError::spotify()}, // gets https:// first
        // "://" in the query says nothing of the scheme: the link gets https:// too.
        {"open.spotify.com/episode/4rOo?u=http://example.org", PodcastError::spotify()},
        {"File://etc/passwd", PodcastError::invalidURL()},
        {"svn+ssh://example.org/x", PodcastError::invalidURL()},
        {"HTTPS://PODCASTERS.SPOTIFY.COM/pod/show/x", PodcastError::spotify()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(errorOf([&] { resolve(QString::fromUtf8(c.text)); }), c.error);
    }
    // Checked once after all rows: one request from any of them would show here.
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(Resolve, TheProbeAsksForAndReadsAtMost4096BytesWhateverTheServerSends)
{
    // Almost five times the size of the probe, so a reply that is not cut shows at once.
    const QByteArray body(20000, 'm');
    server.route("/honours", FakeHttpServer::resource(body, "audio/mpeg", FakeHttpServer::Ranges::Honoured));
    // This server answers with the whole body in spite of the Range header, so the limit has to be
    // enforced while reading and cannot rest on the request.
    server.route("/ignores", FakeHttpServer::resource(body, "audio/mpeg", FakeHttpServer::Ranges::Ignored));
    server.route("/endless",
                 FakeHttpResponse::ok(QByteArray(65536, 'e'), "application/octet-stream").repeatedEndlessly());
    LinkSession session(config);
    for (const char* path : {"/honours", "/ignores", "/endless"}) {
        SCOPED_TRACE(path);
        const LinkSession::Probe probe = session.probe(url(path));
        // Exactly the limit, not just at most: the three bodies are all longer, so a probe that
        // stopped early would fail too.
        EXPECT_EQ(probe.head.size(), LinkSession::kProbeBytes);
    }
    // Taken as a copy before the probes further down, which therefore do not count towards the
    // three.
    const QList<FakeHttpRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 3);
    // Both ends of an HTTP byte range are included, so 0-4095 asks for 4096 bytes.
    for (const FakeHttpRequest& request : requests)
        EXPECT_EQ(request.header("Range"), "bytes=0-4095");

    // The media type, lowercased and without its parameters.
    EXPECT_EQ(session.probe(url("/folge.mp3")).mime, QStringLiteral("audio/mpeg"));
    EXPECT_EQ(session.probe(url("/blob")).mime, QString());
    // An endless stream resolves as the media itself and costs its probe only.
    EXPECT_EQ(resolve(url("/endless").toString()).url, url("/endless"));
}

TEST_F(Resolve, EveryHopSendsTheUserAgentAndRefusedHopsEndWithTheirOwnText)
{
    // A full address first, then a path with status 307, so that both forms of Location are
    // followed on the way to the feed.
    server.route("/hop1", FakeHttpResponse::redirect(link("/hop2")));
    server.route("/hop2", FakeHttpResponse::redirect("/feed", 307));
    server.route("/to-file", FakeHttpResponse::redirect("file:///etc/passwd"));
    server.route("/to-data", FakeHttpResponse::redirect("data:text/plain,geheim"));
    server.route("/to-ftp", FakeHttpResponse::redirect("ftp://127.0.0.1/feed"));
    server.route("/loop", FakeHttpResponse::redirect("/loop"));

    EXPECT_EQ(resolve(url("/hop1").toString()).title, QStringLiteral("Folge eins"));
    const QList<FakeHttpRequest> requests = server.requests();
    // The feed is fetched from the pasted address again and not from where the probe ended, hence
    // twice the three hops.
    ASSERT_EQ(requests.size(), 6); // the probe's three hops, then the feed's three
    for (const FakeHttpRequest& request : requests)
        EXPECT_EQ(request.header("User-Agent"), "Parlenta/1.0 (Linux)") << request.path.toStdString();

    for (const char* path : {"/to-file", "/to-data", "/to-ftp"}) {
        SCOPED_TRACE(path);
        // The refusal has an error of its own, so it can be told apart from a failed connection.
        EXPECT_EQ(errorOf([&] { resolve(url(path).toString()); }), PodcastError::refusedRedirect());
    }
    EXPECT_EQ(PodcastError::refusedRedirect().description(), QStringLiteral("Netzwerkfehler: Weiterleitung abgelehnt"));
    const std::optional<PodcastError> loop = errorOf([&] { resolve(url("/loop").toString()); });
    ASSERT_TRUE(loop);
    EXPECT_EQ(loop->kind(), PodcastError::Kind::Network);
    // The wording is left open, but there has to be one to show to the user.
    EXPECT_FALSE(loop->message().isEmpty());
    // One request and ten redirects at most. A lower limit would pass too; a loop that runs on
    // would not.
    EXPECT_LE(server.requestCount("/loop"), 11);
}

TEST_F(Resolve, ASilentServerAndOneThatIsGoneAreNetworkErrors)
{
    // Keeps the wait for the silent server short. It is set before resolve builds its session from
    // config.
    config.requestTimeoutMs = 300;
    server.route("/silent", FakeHttpResponse::noAnswer());
    const std::optional<PodcastError> silent = errorOf([&] { resolve(url("/silent").toString()); });
    EXPECT_EQ(silent, PodcastError::network(QStringLiteral("Zeitüberschreitung")));

    // Port 1 on the loopback address normally has no listener, so the connection is refused at
    // once and no time-out is involved. The reason is worded outside this test, which is why only
    // the prefix is compared below.
    const QString nobody = QStringLiteral("http://127.0.0.1:1/folge.mp3");
    const std::optional<PodcastError> refused = errorOf([&] { resolve(nobody); });
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->kind(), PodcastError::Kind::Network);
    EXPECT_TRUE(refused->description().startsWith(QStringLiteral("Netzwerkfehler: ")))
        << refused->description().toStdString();
}

// A server that sends a byte now and then is never silent for the idle
// time-out; the deadline from the settings ends every request of a link.
TEST_F(Resolve, ATrickleEndsAtTheRequestDeadlineOfTheSettings)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QSettings settings(dir.filePath(QStringLiteral("links.ini")), QSettings::IniFormat);
    settings.setValue(LinkConfig::requestDeadlineKey(), 500);
    settings.sync();
    // The configuration comes through the settings instead of a field set by hand, so the whole
    // way from the key to the request is covered.
    LinkConfig limited = LinkConfig::fromSettings(settings);
    // Keeps the lookup host of the fixture, which fromSettings would replace with the public
    // default.
    limited.lookupHost = config.lookupHost;
    ASSERT_EQ(limited.requestDeadlineMs, 500);
    // The idle time-out has to be longer than the deadline; otherwise the same error text could
    // come from either and the test would prove nothing.
    ASSERT_GT(limited.requestTimeoutMs, 500);
    // One byte every 50 ms: about ten bytes have arrived when the 500 ms are over, so the deadline
    // strikes during the probe.
    server.route("/trickle", FakeHttpResponse::ok(kFeed, "application/rss+xml").inPieces(1, 50));
    server.route("/trickle.mp3", FakeHttpResponse::ok(QByteArray(6000, 'a'), "audio/mpeg").inPieces(1, 50));

    for (const char* path : {"/trickle", "/trickle.mp3"}) {
        SCOPED_TRACE(path);
        // Built from limited and not from the fixture's config, which is why the resolve() helper
        // of the class is not used here.
        LinkSession session(limited);
        QElapsedTimer clock;
        clock.start();
        const std::optional<PodcastError> error
            = errorOf([&] { PodcastResolver::resolve(url(path).toString(), session); });
        EXPECT_EQ(error, PodcastError::network(QStringLiteral("Zeitüberschreitung")));
        // Together with the error text this shows that the deadline ended the request: the idle
        // time-out could not have struck before this much time had passed.
        EXPECT_LT(clock.elapsed(), limited.requestTimeoutMs); // not the length of the trickle (5 min)
    }
}

TEST(NiceName, TheFileNameWithoutExtensionElseTheHost)
{
    struct Case {
        const char* url;
        const char* title;
    };
    // The title is the last part of the path, without its final extension and with underscores
    // turned into blanks; a slash at the end is ignored and the query plays no part. One extension
    // is removed, not more: archiv.tar.gz becomes "archiv.tar". If nothing visible is left, as for
    // "/.mp3" or a name of underscores and a tab, the host takes its place. Escapes are decoded as
    // a whole or not at all, so "%FF" stays as written.
    const Case cases[] = {
        {"https://example.org/shows/Folge_12_final.mp3", "Folge 12 final"},
        {"https://example.org/%C3%9Cbung.mp3", "Übung"},
        {"https://example.org/a%20b.m4a?x=1", "a b"},
        {"https://example.org/kaputt%ZZ.mp3", "kaputt%ZZ"}, // an escape that does not decode stays
        {"https://example.org/%FF.mp3", "%FF"}, // not UTF-8
        {"https://example.org/_%09_.mp3", "example.org"}, // only blanks and tabs
        {"https://example.org/folge/", "folge"},
        {"https://example.org/.mp3", "example.org"},
        {"https://example.org", "example.org"},
        {"https://example.org/", "example.org"},
        {"https://example.org/archiv.tar.gz", "archiv.tar"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(PodcastResolver::niceName(QUrl(QString::fromUtf8(c.url))), QString::fromUtf8(c.title));
    }
    // An address with neither a file name nor a host, which leaves the fixed title as the last
    // resort.
    EXPECT_EQ(PodcastResolver::niceName(QUrl(QStringLiteral("file:"))), QStringLiteral("Podcast"));
}

// The loopback server speaks only http, so the https side of the hop rule is
// shown on the rule every hop passes.
TEST(LinkHops, OnlyAbsoluteWebLinksAndNeverFromHttpsToHttp)
{
    struct Case {
        const char* from;
        const char* to;
        bool followed;
    };
    // Moving up from http to https is allowed, even to another host. The way down is refused even
    // when host and path stay the same.
    const Case cases[] = {
        {"https://a.example/x", "https://b.example/y", true}, {"http://a.example/x", "https://b.example/y", true},
        {"https://a.example/x", "http://a.example/x", false}, {"https://a.example/x", "file:///etc/passwd", false},
        {"https://a.example/x", "http:relative", false}, // no host
        {"http://a.example/x", "javascript:alert(1)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        const QUrl from(QString::fromUtf8(c.from));
        // A target is resolved against the page it came from before it is judged. One with a
        // scheme of its own is not completed from there: "http:relative" does not inherit the host
        // a.example and is left without one.
        const QUrl to = from.resolved(QUrl(QString::fromUtf8(c.to)));
        // A hop has to pass both rules, so the table states their combined result and not which of
        // the two refused.
        EXPECT_EQ(HttpClient::redirectAllowed(from, to) && LinkSession::isWebLink(to), c.followed);
    }
}
