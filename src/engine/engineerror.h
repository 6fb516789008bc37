#pragma once
// The errors of decoding and recognition. Thrown by Engine and WhisperEngine;
// every caller can tell `cancelled` apart from the cases that carry a text,
// and failure() is the shape in which it leaves the engine.
//
// The four cases are the whole list that callers and stored texts know; a new
// kind of failure takes the case whose stage it belongs to, and its reason
// says what failed.

#include "failure.h"

#include <QString>

enum class EngineErrorKind {
    // Getting 16 kHz mono samples: the platform decoder, the ffmpeg fallback
    // (also when it cannot be found or launched), and writing a 16 kHz WAV
    // file, the decoder's output as well as a chunk the interview cuts from
    // its recording. The reason is the decoder's, ffmpeg's or the file
    // system's text, or one of the decoder's fixed reasons ("keine Tonspur").
    ConvertFailed,
    TranscribeFailed, // the recognizer: the model does not load, or the run fails
    NoModel, // no file at the model path
    Cancelled,
};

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
