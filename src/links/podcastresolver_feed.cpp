// Feeds (RSS and Atom): the first item's enclosure and title; and the feed
// address a web page announces.

#include "podcastresolver.h"

#include "graphemes.h"
#include "linktext.h"
#include "localized.h"
#include "podcasterror.h"
#include "textcodec.h"

#include <QXmlStreamReader>

#include <algorithm>

namespace {

constexpr qsizetype kWindowCharacters = 200;
// Far below what a feed needs, far above what an entity bomb would cost.
constexpr int kEntityExpansionLimit = 4096;

bool isItem(const QString& name)
{
    return name == u"item" || name == u"entry";
}

// The index of the character (grapheme) that holds UTF-16 position `position`.
qsizetype characterAt(const QList<qsizetype>& boundaries, qsizetype position)
{
    const auto after = std::upper_bound(boundaries.cbegin(), boundaries.cend(), position);
    return std::max<qsizetype>(0, (after - boundaries.cbegin()) - 1);
}

} // namespace

namespace FeedParser {

std::optional<Episode> firstEpisode(const QByteArray& feed)
{
    QXmlStreamReader xml(feed);
    xml.setNamespaceProcessing(false);
    xml.setEntityExpansionLimit(kEntityExpansionLimit);

    int itemCount = 0;
    bool inFirstItem = false;
    bool inTitle = false;
    QString title;
    std::optional<QString> enclosure;
    // Ends at the end of the document or at its first error, which keeps
    // what was read before it.
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QString name = xml.qualifiedName().toString().toLower();
            if (isItem(name)) {
                if (++itemCount == 1)
                    inFirstItem = true;
            } else if (inFirstItem && name == u"title") {
                inTitle = true;
            } else if (inFirstItem && name == u"enclosure" && !enclosure) {
                const QXmlStreamAttributes attributes = xml.attributes();
                if (attributes.hasAttribute(QStringLiteral("url")))
                    enclosure = attributes.value(QStringLiteral("url")).toString();
            }
        } else if (token == QXmlStreamReader::Characters) {
            if (inTitle && !xml.isCDATA())
                title += xml.text();
        } else if (token == QXmlStreamReader::EndElement) {
            const QString name = xml.qualifiedName().toString().toLower();
            if (name == u"title") {
                inTitle = false;
            } else if (isItem(name) && inFirstItem) {
                break;
            }
        }
    }

    if (!enclosure)
        return std::nullopt;
    const QUrl url(enclosure->trimmed(), QUrl::StrictMode);
    if (!LinkSession::isWebLink(url))
        return std::nullopt;
    title = title.trimmed();
    if (title.isEmpty())
        title = loc::tr("Podcast-Episode");
    return Episode{title, url};
}

} // namespace FeedParser

namespace PodcastResolver {

ResolvedMedia resolveFeed(const QUrl& url, LinkSession& session)
{
    const std::optional<FeedParser::Episode> episode = FeedParser::firstEpisode(session.get(url));
    if (!episode)
        throw PodcastError::noEnclosure();
    return {episode->url, episode->title};
}

std::optional<QUrl> discoverFeed(const QUrl& url, LinkSession& session)
{
    return announcedFeed(session.get(url), url);
}

std::optional<QUrl> announcedFeed(const QByteArray& page, const QUrl& pageUrl)
{
    const std::optional<QString> text = TextCodec::strictUtf8(page);
    if (!text)
        return std::nullopt;
    const QString marker = QStringLiteral("application/rss+xml");
    const qsizetype found = text->indexOf(marker);
    if (found < 0)
        return std::nullopt;

    // 200 characters either side of the marker, clamped to the text.
    const QList<qsizetype> boundaries = Graphemes::boundaries(*text);
    const qsizetype characters = boundaries.size() - 1;
    const qsizetype first = characterAt(boundaries, found);
    const qsizetype last = characterAt(boundaries, found + marker.size() - 1) + 1;
    const qsizetype from = boundaries.at(std::max<qsizetype>(0, first - kWindowCharacters));
    const qsizetype to = boundaries.at(std::min(characters, last + kWindowCharacters));
    const QString window = text->mid(from, to - from);

    const qsizetype href = window.indexOf(u"href=");
    if (href < 0)
        return std::nullopt;
    QString rest = window.mid(href + 5);
    const QChar quote = rest.startsWith(u'\'') ? u'\'' : u'"';
    qsizetype start = 0;
    while (start < rest.size() && (rest.at(start) == u'\'' || rest.at(start) == u'"'))
        ++start;
    rest = rest.mid(start);
    if (rest.isEmpty())
        return std::nullopt;
    const qsizetype close = rest.indexOf(quote);
    if (close < 0)
        return std::nullopt;
    QString value = rest.left(close);
    if (value.startsWith(u"//"))
        value.prepend((pageUrl.scheme().isEmpty() ? QStringLiteral("https") : pageUrl.scheme()) + u':');

    const QUrl reference(value, QUrl::StrictMode);
    if (!reference.isValid())
        return std::nullopt;
    const QUrl feed = pageUrl.resolved(reference);
    if (!LinkSession::isWebLink(feed))
        return std::nullopt;
    return feed;
}

} // namespace PodcastResolver
