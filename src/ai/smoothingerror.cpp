#include "smoothingerror.h"

#include "localized.h"

QString SmoothingError::description() const
{
    switch (kind_) {
    case Kind::Http:
        if (status_ == 401)
            return QStringLiteral("API-Key ungültig (401). Bitte in den Einstellungen prüfen.");
        if (status_ == 429)
            return QStringLiteral("Zu viele Anfragen (429). Bitte kurz warten und erneut versuchen.");
        return QStringLiteral("API-Fehler (") + QString::number(status_) + QStringLiteral("): ") + detail_;
    case Kind::Network:
        return QStringLiteral("Netzwerkfehler: ") + detail_;
    case Kind::NoKey:
        return loc::tr("Kein API-Key für den gewählten Anbieter hinterlegt. Bitte in den Einstellungen eintragen.");
    case Kind::Refusal:
        return loc::tr("Die Anfrage wurde vom Modell abgelehnt.");
    case Kind::BadResponse:
        return loc::tr("Unerwartete Antwort der API.");
    case Kind::Truncated:
        return loc::tr("Die Antwort der KI wurde abgeschnitten (Längengrenze erreicht).");
    }
    return loc::tr("Unerwartete Antwort der API.");
}
