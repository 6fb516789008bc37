#include "linkconfig.h"

#include "settingsreader.h"

QByteArray LinkConfig::userAgent()
{
    return HttpClient::userAgent();
}

QString LinkConfig::spotifyDomainKey()
{
    return QStringLiteral("linkSpotifyDomain");
}

QString LinkConfig::applePodcastsHostKey()
{
    return QStringLiteral("linkApplePodcastsHost");
}

QString LinkConfig::itunesHostKey()
{
    return QStringLiteral("linkItunesHost");
}

QString LinkConfig::lookupHostKey()
{
    return QStringLiteral("linkLookupHost");
}

QString LinkConfig::requestTimeoutKey()
{
    return QStringLiteral("linkRequestTimeoutMs");
}

QString LinkConfig::requestDeadlineKey()
{
    return QStringLiteral("linkRequestDeadlineMs");
}

QString LinkConfig::downloadTimeoutKey()
{
    return QStringLiteral("linkDownloadTimeoutMs");
}

QString LinkConfig::bodyMaxBytesKey()
{
    return QStringLiteral("linkBodyMaxBytes");
}

QString LinkConfig::downloadMaxBytesKey()
{
    return QStringLiteral("linkDownloadMaxBytes");
}

LinkConfig LinkConfig::fromSettings(const QSettings& settings)
{
    const SettingsReader reader(settings);
    LinkConfig config;
    config.spotifyDomain = reader.text(spotifyDomainKey(), config.spotifyDomain);
    config.applePodcastsHost = reader.text(applePodcastsHostKey(), config.applePodcastsHost);
    config.itunesHost = reader.text(itunesHostKey(), config.itunesHost);
    config.lookupHost = reader.text(lookupHostKey(), config.lookupHost);
    config.requestTimeoutMs = reader.integer(requestTimeoutKey(), config.requestTimeoutMs, 1);
    config.requestDeadlineMs = reader.integer(requestDeadlineKey(), config.requestDeadlineMs, 1);
    config.downloadTimeoutMs = reader.integer(downloadTimeoutKey(), config.downloadTimeoutMs, 1);
    config.bodyMaxBytes = reader.wholeNumber(bodyMaxBytesKey(), config.bodyMaxBytes, 1, kBodyMaxBytes * 100);
    config.downloadMaxBytes = reader.wholeNumber(downloadMaxBytesKey(), config.downloadMaxBytes, 1);
    return config;
}
