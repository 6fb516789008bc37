// The fake HTTP server the download suites rely on: each way of framing or
// breaking a body reaches a real client as intended.

#include "fakehttpserver.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QTest>

#include <memory>

namespace {

using Cut = FakeHttpResponse::Cut;
using Framing = FakeHttpResponse::Framing;

struct Outcome {
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QByteArray body;
};

Outcome fetch(QNetworkAccessManager& network, QNetworkRequest request, const QByteArray& postBody = {})
{
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    std::unique_ptr<QNetworkReply> reply(postBody.isNull() ? network.get(request) : network.post(request, postBody));
    Outcome outcome;
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(),
                     [&outcome, r = reply.get()] { outcome.body += r->readAll(); });
    EXPECT_TRUE(QTest::qWaitFor([&reply] { return reply->isFinished(); }, 60000));
    outcome.body += reply->readAll();
    outcome.error = reply->error();
    outcome.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return outcome;
}

QByteArray pattern(qsizetype size)
{
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char('a' + i % 26);
    return bytes;
}

} // namespace

TEST(FakeHttpServer, BodiesArriveWholeInEveryFraming)
{
    FakeHttpServer server;
    ASSERT_TRUE(server.isListening());
    QNetworkAccessManager network;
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
        {"slow with length", FakeHttpResponse::ok(body).inPieces(100000, 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.route("/file", c.response);
        const Outcome outcome = fetch(network, QNetworkRequest(server.url(QStringLiteral("/file"))));
        EXPECT_EQ(outcome.error, QNetworkReply::NoError);
        EXPECT_EQ(outcome.status, 200);
        EXPECT_EQ(outcome.body, body);
    }

    // Redirects, unknown paths and status codes.
    server.route("/old", FakeHttpResponse::redirect("/file", 301));
    const Outcome moved = fetch(network, QNetworkRequest(server.url(QStringLiteral("/old"))));
    EXPECT_EQ(moved.body, body);
    const Outcome missing = fetch(network, QNetworkRequest(server.url(QStringLiteral("/nowhere"))));
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.error, QNetworkReply::ContentNotFoundError);
}

TEST(FakeHttpServer, CutBodiesFailAtTheClient)
{
    FakeHttpServer server;
    QNetworkAccessManager network;
    const QByteArray body = pattern(500000);
    struct Case {
        const char* name;
        FakeHttpResponse response;
        qsizetype delivered; // body bytes the client must have seen
    };
    const Case cases[] = {
        {"reset", FakeHttpResponse::ok(body).cutAfter(200000, Cut::Reset), 200000},
        {"close short of the length", FakeHttpResponse::ok(body).cutAfter(200000, Cut::Close), 200000},
        {"announced more than sent",
         FakeHttpResponse::ok(body).announcing(body.size() + 1).cutAfter(body.size(), Cut::Close), body.size()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.route("/file", c.response);
        const Outcome outcome = fetch(network, QNetworkRequest(server.url(QStringLiteral("/file"))));
        EXPECT_NE(outcome.error, QNetworkReply::NoError);
        EXPECT_TRUE(body.startsWith(outcome.body));
        EXPECT_LE(outcome.body.size(), c.delivered);
    }
}

TEST(FakeHttpServer, RecordsRequestsAndAnswersFromHandlers)
{
    FakeHttpServer server;
    QNetworkAccessManager network;
    server.route("/v1/messages", [](const FakeHttpRequest& request) {
        return FakeHttpResponse::ok("echo:" + request.body, "text/plain");
    });
    QNetworkRequest request(server.url(QStringLiteral("/v1/messages?beta=1")));
    request.setRawHeader("X-Api-Key", "secret");
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    const Outcome outcome = fetch(network, request, "{\"text\":\"Hallo\"}");
    EXPECT_EQ(outcome.body, "echo:{\"text\":\"Hallo\"}");

    ASSERT_EQ(server.requests().size(), 1);
    const FakeHttpRequest recorded = server.requests().first();
    EXPECT_EQ(recorded.method, "POST");
    EXPECT_EQ(recorded.target, "/v1/messages?beta=1");
    EXPECT_EQ(recorded.path, "/v1/messages");
    EXPECT_EQ(recorded.query, "beta=1");
    EXPECT_EQ(recorded.header("x-api-key"), "secret");
    EXPECT_EQ(recorded.body, "{\"text\":\"Hallo\"}");
    EXPECT_EQ(server.requestCount("/v1/messages"), 1);
}

TEST(FakeHttpServer, OwnThreadServesAClientThatBlocksTheTestThread)
{
    FakeHttpServer server(FakeHttpServer::Threading::OwnThread);
    ASSERT_TRUE(server.isListening());
    server.route("/ping", FakeHttpResponse::ok("pong", "text/plain").framed(Framing::CloseDelimited));

    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(socket.waitForConnected(30000));
    socket.write("GET /ping HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray reply;
    while (socket.waitForReadyRead(30000))
        reply += socket.readAll();
    reply += socket.readAll();
    EXPECT_TRUE(reply.startsWith("HTTP/1.1 200 OK\r\n"));
    EXPECT_TRUE(reply.endsWith("\r\n\r\npong"));
    EXPECT_EQ(server.requestCount("/ping"), 1);
}
