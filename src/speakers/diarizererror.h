#pragma once
// Why speaker detection failed: the diarization run or the diarization models.
// A plain value; any thread.

#include <QString>

#include <exception>
#include <string>

class DiarizerError : public std::exception {
public:
    enum class Kind { Failed, CliNotFound, Cancelled };

    // The reason is shown after the fixed text unchanged, so it is either a
    // value ("Exit 2", a system message) or already looked up.
    static DiarizerError failed(const QString& reason) { return {Kind::Failed, reason}; }
    static DiarizerError cliNotFound() { return {Kind::CliNotFound, {}}; }
    static DiarizerError cancelled() { return {Kind::Cancelled, {}}; }

    Kind kind() const { return kind_; }
    const QString& reason() const { return reason_; }
    bool isCancelled() const { return kind_ == Kind::Cancelled; }

    // The user-facing text in the app language at the time of the call:
    // "Sprechertrennung fehlgeschlagen: <reason>",
    // "Programm für die Sprechertrennung nicht gefunden (App beschädigt?)." or "Abgebrochen.".
    QString description() const;
    const char* what() const noexcept override;

private:
    DiarizerError(Kind kind, QString reason);
    Kind kind_;
    QString reason_;
    std::string what_;
};
