#include "engineerror.h"

#include "localized.h"

EngineError::EngineError(Kind kind, QString reason)
    : kind_(kind)
    , reason_(std::move(reason))
{
    what_ = description().toStdString();
}

QString EngineError::description() const
{
    switch (kind_) {
    case Kind::ConvertFailed:
        return QStringLiteral("Audio konnte nicht nach 16 kHz konvertiert werden: ") + reason_;
    case Kind::TranscribeFailed:
        return QStringLiteral("Transkription fehlgeschlagen: ") + reason_;
    case Kind::NoModel:
        return loc::tr("Kein Modell ausgewählt/installiert.");
    case Kind::Cancelled:
        return loc::tr("Abgebrochen.");
    }
    return {};
}

const char* EngineError::what() const noexcept
{
    return what_.c_str();
}
