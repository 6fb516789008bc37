// The one HTTP client against the loopback server: every framing arrives
// whole, the cap holds at its byte and stops the reading near it, compressed
// bodies past it are too large, the deadline and the pace end a server that
// trickles, every redirect hop is checked before it is sent, a caller's abort
// is never taken for a time-out, and a large body held at once is written in
// slices.

#include "backgroundtask.h"
#include "fakehttpserver.h"
#include "httpclient.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <optional>

namespace {

using Cut = FakeHttpResponse::Cut;
using Failure = HttpOutcome::Failure;
using Framing = FakeHttpResponse::Framing;

QByteArray pattern(qsizetype size)
{
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char('a' + i % 26);
    return bytes;
}

// Starts the request and waits for its one outcome.
HttpOutcome fetch(HttpClient& http, const HttpRequest& request, int timeoutMs = 60000)
{
    std::optional<HttpOutcome> outcome;
    int reports = 0;
    http.start(request, {}, [&outcome, &reports](HttpOutcome ended) {
        ++reports;
        outcome = std::move(ended);
    });
    EXPECT_FALSE(outcome) << "reported before start() returned";
    EXPECT_TRUE(QTest::qWaitFor([&outcome] { return outcome.has_value(); }, timeoutMs));
    EXPECT_EQ(reports, 1);
    return outcome ? std::move(*outcome) : HttpOutcome{};
}

HttpRequest get(const QUrl& url)
{
    HttpRequest request;
    request.url = url;
    return request;
}

} // namespace

TEST(HttpClient, BodiesArriveWholeInEveryFramingAndTheCapHoldsAtItsByte)
{
    FakeHttpServer server;
    HttpClient http;
    const QByteArray body = pattern(300000);
    struct Case {
        const char* name;
        FakeHttpResponse response;
    };
    const Case cases[] = {
        {"content length", FakeHttpResponse::ok(body)},
        {"chunked", FakeHttpResponse::ok(body).framed(Framing::Chunked)},
        {"close delimited", FakeHttpResponse::ok(body).framed(Framing::CloseDelimited)},
        {"slow chunked", FakeHttpResponse::ok(body).framed(Framing::Chunked).inPieces(70000, 5)},
        {"gzipped", FakeHttpResponse::ok(body).gzipped()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.route("/file", c.response);
        HttpRequest request = get(server.url(QStringLiteral("/file")));
        request.maxBytes = body.size();
        const HttpOutcome whole = fetch(http, request);
        EXPECT_EQ(whole.failure, Failure::None) << whole.detail.toStdString();
        EXPECT_EQ(whole.status, 200);
        EXPECT_EQ(whole.body, body);
        EXPECT_EQ(whole.bodyBytes, body.size());

        request.maxBytes = body.size() - 1;
        const HttpOutcome past = fetch(http, request);
        EXPECT_EQ(past.failure, Failure::TooLarge);
        EXPECT_TRUE(past.body.isEmpty());
    }
}

TEST(HttpClient, ABodyPastTheCapStopsTheReadingNearIt)
{
    FakeHttpServer server;
    HttpClient http;
    // Sent as fast as the client reads, for as long as it reads.
    server.route("/endless", FakeHttpResponse::ok(pattern(64 * 1024)).repeatedEndlessly());
    HttpRequest request = get(server.url(QStringLiteral("/endless")));
    constexpr qint64 kCap = 8LL * 1024 * 1024;
    request.maxBytes = kCap;
    const HttpOutcome outcome = fetch(http, request);
    EXPECT_EQ(outcome.failure, Failure::TooLarge);
    // What the sockets and the network layer's bounded buffer hold beyond
    // the cap, far from the many times the cap an unbounded read takes in.
    EXPECT_LT(server.bodyBytesSent(), 2 * kCap) << server.bodyBytesSent();
}

TEST(HttpClient, ACompressedBodyThatInflatesPastTheCapIsTooLarge)
{
    FakeHttpServer server;
    HttpClient http;
    // 30 MiB that compress to some 30 KiB.
    server.route("/bomb", FakeHttpResponse::ok(QByteArray(30 * 1024 * 1024, 'x'), "application/rss+xml").gzipped());
    HttpRequest request = get(server.url(QStringLiteral("/bomb")));
    request.maxBytes = 10LL * 1024 * 1024;
    const HttpOutcome outcome = fetch(http, request);
    EXPECT_EQ(outcome.failure, Failure::TooLarge) << int(outcome.failure) << " " << outcome.detail.toStdString();
    EXPECT_TRUE(outcome.body.isEmpty());
}

TEST(HttpClient, TheDeadlineAndThePaceEndAServerThatTrickles)
{
    FakeHttpServer server;
    HttpClient http;
    // One byte every 50 ms: never idle long enough for the idle time-out.
    server.route("/trickle", FakeHttpResponse::ok(pattern(4096)).inPieces(1, 50));

    HttpRequest deadline = get(server.url(QStringLiteral("/trickle")));
    deadline.idleTimeoutMs = 5000;
    deadline.deadlineMs = 400;
    EXPECT_EQ(fetch(http, deadline).failure, Failure::Deadline);

    HttpRequest pace = get(server.url(QStringLiteral("/trickle")));
    pace.idleTimeoutMs = 5000;
    pace.minimumBytes = 1024;
    pace.paceWindowMs = 400;
    EXPECT_EQ(fetch(http, pace).failure, Failure::TooSlow);

    // A reply that comes fast enough passes both.
    server.route("/quick", FakeHttpResponse::ok(pattern(200000)).inPieces(20000, 20));
    HttpRequest quick = get(server.url(QStringLiteral("/quick")));
    quick.deadlineMs = 30000;
    quick.minimumBytes = 1024;
    quick.paceWindowMs = 400;
    const HttpOutcome whole = fetch(http, quick);
    EXPECT_EQ(whole.failure, Failure::None);
    EXPECT_EQ(whole.body, pattern(200000));
}

TEST(HttpClient, EveryRedirectHopIsCheckedBeforeItIsSent)
{
    FakeHttpServer server;
    HttpClient http;
    server.route("/file", FakeHttpResponse::ok("inhalt", "text/plain"));
    server.route("/one", FakeHttpResponse::redirect("/file", 301));
    server.route("/no-host", FakeHttpResponse::redirect("http:///etc/passwd"));
    server.route("/to-file", FakeHttpResponse::redirect("file:///etc/passwd"));
    server.route("/loop", FakeHttpResponse::redirect("/loop"));
    struct Case {
        const char* path;
        HttpRequest::Redirects redirects;
        Failure failure;
        int status;
        int requests; // to the path itself
    };
    const Case cases[] = {
        {"/one", HttpRequest::Redirects::Safe, Failure::None, 200, 1},
        {"/one", HttpRequest::Redirects::None, Failure::None, 301, 1},
        {"/no-host", HttpRequest::Redirects::Safe, Failure::RefusedRedirect, 302, 1},
        {"/to-file", HttpRequest::Redirects::Safe, Failure::RefusedRedirect, 302, 1},
        {"/loop", HttpRequest::Redirects::Safe, Failure::RefusedRedirect, 302, HttpClient::kMaxRedirects + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        server.clearRequests();
        HttpRequest request = get(server.url(QString::fromUtf8(c.path)));
        request.redirects = c.redirects;
        const HttpOutcome outcome = fetch(http, request);
        EXPECT_EQ(outcome.failure, c.failure);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(server.requestCount(c.path), c.requests);
        EXPECT_EQ(server.requests().size(), c.requests + (c.failure == Failure::None && c.status == 200 ? 1 : 0));
        for (const FakeHttpRequest& sent : server.requests())
            EXPECT_EQ(sent.header("User-Agent"), "Parlenta/1.0 (Linux)");
    }
    // An address without a host never goes out.
    EXPECT_EQ(fetch(http, get(QUrl(QStringLiteral("http:///etc/passwd")))).failure, Failure::Refused);
    EXPECT_EQ(fetch(http, get(QUrl(QStringLiteral("file:///etc/passwd")))).failure, Failure::Refused);
}

// The loopback host speaks only http, so the https side of the rule is shown
// on the rule itself.
TEST(HttpClient, RedirectsStayOnTheWebAndNeverLeaveHttps)
{
    struct Case {
        const char* from;
        const char* to;
        bool allowed;
    };
    const Case cases[] = {
        {"http://a.example/x", "http://b.example/y", true},
        {"http://a.example/x", "https://b.example/y", true},
        {"https://a.example/x", "https://b.example/y", true},
        {"https://a.example/x", "HTTPS://b.example/y", true},
        {"https://a.example/x", "http://b.example/y", false},
        {"HTTPS://a.example/x", "http://a.example/x", false},
        {"http://a.example/x", "file:///etc/passwd", false},
        {"https://a.example/x", "data:text/plain,x", false},
        {"http://a.example/x", "qrc:/x", false},
        {"http://a.example/x", "ftp://a.example/x", false},
        {"http://a.example/x", "http:///etc/passwd", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        EXPECT_EQ(HttpClient::redirectAllowed(QUrl(QString::fromUtf8(c.from)), QUrl(QString::fromUtf8(c.to))),
                  c.allowed);
    }
}

TEST(HttpClient, AnAbortIsCancelledNotATimeOutAndRemovesThePartialFile)
{
    FakeHttpServer server;
    HttpClient http;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    server.route("/slow", FakeHttpResponse::ok(pattern(100000)).inPieces(1000, 50));
    HttpRequest request = get(server.url(QStringLiteral("/slow")));
    request.idleTimeoutMs = 300;
    request.filePath = folder.filePath(QStringLiteral("partial"));

    std::optional<HttpOutcome> outcome;
    const HttpClient::Handle call
        = http.start(request, {}, [&outcome](HttpOutcome ended) { outcome = std::move(ended); });
    ASSERT_TRUE(QTest::qWaitFor([&server] { return server.bodyBytesSent() > 0; }, 30000));
    HttpClient::abort(call);
    ASSERT_TRUE(QTest::qWaitFor([&outcome] { return outcome.has_value(); }, 30000));
    EXPECT_EQ(outcome->failure, Failure::Cancelled);
    EXPECT_FALSE(QFileInfo::exists(request.filePath));

    // The blocking form, cancelled from another thread.
    TaskControl control;
    QThread* canceller = QThread::create([&control, &server] {
        while (server.bodyBytesSent() < 3000)
            QThread::msleep(1);
        control.cancel();
    });
    canceller->start();
    request.idleTimeoutMs = 30000;
    const HttpOutcome blocked = http.run(request, {}, &control);
    canceller->wait();
    delete canceller;
    EXPECT_EQ(blocked.failure, Failure::Cancelled);
    EXPECT_FALSE(QFileInfo::exists(request.filePath));

    // Silence is the time-out.
    server.route("/silent", FakeHttpResponse::noAnswer());
    HttpRequest silent = get(server.url(QStringLiteral("/silent")));
    silent.idleTimeoutMs = 300;
    EXPECT_EQ(fetch(http, silent).failure, Failure::IdleTimeout);
}

TEST(HttpClient, ADiscardedCallEndsItsTransfer)
{
    FakeHttpServer server(FakeHttpServer::Threading::OwnThread);
    HttpClient http;
    server.route("/trickle", FakeHttpResponse::ok(pattern(1000)).inPieces(100, 50).repeatedEndlessly());
    bool reported = false;
    const HttpClient::Handle call
        = http.start(get(server.url(QStringLiteral("/trickle"))), {}, [&reported](HttpOutcome) { reported = true; });
    ASSERT_TRUE(QTest::qWaitFor([&server] { return server.bodyBytesSent() > 0; }, 30000));
    HttpClient::discard(call);
    // The connection closes while the client lives on, and nothing is reported.
    EXPECT_TRUE(QTest::qWaitFor([&server] { return server.closedConnections() == 1; }, 30000));
    EXPECT_FALSE(reported);
}

TEST(HttpClient, AFileArrivesHeldAndABrokenOneIsGone)
{
    FakeHttpServer server;
    HttpClient http;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray body = pattern(500000);
    server.route("/whole", FakeHttpResponse::ok(body));
    server.route("/cut", FakeHttpResponse::ok(body).cutAfter(200000, Cut::Close));
    server.route("/missing", FakeHttpResponse::withStatus(404, body));

    HttpRequest request = get(server.url(QStringLiteral("/whole")));
    request.statuses = HttpRequest::Statuses::SuccessOnly;
    request.filePath = folder.filePath(QStringLiteral("whole"));
    HttpOutcome whole = fetch(http, request);
    EXPECT_EQ(whole.failure, Failure::None);
    EXPECT_TRUE(whole.held.valid());
    EXPECT_EQ(whole.filePath, request.filePath);
    QFile file(request.filePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), body);

    for (const char* path : {"/cut", "/missing"}) {
        SCOPED_TRACE(path);
        request.url = server.url(QString::fromUtf8(path));
        request.filePath = folder.filePath(QStringLiteral("broken"));
        const HttpOutcome broken = fetch(http, request);
        EXPECT_EQ(broken.failure, path == std::string("/cut") ? Failure::BrokenOff : Failure::Status);
        EXPECT_FALSE(QFileInfo::exists(request.filePath));
    }
}

// A large body that the network layer holds whole before any of it is taken
// (here: the server sent it all while the test's thread was not looking) is
// written a slice at a time across turns of the event loop: it arrives whole,
// in order, and an abort among the slices still ends the call as cancelled.
TEST(HttpClient, ALargeBodyHeldAtOnceIsWrittenWholeAndCanBeAbortedMidway)
{
    FakeHttpServer server(FakeHttpServer::Threading::OwnThread);
    HttpClient http;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray body = pattern(24 * 1024 * 1024 + 123);
    server.route("/large", FakeHttpResponse::ok(body));

    for (const bool abortMidway : {false, true}) {
        SCOPED_TRACE(abortMidway ? "aborted" : "whole");
        HttpRequest request = get(server.url(QStringLiteral("/large")));
        request.filePath = folder.filePath(abortMidway ? QStringLiteral("aborted") : QStringLiteral("whole"));
        const qint64 sentBefore = server.bodyBytesSent();
        const int askedBefore = server.requestCount("/large");
        std::optional<HttpOutcome> outcome;
        HttpClient::Handle call;
        call = http.start(
            request,
            [&](qint64 received, qint64) {
                if (abortMidway && received > 0)
                    HttpClient::abort(call);
            },
            [&outcome](HttpOutcome ended) { outcome = std::move(ended); });
        // The request goes out and the whole body comes back while this
        // thread takes nothing of it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestCount("/large") > askedBefore; }, 60000));
        QElapsedTimer waited;
        waited.start();
        while (server.bodyBytesSent() - sentBefore < body.size() && waited.elapsed() < 60000)
            QThread::msleep(1);
        ASSERT_TRUE(QTest::qWaitFor([&outcome] { return outcome.has_value(); }, 60000));
        if (abortMidway) {
            EXPECT_EQ(outcome->failure, Failure::Cancelled);
            EXPECT_FALSE(QFileInfo::exists(request.filePath));
            continue;
        }
        EXPECT_EQ(outcome->failure, Failure::None);
        EXPECT_EQ(outcome->bodyBytes, body.size());
        QFile file(request.filePath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll() == body);
    }
}
