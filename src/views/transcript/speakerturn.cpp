#include "speakerturn.h"

#include "graphemes.h"
#include "speakerlabel.h"
#include "text.h"

#include <algorithm>
#include <vector>

namespace SpeakerTurns {

namespace {

bool isWordCharacter(char32_t codePoint)
{
    switch (QChar::category(codePoint)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return false;
    }
}

char32_t firstCodePoint(QStringView cluster)
{
    if (cluster.size() >= 2 && cluster.at(0).isHighSurrogate() && cluster.at(1).isLowSurrogate())
        return QChar::surrogateToUcs4(cluster.at(0), cluster.at(1));
    return cluster.at(0).unicode();
}

bool firstWordsEqual(const QStringList& a, const QStringList& b, qsizetype n)
{
    for (qsizetype k = 0; k < n; ++k) {
        if (a.at(k) != b.at(k))
            return false;
    }
    return true;
}

} // namespace

QStringList words(const QString& text)
{
    const QString lower = text.toLower();
    QStringList out;
    QString current;
    const QList<qsizetype> starts = Graphemes::boundaries(lower);
    for (qsizetype index = 0; index + 1 < starts.size(); ++index) {
        const QStringView cluster = QStringView(lower).mid(starts.at(index), starts.at(index + 1) - starts.at(index));
        if (isWordCharacter(firstCodePoint(cluster))) {
            current.append(cluster);
        } else if (!current.isEmpty()) {
            out.append(current);
            current.clear();
        }
    }
    if (!current.isEmpty())
        out.append(current);
    return out;
}

LabelSplit splitLabel(const QString& text)
{
    const std::optional<SpeakerLabel::Label> label = SpeakerLabel::find(text);
    if (!label)
        return {std::nullopt, text};
    const qsizetype colon = label->colonIndex;
    return {Text::trimBlanks(text.left(colon + 1)), Text::trimBlanks(text.mid(colon + 1))};
}

QList<SpeakerTurn> build(const QString& text, const QList<TranscriptSegment>& segments)
{
    if (text.isEmpty())
        return {};

    // The words of each segment, made once when first compared.
    std::vector<std::optional<QStringList>> segmentWords(size_t(segments.size()));
    auto wordsOfSegment = [&](qsizetype j) -> const QStringList& {
        auto& slot = segmentWords[size_t(j)];
        if (!slot)
            slot = words(segments.at(j).text);
        return *slot;
    };

    struct Record {
        int index = 0;
        QString line;
        qsizetype start = -1; // start segment, -1 for none
    };
    std::vector<Record> records;

    const QStringList lines = text.split(u'\n');
    const qsizetype segmentCount = segments.size();
    qsizetype cursor = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = Text::trimBlanks(lines.at(i));
        if (line.isEmpty())
            continue;
        const QStringList lineWords = words(splitLabel(line).content);
        qsizetype start = -1;
        if (!lineWords.isEmpty()) {
            for (qsizetype j = cursor; j < segmentCount; ++j) {
                const QStringList& sw = wordsOfSegment(j);
                const qsizetype n = std::min({qsizetype(3), lineWords.size(), sw.size()});
                if (n == 0)
                    continue;
                if (firstWordsEqual(lineWords, sw, n)) {
                    start = j;
                    cursor = j + 1;
                    break;
                }
            }
        }
        records.push_back({int(i), std::move(line), start});
    }

    QList<SpeakerTurn> turns;
    turns.reserve(qsizetype(records.size()));
    qsizetype nextStart = segmentCount;
    std::vector<qsizetype> ends(records.size(), segmentCount);
    for (size_t r = records.size(); r-- > 0;) {
        ends[r] = nextStart;
        if (records[r].start >= 0)
            nextStart = records[r].start;
    }
    for (size_t r = 0; r < records.size(); ++r) {
        const Record& record = records[r];
        SpeakerTurn turn;
        turn.id = record.index;
        turn.text = record.line;
        turn.label = splitLabel(record.line).label;
        if (record.start >= 0) {
            turn.ms = segments.at(record.start).startMs;
            turn.segments = segments.mid(record.start, ends[r] - record.start);
            for (const TranscriptSegment& segment : std::as_const(turn.segments))
                turn.words.append(segment.words);
        }
        turns.append(std::move(turn));
    }
    return turns;
}

QList<TranscriptLine> displayLines(const QList<SpeakerTurn>& turns)
{
    QList<TranscriptLine> lines;
    for (const SpeakerTurn& turn : turns) {
        if (turn.label)
            lines.append(TranscriptLine{turn.ms, *turn.label, {}, true});
        if (!turn.segments.isEmpty()) {
            for (const TranscriptSegment& segment : turn.segments)
                lines.append(TranscriptLine{segment.startMs, segment.text, segment.words, false});
        } else {
            lines.append(TranscriptLine{turn.ms, splitLabel(turn.text).content, turn.words, false});
        }
    }
    return lines;
}

} // namespace SpeakerTurns
