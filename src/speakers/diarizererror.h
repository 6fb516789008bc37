#pragma once
// Why speaker detection failed: the diarization run or the diarization models.
// Thrown inside the speaker room; failure() is the shape in which it leaves
// it. Any thread.

#include "failure.h"

#include <QString>

enum class DiarizerErrorKind { Failed, CliNotFound, Cancelled };

class DiarizerError : public KindedError<DiarizerError, DiarizerErrorKind> {
public:
    // The reason is shown after the fixed text unchanged, so it is either a
    // value ("Exit 2", a system message) or already looked up.
    static DiarizerError failed(const QString& reason) { return {Kind::Failed, reason}; }
    static DiarizerError cliNotFound() { return {Kind::CliNotFound, {}}; }
    static DiarizerError cancelled() { return {Kind::Cancelled, {}}; }

    // The user-facing text (description()) in the app language at the time of
    // the call: "Sprechertrennung fehlgeschlagen: <reason>",
    // "Programm für die Sprechertrennung nicht gefunden (App beschädigt?)." or "Abgebrochen.".
    static QString describe(Kind kind, const QString& reason);

private:
    DiarizerError(Kind kind, const QString& reason)
        : KindedError(kind, reason)
    {
    }
};
