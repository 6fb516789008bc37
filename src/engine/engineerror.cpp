#include "engineerror.h"

#include "localized.h"

QString EngineError::describe(Kind kind, const QString& reason)
{
    switch (kind) {
    case Kind::ConvertFailed:
        return QStringLiteral("Audio konnte nicht nach 16 kHz konvertiert werden: ") + reason;
    case Kind::TranscribeFailed:
        return QStringLiteral("Transkription fehlgeschlagen: ") + reason;
    case Kind::NoModel:
        return loc::tr("Kein Modell ausgewählt/installiert.");
    case Kind::Cancelled:
        return loc::tr("Abgebrochen.");
    }
    return {};
}
