#pragma once
// Where the link import reaches its services and how long and how much it
// waits for: the host names that classify a pasted link, the lookup service's
// address, the time-outs and the size caps. Read from the settings when an
// import starts, so tests point the hosts at 127.0.0.1 and shorten the limits.
// A plain value; any thread.
//
// Settings (the program's settings, handed to fromSettings):
// "linkSpotifyDomain" (default "spotify.com"), "linkApplePodcastsHost"
// ("podcasts.apple.com"), "linkItunesHost" ("itunes.apple.com"),
// "linkLookupHost" ("https://itunes.apple.com"), "linkRequestTimeoutMs"
// (30000), "linkRequestDeadlineMs" (60000), "linkDownloadTimeoutMs" (60000),
// "linkBodyMaxBytes" (10 MiB), "linkDownloadMaxBytes" (4 GiB). The media
// download's minimum pace (64 KiB in any 60 s) is no setting; tests lower it.

#include "download.h"

#include <QByteArray>
#include <QString>

class QSettings;

struct LinkConfig {
    static constexpr int kRequestTimeoutMs = 30000;
    static constexpr int kRequestDeadlineMs = 60000;
    static constexpr int kDownloadTimeoutMs = 60000;
    static constexpr qint64 kBodyMaxBytes = 10LL * 1024 * 1024;
    static constexpr qint64 kDownloadMaxBytes = 4LL * 1024 * 1024 * 1024;

    // Host tests are substring tests on the lowercased host; an empty name
    // matches nothing.
    QString spotifyDomain = QStringLiteral("spotify.com");
    QString applePodcastsHost = QStringLiteral("podcasts.apple.com");
    QString itunesHost = QStringLiteral("itunes.apple.com");
    QString lookupHost = QStringLiteral("https://itunes.apple.com"); // scheme, host, optional port and path
    int requestTimeoutMs = kRequestTimeoutMs; // a lookup, feed, page or probe waiting for data
    int requestDeadlineMs = kRequestDeadlineMs; // a whole lookup, feed, page or probe, redirects included
    int downloadTimeoutMs = kDownloadTimeoutMs; // the media download waiting for data
    qint64 downloadPaceBytes = Download::kPaceBytes; // the media download fails with fewer bytes ...
    int downloadPaceWindowMs = Download::kPaceWindowMs; // ... in any window this long
    qint64 bodyMaxBytes = kBodyMaxBytes; // a lookup reply, feed or page, decoded
    qint64 downloadMaxBytes = kDownloadMaxBytes; // a media file

    // The program's one User-Agent (HttpClient::userAgent).
    static QByteArray userAgent();

    static QString spotifyDomainKey(); // "linkSpotifyDomain"
    static QString applePodcastsHostKey(); // "linkApplePodcastsHost"
    static QString itunesHostKey(); // "linkItunesHost"
    static QString lookupHostKey(); // "linkLookupHost"
    static QString requestTimeoutKey(); // "linkRequestTimeoutMs"
    static QString requestDeadlineKey(); // "linkRequestDeadlineMs"
    static QString downloadTimeoutKey(); // "linkDownloadTimeoutMs"
    static QString bodyMaxBytesKey(); // "linkBodyMaxBytes"
    static QString downloadMaxBytesKey(); // "linkDownloadMaxBytes"

    // The values of the settings, each default where its key is not set or
    // holds no usable value (a text for a host; a whole number > 0 for a
    // time-out or a cap).
    static LinkConfig fromSettings(const QSettings& settings);
};
