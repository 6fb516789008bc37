#pragma once
// The one shape in which a failure crosses from one room to another: its kind
// (what the caller acts on) and the text the user reads, already looked up, as
// a QString; wherever it becomes bytes it is UTF-8. A room may throw inside
// itself; at its edge an exception becomes a Failure (failureOf), so that no
// caller decodes a what() in an encoding of its own. Plain values; any thread.

#include <QString>

#include <exception>
#include <string>
#include <utility>

struct Failure {
    enum class Kind {
        Failed, // text says why
        Cancelled, // the caller ended it; nothing to show
    };
    Kind kind = Kind::Failed;
    QString text; // empty for Cancelled

    static Failure failed(QString text) { return {Kind::Failed, std::move(text)}; }
    static Failure cancelled() { return {Kind::Cancelled, {}}; }
    bool isCancelled() const { return kind == Kind::Cancelled; }
    bool operator==(const Failure&) const = default;
};

// The base of every exception a room throws inside itself. what() is the
// text of its failure in UTF-8, taken when it was made.
class FailureError : public std::exception {
public:
    // In the app language at the time of the call.
    virtual Failure failure() const = 0;
    const char* what() const noexcept override { return what_.c_str(); }

protected:
    explicit FailureError(const QString& text)
        : what_(text.toStdString())
    {
    }

private:
    std::string what_;
};

// A room's exception with kinds of its own: Kind has a Cancelled case, and
// Derived gives the text of a kind with its reason
// (static QString describe(Kind, const QString& reason)).
template <typename Derived, typename K> class KindedError : public FailureError {
public:
    using Kind = K;

    Kind kind() const { return kind_; }
    const QString& reason() const { return reason_; }
    bool isCancelled() const { return kind_ == Kind::Cancelled; }
    // The user-facing text in the app language at the time of the call.
    QString description() const { return Derived::describe(kind_, reason_); }
    Failure failure() const override { return isCancelled() ? Failure::cancelled() : Failure::failed(description()); }

protected:
    KindedError(Kind kind, QString reason)
        : FailureError(Derived::describe(kind, reason))
        , kind_(kind)
        , reason_(std::move(reason))
    {
    }

private:
    Kind kind_;
    QString reason_;
};

// What any exception that reached a room's edge means: a FailureError's own
// failure, else Failed with what() read as UTF-8.
Failure failureOf(const std::exception& error);
