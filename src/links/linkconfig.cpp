#include "linkconfig.h"

#include <QMetaType>
#include <QSettings>

#include <limits>

namespace {

QString readText(const QSettings& settings, const QString& key, const QString& fallback)
{
    const QVariant value = settings.value(key);
    return value.typeId() == QMetaType::QString ? value.toString() : fallback;
}

// A whole number above 0 and at most `maximum`, as a number or (in INI files) as text.
qint64 readPositive(const QSettings& settings, const QString& key, qint64 fallback, qint64 maximum)
{
    const QVariant value = settings.value(key);
    bool ok = false;
    qint64 number = 0;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        number = value.toLongLong(&ok);
        break;
    case QMetaType::QString:
        number = value.toString().toLongLong(&ok);
        break;
    default:
        break;
    }
    return ok && number > 0 && number <= maximum ? number : fallback;
}

} // namespace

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
    constexpr qint64 kMaxInt = std::numeric_limits<int>::max();
    LinkConfig config;
    config.spotifyDomain = readText(settings, spotifyDomainKey(), config.spotifyDomain);
    config.applePodcastsHost = readText(settings, applePodcastsHostKey(), config.applePodcastsHost);
    config.itunesHost = readText(settings, itunesHostKey(), config.itunesHost);
    config.lookupHost = readText(settings, lookupHostKey(), config.lookupHost);
    config.requestTimeoutMs = int(readPositive(settings, requestTimeoutKey(), config.requestTimeoutMs, kMaxInt));
    config.requestDeadlineMs = int(readPositive(settings, requestDeadlineKey(), config.requestDeadlineMs, kMaxInt));
    config.downloadTimeoutMs = int(readPositive(settings, downloadTimeoutKey(), config.downloadTimeoutMs, kMaxInt));
    config.bodyMaxBytes = readPositive(settings, bodyMaxBytesKey(), config.bodyMaxBytes, kBodyMaxBytes * 100);
    config.downloadMaxBytes
        = readPositive(settings, downloadMaxBytesKey(), config.downloadMaxBytes, std::numeric_limits<qint64>::max());
    return config;
}
