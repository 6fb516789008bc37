#include "corrections.h"

#include "graphemes.h"

#include <QHashFunctions>
#include <QStringView>

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <vector>

size_t qHash(const Correction& correction, size_t seed) noexcept
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, correction.id);
    seed = combine(seed, correction.from);
    seed = combine(seed, correction.to);
    seed = combine(seed, correction.caseSensitive);
    seed = combine(seed, correction.wholeWord);
    return seed;
}

namespace {

// The full lower-case mapping of each code point on its own (no context such
// as the final sigma), as a string comparison after lower-casing needs it.
QString lowerMapped(QStringView text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype index = 0; index < text.size();) {
        const qsizetype width
            = text.at(index).isHighSurrogate() && index + 1 < text.size() && text.at(index + 1).isLowSurrogate() ? 2
                                                                                                                 : 1;
        if (text.at(index).unicode() < 0x80) {
            result.append(text.at(index).toLower());
        } else {
            // No code point lower-cases to more than three UTF-16 units.
            UChar mapped[8];
            UErrorCode status = U_ZERO_ERROR;
            const int32_t length = u_strToLower(mapped, 8, reinterpret_cast<const UChar*>(text.utf16() + index),
                                                static_cast<int32_t>(width), "", &status);
            if (U_SUCCESS(status) && length <= 8)
                result.append(QStringView(reinterpret_cast<const char16_t*>(mapped), length));
            else
                result.append(text.mid(index, width));
        }
        index += width;
    }
    return result;
}

// Canonically equivalent strings have the same NFD form, and NFD of a
// concatenation of grapheme clusters is the concatenation of their NFD forms.
void appendCanonical(QString& out, QStringView text)
{
    static const UNormalizer2* const decomposition = [] {
        UErrorCode status = U_ZERO_ERROR;
        const UNormalizer2* instance = unorm2_getNFDInstance(&status);
        return U_SUCCESS(status) ? instance : nullptr;
    }();
    if (!decomposition) {
        out.append(text.toString().normalized(QString::NormalizationForm_D));
        return;
    }
    const auto* source = reinterpret_cast<const UChar*>(text.utf16());
    const auto sourceLength = static_cast<int32_t>(text.size());
    UChar buffer[64];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = unorm2_normalize(decomposition, source, sourceLength, buffer, 64, &status);
    if (U_SUCCESS(status)) {
        out.append(QStringView(reinterpret_cast<const char16_t*>(buffer), length));
        return;
    }
    if (status != U_BUFFER_OVERFLOW_ERROR) {
        out.append(text);
        return;
    }
    QString larger(length, Qt::Uninitialized);
    status = U_ZERO_ERROR;
    unorm2_normalize(decomposition, source, sourceLength, reinterpret_cast<UChar*>(larger.data()), length, &status);
    out.append(U_SUCCESS(status) ? larger : text.toString());
}

QString canonical(QStringView text)
{
    QString result;
    appendCanonical(result, text);
    return result;
}

bool isLetterOrNumber(QStringView character)
{
    if (character.isEmpty())
        return false;
    const char32_t codePoint
        = character.size() > 1 && character.at(0).isHighSurrogate() && character.at(1).isLowSurrogate()
        ? QChar::surrogateToUcs4(character.at(0), character.at(1))
        : character.at(0).unicode();
    const auto scalar = static_cast<UChar32>(codePoint);
    return u_hasBinaryProperty(scalar, UCHAR_ALPHABETIC)
        || u_getIntPropertyValue(scalar, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

// The searched text split into characters, with the comparison forms of all
// characters laid end to end, so that the forms of a run of characters are
// one slice.
class CharacterText {
public:
    explicit CharacterText(const QString& text)
        : text_(text)
        , starts_(Graphemes::boundaries(text))
    {
        const qsizetype count = size();
        exact_.reserve(text.size());
        lowered_.reserve(text.size());
        exactStarts_.reserve(count + 1);
        loweredStarts_.reserve(count + 1);
        wordCharacter_.reserve(static_cast<size_t>(count));
        for (qsizetype index = 0; index < count; ++index) {
            const QStringView character = at(index);
            exactStarts_.append(exact_.size());
            loweredStarts_.append(lowered_.size());
            if (character.size() == 1 && character.at(0).unicode() < 0x80) {
                const QChar ascii = character.at(0);
                exact_.append(ascii);
                lowered_.append(ascii.toLower());
                wordCharacter_.push_back(ascii.isLetterOrNumber());
            } else {
                appendCanonical(exact_, character);
                appendCanonical(lowered_, lowerMapped(character));
                wordCharacter_.push_back(isLetterOrNumber(character));
            }
        }
        exactStarts_.append(exact_.size());
        loweredStarts_.append(lowered_.size());
    }

    qsizetype size() const { return starts_.size() - 1; }
    qsizetype start(qsizetype index) const { return starts_.at(index); }
    QStringView at(qsizetype index) const
    {
        return QStringView(text_).mid(starts_.at(index), starts_.at(index + 1) - starts_.at(index));
    }

    bool matches(const QString& exactKey, const QString& loweredKey, qsizetype count, bool caseSensitive,
                 bool wholeWord, qsizetype index) const
    {
        if (index + count > size())
            return false;
        const QString& forms = caseSensitive ? exact_ : lowered_;
        const QList<qsizetype>& starts = caseSensitive ? exactStarts_ : loweredStarts_;
        const QString& key = caseSensitive ? exactKey : loweredKey;
        const qsizetype begin = starts.at(index);
        if (starts.at(index + count) - begin != key.size() || forms.at(begin) != key.at(0)
            || QStringView(forms).mid(begin, key.size()) != QStringView(key))
            return false;
        if (wholeWord) {
            if (index > 0 && wordCharacter_[static_cast<size_t>(index - 1)])
                return false;
            if (index + count < size() && wordCharacter_[static_cast<size_t>(index + count)])
                return false;
        }
        return true;
    }

private:
    const QString& text_;
    QList<qsizetype> starts_;
    QString exact_; // canonical decomposition of each character
    QString lowered_; // canonical decomposition of each character's lower-case mapping
    QList<qsizetype> exactStarts_;
    QList<qsizetype> loweredStarts_;
    std::vector<bool> wordCharacter_;
};

struct Rule {
    const Correction* correction;
    QString exactKey;
    QString loweredKey;
    qsizetype count; // characters of `from`
};

Rule makeRule(const Correction& correction)
{
    return {&correction, canonical(correction.from), canonical(lowerMapped(correction.from)),
            Graphemes::boundaries(correction.from).size() - 1};
}

} // namespace

namespace Corrections {

CorrectedText apply(const QList<Correction>& corrections, const QString& text)
{
    std::vector<Rule> rules;
    for (const Correction& correction : corrections) {
        if (!correction.from.isEmpty())
            rules.push_back(makeRule(correction));
    }
    if (rules.empty())
        return {text, {}};

    const CharacterText characters(text);
    CorrectedText result;
    result.text.reserve(text.size());
    for (qsizetype index = 0; index < characters.size();) {
        const Rule* winner = nullptr;
        for (const Rule& rule : rules) {
            if (characters.matches(rule.exactKey, rule.loweredKey, rule.count, rule.correction->caseSensitive,
                                   rule.correction->wholeWord, index)) {
                winner = &rule;
                break;
            }
        }
        if (winner) {
            const qsizetype begin = result.text.size();
            result.text.append(winner->correction->to);
            result.ranges.append({begin, result.text.size()});
            index += winner->count;
        } else {
            result.text.append(characters.at(index));
            ++index;
        }
    }
    return result;
}

QList<TextSpan> matchRanges(const QString& from, bool caseSensitive, bool wholeWord, const QString& text)
{
    QList<TextSpan> ranges;
    if (from.isEmpty())
        return ranges;
    Correction correction;
    correction.from = from;
    const Rule rule = makeRule(correction);
    const CharacterText characters(text);
    if (characters.size() < rule.count)
        return ranges;
    for (qsizetype index = 0; index + rule.count <= characters.size();) {
        if (characters.matches(rule.exactKey, rule.loweredKey, rule.count, caseSensitive, wholeWord, index)) {
            ranges.append({characters.start(index), characters.start(index + rule.count)});
            index += rule.count;
        } else {
            ++index;
        }
    }
    return ranges;
}

QList<Correction> applied(QList<Correction> rules, const QList<CorrectionChange>& changes)
{
    for (const CorrectionChange& change : changes) {
        const QUuid id = change.rule.id;
        const auto sameId = [&id](const Correction& rule) { return rule.id == id; };
        if (change.kind == CorrectionChange::Kind::Remove)
            rules.removeIf(sameId);
        else if (std::none_of(rules.cbegin(), rules.cend(), sameId))
            rules.append(change.rule);
    }
    return rules;
}

} // namespace Corrections
