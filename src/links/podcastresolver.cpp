#include "podcastresolver.h"

#include "linktext.h"
#include "localized.h"
#include "podcasterror.h"
#include "text.h"
#include "textcodec.h"

#include <QRegularExpression>

namespace {

constexpr qsizetype kHeadBytes = 400;

bool hostContains(const QString& host, const QString& name)
{
    return !name.isEmpty() && host.contains(name.toLower());
}

// The probed body's first bytes as lowercased text; empty when they are not UTF-8.
QString headText(const QByteArray& head)
{
    return TextCodec::strictUtf8(head.left(kHeadBytes)).value_or(QString()).toLower();
}

ResolvedMedia asMedia(const QUrl& url)
{
    return {url, PodcastResolver::niceName(url)};
}

} // namespace

namespace PodcastResolver {

ResolvedMedia resolve(const QString& text, LinkSession& session)
{
    QString link = text.trimmed();
    if (link.isEmpty())
        throw PodcastError::invalidURL();
    if (!link.toLower().startsWith(u"http")) {
        // A link that begins with another scheme (file://, ftp://) is no web
        // link; "://" later on (in a query) says nothing of its scheme.
        static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
        if (scheme.match(link).hasMatch())
            throw PodcastError::invalidURL();
        link.prepend(QStringLiteral("https://"));
    }
    const QUrl url(link);
    if (!LinkSession::isWebLink(url))
        throw PodcastError::invalidURL();

    const LinkConfig& config = session.config();
    const QString host = url.host().toLower();
    if (hostContains(host, config.spotifyDomain))
        throw PodcastError::spotify();
    if (hostContains(host, config.applePodcastsHost) || hostContains(host, config.itunesHost))
        return resolveApple(url, session);

    const LinkSession::Probe probe = session.probe(url);
    const QString& mime = probe.mime;
    const QString head = headText(probe.head);
    if (mime.startsWith(u"audio/") || mime.startsWith(u"video/"))
        return asMedia(url);
    if (mime.contains(u"xml") || mime.contains(u"rss") || head.contains(u"<rss") || head.contains(u"<feed")
        || head.contains(u"<?xml"))
        return resolveFeed(url, session);
    if (mime.contains(u"html") || head.contains(u"<html")) {
        const std::optional<QUrl> feed = discoverFeed(url, session);
        if (!feed)
            throw PodcastError::unsupported();
        return resolveFeed(*feed, session);
    }
    return asMedia(url);
}

QString niceName(const QUrl& url)
{
    // The last component that is not empty, so a final slash names the folder.
    const QStringList components = url.path(QUrl::FullyEncoded).split(u'/', Qt::SkipEmptyParts);
    QString name = components.isEmpty() ? QString() : components.last();
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot >= 0)
        name.truncate(dot);
    name = LinkText::percentDecoded(name).value_or(name);
    name.replace(u'_', u' ');
    name = Text::trimBlanks(name);
    if (!name.isEmpty())
        return name;
    if (!url.host().isEmpty())
        return url.host();
    return loc::tr("Podcast");
}

} // namespace PodcastResolver
