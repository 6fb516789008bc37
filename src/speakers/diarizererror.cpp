#include "diarizererror.h"

#include "localized.h"

QString DiarizerError::describe(Kind kind, const QString& reason)
{
    switch (kind) {
    case Kind::Failed:
        return loc::tr("Sprechertrennung fehlgeschlagen") + QStringLiteral(": ") + reason;
    case Kind::CliNotFound:
        return loc::tr("Programm für die Sprechertrennung nicht gefunden (App beschädigt?).");
    case Kind::Cancelled:
        return loc::tr("Abgebrochen.");
    }
    return {};
}
