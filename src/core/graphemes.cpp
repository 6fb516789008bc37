#include "graphemes.h"

#include <unicode/ubrk.h>

#include <algorithm>
#include <memory>

namespace {

using BreakIterator = std::unique_ptr<UBreakIterator, decltype(&ubrk_close)>;

// ICU's character break iterator over the text; none without ICU's data.
BreakIterator characterIterator(const QString& text)
{
    UErrorCode status = U_ZERO_ERROR;
    BreakIterator iterator(ubrk_open(UBRK_CHARACTER, "", reinterpret_cast<const UChar*>(text.utf16()),
                                     static_cast<int32_t>(text.size()), &status),
                           &ubrk_close);
    if (U_FAILURE(status))
        iterator.reset();
    return iterator;
}

// The start of the character after the one at position (the text's length
// after the last one). Between two ASCII characters there is always a
// boundary, except inside CR LF; everywhere else ICU decides. Without ICU
// every UTF-16 unit stands alone, but a surrogate pair is never split.
qsizetype nextBoundary(const QString& text, UBreakIterator* iterator, qsizetype position)
{
    const qsizetype length = text.size();
    const char16_t* units = reinterpret_cast<const char16_t*>(text.utf16());
    const char16_t unit = units[position];
    if (position + 1 >= length)
        return length;
    if (!iterator) {
        const bool pair = QChar::isHighSurrogate(unit) && QChar::isLowSurrogate(units[position + 1]);
        return position + (pair ? 2 : 1);
    }
    if (unit < 0x80 && units[position + 1] < 0x80 && !(unit == u'\r' && units[position + 1] == u'\n'))
        return position + 1;
    const int32_t next = ubrk_following(iterator, static_cast<int32_t>(position));
    return next == UBRK_DONE ? length : next;
}

// The end of the text's first `count` characters (its length when it has no
// more); reads no further into the text than that.
qsizetype endOfFirst(const QString& text, qsizetype count)
{
    const BreakIterator iterator = characterIterator(text);
    qsizetype position = 0;
    for (qsizetype seen = 0; seen < count && position < text.size(); ++seen)
        position = nextBoundary(text, iterator.get(), position);
    return position;
}

} // namespace

namespace Graphemes {

qsizetype count(const QString& text)
{
    const BreakIterator iterator = characterIterator(text);
    qsizetype characters = 0;
    for (qsizetype position = 0; position < text.size(); position = nextBoundary(text, iterator.get(), position))
        ++characters;
    return characters;
}

QList<qsizetype> boundaries(const QString& text)
{
    QList<qsizetype> result;
    const BreakIterator iterator = characterIterator(text);
    const qsizetype length = text.size();
    result.reserve(length + 1);
    for (qsizetype position = 0; position < length; position = nextBoundary(text, iterator.get(), position))
        result.append(position);
    result.append(length);
    return result;
}

QString left(const QString& text, qsizetype count)
{
    return text.left(endOfFirst(text, std::max<qsizetype>(count, 0)));
}

QString shortened(const QString& text, qsizetype count)
{
    if (endOfFirst(text, count) == text.size())
        return text;
    return text.left(endOfFirst(text, count - 1)) + u'…';
}

} // namespace Graphemes
