#include "linksession.h"

#include "localized.h"
#include "podcasterror.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <optional>

namespace {

int statusOf(const QNetworkReply* reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

bool isSuccess(int status)
{
    return status >= 200 && status <= 299;
}

// Whether the reply's error only restates its HTTP status (a 404, a 500):
// the server answered, and the caller judges the status itself.
bool onlyTheStatus(const QNetworkReply* reply)
{
    const int error = reply->error();
    const bool contentOrServer = (error >= 201 && error <= 299) || (error >= 401 && error <= 499);
    return statusOf(reply) != 0 && contentOrServer;
}

// Ends the reply on the next turn of its event loop: aborting from inside the
// network layer's own signal confuses it.
void abortSoon(QNetworkReply* reply)
{
    QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
}

QString mediaType(const QNetworkReply* reply)
{
    const QString contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    return contentType.section(u';', 0, 0).trimmed().toLower();
}

} // namespace

LinkSession::LinkSession(const LinkConfig& config)
    : config_(config)
    , network_(std::make_unique<QNetworkAccessManager>())
{
}

LinkSession::~LinkSession() = default;

bool LinkSession::isWebLink(const QUrl& url)
{
    return Download::isWebScheme(url) && !url.isRelative() && !url.host().isEmpty();
}

void LinkSession::stop()
{
    stopped_.store(true);
    QNetworkAccessManager* network = network_.get();
    // Runs on the session's thread; dropped when the session is gone.
    QMetaObject::invokeMethod(
        network,
        [network] {
            const QList<QNetworkReply*> replies = network->findChildren<QNetworkReply*>();
            for (QNetworkReply* reply : replies)
                reply->abort();
        },
        Qt::QueuedConnection);
}

void LinkSession::throwIfStopped() const
{
    if (stopped_.load())
        throw PodcastError::network(QStringLiteral("Operation canceled"));
}

QByteArray LinkSession::get(const QUrl& url)
{
    return fetch(url, Read::Whole, nullptr);
}

LinkSession::Probe LinkSession::probe(const QUrl& url)
{
    Probe probe;
    probe.head = fetch(url, Read::Head, &probe.mime);
    return probe;
}

QByteArray LinkSession::fetch(const QUrl& url, Read read, QString* mime)
{
    if (!isWebLink(url))
        throw PodcastError::network(loc::tr("Adresse abgelehnt"));
    // Redirects are followed here, one request per hop, each checked: Qt 6.4's
    // own following of a chain sends hops twice and can end on a wrong status.
    QUrl hop = url;
    for (int redirects = 0;; ++redirects) {
        Hop reply = request(hop, read);
        if (!reply.location) {
            if (mime)
                *mime = reply.mime;
            return reply.body;
        }
        const QUrl target = hop.resolved(*reply.location);
        if (redirects == kMaxRedirects || !Download::redirectAllowed(hop, target) || !isWebLink(target))
            throw PodcastError::refusedRedirect();
        hop = target;
    }
}

LinkSession::Hop LinkSession::request(const QUrl& url, Read read)
{
    throwIfStopped();
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(config_.requestTimeoutMs);
    request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromLatin1(LinkConfig::userAgent()));
    if (read == Read::Head)
        request.setRawHeader("Range", "bytes=0-" + QByteArray::number(kProbeBytes - 1));

    Hop hop;
    std::optional<PodcastError> failure; // decided here before the reply ended
    bool enough = false; // the probe has its bytes and ended the reply itself
    // Made after the values its handlers use, so it goes first.
    std::unique_ptr<QNetworkReply> reply(network_->get(request));
    QNetworkReply* r = reply.get();

    QObject::connect(r, &QNetworkReply::metaDataChanged, r, [&] {
        const QVariant length = r->header(QNetworkRequest::ContentLengthHeader);
        if (read == Read::Whole && !failure && isSuccess(statusOf(r)) && length.isValid()
            && length.toLongLong() > config_.bodyMaxBytes) {
            failure = PodcastError::tooLarge();
            abortSoon(r);
        }
    });
    QObject::connect(r, &QNetworkReply::readyRead, r, [&] {
        if (failure || enough || Download::isRedirect(r)) {
            r->readAll(); // dropped (until the abort takes effect)
            return;
        }
        if (read == Read::Head) {
            hop.body += r->read(kProbeBytes - hop.body.size());
            if (hop.body.size() >= kProbeBytes) {
                enough = true;
                abortSoon(r);
            }
            return;
        }
        if (!isSuccess(statusOf(r))) {
            r->readAll(); // an error page: only its status counts
            return;
        }
        hop.body += r->readAll();
        if (hop.body.size() > config_.bodyMaxBytes) {
            failure = PodcastError::tooLarge();
            hop.body.clear();
            abortSoon(r);
        }
    });
    if (!r->isFinished()) {
        QEventLoop loop;
        QObject::connect(r, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }

    throwIfStopped();
    if (failure)
        throw *failure;
    hop.mime = mediaType(r);
    if (enough)
        return hop;
    // Ended by neither side nor us: the transfer time-out.
    if (r->error() == QNetworkReply::OperationCanceledError)
        throw PodcastError::network(loc::tr("Zeitüberschreitung"));
    if (r->error() != QNetworkReply::NoError && !onlyTheStatus(r))
        throw PodcastError::network(r->errorString());
    if (Download::isRedirect(r)) {
        hop.body.clear();
        hop.location = QUrl::fromEncoded(r->rawHeader("Location"));
        return hop;
    }
    if (read == Read::Head) {
        hop.body += r->read(kProbeBytes - hop.body.size());
        return hop;
    }
    const int status = statusOf(r);
    if (!isSuccess(status))
        throw PodcastError::httpStatus(status);
    hop.body += r->readAll();
    if (hop.body.size() > config_.bodyMaxBytes)
        throw PodcastError::tooLarge();
    return hop;
}

Download::Outcome LinkSession::download(const QUrl& url, const QString& path, const Download::Progress& progress)
{
    Download::Options options;
    options.maximumBytes = config_.downloadMaxBytes;
    options.stallTimeoutMs = config_.downloadTimeoutMs;
    options.userAgent = LinkConfig::userAgent();

    std::optional<Download::Outcome> outcome;
    QEventLoop loop;
    if (stopped_.load()) {
        // Refused like an address the download will not take.
        Download::Outcome refused;
        refused.failure = DownloadFailure{DownloadFailure::Reason::BrokenOff, 0, {}};
        refused.transportError = QStringLiteral("Operation canceled");
        return refused;
    }
    Download::start(*network_, url, path, options, progress, [&outcome, &loop](Download::Outcome ended) {
        outcome = std::move(ended);
        loop.quit();
    });
    if (!outcome)
        loop.exec();
    // A reply ended neither by the server nor by us was ended by the stall time-out.
    if (outcome->failure && outcome->networkError == QNetworkReply::OperationCanceledError && !stopped_.load())
        outcome->transportError = loc::tr("Zeitüberschreitung");
    return std::move(*outcome);
}
