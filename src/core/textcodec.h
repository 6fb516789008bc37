#pragma once
// Decoding text that comes from outside: a program's output, a web page, a
// header. Pure; any thread.

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace TextCodec {

// The bytes as UTF-8, or none when they are not valid UTF-8.
std::optional<QString> strictUtf8(QByteArrayView bytes);

} // namespace TextCodec
