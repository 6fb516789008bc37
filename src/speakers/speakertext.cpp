#include "speakertext.h"

#include "text.h"

#include <QStringList>

#include <map>
#include <optional>
#include <set>

namespace {

using Cluster = std::optional<qint64>;

// The span holding t (bounds included, the first in list order), else the
// nearest one, the earliest among equal gaps.
Cluster speakerAt(double t, const QList<SpeakerSpan>& spans)
{
    for (const SpeakerSpan& span : spans)
        if (span.start <= t && t <= span.end)
            return span.speaker;
    const SpeakerSpan* best = nullptr;
    double bestGap = 0.0;
    for (const SpeakerSpan& span : spans) {
        const double gap = t < span.start ? span.start - t : t - span.end;
        if (!best || gap < bestGap) {
            best = &span;
            bestGap = gap;
        }
    }
    return best ? Cluster(best->speaker) : std::nullopt;
}

double midpointSeconds(int startMs, int endMs)
{
    return (double(startMs) + double(endMs)) / 2000.0;
}

Cluster speakerOf(const TranscriptSegment& segment, const QList<SpeakerSpan>& spans)
{
    if (segment.words.isEmpty())
        return speakerAt(midpointSeconds(segment.startMs, segment.endMs), spans);
    std::map<qint64, int> votes; // ordered: the first of the most votes is the lowest cluster
    for (const TranscriptWord& word : segment.words)
        if (const Cluster cluster = speakerAt(midpointSeconds(word.startMs, word.endMs), spans))
            ++votes[*cluster];
    Cluster winner;
    int most = 0;
    for (const auto& [cluster, count] : votes) {
        if (count > most) {
            winner = cluster;
            most = count;
        }
    }
    return winner;
}

struct Turn {
    Cluster speaker;
    QString text;
};

} // namespace

namespace Diarizer {

SpeakerText speakerLabeledText(const QList<TranscriptSegment>& segments, const QList<SpeakerSpan>& spans)
{
    QStringList texts;
    texts.reserve(segments.size());
    for (const TranscriptSegment& segment : segments)
        texts.append(segment.text);
    const SpeakerText plain{texts.join(u' '), false};
    if (segments.isEmpty() || spans.isEmpty())
        return plain;

    QList<Turn> turns;
    for (const TranscriptSegment& segment : segments) {
        const Cluster speaker = speakerOf(segment, spans);
        if (!turns.isEmpty() && turns.last().speaker == speaker)
            turns.last().text += u' ' + segment.text;
        else
            turns.append({speaker, segment.text});
    }

    std::set<qint64> distinct;
    for (const Turn& turn : turns)
        if (turn.speaker)
            distinct.insert(*turn.speaker);
    if (distinct.size() < 2)
        return plain;

    std::map<qint64, int> numbers; // cluster -> speaker number, by first appearance
    QStringList lines;
    lines.reserve(turns.size());
    for (const Turn& turn : turns) {
        const QString text = Text::trimBlanks(turn.text);
        if (!turn.speaker) {
            lines.append(text);
            continue;
        }
        const int number = numbers.try_emplace(*turn.speaker, int(numbers.size()) + 1).first->second;
        lines.append(QStringLiteral("Sprecher ") + QString::number(number) + QStringLiteral(": ") + text);
    }
    return {lines.join(u'\n'), true};
}

} // namespace Diarizer
