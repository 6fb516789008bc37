// Search-and-replace rules on user-perceived characters.
#include "corrections.h"
#include "librarytestsupport.h"

namespace {

Correction rule(const QString& from, const QString& to, bool caseSensitive = false, bool wholeWord = false)
{
    return {QUuid::createUuid(), from, to, caseSensitive, wholeWord};
}

// The replaced pieces of a corrected text, read through its ranges.
QStringList replacedPieces(const CorrectedText& corrected)
{
    QStringList pieces;
    for (const TextSpan& range : corrected.ranges)
        pieces.append(corrected.text.mid(range.begin, range.length()));
    return pieces;
}

} // namespace

TEST(CorrectionsApply, Table)
{
    const QString thumbs = QStringLiteral("\U0001F44D");
    const struct {
        const char* name;
        QList<Correction> rules;
        QString text;
        QString expected;
        QList<TextSpan> ranges;
    } cases[] = {
        {"no rules", {}, QStringLiteral("Text"), QStringLiteral("Text"), {}},
        {"only empty from", {rule({}, QStringLiteral("x"))}, QStringLiteral("Text"), QStringLiteral("Text"), {}},
        {"case-insensitive",
         {rule(QStringLiteral("Strasse"), QStringLiteral("Straße"))},
         QStringLiteral("STRASSE und strasse"),
         QStringLiteral("Straße und Straße"),
         {{0, 6}, {11, 17}}},
        {"case-sensitive",
         {rule(QStringLiteral("Bank"), QStringLiteral("X"), true)},
         QStringLiteral("bank Bank BANK"),
         QStringLiteral("bank X BANK"),
         {{5, 6}}},
        {"lower-casing is not folding",
         {rule(QStringLiteral("ß"), QStringLiteral("x"))},
         QStringLiteral("SS ss"),
         QStringLiteral("SS ss"),
         {}},
        {"non-ASCII case",
         {rule(QStringLiteral("ärger"), QStringLiteral("Ä"))},
         QStringLiteral("ÄRGER"),
         QStringLiteral("Ä"),
         {{0, 1}}},
        {"full lower-case mapping",
         {rule(QStringLiteral("i\u0307"), QStringLiteral("x"))},
         QStringLiteral("\u0130"),
         QStringLiteral("x"),
         {{0, 1}}},
        {"sigma lower-cased on its own",
         {rule(QStringLiteral("σ"), QStringLiteral("s"))},
         QStringLiteral("ΑΣ"),
         QStringLiteral("Αs"),
         {{1, 2}}},
        {"canonical equivalence",
         {rule(QStringLiteral("caf\u00E9"), QStringLiteral("Café"), true)},
         QStringLiteral("cafe\u0301!"),
         QStringLiteral("Café!"),
         {{0, 4}}},
        {"canonical equivalence of a long text",
         {rule(QStringLiteral("\u00C4").repeated(40), QStringLiteral("x"), true)},
         QStringLiteral("A\u0308").repeated(40),
         QStringLiteral("x"),
         {{0, 1}}},
        {"a combining mark belongs to its letter",
         {rule(QStringLiteral("cafe"), QStringLiteral("x"))},
         QStringLiteral("cafe\u0301"),
         QStringLiteral("cafe\u0301"),
         {}},
        {"whole word",
         {rule(QStringLiteral("ab"), QStringLiteral("x"), false, true)},
         QStringLiteral("ab abc cab ab."),
         QStringLiteral("x abc cab x."),
         {{0, 1}, {10, 11}}},
        {"whole word: accented neighbour",
         {rule(QStringLiteral("caf"), QStringLiteral("x"), false, true)},
         QStringLiteral("cafe\u0301 caf"),
         QStringLiteral("cafe\u0301 x"),
         {{6, 7}}},
        {"whole word: emoji neighbours are no letters",
         {rule(QStringLiteral("ok"), QStringLiteral("gut"), false, true)},
         thumbs + QStringLiteral("ok") + thumbs,
         thumbs + QStringLiteral("gut") + thumbs,
         {{2, 5}}},
        {"whole word: a digit counts like a letter",
         {rule(QStringLiteral("D"), QStringLiteral("x"), true, true)},
         QStringLiteral("3D D"),
         QStringLiteral("3D x"),
         {{3, 4}}},
        {"whole word: keycap starts with a digit",
         {rule(QStringLiteral("ok"), QStringLiteral("x"), false, true)},
         QStringLiteral("1\uFE0F\u20E3ok"),
         QStringLiteral("1\uFE0F\u20E3ok"),
         {}},
        {"whole word: other scripts and numbers",
         {rule(QStringLiteral("ok"), QStringLiteral("x"), false, true)},
         QStringLiteral("жok ok٣ ok² ok½ (ok)"),
         QStringLiteral("жok ok٣ ok² ok½ (x)"),
         {{17, 18}}},
        {"whole word: neighbours come from the searched text",
         {rule(QStringLiteral("c"), QString()), rule(QStringLiteral("a"), QStringLiteral("x"), false, true)},
         QStringLiteral("ca a"),
         QStringLiteral("a x"),
         {{0, 0}, {2, 3}}},
        {"no rescan",
         {rule(QStringLiteral("a"), QStringLiteral("aa"))},
         QStringLiteral("aaa"),
         QStringLiteral("aaaaaa"),
         {{0, 2}, {2, 4}, {4, 6}}},
        {"no chaining",
         {rule(QStringLiteral("a"), QStringLiteral("b")), rule(QStringLiteral("b"), QStringLiteral("c"))},
         QStringLiteral("ab"),
         QStringLiteral("bc"),
         {{0, 1}, {1, 2}}},
        {"the earlier rule wins",
         {rule(QStringLiteral("an"), QStringLiteral("1")), rule(QStringLiteral("ana"), QStringLiteral("2"))},
         QStringLiteral("ana"),
         QStringLiteral("1a"),
         {{0, 1}}},
        {"matches never overlap",
         {rule(QStringLiteral("ab"), QStringLiteral("X")), rule(QStringLiteral("b"), QStringLiteral("Y"))},
         QStringLiteral("abb"),
         QStringLiteral("XY"),
         {{0, 1}, {1, 2}}},
        {"empty replacement",
         {rule(QStringLiteral("Bank"), QString(), false, true)},
         QStringLiteral("Bank, Bankkonto"),
         QStringLiteral(", Bankkonto"),
         {{0, 0}}},
        {"ranges count UTF-16 units",
         {rule(QStringLiteral("x"), QStringLiteral("\U0001F600"))},
         QStringLiteral("x \U0001F600x"),
         QStringLiteral("\U0001F600 \U0001F600\U0001F600"),
         {{0, 2}, {5, 7}}},
    };
    for (const auto& c : cases) {
        const CorrectedText corrected = Corrections::apply(c.rules, c.text);
        EXPECT_EQ(corrected.text, c.expected) << c.name;
        EXPECT_EQ(corrected.ranges, c.ranges) << c.name;
    }
}

TEST(CorrectionsApply, RangesCoverTheInsertedReplacements)
{
    const CorrectedText corrected
        = Corrections::apply({rule(QStringLiteral("köln"), QStringLiteral("Köln"), false, true),
                              rule(QStringLiteral("3d"), QStringLiteral("3-D"))},
                             QStringLiteral("KÖLN, 3d-Druck in köln3d"));
    EXPECT_EQ(corrected.text, QStringLiteral("Köln, 3-D-Druck in köln3-D"));
    EXPECT_EQ(replacedPieces(corrected),
              QStringList({QStringLiteral("Köln"), QStringLiteral("3-D"), QStringLiteral("3-D")}));
}

TEST(CorrectionsMatchRanges, FindsNonOverlappingPlacesInTheSearchedText)
{
    const struct {
        const char* name;
        QString from;
        bool caseSensitive;
        bool wholeWord;
        QString text;
        QList<TextSpan> ranges;
    } cases[] = {
        {"non-overlapping", QStringLiteral("aa"), false, false, QStringLiteral("aaaa"), {{0, 2}, {2, 4}}},
        {"odd count", QStringLiteral("aa"), false, false, QStringLiteral("aaa"), {{0, 2}}},
        {"empty from", QString(), false, false, QStringLiteral("aaa"), {}},
        {"longer than the text", QStringLiteral("abcd"), false, false, QStringLiteral("abc"), {}},
        {"case-sensitive", QStringLiteral("A"), true, false, QStringLiteral("aAa"), {{1, 2}}},
        {"whole word", QStringLiteral("ab"), false, true, QStringLiteral("ab abc cab ab."), {{0, 2}, {11, 13}}},
        {"after an emoji", QStringLiteral("b"), false, false, QStringLiteral("\U0001F600b"), {{2, 3}}},
        {"whole characters only", QStringLiteral("e"), false, false, QStringLiteral("e\u0301e"), {{2, 3}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Corrections::matchRanges(c.from, c.caseSensitive, c.wholeWord, c.text), c.ranges) << c.name;
}

TEST(CorrectionsMatchRanges, AgreesWithApplyForOneRule)
{
    const QString text = QStringLiteral("Die Bank, die bank und das Bankkonto der BANK.");
    const Correction only = rule(QStringLiteral("bank"), QStringLiteral("BANK"), false, true);
    const QList<TextSpan> matches = Corrections::matchRanges(only.from, only.caseSensitive, only.wholeWord, text);
    EXPECT_EQ(matches.size(), Corrections::apply({only}, text).ranges.size());
    EXPECT_EQ(matches, QList<TextSpan>({{4, 8}, {14, 18}, {41, 45}}));
}

// The changes made here, applied to a list that another program changed
// meanwhile: its rules stay, each change takes effect once, however often it
// is applied.
TEST(CorrectionsApplied, ChangesTakeEffectOnceOnTheListAsItIsNow)
{
    const Correction a = rule(QStringLiteral("regnet"), QStringLiteral("schneit"));
    const Correction b = rule(QStringLiteral("Heute"), QStringLiteral("Gestern"));
    const Correction c = rule(QStringLiteral("Welt"), QStringLiteral("Erde"));
    const auto add = [](const Correction& rule) { return CorrectionChange{CorrectionChange::Kind::Add, rule}; };
    const auto remove = [](const Correction& rule) {
        Correction removed;
        removed.id = rule.id;
        return CorrectionChange{CorrectionChange::Kind::Remove, removed};
    };
    const struct {
        const char* what;
        QList<Correction> rules;
        QList<CorrectionChange> changes;
        QList<Correction> applied;
    } cases[] = {
        {"no changes", {c, b}, {}, {c, b}},
        {"added beside another program's", {c, b}, {add(a)}, {c, b, a}},
        {"added twice is there once", {c, a}, {add(a), add(a)}, {c, a}},
        {"removed", {c, b, a}, {remove(c)}, {b, a}},
        {"removed where another program removed it already", {b}, {remove(c)}, {b}},
        {"added, then removed", {b}, {add(a), remove(a)}, {b}},
        {"removed, then the same id added again", {a}, {remove(a), add(a)}, {a}},
        {"every rule of the id goes", {c, c, b}, {remove(c)}, {b}},
    };
    for (const auto& t : cases)
        EXPECT_EQ(Corrections::applied(t.rules, t.changes), t.applied) << t.what;
}
