/*
 * Runs the HTTP requests of one link import with the limits of its LinkConfig. get and probe fill
 * in a request and pass it through fetch, which sets the redirect rule and checks for a stop, and
 * they turn a failed outcome into a thrown PodcastError. download takes its request from Download,
 * makes the same stop check itself and returns the outcome for its caller to judge. stopped_ is
 * the flag that stop shares with the thread making the requests, and nothing here clears it again.
 */
#include "linksession.h"

#include "localized.h"
#include "podcasterror.h"

namespace {

// The error a failed request of a lookup, feed, page or probe throws.
PodcastError requestFailure(const HttpOutcome& outcome)
{
    using Failure = HttpOutcome::Failure;
    switch (outcome.failure) {
    case Failure::Refused:
        return PodcastError::network(loc::tr("Adresse abgelehnt"));
    case Failure::RefusedRedirect:
        return PodcastError::refusedRedirect();
    case Failure::Status:
        return PodcastError::httpStatus(outcome.status);
    case Failure::IdleTimeout:
    case Failure::Deadline:
        return PodcastError::network(loc::tr("Zeitüberschreitung"));
    case Failure::TooSlow:
        return PodcastError::network(loc::tr("Übertragung zu langsam"));
    case Failure::TooLarge:
        return PodcastError::tooLarge();
    case Failure::Cancelled:
        return PodcastError::network(QStringLiteral("Operation canceled"));
    // These causes have no text of their own and leave the switch for the return below, which
    // shows the outcome's detail or, when that is empty, a general text.
    case Failure::NoConnection:
    case Failure::BrokenOff:
    case Failure::Disk:
    case Failure::None:
        break;
    }
    return PodcastError::network(outcome.detail.isEmpty() ? loc::tr("Übertragung abgebrochen") : outcome.detail);
}

} // namespace

LinkSession::LinkSession(const LinkConfig& config)
    : config_(config)
{
}

LinkSession::~LinkSession() = default;

bool LinkSession::isWebLink(const QUrl& url)
{
    return HttpClient::isWebLink(url);
}

void LinkSession::stop()
{
    // The flag is set before the abort, so a request that returns because of abortAll already
    // finds it set and is reported as Cancelled.
    stopped_.store(true);
    http_.abortAll();
}

HttpOutcome LinkSession::fetch(HttpRequest request)
{
    request.redirects = HttpRequest::Redirects::Safe;
    if (stopped_.load()) {
        HttpOutcome stopped;
        stopped.failure = HttpOutcome::Failure::Cancelled;
        return stopped;
    }
    HttpOutcome outcome = http_.run(request);
    // The stop is checked again because run blocks and the flag may have changed meanwhile. Even a
    // reply that arrived whole is then given out as cancelled, which makes get and probe throw.
    if (stopped_.load())
        outcome.failure = HttpOutcome::Failure::Cancelled;
    return outcome;
}

QByteArray LinkSession::get(const QUrl& url)
{
    HttpRequest request;
    request.url = url;
    // A reply such as 404 thus counts as a failure and is thrown as "HTTP 404"; probe leaves this
    // member at its default.
    request.statuses = HttpRequest::Statuses::SuccessOnly;
    request.idleTimeoutMs = config_.requestTimeoutMs;
    request.deadlineMs = config_.requestDeadlineMs;
    request.maxBytes = config_.bodyMaxBytes;
    HttpOutcome outcome = fetch(request);
    if (!outcome.ok())
        throw requestFailure(outcome);
    // The body is a member of a local, which a plain return would copy; the move avoids
    // duplicating up to bodyMaxBytes bytes.
    return std::move(outcome.body);
}

LinkSession::Probe LinkSession::probe(const QUrl& url)
{
    HttpRequest request;
    request.url = url;
    // Both ends of a byte range are inclusive, hence the minus one: 4096 bytes are asked for as
    // "bytes=0-4095".
    request.headers.append({QByteArrayLiteral("Range"), "bytes=0-" + QByteArray::number(kProbeBytes - 1)});
    request.idleTimeoutMs = config_.requestTimeoutMs;
    request.deadlineMs = config_.requestDeadlineMs;
    request.headBytes = kProbeBytes;
    HttpOutcome outcome = fetch(request);
    if (!outcome.ok())
        throw requestFailure(outcome);
    return {outcome.mediaType(), std::move(outcome.body)};
}

Download::Options LinkSession::downloadOptions() const
{
    Download::Options options;
    options.maximumBytes = config_.downloadMaxBytes;
    options.stallTimeoutMs = config_.downloadTimeoutMs;
    options.paceBytes = config_.downloadPaceBytes;
    options.paceWindowMs = config_.downloadPaceWindowMs;
    return options;
}

HttpOutcome LinkSession::download(const QUrl& url, const QString& path, const Progress& progress)
{
    // The lambda refers to the caller's progress without copying it, which holds because run
    // blocks and onBody ends with this call. An empty progress function is allowed, and without a
    // fraction nothing is reported.
    const HttpClient::Progress onBody = [&progress](qint64 received, qint64 total) {
        const std::optional<double> fraction = Download::fractionDone(received, total);
        if (progress && fraction)
            progress(*fraction);
    };
    if (stopped_.load()) {
        HttpOutcome stopped;
        stopped.failure = HttpOutcome::Failure::Cancelled;
        return stopped;
    }
    HttpOutcome outcome = http_.run(Download::request(url, path, downloadOptions()), onBody);
    // Unlike fetch, this leaves a successful outcome alone: a file that was completed just before
    // the stop stays a success, so the caller still takes charge of it.
    if (stopped_.load() && !outcome.ok())
        outcome.failure = HttpOutcome::Failure::Cancelled;
    return outcome;
}
