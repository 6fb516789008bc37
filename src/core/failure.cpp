#include "failure.h"

Failure failureOf(const std::exception& error)
{
    if (const auto* own = dynamic_cast<const FailureError*>(&error))
        return own->failure();
    return Failure::failed(QString::fromUtf8(error.what()));
}
