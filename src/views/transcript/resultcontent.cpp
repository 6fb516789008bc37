#include "resultcontent.h"

#include "format.h"
#include "localized.h"
#include "textexport.h"

#include <QFileInfo>
#include <QHashFunctions>
#include <QStringList>

namespace ResultContent {

namespace {

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

QString metaString(const HistoryItem& item)
{
    QStringList parts;
    parts << Format::date(item.date);
    parts << QString::number(item.result.segments.size()) + QStringLiteral(" Segmente");
    // "%.1f" with a point, whatever the language or locale.
    parts << QStringLiteral("in ") + Format::fixed(item.result.processingSeconds, 1) + QStringLiteral(" s");
    if (!item.result.language.isEmpty())
        parts << item.result.language;
    return parts.join(QStringLiteral("  \u00B7  "));
}

QList<qint64> levels(const HistoryItem& item)
{
    QList<qint64> result;
    for (auto it = item.smoothed.cbegin(); it != item.smoothed.cend(); ++it) {
        if (it.key() >= 1)
            result.append(it.key());
    }
    return result;
}

QList<PickerEntry> pickerEntries(const HistoryItem& item)
{
    const QList<qint64> stored = levels(item);
    if (!item.speakerText && stored.isEmpty())
        return {};
    QList<PickerEntry> entries;
    entries.append({ViewChoice::recognized(), loc::tr("Original")});
    if (item.speakerText)
        entries.append({ViewChoice::speakers(), loc::tr("Sprecher")});
    for (const qint64 level : stored)
        entries.append({ViewChoice::aiLevel(level), loc::format("Stufe %lld", {level})});
    return entries;
}

QString levelName(qint64 level)
{
    switch (level) {
    case 1:
        return loc::tr("leicht geglättet");
    case 2:
        return loc::tr("überarbeitet");
    case 3:
        return loc::tr("komplett neu");
    default:
        return {};
    }
}

QList<RefinementEntry> refinementEntries(const QList<qint64>& storedLevels)
{
    QList<RefinementEntry> entries;
    for (const qint64 level : kRefinementLevels)
        entries.append(
            {level, loc::format("Stufe %lld – %@", {level, levelName(level)}), storedLevels.contains(level)});
    return entries;
}

QString refiningLabel(qint64 level)
{
    return loc::format("Stufe %lld…", {level});
}

Area area(const HistoryItem& item, ViewChoice selectedView)
{
    if (selectedView == ViewChoice::speakers() && item.speakerText)
        return Area::Speaker;
    if (const std::optional<qint64> level = selectedView.level(); level && item.smoothed.contains(*level))
        return Area::Level;
    return Area::Original;
}

size_t correctionsHash(const QList<Correction>& corrections)
{
    size_t seed = qHash(corrections.size());
    for (const Correction& rule : corrections)
        seed = qHash(rule, seed);
    return seed;
}

QString originalKey(const HistoryItem& item, bool showTimestamps)
{
    return QStringLiteral("orig|") + item.id + u'|' + flag(showTimestamps) + u'|'
        + QString::number(item.result.segments.size()) + u'|' + QString::number(correctionsHash(item.corrections));
}

QString speakerKey(const HistoryItem& item, bool showTimestamps)
{
    return QStringLiteral("spk|") + item.id + u'|' + flag(showTimestamps) + u'|'
        + QString::number(qHash(item.speakerText.value_or(QString()))) + u'|'
        + QString::number(correctionsHash(item.corrections));
}

QString currentText(const HistoryItem& item, ViewChoice selectedView, bool showTimestamps)
{
    QString text;
    if (selectedView == ViewChoice::speakers())
        text = item.speakerText.value_or(QString());
    else if (const std::optional<qint64> level = selectedView.level())
        text = item.smoothed.value(*level);
    else
        text = TextExport::plainText(item, showTimestamps);
    if (item.corrections.isEmpty())
        return text;
    return Corrections::apply(item.corrections, text).text;
}

QString searchBase(const HistoryItem& item)
{
    QStringList texts;
    texts.reserve(item.result.segments.size());
    for (const TranscriptSegment& segment : item.result.segments)
        texts.append(segment.text);
    return texts.join(u' ');
}

QString withoutExtension(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot <= 0)
        return fileName;
    return fileName.left(dot);
}

QString exportBase(const QString& fileName, ViewChoice selectedView)
{
    QString base = withoutExtension(fileName);
    if (selectedView == ViewChoice::speakers())
        base += QStringLiteral("-sprecher");
    else if (const std::optional<qint64> level = selectedView.level())
        base += QStringLiteral("-stufe") + QString::number(*level);
    return base;
}

LineCorrector lineCorrector(const QList<Correction>& corrections)
{
    if (corrections.isEmpty())
        return {};
    return [corrections](const QString& text) {
        const CorrectedText corrected = Corrections::apply(corrections, text);
        DisplayText shown{corrected.text, {}};
        for (const TextSpan& span : corrected.ranges)
            shown.replacements.append({int(span.begin), int(span.length())});
        return shown;
    };
}

std::optional<QString> existingAudio(const HistoryItem& item)
{
    if (!item.audioPath || item.audioPath->isEmpty())
        return std::nullopt;
    const QFileInfo info(*item.audioPath);
    if (!info.exists() || info.isDir())
        return std::nullopt;
    return *item.audioPath;
}

} // namespace ResultContent
