#pragma once
// A small HTTP/1.1 server on 127.0.0.1 (port chosen by the system) for tests
// that talk to web services: model host, AI services, feeds, media.
//
// Routes map a path (without query) to a fixed response or to a handler; any
// other path gets 404. Responses can be framed by Content-Length, chunked, or
// delimited by closing the connection; the body can be sent slowly in pieces on
// a timer, and cut off after a number of body bytes by a connection reset, a
// clean close or a stall; or nothing is sent at all, not even the head; or the
// body is sent again and again without end, as fast as the client reads it,
// until the client goes; or it goes out gzip-compressed. The bytes of bodies
// handed to the sockets are counted. A resource handler serves a file and honours or
// ignores a Range request, as servers do. Every
// request is recorded (method, target, headers, body) once it has arrived in
// full. Request bodies must carry Content-Length; keep-alive and pipelined
// requests on one connection are served in order.
//
// Threading: with Threading::CallerThread (the default) the server runs on the
// thread that creates it and needs that thread's event loop (QSignalSpy::wait,
// QTRY_*); use it when the client under test is asynchronous on the same
// thread. With Threading::OwnThread it runs on a thread of its own, so a client
// that blocks the test's thread (a synchronous call, a worker waiting for its
// reply) is still served. Routes, requests() and the other public calls may be
// used from any thread in both modes; handlers run on the server's thread;
// requestReceived is delivered on the creating thread.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <utility>

class QThread;

using FakeHttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

struct FakeHttpRequest {
    QByteArray method;
    QByteArray target; // as sent: path and query
    QByteArray path; // target without its query
    QByteArray query; // after '?', without it
    FakeHttpHeaders headers;
    QByteArray body;

    // The first header of that name (case-insensitive), else empty.
    QByteArray header(const QByteArray& name) const;
};

struct FakeHttpResponse {
    enum class Framing { ContentLength, Chunked, CloseDelimited };
    enum class Cut {
        None,
        Reset, // all bytes before the cut reach the client, then a TCP reset
        Close, // a clean close (FIN)
        Stall, // nothing more is sent; the connection stays open
    };

    int status = 200;
    QByteArray reason; // empty: the usual phrase for the status
    FakeHttpHeaders headers;
    QByteArray body;
    Framing framing = Framing::ContentLength;
    qint64 announcedLength = -1; // Content-Length sent in place of body.size()
    Cut cut = Cut::None;
    qint64 cutAfterBytes = 0; // body bytes sent before the cut
    qint64 pieceBytes = 0; // > 0: the body goes out in pieces of this size ...
    int pieceIntervalMs = 0; // ... one per interval
    bool silent = false; // nothing is sent; the connection stays open
    bool endless = false; // the body repeats until the client goes (no length unless announced)

    static FakeHttpResponse ok(const QByteArray& body, const QByteArray& contentType = "application/octet-stream");
    static FakeHttpResponse withStatus(int status, const QByteArray& body = {});
    static FakeHttpResponse redirect(const QByteArray& location, int status = 302);
    // A server that takes the request and never answers.
    static FakeHttpResponse noAnswer();

    FakeHttpResponse& header(const QByteArray& name, const QByteArray& value);
    FakeHttpResponse& framed(Framing how);
    FakeHttpResponse& announcing(qint64 contentLength);
    FakeHttpResponse& cutAfter(qint64 bodyBytes, Cut how);
    FakeHttpResponse& inPieces(qint64 bytes, int intervalMs);
    FakeHttpResponse& repeatedEndlessly();
    // Replaces the body by its gzip compression and says so (Content-Encoding: gzip).
    FakeHttpResponse& gzipped();
};

class FakeHttpServer : public QObject {
    Q_OBJECT

public:
    enum class Threading { CallerThread, OwnThread };
    enum class Ranges { Honoured, Ignored };
    using Handler = std::function<FakeHttpResponse(const FakeHttpRequest&)>;

    // Serves body with the content type. With Ranges::Honoured a request with
    // "Range: bytes=<first>-[<last>]" gets 206 and that slice (with
    // Content-Range); with Ranges::Ignored every request gets 200 and all of it.
    static Handler resource(const QByteArray& body, const QByteArray& contentType, Ranges ranges);

    explicit FakeHttpServer(Threading threading = Threading::CallerThread, QObject* parent = nullptr);
    ~FakeHttpServer() override;

    quint16 port() const { return port_; }
    bool isListening() const { return port_ != 0; }
    // "http://127.0.0.1:<port>" followed by pathAndQuery (which starts with '/').
    QUrl url(const QString& pathAndQuery) const;

    void route(const QByteArray& path, const FakeHttpResponse& response);
    void route(const QByteArray& path, Handler handler);
    void removeRoute(const QByteArray& path);

    QList<FakeHttpRequest> requests() const;
    // Body bytes handed to the sockets so far, over every connection.
    qint64 bodyBytesSent() const;
    // Connections that the other side has closed so far.
    int closedConnections() const;
    int requestCount(const QByteArray& path) const;
    void clearRequests();

    struct Shared; // internal: the state the server's connections share

signals:
    void requestReceived(const QByteArray& path);

private:
    class Listener;

    std::shared_ptr<Shared> shared_;
    Listener* listener_ = nullptr;
    QThread* thread_ = nullptr;
    quint16 port_ = 0;
};
