#include "apikey.h"

#include <QChar>

namespace ApiKey {

namespace {

bool isForbidden(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Control: // C0 and C1 controls: line breaks, tab, NUL, DEL ...
    case QChar::Other_Format: // invisible: zero-width space, BOM, direction marks
    case QChar::Other_Surrogate: // half of a broken pair
    case QChar::Separator_Line: // U+2028
    case QChar::Separator_Paragraph: // U+2029
        return true;
    default:
        return false;
    }
}

} // namespace

bool isSendable(const QString& key)
{
    // Walked by code units: a pair is one character, a lone half stays a
    // surrogate (a conversion to UCS-4 would turn it into U+FFFD and let it pass).
    for (qsizetype i = 0; i < key.size(); ++i) {
        char32_t c = key.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < key.size() && key.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(key.at(i), key.at(i + 1));
            ++i;
        }
        if (isForbidden(c))
            return false;
    }
    return true;
}

} // namespace ApiKey
