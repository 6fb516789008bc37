#include "historyitem.h"

#include <QUuid>

#include <algorithm>
#include <limits>

std::optional<qint64> parseLevelKey(const QString& key)
{
    qsizetype index = 0;
    bool negative = false;
    if (index < key.size() && (key.at(index) == u'+' || key.at(index) == u'-')) {
        negative = key.at(index) == u'-';
        ++index;
    }
    if (index == key.size())
        return std::nullopt;
    // Accumulate towards the negative side, which holds one more value.
    qint64 value = 0;
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    for (; index < key.size(); ++index) {
        const char16_t unit = key.at(index).unicode();
        if (unit < u'0' || unit > u'9')
            return std::nullopt;
        const int digit = unit - u'0';
        if (value < (lowest + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        if (value == lowest)
            return std::nullopt;
        value = -value;
    }
    return value;
}

namespace {

// The audio copy a document names: only a plain file name inside the folder,
// so that a hand-edited "../x" or "/x" does not point the player,
// re-transcription or speaker run elsewhere.
std::optional<QString> audioPathIn(const QString& folder, const QString& audioFileName)
{
    if (!isPlainFileName(audioFileName))
        return std::nullopt;
    return folder + u'/' + audioFileName;
}

} // namespace

QList<qint64> HistoryItem::levels() const
{
    return unread ? unread->levels : smoothed.keys();
}

bool HistoryItem::hasSpeakerText() const
{
    return unread ? unread->hasSpeakerText : speakerText.has_value();
}

HistoryItem HistoryItem::listed(const BundleSummary& bundle)
{
    HistoryItem item;
    item.id = bundle.folder;
    item.fileName = bundle.displayName;
    item.date = bundle.createdAt;
    item.audioPath = audioPathIn(bundle.folder, bundle.audioFileName);
    item.bundlePath = bundle.folder;
    Unread listed;
    for (const QString& key : bundle.levelKeys) {
        if (const std::optional<qint64> level = parseLevelKey(key))
            listed.levels.append(*level);
    }
    std::sort(listed.levels.begin(), listed.levels.end());
    listed.levels.erase(std::unique(listed.levels.begin(), listed.levels.end()), listed.levels.end());
    listed.hasSpeakerText = bundle.hasSpeakerText;
    item.unread = std::move(listed);
    return item;
}

HistoryItem HistoryItem::fromBundle(const LoadedBundle& bundle)
{
    const BundleData& data = bundle.data;
    HistoryItem item;
    for (const StoredSegment& stored : data.segments) {
        TranscriptSegment segment; // a fresh identifier
        segment.startMs = stored.startMs;
        segment.endMs = stored.endMs;
        segment.text = stored.text;
        if (stored.words) {
            for (const StoredWord& word : *stored.words)
                segment.words.append({word.text, word.startMs, word.endMs});
        }
        item.result.segments.append(std::move(segment));
    }
    item.result.fullText = data.fullText;
    item.result.language = data.language;
    item.result.processingSeconds = data.processingSeconds;
    for (auto it = data.smoothed.cbegin(); it != data.smoothed.cend(); ++it) {
        if (const std::optional<qint64> level = parseLevelKey(it.key()))
            item.smoothed.insert(*level, it.value());
    }
    item.id = bundle.id();
    item.fileName = data.displayName;
    item.date = data.createdAt;
    item.audioPath = audioPathIn(bundle.folder, data.audioFileName);
    item.bundlePath = bundle.folder;
    item.speakerText = data.speakerText;
    item.corrections = data.corrections.value_or(QList<Correction>());
    return item;
}

bool isPlainFileName(const QString& name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(QChar(0));
}

HistoryItem HistoryItem::unsaved(const QString& displayName, const QDateTime& createdAt,
                                 const TranscriptionResult& result)
{
    HistoryItem item;
    item.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    item.fileName = displayName;
    item.date = createdAt;
    item.result = result;
    return item;
}
