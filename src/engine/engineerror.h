#pragma once
// The errors of decoding and recognition. Thrown by Engine and WhisperEngine;
// every caller can tell `cancelled` apart from the cases that carry a text.

#include <QString>

#include <exception>
#include <string>

class EngineError : public std::exception {
public:
    enum class Kind { ConvertFailed, TranscribeFailed, NoModel, Cancelled };

    static EngineError convertFailed(const QString& reason) { return {Kind::ConvertFailed, reason}; }
    static EngineError transcribeFailed(const QString& reason) { return {Kind::TranscribeFailed, reason}; }
    static EngineError noModel() { return {Kind::NoModel, {}}; }
    static EngineError cancelled() { return {Kind::Cancelled, {}}; }

    Kind kind() const { return kind_; }
    const QString& reason() const { return reason_; }
    bool isCancelled() const { return kind_ == Kind::Cancelled; }

    // The user-facing text. The two cases with a reason keep their German prefix
    // in every language; noModel and cancelled follow the app language.
    QString description() const;
    const char* what() const noexcept override;

private:
    EngineError(Kind kind, QString reason);
    Kind kind_;
    QString reason_;
    std::string what_;
};
