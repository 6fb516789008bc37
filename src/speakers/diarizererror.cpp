#include "diarizererror.h"

#include "localized.h"

DiarizerError::DiarizerError(Kind kind, QString reason)
    : kind_(kind)
    , reason_(std::move(reason))
{
    what_ = description().toStdString();
}

QString DiarizerError::description() const
{
    switch (kind_) {
    case Kind::Failed:
        return loc::tr("Sprechertrennung fehlgeschlagen") + QStringLiteral(": ") + reason_;
    case Kind::CliNotFound:
        return loc::tr("Programm für die Sprechertrennung nicht gefunden (App beschädigt?).");
    case Kind::Cancelled:
        return loc::tr("Abgebrochen.");
    }
    return {};
}

const char* DiarizerError::what() const noexcept
{
    return what_.c_str();
}
