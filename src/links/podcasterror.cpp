#include "podcasterror.h"

#include "localized.h"

PodcastError::PodcastError(Kind kind, QString message)
    : FailureError(message)
    , kind_(kind)
    , message_(std::move(message))
{
}

PodcastError PodcastError::httpStatus(int status)
{
    return network(QStringLiteral("HTTP ") + QString::number(status));
}

PodcastError PodcastError::refusedRedirect()
{
    return network(loc::tr("Weiterleitung abgelehnt"));
}

PodcastError PodcastError::tooLarge()
{
    return network(loc::tr("Datei zu groß"));
}

QString PodcastError::description() const
{
    switch (kind_) {
    case Kind::Network:
        return loc::tr("Netzwerkfehler") + QStringLiteral(": ") + message_;
    case Kind::InvalidURL:
        return loc::tr("Das sieht nicht nach einem gültigen Link aus.");
    case Kind::Spotify:
        return loc::tr(
            "Spotify-Links lassen sich nicht laden – Spotify gibt kein herunterladbares Audio heraus. Nutze den Apple-Podcasts-, RSS- oder direkten Audio-Link.");
    case Kind::AppleNotFound:
        return loc::tr(
            "Diese Apple-Podcasts-Folge konnte nicht aufgelöst werden. Versuch es mit dem RSS-Feed oder dem direkten Audio-Link.");
    case Kind::NoEnclosure:
        return loc::tr("Im Feed wurde keine Audiodatei gefunden.");
    case Kind::Unsupported:
        return loc::tr(
            "Unter diesem Link wurde kein Podcast-Audio gefunden. Nutze einen Apple-Podcasts-, RSS- oder direkten Audio-Link.");
    case Kind::File:
        return message_;
    }
    return {};
}
