#pragma once
// The one HTTP client of the program: the model store, the diarization models,
// the link import and the AI requests all talk to the network through it.
//
// One request (HttpRequest) goes out and one outcome (HttpOutcome) comes back,
// exactly once. What every call keeps:
// - the address, and with Redirects::Safe every redirect hop, is an absolute
//   http or https URL with a host (isWebLink); a hop never goes from https to
//   http, and at most kMaxRedirects are followed. A refused first address is
//   never requested (Refused), a refused hop ends the call (RefusedRedirect).
//   With Redirects::None a 3xx reply is a status like any other.
// - no cookies and no cache; the User-Agent of the request on every hop.
// - idleTimeoutMs without any data ends the call (IdleTimeout); deadlineMs,
//   when set, bounds the whole call with all its hops (Deadline); with a
//   minimum pace, a call that receives less than minimumBytes in any
//   paceWindowMs fails (TooSlow).
// - at most maxBytes decoded body bytes are taken (TooLarge beyond, also when
//   announced by Content-Length). Qt's read buffer is bounded, so the network
//   layer stops reading from the socket while the body waits to be taken, and
//   memory stays near the cap whatever the server sends; a compressed body
//   that Qt's decompression guard stops counts as too large as well.
// - headBytes, when set, takes only the first bytes of the body and ends the
//   reply there; the call is then complete.
// - the body goes into memory, or into a new file (filePath) that the call
//   creates and holds (FileOps::createHeld), so that another running copy's
//   clean-up leaves it alone; a call that does not succeed removes that file,
//   a successful one hands it over still held.
// - a reply that breaks off or delivers less than its Content-Length fails
//   (BrokenOff); a server that never answered is NoConnection.
//
// Threads: a client lives on the thread that made it, which runs an event
// loop; start() reports there, later than it returns. run() is the blocking
// form for worker threads: it runs an event loop of its own until the call
// ended, and a cancellation of the given control ends it (Cancelled) from any
// thread. abortAll() may be called from any thread. A client that goes ends
// its calls without reporting them.

#include "fileops.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <utility>

class QNetworkAccessManager;
class TaskControl;

struct HttpRequest {
    enum class Redirects { None, Safe };
    enum class Statuses {
        Any, // the body of any status is read; the caller judges the status
        SuccessOnly, // a status outside 200 to 299 ends the call (Status) before its body is read
    };
    static constexpr int kDefaultIdleTimeoutMs = 60000;

    QByteArray method = QByteArrayLiteral("GET");
    QUrl url;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body; // sent with POST and other methods that carry one
    QByteArray userAgent; // empty: the program's one (userAgent())
    Redirects redirects = Redirects::None;
    Statuses statuses = Statuses::Any;
    int idleTimeoutMs = kDefaultIdleTimeoutMs; // no data for this long: IdleTimeout
    int deadlineMs = 0; // > 0: the whole call ends after this long (Deadline)
    qint64 maxBytes = -1; // >= 0: decoded body bytes beyond this: TooLarge
    qint64 headBytes = -1; // >= 0: only this many body bytes are taken, then the reply ends
    qint64 minimumBytes = 0; // > 0 with paceWindowMs: fewer bytes than this in any window: TooSlow
    int paceWindowMs = 0;
    QString filePath; // non-empty: the body goes into this new file instead of memory
};

struct HttpOutcome {
    enum class Failure {
        None, // complete (with any status unless SuccessOnly)
        Refused, // the address is not a web link; nothing was sent
        RefusedRedirect, // a redirect to a refused address, or too many of them
        NoConnection, // the server never answered: refused, no such host, no network
        Status, // SuccessOnly: the server answered with a status outside 200 to 299
        BrokenOff, // the transfer broke off or delivered less than it announced
        IdleTimeout, // no data for idleTimeoutMs
        Deadline, // the call took longer than deadlineMs
        TooSlow, // less than minimumBytes arrived in a pace window
        TooLarge, // the body was announced or grew past maxBytes
        Disk, // the file could not be created or written
        Cancelled, // the caller ended it
    };

    Failure failure = Failure::None;
    int status = 0; // the last reply's HTTP status; 0 when none came
    QUrl url; // the address of the last request (after redirects)
    QString contentType; // its Content-Type header as sent, else empty
    QByteArray contentDisposition; // its Content-Disposition header, else empty
    QByteArray body; // the body taken into memory (none with a file)
    qint64 bodyBytes = 0; // decoded body bytes taken
    FileOps::UniqueFd held; // with a file: the complete file's descriptor, holding it
    QString filePath; // with a file: where it lies
    QString detail; // NoConnection, BrokenOff: the network layer's text; Disk: the system's reason

    bool ok() const { return failure == Failure::None; }
    // The media type of contentType, lowercased, without parameters.
    QString mediaType() const;
};

class HttpClient {
public:
    static constexpr int kMaxRedirects = 10;

    // The one call under way, for aborting it; empty once it ended.
    class Call;
    using Handle = std::weak_ptr<Call>;
    using Progress = std::function<void(qint64 received, qint64 total)>; // total -1: not announced
    using Done = std::function<void(HttpOutcome)>;

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Sends request; progress runs for the body of the last hop, done exactly
    // once, both on this thread and later than start() returns.
    Handle start(const HttpRequest& request, Progress progress, Done done);
    // Ends the call with Cancelled (reported as usual); nothing once it ended.
    static void abort(const Handle& call);
    // Ends the call without reporting it.
    static void discard(const Handle& call);

    // Blocks the calling thread, which owns this client, until the call ended.
    // A cancellation of control (from any thread) ends it with Cancelled; a
    // control cancelled already sends nothing.
    HttpOutcome run(const HttpRequest& request, const Progress& progress = {}, TaskControl* control = nullptr);

    // Any thread: every call under way ends with Cancelled.
    void abortAll();

    // "Parlenta/1.0 (Linux)", or the platform's name in place of Linux.
    static QByteArray userAgent();
    // An absolute http or https URL with a host.
    static bool isWebLink(const QUrl& url);
    // Whether a redirect from `from` may go to `to`: a web link, never from https to http.
    static bool redirectAllowed(const QUrl& from, const QUrl& to);

private:
    std::unique_ptr<QNetworkAccessManager> network_;
    std::shared_ptr<QList<std::weak_ptr<Call>>> calls_; // this thread only
};
