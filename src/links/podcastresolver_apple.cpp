// Apple Podcasts and iTunes links: the lookup service names the show's recent
// episodes; the show's feed is the fallback.

#include "podcastresolver.h"

#include "jsonread.h"
#include "linktext.h"
#include "localized.h"
#include "podcasterror.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUrlQuery>

namespace {

// A member holding an address from outside: a web link, else none.
std::optional<QUrl> webLink(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QUrl url(*text, QUrl::StrictMode);
    return LinkSession::isWebLink(url) ? std::optional<QUrl>(url) : std::nullopt;
}

} // namespace

std::optional<AppleLookup> AppleLookup::decode(const QByteArray& body)
{
    // Every member may be absent or null (left empty); any other type spoils
    // the whole reply.
    const std::optional<QJsonObject> document = JsonRead::parseObject(body);
    if (!document)
        return std::nullopt;
    const std::optional<QJsonArray> results = JsonRead::array(document->value(u"results"));
    if (!results)
        return std::nullopt;
    AppleLookup lookup;
    for (const QJsonValue& row : *results) {
        JsonRead::Members read(row);
        Item item;
        item.kind = read.optionalString(u"kind");
        item.trackId = read.optionalInt64(u"trackId");
        item.trackName = read.optionalString(u"trackName");
        item.episodeUrl = read.optionalString(u"episodeUrl");
        item.feedUrl = read.optionalString(u"feedUrl");
        if (!read.ok())
            return std::nullopt;
        lookup.results.append(item);
    }
    return lookup;
}

namespace PodcastResolver {

std::optional<qint64> appleCollectionId(const QUrl& url)
{
    const QStringList components = url.path().split(u'/', Qt::SkipEmptyParts);
    for (const QString& component : components) {
        if (!component.startsWith(u"id"))
            continue;
        if (const std::optional<qint64> id = LinkText::wholeInteger(component.mid(2)))
            return id;
    }
    return std::nullopt;
}

std::optional<qint64> queryInt(const QUrl& url, const QString& name)
{
    if (!url.hasQuery())
        return std::nullopt;
    const QUrlQuery query(url);
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key == name)
            return LinkText::wholeInteger(value);
    }
    return std::nullopt;
}

std::optional<QUrl> lookupURL(const QString& lookupHost, qint64 collectionId)
{
    QString base = lookupHost;
    while (base.endsWith(u'/'))
        base.chop(1);
    const QUrl url(base + QStringLiteral("/lookup?id=") + QString::number(collectionId)
                       + QStringLiteral("&media=podcast&entity=podcastEpisode&limit=200"),
                   QUrl::StrictMode);
    if (!LinkSession::isWebLink(url))
        return std::nullopt;
    return url;
}

ResolvedMedia resolveApple(const QUrl& url, LinkSession& session)
{
    const std::optional<qint64> collectionId = appleCollectionId(url);
    if (!collectionId)
        throw PodcastError::appleNotFound();
    const std::optional<qint64> episodeId = queryInt(url, QStringLiteral("i"));
    const std::optional<QUrl> lookup = lookupURL(session.config().lookupHost, *collectionId);
    if (!lookup)
        throw PodcastError::appleNotFound();

    const std::optional<AppleLookup> reply = AppleLookup::decode(session.get(*lookup));
    if (!reply)
        throw PodcastError::appleNotFound();

    const AppleLookup::Item* chosen = nullptr;
    for (const AppleLookup::Item& item : reply->results) {
        if (item.kind != QStringLiteral("podcast-episode"))
            continue;
        if (!episodeId || item.trackId == episodeId) {
            chosen = &item;
            break;
        }
    }
    if (chosen) {
        if (const std::optional<QUrl> audio = webLink(chosen->episodeUrl))
            return {*audio, chosen->trackName ? *chosen->trackName : loc::tr("Podcast-Episode")};
    }

    // Only the first row with a feed counts, whatever its value.
    for (const AppleLookup::Item& item : reply->results) {
        if (!item.feedUrl)
            continue;
        const std::optional<QUrl> feed = webLink(item.feedUrl);
        if (!feed)
            throw PodcastError::appleNotFound();
        return resolveFeed(*feed, session);
    }
    throw PodcastError::appleNotFound();
}

} // namespace PodcastResolver
