#include "speakerlabel.h"

#include "graphemes.h"
#include "text.h"

#include <QStringView>

namespace SpeakerLabel {

namespace {

// The UTF-16 position of the first colon that stands alone as a character, or
// -1. A colon is never joined to what comes before it, only to marks after it.
qsizetype firstColon(const QString& line)
{
    for (qsizetype at = line.indexOf(u':'); at >= 0; at = line.indexOf(u':', at + 1)) {
        // The colon and the next code point (at most two units) decide.
        if (Graphemes::left(line.mid(at, 3), 1).size() == 1)
            return at;
    }
    return -1;
}

qsizetype wordCount(QStringView text)
{
    return text.split(u' ', Qt::SkipEmptyParts).size();
}

} // namespace

std::optional<Label> find(const QString& line)
{
    const qsizetype colon = firstColon(line);
    if (colon < 0)
        return std::nullopt;
    const QString name = Text::trimBlanks(line.left(colon));
    // More than kMaxChars characters when the first kMaxChars are not all of
    // it; reads the name no further than that.
    if (Graphemes::left(name, kMaxChars).size() < name.size() || wordCount(name) > kMaxWords)
        return std::nullopt;
    return Label{name, colon};
}

} // namespace SpeakerLabel
