#include "download.h"

#include "localized.h"

#include <QFile>
#include <QUuid>

namespace Download {

HttpRequest request(const QUrl& url, const QString& path, const Options& options)
{
    HttpRequest request;
    request.url = url;
    request.redirects = HttpRequest::Redirects::Safe;
    request.statuses = HttpRequest::Statuses::SuccessOnly;
    request.idleTimeoutMs = options.stallTimeoutMs;
    request.maxBytes = options.maximumBytes;
    request.minimumBytes = options.paceBytes;
    request.paceWindowMs = options.paceWindowMs;
    request.filePath = path;
    return request;
}

std::optional<DownloadFailure> failureOf(HttpOutcome& outcome, const Options& options)
{
    using Failure = HttpOutcome::Failure;
    using Reason = DownloadFailure::Reason;
    switch (outcome.failure) {
    case Failure::None:
        if (outcome.bodyBytes <= options.minimumBytes) {
            // Removed while still held, then let go.
            if (!outcome.filePath.isEmpty())
                QFile::remove(outcome.filePath);
            outcome.held.reset();
            return DownloadFailure{Reason::TooSmall, 0, {}};
        }
        return std::nullopt;
    case Failure::Refused:
    case Failure::RefusedRedirect:
        return DownloadFailure{Reason::RefusedAddress, 0, {}};
    case Failure::NoConnection:
        return DownloadFailure{Reason::NoConnection, 0, outcome.detail};
    case Failure::Status:
        return DownloadFailure{Reason::Status, outcome.status, {}};
    case Failure::BrokenOff:
        return DownloadFailure{Reason::BrokenOff, 0, outcome.detail};
    case Failure::IdleTimeout:
    case Failure::Deadline:
        return DownloadFailure{Reason::TimedOut, 0, {}};
    case Failure::TooSlow:
        return DownloadFailure{Reason::TooSlow, 0, {}};
    case Failure::TooLarge:
        return DownloadFailure{Reason::TooLarge, 0, {}};
    case Failure::Disk:
        return DownloadFailure{Reason::Disk, 0, outcome.detail};
    case Failure::Cancelled:
        return DownloadFailure{Reason::Cancelled, 0, {}};
    }
    return DownloadFailure{};
}

std::optional<double> fractionDone(qint64 received, qint64 total)
{
    if (total < 1)
        return std::nullopt;
    return qBound(0.0, double(received) / double(total), 1.0);
}

QString partialPrefix()
{
    return QStringLiteral(".download-");
}

QString stagingPrefix()
{
    return QStringLiteral(".unpack-");
}

QString newPartialPath(const QString& folder, const QString& extension)
{
    return folder + u'/' + partialPrefix() + QUuid::createUuid().toString(QUuid::WithoutBraces) + u'.' + extension;
}

QString newStagingPath(const QString& folder)
{
    return folder + u'/' + stagingPrefix() + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace Download

QString DownloadFailure::reasonText() const
{
    switch (reason) {
    case Reason::NoConnection:
        return loc::tr("keine Verbindung zum Server");
    case Reason::Status:
        return loc::format("der Server antwortet mit Status %lld", {status});
    case Reason::BrokenOff:
    case Reason::Cancelled:
        return loc::tr("Übertragung abgebrochen");
    case Reason::TooSmall:
        return loc::tr("Datei unvollständig");
    case Reason::TooLarge:
        return loc::tr("Datei zu groß");
    case Reason::RefusedAddress:
        return loc::tr("Adresse abgelehnt");
    case Reason::Disk:
        return loc::format("Speichern fehlgeschlagen (%@)", {detail});
    case Reason::Unpack:
        return loc::tr("Archiv konnte nicht entpackt werden");
    case Reason::TimedOut:
        return loc::tr("Zeitüberschreitung");
    case Reason::TooSlow:
        return loc::tr("Übertragung zu langsam");
    }
    return {};
}

QString DownloadFailure::text() const
{
    return loc::format("Download fehlgeschlagen: %@", {reasonText()});
}
