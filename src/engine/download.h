#pragma once
// A streaming download of a model or a media file through the one HTTP client
// (HttpClient): the request every such download sends, and what its outcome
// means for a file that must arrive whole.
//
// The body goes into a new file that the client creates and holds, so that
// another running copy of the program, which clears leftovers of crashed
// downloads at its start, leaves it alone. A reply that is not 2xx, breaks
// off, delivers less than its Content-Length or no more than the minimum size
// fails, and its file is removed. Redirects are followed only to http and
// https with a host, never from https to http, every hop checked. A download
// fails when less than kPaceBytes arrive in any kPaceWindowMs, or when no data
// comes for its idle time-out. Plain values and functions; any thread.

#include "failure.h"
#include "httpclient.h"

#include <QString>
#include <QUrl>

#include <optional>

// Why a download (or the unpacking of what it brought) failed.
struct DownloadFailure {
    enum class Reason {
        NoConnection, // the server never answered: refused, no such host, no network
        Status, // the server answered with a status other than 2xx
        BrokenOff, // the transfer broke off or delivered less than it announced
        TooSmall, // a complete reply too small to be the model
        TooLarge, // the body was announced or grew past the size cap
        RefusedAddress, // an address or a redirect that is not http or https with a host
        Disk, // the file could not be written or moved into place
        Unpack, // the archive was refused or could not be unpacked
        TimedOut, // no data came for the idle time-out
        TooSlow, // less than the minimum pace arrived
        Cancelled, // the caller ended it
    };
    Reason reason = Reason::BrokenOff;
    int status = 0; // Status: the HTTP status
    QString detail; // Disk: the system's reason; NoConnection, BrokenOff: the network layer's text

    // "Download fehlgeschlagen: <reason>" in the app language at the time of the call.
    QString text() const;
    // The reason alone ("Übertragung zu langsam", ...), looked up; for Status
    // and Disk with their details.
    QString reasonText() const;
    // Its shape outside the engine: Cancelled, or Failed with text().
    Failure failure() const { return reason == Reason::Cancelled ? Failure::cancelled() : Failure::failed(text()); }
    bool operator==(const DownloadFailure& other) const
    {
        return reason == other.reason && status == other.status && (reason != Reason::Disk || detail == other.detail);
    }
};

namespace Download {

constexpr int kDefaultStallTimeoutMs = 60000;
constexpr qint64 kPaceBytes = 64 * 1024;
constexpr int kPaceWindowMs = 60000;

struct Options {
    qint64 minimumBytes = 0; // a complete body must be larger
    qint64 maximumBytes = -1; // negative: no cap
    int stallTimeoutMs = kDefaultStallTimeoutMs; // no data for this long fails
    qint64 paceBytes = kPaceBytes; // fewer bytes than this ...
    int paceWindowMs = kPaceWindowMs; // ... in any window this long fail
};

// The request of a download of url into the new file path.
HttpRequest request(const QUrl& url, const QString& path, const Options& options);
// Why the outcome of such a request is no complete file, or none. A complete
// file no larger than the minimum is removed here (TooSmall).
std::optional<DownloadFailure> failureOf(HttpOutcome& outcome, const Options& options);

// The fraction done of a body of which received bytes arrived, in 0..1; none
// while the server announced no length (total < 1).
std::optional<double> fractionDone(qint64 received, qint64 total);

// Name prefixes of the partial files and of unpacking folders in the models
// folder; the store removes unheld ones at its start.
QString partialPrefix(); // ".download-"
QString stagingPrefix(); // ".unpack-"
// folder + "/.download-<uuid>." + extension, and folder + "/.unpack-<uuid>".
QString newPartialPath(const QString& folder, const QString& extension);
QString newStagingPath(const QString& folder);

} // namespace Download
