#include "transcriptlayout.h"

#include "format.h"
#include "graphemes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace TranscriptLayouts {

namespace {

// Below U+0300 no character combines with its neighbour and none has a
// decomposed equivalent there, so plain code-unit search is canonical search.
bool isSimple(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x0300 || c == u'\r')
            return false;
    }
    return true;
}

// Characters that QTextDocument turns into block separators would shift every
// later position; they are shown as blanks (one unit for one unit).
QString withoutBlockBreaks(QString text)
{
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if (u == u'\n' || u == u'\r' || u == 0x2029 || u == 0xFDD0 || u == 0xFDD1)
            c = u' ';
    }
    return text;
}

// The text cut into user-perceived characters, each decomposed (NFD), so that
// canonically equivalent sequences compare equal code unit by code unit.
class CanonicalText {
public:
    explicit CanonicalText(const QString& text)
    {
        const QList<qsizetype> starts = Graphemes::boundaries(text);
        for (qsizetype index = 0; index + 1 < starts.size(); ++index) {
            original_.push_back(int(starts.at(index)));
            normalized_.push_back(int(text_.size()));
            text_.append(text.mid(starts.at(index), starts.at(index + 1) - starts.at(index))
                             .normalized(QString::NormalizationForm_D));
        }
        original_.push_back(int(text.size()));
        normalized_.push_back(int(text_.size()));
    }

    std::optional<TextRange> find(const QString& word, int from) const
    {
        const QString needle = word.normalized(QString::NormalizationForm_D);
        if (needle.isEmpty())
            return std::nullopt;
        const auto first = std::lower_bound(original_.begin(), original_.end(), from);
        if (first == original_.end())
            return std::nullopt;
        qsizetype searchFrom = normalized_[size_t(first - original_.begin())];
        while (true) {
            const qsizetype at = text_.indexOf(needle, searchFrom, Qt::CaseSensitive);
            if (at < 0)
                return std::nullopt;
            const auto begin = std::lower_bound(normalized_.begin(), normalized_.end(), int(at));
            const auto end = std::lower_bound(normalized_.begin(), normalized_.end(), int(at + needle.size()));
            if (begin != normalized_.end() && *begin == at && end != normalized_.end() && *end == at + needle.size()) {
                const int startUnit = original_[size_t(begin - normalized_.begin())];
                const int endUnit = original_[size_t(end - normalized_.begin())];
                return TextRange{startUnit, endUnit - startUnit};
            }
            searchFrom = at + 1;
        }
    }

private:
    QString text_;
    std::vector<int> original_; // start of each character in the original text, then its length
    std::vector<int> normalized_; // start of each character in text_, then its length
};

// Word search within one shown line; the canonical form is made only when a
// line or a word needs it.
class LineSearch {
public:
    explicit LineSearch(const QString& text)
        : text_(text)
        , simple_(isSimple(text))
    {
    }

    std::optional<TextRange> find(const QString& word, int from)
    {
        if (simple_ && isSimple(word)) {
            const qsizetype at = text_.indexOf(word, from, Qt::CaseSensitive);
            if (at < 0 || word.isEmpty())
                return std::nullopt;
            return TextRange{int(at), int(word.size())};
        }
        if (!canonical_)
            canonical_.emplace(text_);
        return canonical_->find(word, from);
    }

private:
    const QString& text_;
    bool simple_ = false;
    std::optional<CanonicalText> canonical_;
};

} // namespace

QString timeText(std::optional<int> ms)
{
    return ms ? Format::minutesSeconds(*ms) : QString();
}

std::optional<TextRange> findWord(const QString& text, int from, const QString& word)
{
    if (from < 0 || from > text.size())
        return std::nullopt;
    LineSearch search(text);
    return search.find(word, from);
}

TranscriptLayout build(const QList<TranscriptLine>& lines, bool showTime, const LineCorrector& corrector)
{
    TranscriptLayout layout;
    layout.blocks.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const TranscriptLine& line = lines.at(i);
        LayoutBlock block;
        block.isHeader = line.isHeader;
        const int lineStart = int(layout.text.size());

        if (line.isHeader) {
            layout.text.append(withoutBlockBreaks(line.text));
            block.body = {lineStart, int(layout.text.size()) - lineStart};
            if (line.timeMs)
                layout.anchors.append({lineStart, *line.timeMs});
        } else {
            if (showTime) {
                layout.text.append(u'\t');
                layout.text.append(timeText(line.timeMs));
                layout.text.append(u'\t');
                block.time = {lineStart, int(layout.text.size()) - lineStart};
            }
            const int textStart = int(layout.text.size());
            DisplayText shown = corrector ? corrector(line.text) : DisplayText{line.text, {}};
            shown.text = withoutBlockBreaks(std::move(shown.text));
            layout.text.append(shown.text);
            const int shownLength = int(shown.text.size());
            block.body = {textStart, shownLength};
            if (line.timeMs)
                layout.anchors.append({lineStart, *line.timeMs});

            for (const TextRange& replaced : std::as_const(shown.replacements)) {
                const int start = std::clamp(replaced.start, 0, shownLength);
                const int end = std::clamp(replaced.end(), start, shownLength);
                if (end > start)
                    block.corrections.append({textStart + start, end - start});
            }

            LineSearch search(shown.text);
            int cursor = 0;
            for (const TranscriptWord& word : line.words) {
                const QString wanted = word.text.trimmed();
                if (wanted.isEmpty())
                    continue;
                const std::optional<TextRange> found = search.find(wanted, cursor);
                if (!found)
                    continue;
                const TextRange range{textStart + found->start, found->length};
                layout.anchors.append({range.start, word.startMs});
                layout.wordAnchors.append({range, word.startMs});
                const int reached
                    = layout.reachedMs.isEmpty() ? word.startMs : std::max(layout.reachedMs.last(), word.startMs);
                layout.reachedMs.append(reached);
                cursor = found->end();
            }
        }

        block.range = {lineStart, int(layout.text.size()) - lineStart};
        layout.blocks.append(std::move(block));
        if (i + 1 < lines.size())
            layout.text.append(u'\n');
    }

    auto byPosition = [](const SeekAnchor& a, const SeekAnchor& b) { return a.position < b.position; };
    if (!std::is_sorted(layout.anchors.begin(), layout.anchors.end(), byPosition))
        std::stable_sort(layout.anchors.begin(), layout.anchors.end(), byPosition);
    return layout;
}

int highlightIndex(const TranscriptLayout& layout, int currentMs, bool isPlaying)
{
    if (!isPlaying && currentMs <= 10)
        return -1;
    const QList<int>& reached = layout.reachedMs;
    // reachedMs is non-decreasing; its first entry beyond currentMs is where
    // a scan from the first word would stop.
    const auto stop = std::upper_bound(reached.begin(), reached.end(), currentMs);
    return int(stop - reached.begin()) - 1;
}

std::optional<SeekRequest> seekTarget(const QList<SeekAnchor>& anchors, int selectionStart, int selectionLength)
{
    const auto after = std::upper_bound(anchors.begin(), anchors.end(), selectionStart,
                                        [](int position, const SeekAnchor& a) { return position < a.position; });
    if (after == anchors.begin())
        return std::nullopt;
    return SeekRequest{std::prev(after)->ms, selectionLength == 0};
}

double seekSeconds(const SeekRequest& request)
{
    const double seconds = request.ms / 1000.0;
    return request.exact ? seconds : std::max(0.0, seconds - 1.0);
}

int playbackMs(double seconds)
{
    if (!std::isfinite(seconds))
        return 0;
    const double ms = std::round(seconds * 1000.0);
    if (ms < double(std::numeric_limits<int>::min()) || ms > double(std::numeric_limits<int>::max()))
        return 0;
    return int(ms);
}

int matchingLine(const QList<TranscriptLine>& before, int index, const QList<TranscriptLine>& after)
{
    if (after.isEmpty())
        return -1;
    const int last = int(after.size()) - 1;
    if (index < 0 || index >= before.size())
        return std::clamp(index, 0, last);
    const TranscriptLine& line = before.at(index);
    if (index <= last) {
        const TranscriptLine& same = after.at(index);
        if (same.timeMs == line.timeMs && same.isHeader == line.isHeader && same.text == line.text)
            return index;
    }
    std::optional<int> ms;
    for (int i = index; i >= 0 && !ms; --i)
        ms = before.at(i).timeMs;
    if (!ms)
        return std::min(index, last);
    for (int i = 0; i <= last; ++i) {
        if (after.at(i).timeMs && *after.at(i).timeMs >= *ms)
            return i;
    }
    return last;
}

} // namespace TranscriptLayouts
