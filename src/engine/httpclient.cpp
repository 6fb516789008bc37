#include "httpclient.h"

#include "backgroundtask.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <optional>

namespace {

// What Qt may hold of a body before it is taken; the network layer stops
// reading from the socket while this much waits.
constexpr qint64 kReadBufferBytes = 256 * 1024;
// How much of a body for a file is written in one turn of the event loop. The
// network layer may hold tens of megabytes at once (on loopback); they are
// written a slice at a time so that the thread stays responsive.
constexpr qint64 kFileSliceBytes = 4 * 1024 * 1024;
// How many looks one pace window is split into.
constexpr int kPaceLooks = 4;

int statusOf(const QNetworkReply* reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

bool isSuccess(int status)
{
    return status >= 200 && status <= 299;
}

bool isRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Whether the reply's error only restates its HTTP status (a 400, a 404, a
// 500): the server answered, and the status decides.
bool onlyTheStatus(const QNetworkReply* reply)
{
    const int status = statusOf(reply);
    return status != 0 && !isSuccess(status);
}

bool isCompressed(const QNetworkReply* reply)
{
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    return !encoding.isEmpty() && encoding != "identity";
}

} // namespace

// ---------------------------------------------------------------- one call

class HttpClient::Call : public std::enable_shared_from_this<Call> {
public:
    Call(QNetworkAccessManager& network, const HttpRequest& request, Progress progress, Done done)
        : network_(network)
        , request_(request)
        , progress_(std::move(progress))
        , done_(std::move(done))
    {
        if (request_.userAgent.isEmpty())
            request_.userAgent = userAgent();
    }

    void begin()
    {
        std::optional<HttpOutcome::Failure> refused;
        if (!isWebLink(request_.url)) {
            refused = HttpOutcome::Failure::Refused;
        } else if (!request_.filePath.isEmpty()) {
            if (const FileOps::Result created = FileOps::createHeld(request_.filePath, false, held_); !created.ok()) {
                refused = HttpOutcome::Failure::Disk;
                detail_ = created.error;
            } else {
                created_ = true;
            }
        }
        hop_ = request_.url;
        if (refused) {
            failure_ = refused;
            // Reported on a later turn of the event loop, like every other end.
            QTimer::singleShot(0, &network_, [self = shared_from_this()] { self->end(nullptr); });
            return;
        }
        idle_.setSingleShot(true);
        QObject::connect(&idle_, &QTimer::timeout, &network_, [this] { fail(HttpOutcome::Failure::IdleTimeout); });
        if (request_.deadlineMs > 0) {
            deadline_.setSingleShot(true);
            QObject::connect(&deadline_, &QTimer::timeout, &network_, [this] { fail(HttpOutcome::Failure::Deadline); });
            deadline_.start(request_.deadlineMs);
        }
        if (request_.minimumBytes > 0 && request_.paceWindowMs > 0) {
            QObject::connect(&pace_, &QTimer::timeout, &network_, [this] { checkPace(); });
            pace_.start(qMax(1, request_.paceWindowMs / kPaceLooks));
        }
        send(hop_);
    }

    void abort() { fail(HttpOutcome::Failure::Cancelled); }

    void discard()
    {
        done_ = {};
        progress_ = {};
        if (reply_) {
            // Only our own connections go (they all use the reply as their
            // context): Qt's own, which end the transfer when the reply is
            // deleted, stay.
            QObject::disconnect(reply_, nullptr, reply_, nullptr);
            delete reply_;
        }
        if (!ended_) {
            failure_ = HttpOutcome::Failure::Cancelled;
            end(nullptr);
        }
    }

private:
    void send(const QUrl& url)
    {
        QNetworkRequest request(url);
        // Redirects are followed here, one request per hop, each checked: Qt
        // 6.4's own following of a chain sends hops twice and can end on a
        // wrong status, and it would carry headers to any host.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        request.setTransferTimeout(0); // the time-outs are ours
        if (request_.maxBytes >= 0) {
            // Past the cap a body is refused anyway; the guard then only makes
            // sure the network layer does not inflate far beyond it.
            request.setDecompressedSafetyCheckThreshold(qMax<qint64>(request_.maxBytes, 1));
        }
        request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromLatin1(request_.userAgent));
        if (!request_.filePath.isEmpty()) {
            // The body as sent, so that Content-Length counts the bytes written.
            request.setRawHeader("Accept-Encoding", "identity");
        }
        for (const auto& [name, value] : request_.headers)
            request.setRawHeader(name, value);

        if (request_.method == "GET")
            reply_ = network_.get(request);
        else if (request_.method == "POST")
            reply_ = network_.post(request, request_.body);
        else
            reply_ = network_.sendCustomRequest(request, request_.method, request_.body);
        hop_ = url;
        redirect_ = false;
        // A body for memory waits in a bounded buffer, so that the network
        // layer stops reading while it is not taken (past the cap, until the
        // abort). A file takes every piece at once; there Qt 6.4 would lose
        // a close at the end of a limited buffer.
        if (request_.filePath.isEmpty())
            reply_->setReadBufferSize(kReadBufferBytes);
        idle_.start(request_.idleTimeoutMs);

        QNetworkReply* reply = reply_;
        const std::shared_ptr<Call> self = shared_from_this();
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [self, reply] { self->head(reply); });
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [self, reply] { self->take(reply); });
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [self, reply](qint64 received, qint64 total) {
            self->idle_.start(self->request_.idleTimeoutMs);
            if (!self->failure_ && !self->redirect_ && self->progress_ && !self->headDone_)
                self->progress_(received, reply->header(QNetworkRequest::ContentLengthHeader).isValid() ? total : -1);
        });
        QObject::connect(reply, &QNetworkReply::uploadProgress, reply,
                         [self] { self->idle_.start(self->request_.idleTimeoutMs); });
        QObject::connect(reply, &QNetworkReply::finished, reply, [self, reply] { self->finish(reply); });
    }

    void head(QNetworkReply* reply)
    {
        if (failure_ || reply != reply_)
            return;
        idle_.start(request_.idleTimeoutMs);
        const int status = statusOf(reply);
        if (request_.redirects == HttpRequest::Redirects::Safe && isRedirectStatus(status)
            && reply->hasRawHeader("Location")) {
            redirect_ = true;
            return;
        }
        if (request_.statuses == HttpRequest::Statuses::SuccessOnly && status != 0 && !isSuccess(status)) {
            fail(HttpOutcome::Failure::Status);
            return;
        }
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (request_.maxBytes >= 0 && request_.headBytes < 0 && length.isValid() && !isCompressed(reply)
            && length.toLongLong() > request_.maxBytes)
            fail(HttpOutcome::Failure::TooLarge);
    }

    // Takes what the reply holds, within the cap; the rest stays with the
    // reply, whose bounded buffer then stops the network layer.
    void take(QNetworkReply* reply)
    {
        if (ended_ || reply != reply_)
            return;
        idle_.start(request_.idleTimeoutMs);
        if (redirect_) {
            reply->readAll(); // the body of a redirect is not the file
            return;
        }
        if (failure_ || headDone_)
            return;
        const int status = statusOf(reply);
        if (request_.statuses == HttpRequest::Statuses::SuccessOnly && status != 0 && !isSuccess(status)) {
            fail(HttpOutcome::Failure::Status);
            return;
        }
        qint64 room = reply->bytesAvailable();
        if (!request_.filePath.isEmpty())
            room = qMin(room, kFileSliceBytes);
        if (request_.headBytes >= 0)
            room = qMin(room, request_.headBytes - bytes_);
        if (request_.maxBytes >= 0)
            room = qMin(room, request_.maxBytes + 1 - bytes_);
        if (room > 0) {
            const QByteArray data = reply->read(room);
            if (!request_.filePath.isEmpty()) {
                if (const FileOps::Result written = FileOps::writeAll(held_.get(), data); !written.ok()) {
                    detail_ = written.error;
                    fail(HttpOutcome::Failure::Disk);
                    return;
                }
            } else {
                body_ += data;
            }
            bytes_ += data.size();
        }
        if (request_.maxBytes >= 0 && bytes_ > request_.maxBytes) {
            body_.clear();
            fail(HttpOutcome::Failure::TooLarge);
        } else if (request_.headBytes >= 0 && bytes_ >= request_.headBytes) {
            headDone_ = true;
            abortSoon(reply);
        } else if (reply->bytesAvailable() > 0 && !takeScheduled_) {
            // The rest of what is held on a later turn, and the end of a
            // reply that finished meanwhile after it.
            takeScheduled_ = true;
            QTimer::singleShot(0, reply, [self = shared_from_this(), reply] {
                self->takeScheduled_ = false;
                self->take(reply);
                if (self->finishWaiting_)
                    self->finish(reply);
            });
        }
    }

    void finish(QNetworkReply* reply)
    {
        if (ended_ || reply != reply_) {
            reply->deleteLater();
            return;
        }
        if (!failure_ && !redirect_ && !headDone_) {
            take(reply); // what is still buffered
            if (!failure_ && !headDone_ && reply->bytesAvailable() > 0) {
                finishWaiting_ = true; // again once the rest is taken
                return;
            }
        }
        finishWaiting_ = false;
        reply->deleteLater();
        if (!failure_ && redirect_) {
            reply_ = nullptr;
            follow(reply);
            return;
        }
        if (!failure_ && !headDone_)
            judge(reply);
        reply_ = nullptr;
        end(reply);
    }

    void follow(QNetworkReply* reply)
    {
        const QUrl target = hop_.resolved(QUrl::fromEncoded(reply->rawHeader("Location")));
        if (++redirects_ > kMaxRedirects || !redirectAllowed(hop_, target)) {
            failure_ = HttpOutcome::Failure::RefusedRedirect;
            end(reply);
            return;
        }
        send(target);
    }

    // Why a reply that ended by itself failed, if it did.
    void judge(QNetworkReply* reply)
    {
        const int status = statusOf(reply);
        if (status == 0) {
            failure_ = HttpOutcome::Failure::NoConnection;
            detail_ = reply->errorString();
            return;
        }
        if (reply->error() != QNetworkReply::NoError && !onlyTheStatus(reply)) {
            // A compressed body that the network layer's guard stopped
            // inflated far past what any cap allows.
            const bool guard
                = reply->error() == QNetworkReply::UnknownContentError && isCompressed(reply) && request_.maxBytes >= 0;
            failure_ = guard ? HttpOutcome::Failure::TooLarge : HttpOutcome::Failure::BrokenOff;
            detail_ = reply->errorString();
            return;
        }
        if (request_.statuses == HttpRequest::Statuses::SuccessOnly && !isSuccess(status)) {
            failure_ = HttpOutcome::Failure::Status;
            return;
        }
        // A body cut short by a closed connection must not pass as whole.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && !isCompressed(reply) && length.toLongLong() != bytes_ && isSuccess(status)) {
            failure_ = HttpOutcome::Failure::BrokenOff;
            return;
        }
        if (held_.valid()) {
            if (const FileOps::Result synced = FileOps::syncFile(held_.get()); !synced.ok()) {
                detail_ = synced.error;
                failure_ = HttpOutcome::Failure::Disk;
            }
        }
    }

    void checkPace()
    {
        samples_.push_back(bytes_);
        if (samples_.size() <= size_t(kPaceLooks))
            return; // not yet a whole window
        samples_.pop_front();
        if (bytes_ - samples_.front() < request_.minimumBytes)
            fail(HttpOutcome::Failure::TooSlow);
    }

    static void abortSoon(QNetworkReply* reply)
    {
        // Aborting from inside the network layer's own signal confuses it;
        // the transfer stops on the next turn of the event loop.
        QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
    }

    void fail(HttpOutcome::Failure failure)
    {
        if (failure_ || ended_)
            return;
        failure_ = failure;
        stopTimers();
        if (reply_)
            abortSoon(reply_);
    }

    void stopTimers()
    {
        idle_.stop();
        deadline_.stop();
        pace_.stop();
    }

    void end(QNetworkReply* reply)
    {
        if (ended_)
            return;
        ended_ = true;
        stopTimers();
        HttpOutcome outcome;
        outcome.failure = failure_.value_or(HttpOutcome::Failure::None);
        outcome.url = hop_;
        outcome.detail = detail_;
        outcome.bodyBytes = bytes_;
        if (reply) {
            outcome.status = statusOf(reply);
            outcome.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
            outcome.contentDisposition = reply->rawHeader("Content-Disposition");
        }
        if (outcome.ok()) {
            outcome.body = std::move(body_);
            outcome.held = std::move(held_);
            if (created_)
                outcome.filePath = request_.filePath;
        } else if (created_) {
            // Removed while still held, then let go.
            QFile::remove(request_.filePath);
            held_.reset();
        }
        if (done_) {
            const Done done = std::move(done_);
            done_ = {};
            done(std::move(outcome));
        }
    }

    QNetworkAccessManager& network_;
    HttpRequest request_;
    Progress progress_;
    Done done_;
    QPointer<QNetworkReply> reply_; // the hop under way
    QUrl hop_;
    int redirects_ = 0;
    bool redirect_ = false; // the reply under way is a redirect to follow
    bool headDone_ = false; // headBytes taken; the reply was ended on purpose
    bool created_ = false;
    bool ended_ = false;
    bool takeScheduled_ = false; // a take of what is still held waits for its turn
    bool finishWaiting_ = false; // the reply finished while some of it was held
    std::optional<HttpOutcome::Failure> failure_; // decided before the reply ended
    QString detail_;
    QByteArray body_;
    qint64 bytes_ = 0;
    FileOps::UniqueFd held_;
    QTimer idle_;
    QTimer deadline_;
    QTimer pace_;
    std::deque<qint64> samples_; // bytes taken at each look of the last window
};

// ---------------------------------------------------------------- client

QString HttpOutcome::mediaType() const
{
    return contentType.section(u';', 0, 0).trimmed().toLower();
}

HttpClient::HttpClient()
    : network_(std::make_unique<QNetworkAccessManager>())
    , calls_(std::make_shared<QList<std::weak_ptr<Call>>>())
{
}

HttpClient::~HttpClient()
{
    const QList<std::weak_ptr<Call>> calls = *calls_;
    for (const std::weak_ptr<Call>& call : calls)
        discard(call);
}

HttpClient::Handle HttpClient::start(const HttpRequest& request, Progress progress, Done done)
{
    // The list forgets ended calls as the next one reports.
    auto report
        = [calls = std::weak_ptr<QList<std::weak_ptr<Call>>>(calls_), done = std::move(done)](HttpOutcome outcome) {
              if (const auto list = calls.lock())
                  list->removeIf([](const std::weak_ptr<Call>& entry) { return entry.expired(); });
              if (done)
                  done(std::move(outcome));
          };
    auto call = std::make_shared<Call>(*network_, request, std::move(progress), std::move(report));
    calls_->append(call);
    call->begin();
    return call;
}

void HttpClient::abort(const Handle& call)
{
    if (const std::shared_ptr<Call> running = call.lock())
        running->abort();
}

void HttpClient::discard(const Handle& call)
{
    if (const std::shared_ptr<Call> running = call.lock())
        running->discard();
}

HttpOutcome HttpClient::run(const HttpRequest& request, const Progress& progress, TaskControl* control)
{
    std::optional<HttpOutcome> outcome;
    QEventLoop loop;
    if (control && control->isCancelled()) {
        HttpOutcome cancelled;
        cancelled.failure = HttpOutcome::Failure::Cancelled;
        cancelled.url = request.url;
        return cancelled;
    }
    const Handle call = start(request, progress, [&outcome, &loop](HttpOutcome ended) {
        outcome = std::move(ended);
        loop.quit();
    });
    QNetworkAccessManager* network = network_.get();
    std::optional<TaskControl::Hook> hook;
    if (control) {
        // Runs on the cancelling thread; the abort itself on this one.
        hook.emplace(control->onCancel([network, call] {
            QMetaObject::invokeMethod(
                network, [call] { abort(call); }, Qt::QueuedConnection);
        }));
    }
    if (!outcome)
        loop.exec();
    return std::move(*outcome);
}

void HttpClient::abortAll()
{
    QMetaObject::invokeMethod(
        network_.get(),
        [calls = std::weak_ptr<QList<std::weak_ptr<Call>>>(calls_)] {
            const auto list = calls.lock();
            if (!list)
                return;
            const QList<std::weak_ptr<Call>> running = *list;
            for (const std::weak_ptr<Call>& call : running)
                abort(call);
        },
        Qt::QueuedConnection);
}

QByteArray HttpClient::userAgent()
{
#if defined(Q_OS_MACOS)
    return QByteArrayLiteral("Parlenta/1.0 (macOS)");
#elif defined(Q_OS_WIN)
    return QByteArrayLiteral("Parlenta/1.0 (Windows)");
#else
    return QByteArrayLiteral("Parlenta/1.0 (Linux)");
#endif
}

bool HttpClient::isWebLink(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.isRelative() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

bool HttpClient::redirectAllowed(const QUrl& from, const QUrl& to)
{
    const bool downgrade = from.scheme().compare(u"https", Qt::CaseInsensitive) == 0
        && to.scheme().compare(u"https", Qt::CaseInsensitive) != 0;
    return isWebLink(to) && !downgrade;
}
