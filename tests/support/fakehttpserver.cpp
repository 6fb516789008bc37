#include "fakehttpserver.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QHostAddress>
#include <QMutex>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>

#include <zlib.h>

#include <sys/ioctl.h>
#include <sys/socket.h>
#if defined(__linux__)
#include <linux/sockios.h>
#endif

// ---------------------------------------------------------------- records

QByteArray FakeHttpRequest::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

FakeHttpResponse FakeHttpResponse::ok(const QByteArray& body, const QByteArray& contentType)
{
    FakeHttpResponse response;
    response.body = body;
    response.headers.emplaceBack(QByteArray("Content-Type"), contentType);
    return response;
}

FakeHttpResponse FakeHttpResponse::withStatus(int status, const QByteArray& body)
{
    FakeHttpResponse response;
    response.status = status;
    response.body = body;
    response.headers.emplaceBack(QByteArray("Content-Type"), "text/plain; charset=utf-8");
    return response;
}

FakeHttpResponse FakeHttpResponse::redirect(const QByteArray& location, int status)
{
    FakeHttpResponse response;
    response.status = status;
    response.headers.emplaceBack(QByteArray("Location"), location);
    return response;
}

FakeHttpResponse FakeHttpResponse::noAnswer()
{
    FakeHttpResponse response;
    response.silent = true;
    return response;
}

FakeHttpResponse& FakeHttpResponse::header(const QByteArray& name, const QByteArray& value)
{
    headers.emplaceBack(name, value);
    return *this;
}

FakeHttpResponse& FakeHttpResponse::framed(Framing how)
{
    framing = how;
    return *this;
}

FakeHttpResponse& FakeHttpResponse::announcing(qint64 contentLength)
{
    announcedLength = contentLength;
    return *this;
}

FakeHttpResponse& FakeHttpResponse::cutAfter(qint64 bodyBytes, Cut how)
{
    cutAfterBytes = bodyBytes;
    cut = how;
    return *this;
}

FakeHttpResponse& FakeHttpResponse::inPieces(qint64 bytes, int intervalMs)
{
    pieceBytes = bytes;
    pieceIntervalMs = intervalMs;
    return *this;
}

FakeHttpResponse& FakeHttpResponse::repeatedEndlessly()
{
    endless = true;
    return *this;
}

FakeHttpResponse& FakeHttpResponse::gzipped()
{
    z_stream stream{};
    // 15 window bits + 16: a gzip header and trailer around the deflate data.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return *this;
    QByteArray compressed(qsizetype(deflateBound(&stream, uLong(body.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(body.data());
    stream.avail_in = uInt(body.size());
    stream.next_out = reinterpret_cast<Bytef*>(compressed.data());
    stream.avail_out = uInt(compressed.size());
    const int result = deflate(&stream, Z_FINISH);
    compressed.truncate(qsizetype(stream.total_out));
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        return *this;
    body = compressed;
    headers.emplaceBack(QByteArray("Content-Encoding"), QByteArray("gzip"));
    return *this;
}

// ---------------------------------------------------------------- shared state

struct FakeHttpServer::Shared {
    mutable QMutex lock;
    QHash<QByteArray, Handler> routes; // guarded by lock
    QList<FakeHttpRequest> requests; // guarded by lock
    std::atomic<qint64> bodyBytesSent{0};
    std::atomic<int> closedConnections{0};
    FakeHttpServer* owner = nullptr; // outlives every connection

    Handler handlerFor(const QByteArray& path) const
    {
        QMutexLocker guard(&lock);
        return routes.value(path);
    }
};

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 206:
        return "Partial Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// Bytes the kernel has not yet sent on this socket (0 where it cannot tell).
int unsentBytes(qintptr descriptor)
{
#if defined(__linux__)
    int pending = 0;
    if (::ioctl(int(descriptor), SIOCOUTQ, &pending) == 0)
        return pending;
#else
    Q_UNUSED(descriptor);
#endif
    return 0;
}

// One client connection: parses requests, sends responses one at a time.
class Connection : public QObject {
public:
    Connection(QTcpSocket* socket, std::shared_ptr<FakeHttpServer::Shared> shared, QObject* parent)
        : QObject(parent)
        , socket_(socket)
        , shared_(std::move(shared))
    {
        socket_->setParent(this);
        connect(socket_, &QTcpSocket::readyRead, this, &Connection::readRequests);
        connect(socket_, &QTcpSocket::disconnected, this, [this] {
            ++shared_->closedConnections;
            deleteLater();
        });
        pieceTimer_.setParent(this);
        connect(&pieceTimer_, &QTimer::timeout, this, &Connection::sendNextPiece);
        readRequests();
    }

private:
    void readRequests()
    {
        input_ += socket_->readAll();
        while (!busy_) {
            const qsizetype headEnd = input_.indexOf("\r\n\r\n");
            if (headEnd < 0)
                return;
            FakeHttpRequest request;
            qint64 contentLength = 0;
            const QList<QByteArray> lines = input_.left(headEnd).split('\n');
            const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
            request.method = requestLine.value(0);
            request.target = requestLine.value(1);
            const qsizetype question = request.target.indexOf('?');
            request.path = question < 0 ? request.target : request.target.left(question);
            request.query = question < 0 ? QByteArray() : request.target.mid(question + 1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines.at(i).trimmed();
                const qsizetype colon = line.indexOf(':');
                if (colon <= 0)
                    continue;
                const QByteArray name = line.left(colon).trimmed();
                const QByteArray value = line.mid(colon + 1).trimmed();
                request.headers.append({name, value});
                if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                    contentLength = value.toLongLong();
            }
            const qsizetype bodyStart = headEnd + 4;
            if (input_.size() - bodyStart < contentLength)
                return; // the body is still arriving
            request.body = input_.mid(bodyStart, contentLength);
            input_.remove(0, bodyStart + contentLength);
            serve(request);
        }
    }

    void serve(const FakeHttpRequest& request)
    {
        {
            QMutexLocker guard(&shared_->lock);
            shared_->requests.append(request);
        }
        FakeHttpServer* owner = shared_->owner;
        const QByteArray path = request.path;
        QMetaObject::invokeMethod(owner, [owner, path] { emit owner->requestReceived(path); });

        const FakeHttpServer::Handler handler = shared_->handlerFor(request.path);
        FakeHttpResponse response = handler ? handler(request) : FakeHttpResponse::withStatus(404, "not found");
        respond(response, request.method == "HEAD");
    }

    void respond(const FakeHttpResponse& response, bool headOnly)
    {
        busy_ = true;
        response_ = response;
        if (response.silent)
            return; // the connection stays open and busy until the client goes
        QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' '
            + (response.reason.isEmpty() ? reasonPhrase(response.status) : response.reason) + "\r\n";
        for (const auto& [name, value] : response.headers)
            head += name + ": " + value + "\r\n";
        const bool endless = response.endless && !headOnly && !response.body.isEmpty();
        switch (endless && response.framing == FakeHttpResponse::Framing::ContentLength && response.announcedLength < 0
                    ? FakeHttpResponse::Framing::CloseDelimited
                    : response.framing) {
        case FakeHttpResponse::Framing::ContentLength:
            head += "Content-Length: "
                + QByteArray::number(response.announcedLength >= 0 ? response.announcedLength : response.body.size())
                + "\r\n";
            break;
        case FakeHttpResponse::Framing::Chunked:
            head += "Transfer-Encoding: chunked\r\n";
            break;
        case FakeHttpResponse::Framing::CloseDelimited:
            head += "Connection: close\r\n";
            break;
        }
        head += "\r\n";
        socket_->write(head);
        if (endless) {
            connect(socket_, &QTcpSocket::bytesWritten, this, &Connection::sendMoreEndlessly);
            sendMoreEndlessly();
            return;
        }

        toSend_ = headOnly ? QByteArray() : response.body;
        if (response.cut != FakeHttpResponse::Cut::None)
            toSend_.truncate(qMin<qint64>(response.cutAfterBytes, toSend_.size()));
        sent_ = 0;
        if (response.pieceBytes > 0 && !toSend_.isEmpty()) {
            pieceTimer_.start(response.pieceIntervalMs);
            sendNextPiece();
        } else {
            writeBody(toSend_);
            sent_ = toSend_.size();
            endBody(headOnly);
        }
    }

    // Keeps a little queued, so the body goes out as fast as the client reads.
    void sendMoreEndlessly()
    {
        constexpr qint64 kQueued = 256 * 1024;
        while (socket_->state() == QAbstractSocket::ConnectedState && socket_->bytesToWrite() < kQueued)
            writeBody(response_.body);
    }

    void sendNextPiece()
    {
        const QByteArray piece = toSend_.mid(sent_, response_.pieceBytes);
        writeBody(piece);
        sent_ += piece.size();
        if (sent_ >= toSend_.size()) {
            pieceTimer_.stop();
            endBody(false);
        }
    }

    void writeBody(const QByteArray& data)
    {
        if (data.isEmpty())
            return;
        shared_->bodyBytesSent += data.size();
        if (response_.framing == FakeHttpResponse::Framing::Chunked)
            socket_->write(QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n");
        else
            socket_->write(data);
    }

    void endBody(bool headOnly)
    {
        switch (response_.cut) {
        case FakeHttpResponse::Cut::Reset:
            resetWhenSent();
            return;
        case FakeHttpResponse::Cut::Close:
            socket_->disconnectFromHost();
            return;
        case FakeHttpResponse::Cut::Stall:
            return;
        case FakeHttpResponse::Cut::None:
            break;
        }
        if (response_.framing == FakeHttpResponse::Framing::Chunked && !headOnly)
            socket_->write("0\r\n\r\n");
        if (response_.framing == FakeHttpResponse::Framing::CloseDelimited) {
            socket_->disconnectFromHost();
            return;
        }
        busy_ = false;
        toSend_.clear();
        QTimer::singleShot(0, this, &Connection::readRequests); // the next pipelined request
    }

    // A reset drops whatever is still queued, so it waits until the bytes
    // before the cut have left this host.
    void resetWhenSent()
    {
        const QDeadlineTimer deadline(5000);
        auto* poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, [this, poll, deadline] {
            socket_->flush();
            if ((socket_->bytesToWrite() > 0 || unsentBytes(socket_->socketDescriptor()) > 0) && !deadline.hasExpired())
                return;
            poll->stop();
            const linger immediately{1, 0};
            ::setsockopt(int(socket_->socketDescriptor()), SOL_SOCKET, SO_LINGER, &immediately, sizeof immediately);
            socket_->abort();
            deleteLater();
        });
        poll->start(2);
    }

    QTcpSocket* socket_;
    std::shared_ptr<FakeHttpServer::Shared> shared_;
    QByteArray input_;
    bool busy_ = false;
    FakeHttpResponse response_;
    QByteArray toSend_;
    qint64 sent_ = 0;
    QTimer pieceTimer_;
};

} // namespace

// ---------------------------------------------------------------- listener

class FakeHttpServer::Listener : public QObject {
public:
    explicit Listener(std::shared_ptr<Shared> shared)
        : shared_(std::move(shared))
    {
        server_.setParent(this);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection())
                new Connection(socket, shared_, this);
        });
    }

    quint16 listen() { return server_.listen(QHostAddress::LocalHost, 0) ? server_.serverPort() : 0; }

private:
    std::shared_ptr<Shared> shared_;
    QTcpServer server_;
};

// ---------------------------------------------------------------- server

FakeHttpServer::FakeHttpServer(Threading threading, QObject* parent)
    : QObject(parent)
    , shared_(std::make_shared<Shared>())
{
    shared_->owner = this;
    listener_ = new Listener(shared_);
    if (threading == Threading::OwnThread) {
        thread_ = new QThread;
        thread_->setObjectName(QStringLiteral("FakeHttpServer"));
        listener_->moveToThread(thread_);
        thread_->start();
        QMetaObject::invokeMethod(listener_, &Listener::listen, Qt::BlockingQueuedConnection, &port_);
    } else {
        port_ = listener_->listen();
    }
}

FakeHttpServer::~FakeHttpServer()
{
    if (thread_) {
        QMetaObject::invokeMethod(
            listener_, [this] { delete listener_; }, Qt::BlockingQueuedConnection);
        thread_->quit();
        thread_->wait();
        delete thread_;
    } else {
        delete listener_;
    }
}

FakeHttpServer::Handler FakeHttpServer::resource(const QByteArray& body, const QByteArray& contentType, Ranges ranges)
{
    return [body, contentType, ranges](const FakeHttpRequest& request) {
        const QByteArray range = request.header("Range").trimmed();
        if (ranges == Ranges::Ignored || !range.startsWith("bytes="))
            return FakeHttpResponse::ok(body, contentType);
        const QList<QByteArray> bounds = range.mid(6).split('-');
        bool firstOk = false;
        const qint64 first = bounds.value(0).toLongLong(&firstOk);
        bool lastOk = false;
        qint64 last = bounds.value(1).toLongLong(&lastOk);
        if (!lastOk || last >= body.size())
            last = body.size() - 1;
        if (!firstOk || first < 0 || first >= body.size() || last < first) {
            FakeHttpResponse refused = FakeHttpResponse::withStatus(416);
            refused.header("Content-Range", "bytes */" + QByteArray::number(body.size()));
            return refused;
        }
        FakeHttpResponse slice = FakeHttpResponse::ok(body.mid(first, last - first + 1), contentType);
        slice.status = 206;
        slice.header("Content-Range",
                     "bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) + '/'
                         + QByteArray::number(body.size()));
        return slice;
    };
}

QUrl FakeHttpServer::url(const QString& pathAndQuery) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port_) + pathAndQuery);
}

void FakeHttpServer::route(const QByteArray& path, const FakeHttpResponse& response)
{
    route(path, [response](const FakeHttpRequest&) { return response; });
}

void FakeHttpServer::route(const QByteArray& path, Handler handler)
{
    QMutexLocker guard(&shared_->lock);
    shared_->routes.insert(path, std::move(handler));
}

void FakeHttpServer::removeRoute(const QByteArray& path)
{
    QMutexLocker guard(&shared_->lock);
    shared_->routes.remove(path);
}

QList<FakeHttpRequest> FakeHttpServer::requests() const
{
    QMutexLocker guard(&shared_->lock);
    return shared_->requests;
}

int FakeHttpServer::requestCount(const QByteArray& path) const
{
    QMutexLocker guard(&shared_->lock);
    return int(std::count_if(shared_->requests.cbegin(), shared_->requests.cend(),
                             [&path](const FakeHttpRequest& request) { return request.path == path; }));
}

qint64 FakeHttpServer::bodyBytesSent() const
{
    return shared_->bodyBytesSent.load();
}

int FakeHttpServer::closedConnections() const
{
    return shared_->closedConnections.load();
}

void FakeHttpServer::clearRequests()
{
    QMutexLocker guard(&shared_->lock);
    shared_->requests.clear();
}
