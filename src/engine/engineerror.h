#pragma once
// The errors of decoding and recognition. Thrown by Engine and WhisperEngine;
// every caller can tell `cancelled` apart from the cases that carry a text,
// and failure() is the shape in which it leaves the engine.

#include "failure.h"

#include <QString>

enum class EngineErrorKind { ConvertFailed, TranscribeFailed, NoModel, Cancelled };

class EngineError : public KindedError<EngineError, EngineErrorKind> {
public:
    static EngineError convertFailed(const QString& reason) { return {Kind::ConvertFailed, reason}; }
    static EngineError transcribeFailed(const QString& reason) { return {Kind::TranscribeFailed, reason}; }
    static EngineError noModel() { return {Kind::NoModel, {}}; }
    static EngineError cancelled() { return {Kind::Cancelled, {}}; }

    // The user-facing text (description()). The two cases with a reason keep
    // their German prefix in every language; noModel and cancelled follow the
    // app language.
    static QString describe(Kind kind, const QString& reason);

private:
    EngineError(Kind kind, const QString& reason)
        : KindedError(kind, reason)
    {
    }
};
