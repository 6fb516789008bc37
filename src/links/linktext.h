#pragma once
// Small text helpers of the link services. Pure; any thread.

#include <QByteArray>
#include <QString>

#include <optional>

namespace LinkText {

// A whole decimal integer with an optional leading sign and nothing else,
// within 64-bit range.
std::optional<qint64> wholeInteger(const QString& text);
// Percent escapes decoded as UTF-8; none when an escape is malformed or the
// result is not UTF-8.
std::optional<QString> percentDecoded(const QString& text);

} // namespace LinkText
