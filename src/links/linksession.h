#pragma once
// The requests of one link import, made on the thread that owns the session: a
// worker thread, which each request blocks in an event loop of its own until
// its reply has ended. The session has its own HTTP client (HttpClient), so
// there is one per thread.
//
// Rules every request keeps (the client's, see httpclient.h):
// - every address, each redirect hop included, is an absolute http or https
//   URL with a host (isWebLink), and no hop goes from https to http; anything
//   else is never requested (a refused hop ends the request with
//   "Weiterleitung abgelehnt");
// - every request, and every hop, sends the program's User-Agent;
// - a request fails when no data comes for its time-out, and a probe, lookup,
//   feed or page also when it takes longer than its deadline
//   ("Zeitüberschreitung").
//
// get() reads a whole body of a 2xx reply into memory, at most
// config.bodyMaxBytes decoded bytes ("Datei zu groß" beyond, also for a
// compressed body that inflates past it). probe() asks for the first 4096
// bytes, reads at most those whatever the server sends, and then ends the
// reply itself, so a server that ignores the range or sends an endless body
// costs nothing. download() streams a media file to disk (with the download
// time-out, the minimum pace and the size cap).
//
// stop() may be called from any thread: it ends the request under way and
// every later one fails at once (for shutting down; nobody shows that error).

#include "download.h"
#include "httpclient.h"
#include "linkconfig.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>

class LinkSession {
public:
    static constexpr qint64 kProbeBytes = 4096;

    struct Probe {
        QString mime; // the media type of Content-Type, lowercased, without parameters; empty when none
        QByteArray head; // at most the first kProbeBytes bytes of the body
    };
    using Progress = std::function<void(double)>;

    explicit LinkSession(const LinkConfig& config);
    ~LinkSession();
    LinkSession(const LinkSession&) = delete;
    LinkSession& operator=(const LinkSession&) = delete;

    const LinkConfig& config() const { return config_; }

    // The body of a 2xx reply. Throws PodcastError: a status outside 200 to 299
    // as "HTTP <status>", a transport failure with the network layer's text.
    QByteArray get(const QUrl& url);
    // The reply's media type and first bytes, whatever its status. Throws
    // PodcastError for a transport failure.
    Probe probe(const QUrl& url);
    // Streams url into the new file path (see Download); progress, a fraction
    // while the server announced a length, runs on this thread. The outcome
    // holds the complete file, or failed and its file is gone.
    HttpOutcome download(const QUrl& url, const QString& path, const Progress& progress);
    // The download options of this session's configuration.
    Download::Options downloadOptions() const;

    void stop();

    // An absolute http or https URL with a host.
    static bool isWebLink(const QUrl& url);

private:
    HttpOutcome fetch(HttpRequest request);

    LinkConfig config_;
    HttpClient http_;
    std::atomic<bool> stopped_{false};
};
