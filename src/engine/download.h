#pragma once
// One streaming HTTP download into a file of the models folder, shared by the
// whisper model store and the diarization models. Lives on the thread that
// starts it, which needs an event loop; every callback runs there.
//
// The download goes into a new file that it creates and holds (FileOps'
// createHeld), so that another running copy of the program, which clears
// leftovers of crashed downloads at its start, leaves it alone. A reply that
// is not 2xx, breaks off, delivers less than its Content-Length or no more
// than the minimum size fails, and its file is removed. Redirects are
// followed only to http and https and never from https to http.

#include "fileops.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

// Why a download (or the unpacking of what it brought) failed.
struct DownloadFailure {
    enum class Reason {
        NoConnection, // the server never answered: refused, no such host, no network
        Status, // the server answered with a status other than 2xx
        BrokenOff, // the transfer broke off or delivered less than it announced
        TooSmall, // a complete reply too small to be the model
        TooLarge, // the body was announced or grew past the size cap
        RefusedAddress, // an address or a redirect that is not http or https
        Disk, // the file could not be written or moved into place
        Unpack, // the encoder archive was refused or could not be unpacked
    };
    Reason reason = Reason::BrokenOff;
    int status = 0; // Status: the HTTP status
    QString detail; // Disk: the system's reason

    // "Download fehlgeschlagen: <reason>" in the app language at the time of the call.
    QString text() const;
    bool operator==(const DownloadFailure&) const = default;
};

class Download {
public:
    static constexpr int kDefaultStallTimeoutMs = 60000;

    struct Options {
        qint64 minimumBytes = 0; // a complete body must be larger
        qint64 maximumBytes = -1; // negative: no cap
        int stallTimeoutMs = kDefaultStallTimeoutMs; // no data for this long fails
        QByteArray userAgent; // empty: Qt's own
    };
    struct Outcome {
        std::optional<DownloadFailure> failure; // none: complete
        FileOps::UniqueFd held; // the complete file's descriptor, holding it
        QUrl url; // the address the last reply came from (after redirects)
        QString contentType; // its Content-Type header as sent, else empty
        QByteArray contentDisposition; // its Content-Disposition header, else empty
        QString transportError; // NoConnection, BrokenOff: the network layer's description
        int networkError = 0; // NoConnection, BrokenOff: its QNetworkReply::NetworkError
    };
    using Progress = std::function<void(double)>;
    using Finish = std::function<void(Outcome)>;

    // Starts downloading url into the new file path; progress (a fraction, only
    // when the server announced a length) and finish (exactly once, on a later
    // turn of the event loop) run on this thread. Without success the file is
    // gone when finish runs; on success finish gets it still held. Aborting a
    // reply of network ends the download with a failure.
    static void start(QNetworkAccessManager& network, const QUrl& url, const QString& path, qint64 minimumBytes,
                      Progress progress, Finish finish);
    static void start(QNetworkAccessManager& network, const QUrl& url, const QString& path, const Options& options,
                      Progress progress, Finish finish);

    // An absolute http or https address.
    static bool isWebScheme(const QUrl& url);
    // Whether a reply from `from` may follow a redirect to `to`.
    static bool redirectAllowed(const QUrl& from, const QUrl& to);
    // Whether the reply is a redirect (301, 302, 303, 307, 308) with a Location to follow.
    static bool isRedirect(const QNetworkReply* reply);

    // Name prefixes of the partial files and of unpacking folders in the models
    // folder; the store removes unheld ones at its start.
    static QString partialPrefix(); // ".download-"
    static QString stagingPrefix(); // ".unpack-"
    // folder + "/.download-<uuid>." + extension, and folder + "/.unpack-<uuid>".
    static QString newPartialPath(const QString& folder, const QString& extension);
    static QString newStagingPath(const QString& folder);

    Download(const QString& path, const Options& options, Progress progress, Finish finish);
    Download(const Download&) = delete;
    Download& operator=(const Download&) = delete;
    ~Download();

private:
    static void send(const std::shared_ptr<Download>& download, const QUrl& url);
    void follow(const std::shared_ptr<Download>& download, QNetworkReply* reply);
    void receive(QNetworkReply* reply);
    void fail(QNetworkReply* reply, const DownloadFailure& failure);
    FileOps::Result writeAvailable(QNetworkReply* reply);
    void complete(QNetworkReply* reply);
    void end(const std::optional<DownloadFailure>& failure, QNetworkReply* reply = nullptr);
    void discard();

    QString path_;
    QNetworkAccessManager* network_ = nullptr;
    QUrl hop_; // the address of the request under way
    int redirects_ = 0;
    FileOps::UniqueFd held_;
    qint64 written_ = 0;
    Options options_;
    Progress progress_;
    Finish finish_;
    std::optional<DownloadFailure> failure_;
    bool created_ = false;
    bool ended_ = false;
    bool handedOver_ = false;
};
