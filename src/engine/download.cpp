#include "download.h"

#include "localized.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUuid>

namespace {

constexpr int kMaxRedirects = 10;

bool isSuccess(const QNetworkReply* reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status >= 200 && status <= 299;
}

// Why a reply failed, or none when it succeeded. Without any status the
// server never answered; a redirect that ends the reply was not followed.
std::optional<DownloadFailure> replyFailure(const QNetworkReply* reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 300 && status <= 399)
        return DownloadFailure{DownloadFailure::Reason::RefusedAddress, 0, {}};
    if (status != 0 && (status < 200 || status > 299))
        return DownloadFailure{DownloadFailure::Reason::Status, status, {}};
    if (reply->error() == QNetworkReply::NoError)
        return std::nullopt;
    return DownloadFailure{
        status == 0 ? DownloadFailure::Reason::NoConnection : DownloadFailure::Reason::BrokenOff, 0, {}};
}

DownloadFailure diskFailure(const QString& reason)
{
    return {DownloadFailure::Reason::Disk, 0, reason};
}

} // namespace

bool Download::isWebScheme(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https");
}

bool Download::redirectAllowed(const QUrl& from, const QUrl& to)
{
    const bool downgrade = from.scheme().compare(u"https", Qt::CaseInsensitive) == 0
        && to.scheme().compare(u"https", Qt::CaseInsensitive) != 0;
    return isWebScheme(to) && !downgrade;
}

QString Download::partialPrefix()
{
    return QStringLiteral(".download-");
}

QString Download::stagingPrefix()
{
    return QStringLiteral(".unpack-");
}

QString Download::newPartialPath(const QString& folder, const QString& extension)
{
    return folder + u'/' + partialPrefix() + QUuid::createUuid().toString(QUuid::WithoutBraces) + u'.' + extension;
}

QString Download::newStagingPath(const QString& folder)
{
    return folder + u'/' + stagingPrefix() + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

Download::Download(const QString& path, const Options& options, Progress progress, Finish finish)
    : path_(path)
    , options_(options)
    , progress_(std::move(progress))
    , finish_(std::move(finish))
{
}

Download::~Download()
{
    discard();
}

void Download::start(QNetworkAccessManager& network, const QUrl& url, const QString& path, qint64 minimumBytes,
                     Progress progress, Finish finish)
{
    Options options;
    options.minimumBytes = minimumBytes;
    start(network, url, path, options, std::move(progress), std::move(finish));
}

void Download::start(QNetworkAccessManager& network, const QUrl& url, const QString& path, const Options& options,
                     Progress progress, Finish finish)
{
    auto download = std::make_shared<Download>(path, options, std::move(progress), std::move(finish));
    std::optional<DownloadFailure> refused;
    if (!isWebScheme(url)) {
        refused = DownloadFailure{DownloadFailure::Reason::RefusedAddress, 0, {}};
    } else if (const FileOps::Result created = FileOps::createHeld(path, false, download->held_); !created.ok()) {
        refused = diskFailure(created.error);
    }
    if (refused) {
        // Reported on the next turn of the event loop, like every other end.
        QTimer::singleShot(0, &network, [download, refused] { download->end(refused); });
        return;
    }
    download->created_ = true;
    download->network_ = &network;
    send(download, url);
}

bool Download::isRedirect(const QNetworkReply* reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool redirectStatus = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    return redirectStatus && reply->hasRawHeader("Location");
}

void Download::send(const std::shared_ptr<Download>& download, const QUrl& url)
{
    const Options& options = download->options_;
    QNetworkRequest request(url);
    // Redirects are followed here, one request per hop: Qt 6.4's own
    // following of a chain sends hops twice and can end on a wrong status.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // The body as sent, so that Content-Length counts the bytes written.
    request.setRawHeader("Accept-Encoding", "identity");
    request.setTransferTimeout(options.stallTimeoutMs);
    if (!options.userAgent.isEmpty())
        request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromLatin1(options.userAgent));
    // No read buffer limit: every readyRead is written to disk at once, and
    // a limited buffer makes Qt 6.4 lose a close at the end of the body.
    QNetworkReply* reply = download->network_->get(request);
    download->hop_ = url;

    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [download, reply] {
        // A body announced past the cap is refused before any of it is written.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (download->options_.maximumBytes >= 0 && isSuccess(reply) && length.isValid()
            && length.toLongLong() > download->options_.maximumBytes)
            download->fail(reply, {DownloadFailure::Reason::TooLarge, 0, {}});
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [download, reply] { download->receive(reply); });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [download, reply](qint64 received, qint64 total) {
        // Only a size the server announced counts; at its end the
        // network layer reports a total also for a body without one.
        if (total >= 1 && !download->failure_ && isSuccess(reply)
            && reply->header(QNetworkRequest::ContentLengthHeader).isValid())
            download->progress_(qBound(0.0, double(received) / double(total), 1.0));
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [download, reply] {
        reply->deleteLater();
        if (!download->ended_ && !download->failure_ && isRedirect(reply)) {
            download->follow(download, reply);
            return;
        }
        download->complete(reply);
    });
}

void Download::follow(const std::shared_ptr<Download>& download, QNetworkReply* reply)
{
    // Redirects stay on http and https and never go from https to http.
    const QUrl target = hop_.resolved(QUrl::fromEncoded(reply->rawHeader("Location")));
    if (++redirects_ > kMaxRedirects || !redirectAllowed(hop_, target)) {
        end({DownloadFailure{DownloadFailure::Reason::RefusedAddress, 0, {}}}, reply);
        return;
    }
    send(download, target);
}

void Download::receive(QNetworkReply* reply)
{
    if (ended_)
        return;
    if (isRedirect(reply)) {
        reply->readAll(); // the body of a redirect is not the file
        return;
    }
    if (failure_) {
        reply->readAll(); // dropped until the abort below takes effect
        return;
    }
    if (!isSuccess(reply)) {
        fail(reply, replyFailure(reply).value_or(DownloadFailure{}));
    } else if (const FileOps::Result written = writeAvailable(reply); !written.ok()) {
        fail(reply, diskFailure(written.error));
    } else if (options_.maximumBytes >= 0 && written_ > options_.maximumBytes) {
        fail(reply, {DownloadFailure::Reason::TooLarge, 0, {}});
    }
}

void Download::fail(QNetworkReply* reply, const DownloadFailure& failure)
{
    if (!failure_)
        failure_ = failure;
    // Aborting from inside the network layer's own signal confuses it; the
    // transfer stops on the next turn of the event loop.
    QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
}

FileOps::Result Download::writeAvailable(QNetworkReply* reply)
{
    const QByteArray data = reply->readAll();
    const FileOps::Result written = FileOps::writeAll(held_.get(), data);
    if (written.ok())
        written_ += data.size();
    return written;
}

void Download::complete(QNetworkReply* reply)
{
    if (ended_)
        return;
    std::optional<DownloadFailure> failure = failure_ ? failure_ : replyFailure(reply);
    if (!failure) {
        FileOps::Result stored = writeAvailable(reply);
        if (stored.ok())
            stored = FileOps::syncFile(held_.get());
        if (!stored.ok())
            failure = diskFailure(stored.error);
        else if (options_.maximumBytes >= 0 && written_ > options_.maximumBytes)
            failure = DownloadFailure{DownloadFailure::Reason::TooLarge, 0, {}};
    }
    if (!failure) {
        // A body cut short by a closed connection must not pass as whole.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() != written_)
            failure = DownloadFailure{DownloadFailure::Reason::BrokenOff, 0, {}};
        else if (written_ <= options_.minimumBytes)
            failure = DownloadFailure{DownloadFailure::Reason::TooSmall, 0, {}};
    }
    end(failure, reply);
}

void Download::end(const std::optional<DownloadFailure>& failure, QNetworkReply* reply)
{
    ended_ = true;
    Outcome outcome;
    outcome.failure = failure;
    outcome.url = hop_;
    if (reply) {
        outcome.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
        outcome.contentDisposition = reply->rawHeader("Content-Disposition");
        if (failure
            && (failure->reason == DownloadFailure::Reason::NoConnection
                || failure->reason == DownloadFailure::Reason::BrokenOff)) {
            outcome.transportError = reply->errorString();
            outcome.networkError = reply->error();
        }
    }
    if (failure) {
        discard();
    } else {
        handedOver_ = true;
        outcome.held = std::move(held_);
    }
    if (finish_) {
        const Finish finish = std::move(finish_);
        finish_ = {};
        finish(std::move(outcome));
    }
}

void Download::discard()
{
    if (!created_ || handedOver_)
        return;
    // Removed while still held, then let go.
    QFile::remove(path_);
    held_.reset();
    created_ = false;
}

QString DownloadFailure::text() const
{
    QString why;
    switch (reason) {
    case Reason::NoConnection:
        why = loc::tr("keine Verbindung zum Server");
        break;
    case Reason::Status:
        why = loc::format("der Server antwortet mit Status %lld", {status});
        break;
    case Reason::BrokenOff:
        why = loc::tr("Übertragung abgebrochen");
        break;
    case Reason::TooSmall:
        why = loc::tr("Datei unvollständig");
        break;
    case Reason::TooLarge:
        why = loc::tr("Datei zu groß");
        break;
    case Reason::RefusedAddress:
        why = loc::tr("Adresse abgelehnt");
        break;
    case Reason::Disk:
        why = loc::format("Speichern fehlgeschlagen (%@)", {detail});
        break;
    case Reason::Unpack:
        why = loc::tr("Archiv konnte nicht entpackt werden");
        break;
    }
    return loc::format("Download fehlgeschlagen: %@", {why});
}
