#pragma once
// Why a call to an AI service failed, with the text the user reads. It covers
// every AI call, not only the smoothing its name comes from: each request of
// either client, the refinement at every level, and the AI speaker passes
// (naming the speakers, detecting them). A plain value; any thread.
//
// The texts of `http` and `network` carry a value and are built in German in
// every language; the fixed cases follow the app language at the time
// description() is called.

#include "failure.h"

#include <QString>

#include <optional>
#include <utility>

class SmoothingError {
public:
    enum class Kind {
        Http, // the service answered with a status outside 200 to 299 (a redirect too)
        Network, // the request did not complete: no connection, idle time-out, broken transfer
        NoKey, // no usable API key (empty, or refused for a control character)
        Refusal, // the service reports that the model refused the request
        BadResponse, // not JSON, members missing, empty answer, reply too large, or an address refused
        Truncated, // the service cut the answer off at its length limit
    };

    static SmoothingError http(int status, const QString& message) { return {Kind::Http, status, message}; }
    static SmoothingError network(const QString& description) { return {Kind::Network, 0, description}; }
    static SmoothingError noKey() { return {Kind::NoKey, 0, {}}; }
    static SmoothingError refusal() { return {Kind::Refusal, 0, {}}; }
    static SmoothingError badResponse() { return {Kind::BadResponse, 0, {}}; }
    static SmoothingError truncated() { return {Kind::Truncated, 0, {}}; }

    Kind kind() const { return kind_; }
    int status() const { return status_; } // Http only
    // Http: the service's message (or "unbekannt"); Network: the transport's description.
    const QString& detail() const { return detail_; }

    // The user-facing text, never empty:
    // 401 "API-Key ungültig (401). Bitte in den Einstellungen prüfen."
    // 429 "Zu viele Anfragen (429). Bitte kurz warten und erneut versuchen."
    // other statuses "API-Fehler (<status>): <message>"; network "Netzwerkfehler: <description>";
    // the other cases their looked-up fixed text.
    QString description() const;
    // Its shape outside the AI room: Failed with description().
    Failure failure() const { return Failure::failed(description()); }

    bool operator==(const SmoothingError&) const = default;

private:
    SmoothingError(Kind kind, int status, QString detail)
        : kind_(kind)
        , status_(status)
        , detail_(std::move(detail))
    {
    }
    Kind kind_;
    int status_;
    QString detail_;
};

// The outcome of one request or one pass: the answer, or why there is none.
struct SmoothingResult {
    QString text; // the answer; empty on failure
    std::optional<SmoothingError> error;

    bool ok() const { return !error; }
    static SmoothingResult success(const QString& text) { return {text, std::nullopt}; }
    static SmoothingResult failure(const SmoothingError& error) { return {{}, error}; }
};
