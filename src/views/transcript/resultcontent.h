#pragma once
// What the result view shows and hands out, worked out from the entry and the
// view's two choices (which text, time column on or off): the facts line, the
// entries of the view picker, which text fills the transcript area and the
// key that tells the text view when to lay it out again, the text that copy
// and export take, the text in which corrections are counted, the export
// file names, and the entries of the AI menu. Pure functions on values;
// called on the GUI thread.

#include "historyitem.h"
#include "transcriptlayout.h"
#include "transcriptline.h"

#include <QList>
#include <QString>

#include <optional>

namespace ResultContent {

// Which text the view shows: the recognized text ("Original"), the speaker
// view, or the stored AI version of one level (1 and up).
class ViewChoice {
public:
    enum class Text { Recognized, Speakers, AiLevel };

    constexpr ViewChoice() = default; // the recognized text
    static constexpr ViewChoice recognized() { return {}; }
    static constexpr ViewChoice speakers() { return {Text::Speakers, 0}; }
    // A level below 1 names no AI version: the recognized text.
    static constexpr ViewChoice aiLevel(qint64 level)
    {
        return level >= 1 ? ViewChoice{Text::AiLevel, level} : ViewChoice{};
    }

    constexpr Text text() const { return text_; }
    // The AI level shown; none for the recognized text and the speaker view.
    constexpr std::optional<qint64> level() const
    {
        return text_ == Text::AiLevel ? std::optional<qint64>(level_) : std::nullopt;
    }

    // The value that stands for the choice in the view picker: 0 the
    // recognized text, -1 the speaker view, n AI level n. A value that is
    // none of these (below -1) is the recognized text.
    constexpr qint64 pickerValue() const { return text_ == Text::Speakers ? -1 : text_ == Text::AiLevel ? level_ : 0; }
    static constexpr ViewChoice fromPickerValue(qint64 value) { return value == -1 ? speakers() : aiLevel(value); }

    friend constexpr bool operator==(const ViewChoice&, const ViewChoice&) = default;

private:
    constexpr ViewChoice(Text text, qint64 level)
        : text_(text)
        , level_(level)
    {
    }
    Text text_ = Text::Recognized;
    qint64 level_ = 0; // AiLevel only
};

// Date, segment count, recognition time and language, joined by "  ·  ";
// the language only when there is one. Not translated.
QString metaString(const HistoryItem& item);

struct PickerEntry {
    ViewChoice view;
    QString label; // looked up

    friend bool operator==(const PickerEntry&, const PickerEntry&) = default;
};

// "Original", "Sprecher" when the entry has speaker text, then "Stufe n" for
// every stored AI level in ascending order. Empty when the entry has neither
// speaker text nor an AI level: then there is nothing to choose.
QList<PickerEntry> pickerEntries(const HistoryItem& item);

// The stored AI levels that can be shown (1 and up), ascending. A level key
// of 0 or below, possible only in a document edited by hand, would stand for
// another view and is left out.
QList<qint64> levels(const HistoryItem& item);

// The levels the AI menu offers, in its order.
inline constexpr qint64 kRefinementLevels[] = {1, 2, 3};

// The looked-up name of an AI level: "leicht geglättet", "überarbeitet",
// "komplett neu"; empty for any other level.
QString levelName(qint64 level);

struct RefinementEntry {
    qint64 level = 0;
    QString label; // "Stufe 2 – überarbeitet", looked up
    bool stored = false; // the entry holds this level: choosing it shows it, nothing is sent

    friend bool operator==(const RefinementEntry&, const RefinementEntry&) = default;
};

// One entry of the AI menu per level, in order, given the levels stored.
QList<RefinementEntry> refinementEntries(const QList<qint64>& storedLevels);

// What the AI control shows while the level is refined: "Stufe 2…", looked up.
QString refiningLabel(qint64 level);

enum class Area {
    Original, // the recognized segments with the time column
    Speaker, // the speaker turns with the time column
    Level, // the stored AI text, plain
};

// What fills the transcript area: the speaker view or an AI level only when
// their text exists, else the recognized text.
Area area(const HistoryItem& item, ViewChoice selectedView);

// The keys of the two text views' layouts: they change with exactly what
// changes the laid-out text (view, entry, time column, segment count or
// speaker text, correction rules), never with the playback position.
QString originalKey(const HistoryItem& item, bool showTimestamps);
QString speakerKey(const HistoryItem& item, bool showTimestamps);
size_t correctionsHash(const QList<Correction>& corrections);

// The text that copy and every export except subtitles take: the speaker
// text, the AI level's text or the recognized text (with a time mark per
// segment while the time column is on), each with the entry's corrections
// applied. Empty for a choice whose text is missing.
QString currentText(const HistoryItem& item, ViewChoice selectedView, bool showTimestamps);

// The recognized segments joined by single blanks: where the correction
// sheet counts and previews matches.
QString searchBase(const HistoryItem& item);

// The name without its extension (the last dot and what follows it). A name
// without a dot, or whose only dot is its first character, stays whole.
QString withoutExtension(const QString& fileName);

// The base of the export file names: the name without extension, then
// "-sprecher" for the speaker view or "-stufe<n>" for AI level n.
QString exportBase(const QString& fileName, ViewChoice selectedView);

// Applies the rules to one display line, with the ranges of the inserted
// replacements for the green marks.
LineCorrector lineCorrector(const QList<Correction>& corrections);

// The audio copy when the file exists, else none.
std::optional<QString> existingAudio(const HistoryItem& item);

} // namespace ResultContent
