#pragma once
// The one rule for what an API key may hold. A key goes into a request
// header, so no character that could break the header apart or hide inside it
// is allowed: C0 and C1 controls (line breaks, tab, NUL, DEL), format
// characters (zero-width space, byte-order mark, direction marks), half of a
// broken surrogate pair, and the line and paragraph separators. The keychain
// refuses to store such a key, and the AI clients refuse to send one. Pure;
// any thread.

#include <QString>

namespace ApiKey {

// Whether the key holds none of the characters above. An empty key passes.
bool isSendable(const QString& key);

} // namespace ApiKey
