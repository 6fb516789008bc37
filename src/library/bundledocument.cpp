/*
 * Converts a transcript bundle between BundleData and its JSON bytes, and builds the BundleData of
 * a new bundle from a transcription result. encode() assembles a PrettyJson tree through the
 * encode helpers and yields bytes only if the whole tree can be written. decode() goes the other
 * way: it reads the top-level members first, then the date, segments, smoothed texts and
 * corrections, and gives up at the first part that fails. Names pass through boundedName() both on
 * decoding and in ofResult(). The functions share no changing state, so the order of calls is
 * free.
 */
#include "bundledocument.h"

#include "graphemes.h"
#include "jsonread.h"
#include "prettyjson.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>
#include <QUuid>

namespace {

// ---- encoding -------------------------------------------------------------

QString formatDate(const QDateTime& date)
{
    // The conversion to UTC must come first, because the "Z" is literal text and not derived from
    // the date. 14:30:05.900 at +02:00 is written as 12:30:05Z; the fraction is dropped, not
    // rounded.
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

PrettyJson encodeCorrection(const Correction& correction)
{
    PrettyJson object = PrettyJson::object();
    // QUuid writes lower case with braces by default. The braces must go, as decodeCorrection()
    // refuses them; it takes letters of either case.
    object.insert(QStringLiteral("id"), PrettyJson::string(correction.id.toString(QUuid::WithoutBraces).toUpper()));
    object.insert(QStringLiteral("from"), PrettyJson::string(correction.from));
    object.insert(QStringLiteral("to"), PrettyJson::string(correction.to));
    object.insert(QStringLiteral("caseSensitive"), PrettyJson::boolean(correction.caseSensitive));
    object.insert(QStringLiteral("wholeWord"), PrettyJson::boolean(correction.wholeWord));
    return object;
}

PrettyJson encodeSegment(const StoredSegment& segment)
{
    PrettyJson object = PrettyJson::object();
    object.insert(QStringLiteral("startMs"), PrettyJson::integer(segment.startMs));
    object.insert(QStringLiteral("endMs"), PrettyJson::integer(segment.endMs));
    object.insert(QStringLiteral("text"), PrettyJson::string(segment.text));
    // No words leaves the key out, while an empty list writes an empty array. decodeSegment()
    // keeps the two apart, so the difference survives a write and a read.
    if (segment.words) {
        PrettyJson words = PrettyJson::array();
        for (const StoredWord& word : *segment.words) {
            PrettyJson entry = PrettyJson::object();
            entry.insert(QStringLiteral("text"), PrettyJson::string(word.text));
            entry.insert(QStringLiteral("startMs"), PrettyJson::integer(word.startMs));
            entry.insert(QStringLiteral("endMs"), PrettyJson::integer(word.endMs));
            words.append(std::move(entry));
        }
        object.insert(QStringLiteral("words"), std::move(words));
    }
    return object;
}

// ---- decoding -------------------------------------------------------------

// Date, "T", time to the second, an optional fraction, then "Z" or a numeric
// offset ("+01:00", also "+0100").
std::optional<QDateTime> parseDate(const QString& text)
{
    // Groups 1 to 6 are date and time, 7 the fraction, 8 the "Z", 9 to 11 the sign, hours and
    // minutes of an offset. The code below addresses them by number, so a new capturing group
    // would shift them.
    static const QRegularExpression form(
        QStringLiteral("^([0-9]{4})-([0-9]{2})-([0-9]{2})T([0-9]{2}):([0-9]{2}):([0-9]{2})(?:\\.([0-9]+))?"
                       "(?:(Z)|([+-])([0-9]{2}):?([0-9]{2}))$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const auto number = [&match](int group) { return match.captured(group).toInt(); };
    const QDate date(number(1), number(2), number(3));
    // Cuts or pads the fraction to three digits: ".5" becomes 500 and ".1239" becomes 123. Without
    // the padding ".5" would count as 5 milliseconds.
    const int milliseconds = match.hasCaptured(7) ? match.captured(7).left(3).leftJustified(3, u'0').toInt() : 0;
    const QTime time(number(4), number(5), number(6), milliseconds);
    // The pattern checks only the number of digits; a 30 February or an hour 25 is caught here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    int offsetSeconds = 0;
    if (!match.hasCaptured(8)) {
        const int hours = number(10);
        const int minutes = number(11);
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        // The sign comes from its own group, since the hours of "-00:30" are 0 and could not carry
        // it.
        offsetSeconds = (hours * 3600 + minutes * 60) * (match.captured(9) == u"-" ? -1 : 1);
    }
    // An offset says how far local time is ahead of UTC, so it is subtracted: 12:00 at "+01:00"
    // has 3600 seconds and becomes 11:00 UTC.
    return QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
}

std::optional<Correction> decodeCorrection(const QJsonValue& value)
{
    static const QRegularExpression uuidForm(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    JsonRead::Members read(value);
    Correction correction;
    const QString id = read.string(u"id");
    correction.from = read.string(u"from");
    correction.to = read.string(u"to");
    correction.caseSensitive = read.boolean(u"caseSensitive");
    correction.wholeWord = read.boolean(u"wholeWord");
    // The form is checked before the conversion because QUuid::fromString() answers malformed text
    // with a null id instead of an error.
    if (!read.ok() || !uuidForm.match(id).hasMatch())
        return std::nullopt;
    correction.id = QUuid::fromString(id);
    return correction;
}

std::optional<StoredWord> decodeWord(const QJsonValue& value)
{
    JsonRead::Members read(value);
    StoredWord word;
    word.text = read.string(u"text");
    word.startMs = read.integer(u"startMs");
    word.endMs = read.integer(u"endMs");
    if (!read.ok())
        return std::nullopt;
    return word;
}

std::optional<StoredSegment> decodeSegment(const QJsonValue& value)
{
    JsonRead::Members read(value);
    StoredSegment segment;
    segment.startMs = read.integer(u"startMs");
    segment.endMs = read.integer(u"endMs");
    segment.text = read.string(u"text");
    const std::optional<QJsonArray> words = read.optionalArray(u"words");
    if (!read.ok())
        return std::nullopt;
    // A missing key leaves segment.words unset. One bad word rejects the segment, and through
    // decode() the whole document.
    if (words) {
        QList<StoredWord> list;
        for (const QJsonValue& entry : *words) {
            const std::optional<StoredWord> word = decodeWord(entry);
            if (!word)
                return std::nullopt;
            list.append(*word);
        }
        segment.words = list;
    }
    return segment;
}

} // namespace

namespace BundleDocument {

QString fileName()
{
    return QStringLiteral("parlenta.json");
}

// A name already cut has 999 characters and the ellipsis, exactly the limit, so cutting it again
// at the next read changes nothing.
QString boundedName(const QString& displayName)
{
    return Graphemes::shortened(displayName, kMaxDisplayNameCharacters);
}

QByteArray encode(const BundleData& data, bool* ok)
{
    PrettyJson document = PrettyJson::object();
    document.insert(QStringLiteral("displayName"), PrettyJson::string(data.displayName));
    document.insert(QStringLiteral("createdAt"), PrettyJson::string(formatDate(data.createdAt)));
    document.insert(QStringLiteral("language"), PrettyJson::string(data.language));
    document.insert(QStringLiteral("processingSeconds"), PrettyJson::number(data.processingSeconds));
    document.insert(QStringLiteral("audioFileName"), PrettyJson::string(data.audioFileName));
    PrettyJson segments = PrettyJson::array();
    for (const StoredSegment& segment : data.segments)
        segments.append(encodeSegment(segment));
    document.insert(QStringLiteral("segments"), std::move(segments));
    document.insert(QStringLiteral("fullText"), PrettyJson::string(data.fullText));
    PrettyJson smoothed = PrettyJson::object();
    // QMap iterates in key order, so the same texts give the same order in the file. The keys are
    // strings and sort as text: "10" would come before "2".
    for (auto it = data.smoothed.cbegin(); it != data.smoothed.cend(); ++it)
        smoothed.insert(it.key(), PrettyJson::string(it.value()));
    document.insert(QStringLiteral("smoothed"), std::move(smoothed));
    if (data.speakerText)
        document.insert(QStringLiteral("speakerText"), PrettyJson::string(*data.speakerText));
    // An empty list is treated like none and reads back as none. The speaker text above differs:
    // once set, it is written even when empty.
    if (data.corrections && !data.corrections->isEmpty()) {
        PrettyJson corrections = PrettyJson::array();
        for (const Correction& correction : *data.corrections)
            corrections.append(encodeCorrection(correction));
        document.insert(QStringLiteral("corrections"), std::move(corrections));
    }
    QByteArray bytes;
    // An invalid time has to be tested separately, since formatDate() turns it into an ordinary
    // string that JSON can hold.
    const bool encoded = data.createdAt.isValid() && document.encode(bytes);
    if (ok)
        *ok = encoded;
    // Bytes left by a failed encoding are not handed out, so a caller that passes no ok can still
    // tell failure by the empty result.
    return encoded ? bytes : QByteArray();
}

std::optional<BundleData> decode(const QByteArray& bytes)
{
    const std::optional<QJsonObject> object = JsonRead::parseObject(bytes);
    if (!object)
        return std::nullopt;
    JsonRead::Members read(*object);
    BundleData data;
    data.displayName = boundedName(read.string(u"displayName"));
    const QString createdAt = read.string(u"createdAt");
    data.language = read.string(u"language");
    data.processingSeconds = read.number(u"processingSeconds");
    data.audioFileName = read.string(u"audioFileName");
    const QJsonArray segments = read.array(u"segments");
    data.fullText = read.string(u"fullText");
    const QJsonObject smoothed = read.object(u"smoothed");
    data.speakerText = read.optionalString(u"speakerText");
    const std::optional<QJsonArray> corrections = read.optionalArray(u"corrections");
    // Checked before the collected values are used, so the steps below work only on members that
    // were present with the right type.
    if (!read.ok())
        return std::nullopt;

    const std::optional<QDateTime> date = parseDate(createdAt);
    if (!date)
        return std::nullopt;
    data.createdAt = *date;

    for (const QJsonValue& entry : segments) {
        std::optional<StoredSegment> segment = decodeSegment(entry);
        if (!segment)
            return std::nullopt;
        data.segments.append(std::move(*segment));
    }

    // The names come from the object itself and can't be missing; what fails here is a value that
    // is no string. The names are not checked to be numbers, so other ones are kept and written
    // back.
    JsonRead::Members levels(smoothed);
    for (auto it = smoothed.constBegin(); it != smoothed.constEnd(); ++it)
        data.smoothed.insert(it.key(), levels.string(it.key()));
    if (!levels.ok())
        return std::nullopt;

    if (corrections) {
        QList<Correction> list;
        for (const QJsonValue& entry : *corrections) {
            std::optional<Correction> correction = decodeCorrection(entry);
            if (!correction)
                return std::nullopt;
            list.append(*correction);
        }
        // An empty array gives a set but empty list here; the next encode() then leaves the key
        // out.
        data.corrections = list;
    }
    return data;
}

// Takes the time as given, without checking it: an invalid one shows only when encode() fails.
// Zone and milliseconds stay in memory, though the written document has neither.
BundleData ofResult(const QString& displayName, const QDateTime& createdAt, const QString& audioFileName,
                    const TranscriptionResult& result)
{
    BundleData data;
    data.displayName = boundedName(displayName);
    data.createdAt = createdAt;
    data.language = result.language;
    data.processingSeconds = result.processingSeconds;
    data.audioFileName = audioFileName;
    for (const TranscriptSegment& segment : result.segments) {
        // The explicit empty list makes the optional hold a value. Appending through "->" below
        // needs that, and a segment without words still gets its "words" key.
        StoredSegment stored{segment.startMs, segment.endMs, segment.text, QList<StoredWord>()};
        for (const TranscriptWord& word : segment.words)
            stored.words->append({word.text, word.startMs, word.endMs});
        data.segments.append(std::move(stored));
    }
    data.fullText = result.fullText;
    return data;
}

} // namespace BundleDocument
