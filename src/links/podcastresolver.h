#pragma once
// Link resolution: turns a pasted link (an Apple Podcasts or iTunes page, an
// RSS or Atom feed, a web page that announces its feed, or a direct audio or
// video link) into one downloadable media file and a title. Spotify links are
// refused: that service gives out no downloadable audio.
//
// A namespace of operations without state. The ones that make requests block
// their thread (a worker) through the LinkSession they are given and throw
// PodcastError; the others are pure. Any thread.
//
// resolve(), in order; the first step that decides ends it:
// 1. the text, trimmed, gets "https://" in front unless it begins with "http"
//    in any casing (a text with another scheme, "file://" or "ftp://", is
//    refused); it must then be an absolute http or https URL with a host
//    (LinkSession::isWebLink), else InvalidURL;
// 2. a host containing the Spotify domain: Spotify, no request;
// 3. a host containing the Apple Podcasts or the iTunes host: resolveApple();
// 4. otherwise the link is probed (its first 4096 bytes; the first 400 of
//    them, when valid UTF-8, lowercased, are the head text) and classified:
//    an audio/ or video/ type is the media itself; a type containing "xml" or
//    "rss", or a head with "<rss", "<feed" or "<?xml", is a feed; a type
//    containing "html" or a head with "<html" is a page whose announced feed
//    is read (none: Unsupported); anything else is taken as the media itself.
// Every branch works on the pasted URL, not where a redirect led the probe.
//
// Addresses from outside (lookup replies, feed enclosures, announced feeds)
// are taken only when they are absolute http or https URLs with a host; any
// other is treated as missing, so the step fails with its own error.

#include "linksession.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// What resolution yields.
struct ResolvedMedia {
    QUrl url; // the media file to download
    QString title; // the display name the staged file gets
    bool operator==(const ResolvedMedia&) const = default;
};

// The part of the lookup service's JSON reply that is read.
struct AppleLookup {
    struct Item {
        std::optional<QString> kind; // "podcast-episode" for episodes
        std::optional<qint64> trackId;
        std::optional<QString> trackName;
        std::optional<QString> episodeUrl;
        std::optional<QString> feedUrl;
    };
    QList<Item> results;

    // None when the reply is not JSON, is not an object with the array
    // "results" of objects, or has a member of another type than above (a
    // missing member or a null leaves it empty). A trackId is a number that is
    // finite, whole and in 64-bit range.
    static std::optional<AppleLookup> decode(const QByteArray& body);
};

namespace PodcastResolver {

// The entry of the link workflow.
ResolvedMedia resolve(const QString& text, LinkSession& session);

// The title of a direct media link: its last path component without the
// extension, percent escapes decoded (kept as they are when they do not
// decode), underscores as blanks, blanks and tabs trimmed; else the host;
// else "Podcast" (looked up).
QString niceName(const QUrl& url);

// --- Apple Podcasts and iTunes links ---
// Looks up the show named by the link's "id<digits>" path component and takes
// the episode of the query item "i", or the first episode; falls back to the
// first item of the show's feed. AppleNotFound when none of it works.
ResolvedMedia resolveApple(const QUrl& url, LinkSession& session);
// The integer after "id" of the first path component "id<integer>".
std::optional<qint64> appleCollectionId(const QUrl& url);
// The first query item named exactly `name` whose value is a whole decimal integer.
std::optional<qint64> queryInt(const QUrl& url, const QString& name);
// <lookupHost>/lookup?id=<id>&media=podcast&entity=podcastEpisode&limit=200;
// none when that is not a web link.
std::optional<QUrl> lookupURL(const QString& lookupHost, qint64 collectionId);

// --- feeds and pages ---
// The first item of the feed at url (NoEnclosure when it has no usable
// enclosure).
ResolvedMedia resolveFeed(const QUrl& url, LinkSession& session);
// The feed that the page at url announces, or none.
std::optional<QUrl> discoverFeed(const QUrl& url, LinkSession& session);
// The feed announced in a page's bytes: the page must be valid UTF-8; the
// first "href=" within 200 characters around the first "application/rss+xml"
// gives the address, resolved against pageUrl ("//" addresses get its scheme).
std::optional<QUrl> announcedFeed(const QByteArray& page, const QUrl& pageUrl);

} // namespace PodcastResolver

// Reads a feed's first "item" or "entry" with QXmlStreamReader, namespace
// processing off, element names compared lowercased with their prefixes (so
// "itunes:title" is never "title"): the character data of its "title"
// elements (CDATA sections are not read, entity references that are not
// resolved add nothing) and the "url" of its first "enclosure". Reading stops
// at the end of that item; an XML error after it, or after the enclosure,
// keeps what was read. The DTD's entities are never fetched, and their
// expansion is limited.
namespace FeedParser {

struct Episode {
    QString title; // trimmed; "Podcast-Episode" (looked up) when empty
    QUrl url;
};

// None without an enclosure whose trimmed "url" is a web link (a relative
// address is not resolved).
std::optional<Episode> firstEpisode(const QByteArray& feed);

} // namespace FeedParser
