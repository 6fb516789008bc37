#include "textexport.h"

#include "format.h"

#include <QStringList>

#include <algorithm>

namespace {

QString twoDigits(qint64 value)
{
    return QString::number(value).rightJustified(2, u'0');
}

QString srtTime(int timeMs)
{
    const qint64 ms = std::max(timeMs, 0);
    return twoDigits(ms / 3600000) + u':' + twoDigits(ms % 3600000 / 60000) + u':' + twoDigits(ms % 60000 / 1000) + u','
        + QString::number(ms % 1000).rightJustified(3, u'0');
}

} // namespace

namespace TextExport {

QString plainText(const HistoryItem& item, bool withTimestamps)
{
    if (!withTimestamps)
        return item.result.fullText;
    QStringList lines;
    for (const TranscriptSegment& segment : item.result.segments)
        lines.append(u'[' + Format::minutesSeconds(segment.startMs) + QStringLiteral("] ") + segment.text);
    return lines.join(u'\n');
}

QString srt(const HistoryItem& item)
{
    QStringList cues;
    qsizetype number = 0;
    for (const TranscriptSegment& segment : item.result.segments) {
        cues.append(QString::number(++number) + u'\n' + srtTime(segment.startMs) + QStringLiteral(" --> ")
                    + srtTime(segment.endMs) + u'\n' + segment.text + u'\n');
    }
    return cues.join(u'\n');
}

} // namespace TextExport
