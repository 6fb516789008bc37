#include "transcriptline.h"

namespace TranscriptLines {

QList<TranscriptLine> fromSegments(const QList<TranscriptSegment>& segments)
{
    QList<TranscriptLine> lines;
    lines.reserve(segments.size());
    for (const TranscriptSegment& segment : segments) {
        TranscriptLine line;
        line.timeMs = segment.startMs;
        line.text = segment.text;
        if (segment.words.isEmpty())
            line.words = {TranscriptWord{segment.text, segment.startMs, segment.endMs}};
        else
            line.words = segment.words;
        lines.append(std::move(line));
    }
    return lines;
}

} // namespace TranscriptLines
