#include "graphemes.h"

#include <unicode/ubrk.h>

#include <memory>

namespace Graphemes {

QList<qsizetype> boundaries(const QString& text)
{
    QList<qsizetype> result;
    if (text.isEmpty()) {
        result.append(0);
        return result;
    }
    UErrorCode status = U_ZERO_ERROR;
    const auto* units = reinterpret_cast<const UChar*>(text.utf16());
    std::unique_ptr<UBreakIterator, decltype(&ubrk_close)> iterator(
        ubrk_open(UBRK_CHARACTER, "", units, static_cast<int32_t>(text.size()), &status), &ubrk_close);
    if (U_FAILURE(status) || !iterator) {
        // Without ICU's data every UTF-16 unit stands alone; never split a pair.
        for (qsizetype index = 0; index < text.size(); ++index) {
            if (index > 0 && text.at(index).isLowSurrogate() && text.at(index - 1).isHighSurrogate())
                continue;
            result.append(index);
        }
        result.append(text.size());
        return result;
    }
    // Between two ASCII characters there is always a boundary, except inside
    // CR LF; everywhere else ICU decides.
    const qsizetype length = text.size();
    result.reserve(length + 1);
    qsizetype position = 0;
    while (position < length) {
        result.append(position);
        const char16_t unit = units[position];
        if (position + 1 < length && unit < 0x80 && units[position + 1] < 0x80
            && !(unit == u'\r' && units[position + 1] == u'\n')) {
            ++position;
            continue;
        }
        const int32_t next = ubrk_following(iterator.get(), static_cast<int32_t>(position));
        position = next == UBRK_DONE ? length : next;
    }
    result.append(length);
    return result;
}

QString left(const QString& text, qsizetype count)
{
    const QList<qsizetype> positions = boundaries(text);
    if (count + 1 >= positions.size())
        return text;
    return text.left(positions.at(count));
}

} // namespace Graphemes
