// What the result view derives from an entry: the facts line, the picker
// entries, the text for copy and export, the rebuild keys, the export names,
// and the correction sheet's count and previews.
#include "correctionsheet.h"
#include "resultcontent.h"
#include "resultfixture.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace {

using ResultContent::ViewChoice;

HistoryItem sessionItem()
{
    HistoryItem item;
    item.id = QStringLiteral("/bundles/2025-03-14_09-30-00_Vortrag");
    item.fileName = QStringLiteral("Vortrag.final.wav");
    item.date = QDateTime(QDate(2025, 3, 14), QTime(9, 30, 41));
    item.result = ResultFixture::session();
    return item;
}

Correction rule(const QString& from, const QString& to)
{
    Correction c;
    c.from = from;
    c.to = to;
    return c;
}

} // namespace

TEST(ResultContent, FactsLine)
{
    HistoryItem item = sessionItem();
    EXPECT_EQ(ResultContent::metaString(item),
              QStringLiteral("14.03.2025 09:30  \u00B7  12 Segmente  \u00B7  in 12.3 s  \u00B7  de"));

    item.result.language.clear();
    item.result.segments = item.result.segments.mid(0, 1);
    item.result.processingSeconds = 0.0;
    EXPECT_EQ(ResultContent::metaString(item),
              QStringLiteral("14.03.2025 09:30  \u00B7  1 Segmente  \u00B7  in 0.0 s"));

    // The recognition time rounds like "%.1f" (the binary value, ties to
    // even) and keeps its point in a language that writes a comma.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    const QList<std::pair<double, QString>> times = {
        {0.25, QStringLiteral("in 0.2 s")}, {0.35, QStringLiteral("in 0.3 s")},
        {2.45, QStringLiteral("in 2.5 s")}, {1.25, QStringLiteral("in 1.2 s")},
        {0.75, QStringLiteral("in 0.8 s")}, {1234.56, QStringLiteral("in 1234.6 s")},
    };
    for (const auto& [seconds, text] : times) {
        item.result.processingSeconds = seconds;
        EXPECT_TRUE(ResultContent::metaString(item).endsWith(text)) << ResultContent::metaString(item).toStdString();
    }
    QLocale::setDefault(before);
}

TEST(ResultContent, PickerEntriesListWhatIsStored)
{
    HistoryItem item = sessionItem();
    EXPECT_TRUE(ResultContent::pickerEntries(item).isEmpty());

    item.smoothed.insert(3, QStringLiteral("drei"));
    item.smoothed.insert(1, QStringLiteral("eins"));
    item.speakerText = QStringLiteral("Sprecher 1: Guten Morgen");
    const QList<ResultContent::PickerEntry> expected = {{ViewChoice::recognized(), QStringLiteral("Original")},
                                                        {ViewChoice::speakers(), QStringLiteral("Sprecher")},
                                                        {ViewChoice::aiLevel(1), QStringLiteral("Stufe 1")},
                                                        {ViewChoice::aiLevel(3), QStringLiteral("Stufe 3")}};
    EXPECT_EQ(ResultContent::pickerEntries(item), expected);

    // Keys that would stand for another view are not levels.
    item.smoothed.insert(0, QStringLiteral("null"));
    item.smoothed.insert(-1, QStringLiteral("minus"));
    EXPECT_EQ(ResultContent::levels(item), (QList<qint64>{1, 3}));
    EXPECT_EQ(ResultContent::pickerEntries(item), expected);

    HistoryItem levelOnly = sessionItem();
    levelOnly.smoothed.insert(2, QStringLiteral("zwei"));
    EXPECT_EQ(ResultContent::pickerEntries(levelOnly),
              (QList<ResultContent::PickerEntry>{{ViewChoice::recognized(), QStringLiteral("Original")},
                                                 {ViewChoice::aiLevel(2), QStringLiteral("Stufe 2")}}));
}

TEST(ResultContent, ViewChoiceAndItsPickerValue)
{
    const struct {
        ViewChoice choice;
        qint64 value;
        ViewChoice::Text text;
        std::optional<qint64> level;
    } rows[] = {
        {ViewChoice::recognized(), 0, ViewChoice::Text::Recognized, std::nullopt},
        {ViewChoice::speakers(), -1, ViewChoice::Text::Speakers, std::nullopt},
        {ViewChoice::aiLevel(1), 1, ViewChoice::Text::AiLevel, 1},
        {ViewChoice::aiLevel(3), 3, ViewChoice::Text::AiLevel, 3},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.choice.pickerValue(), row.value);
        EXPECT_TRUE(ViewChoice::fromPickerValue(row.value) == row.choice) << row.value;
        EXPECT_EQ(row.choice.text(), row.text) << row.value;
        EXPECT_EQ(row.choice.level(), row.level) << row.value;
    }
    // What names no text of its own is the recognized text.
    EXPECT_TRUE(ViewChoice() == ViewChoice::recognized());
    EXPECT_TRUE(ViewChoice::aiLevel(0) == ViewChoice::recognized());
    EXPECT_TRUE(ViewChoice::aiLevel(-1) == ViewChoice::recognized());
    EXPECT_TRUE(ViewChoice::fromPickerValue(-5) == ViewChoice::recognized());
}

TEST(ResultContent, CurrentTextPerViewWithCorrections)
{
    HistoryItem item = sessionItem();
    item.speakerText = QStringLiteral("Vorsitzender: Heute sprechen wir über den Haushalt");
    item.smoothed.insert(2, QStringLiteral("Thema ist der Haushalt."));
    const QString firstLines = QStringLiteral("[0:00] Guten Morgen und herzlich willkommen zur Sitzung des "
                                              "Kulturausschusses.\n[0:04] Heute sprechen wir über den Haushalt");

    struct Case {
        const char* name;
        ViewChoice view;
        bool timestamps;
        bool corrected;
        QString expectedStart;
        ResultContent::Area area;
    };
    const QList<Case> cases = {
        {"original with time marks", ViewChoice::recognized(), true, false, firstLines, ResultContent::Area::Original},
        {"original without", ViewChoice::recognized(), false, false, item.result.fullText,
         ResultContent::Area::Original},
        {"speaker view ignores the box", ViewChoice::speakers(), true, false, *item.speakerText,
         ResultContent::Area::Speaker},
        {"level", ViewChoice::aiLevel(2), false, false, QStringLiteral("Thema ist der Haushalt."),
         ResultContent::Area::Level},
        {"level with corrections", ViewChoice::aiLevel(2), true, true, QStringLiteral("Thema ist der Etat."),
         ResultContent::Area::Level},
        {"speaker with corrections", ViewChoice::speakers(), false, true,
         QStringLiteral("Vorsitzender: Heute sprechen wir über den Etat"), ResultContent::Area::Speaker},
        {"missing level", ViewChoice::aiLevel(3), true, false, QString(), ResultContent::Area::Original},
    };
    for (const Case& c : cases) {
        HistoryItem shown = item;
        if (c.corrected)
            shown.corrections = {rule(QStringLiteral("Haushalt"), QStringLiteral("Etat"))};
        const QString text = ResultContent::currentText(shown, c.view, c.timestamps);
        if (c.expectedStart.isEmpty())
            EXPECT_TRUE(text.isEmpty()) << c.name;
        else
            EXPECT_TRUE(text.startsWith(c.expectedStart)) << c.name << ": " << text.toStdString();
        EXPECT_EQ(ResultContent::area(shown, c.view), c.area) << c.name;
    }

    // A speaker view chosen while there is no speaker text: recognized text
    // on screen, nothing to copy.
    HistoryItem plain = sessionItem();
    EXPECT_EQ(ResultContent::area(plain, ViewChoice::speakers()), ResultContent::Area::Original);
    EXPECT_TRUE(ResultContent::currentText(plain, ViewChoice::speakers(), true).isEmpty());
    EXPECT_EQ(ViewChoice::recognized().level(), std::nullopt);
    EXPECT_EQ(ViewChoice::speakers().level(), std::nullopt);
    EXPECT_EQ(ViewChoice::aiLevel(2).level(), 2);
}

TEST(ResultContent, RebuildKeysChangeWithWhatIsLaidOut)
{
    HistoryItem item = sessionItem();
    item.speakerText = ResultFixture::speakerText();
    const QString original = ResultContent::originalKey(item, true);
    const QString speakers = ResultContent::speakerKey(item, true);
    EXPECT_TRUE(original.startsWith(QStringLiteral("orig|") + item.id + QStringLiteral("|true|12|")));
    EXPECT_TRUE(speakers.startsWith(QStringLiteral("spk|") + item.id + QStringLiteral("|true|")));
    EXPECT_EQ(ResultContent::originalKey(sessionItem(), true), ResultContent::originalKey(sessionItem(), true));
    EXPECT_NE(ResultContent::originalKey(item, false), original);

    HistoryItem corrected = item;
    corrected.corrections = {rule(QStringLiteral("Haushalt"), QStringLiteral("Etat"))};
    EXPECT_NE(ResultContent::originalKey(corrected, true), original);
    EXPECT_NE(ResultContent::speakerKey(corrected, true), speakers);
    HistoryItem edited = corrected;
    edited.corrections[0].wholeWord = true;
    EXPECT_NE(ResultContent::originalKey(edited, true), ResultContent::originalKey(corrected, true));

    HistoryItem renamed = item;
    renamed.speakerText = item.speakerText->replace(QStringLiteral("Herr Aydin"), QStringLiteral("Herr Roth"));
    EXPECT_NE(ResultContent::speakerKey(renamed, true), speakers);
    EXPECT_EQ(ResultContent::originalKey(renamed, true), original);
}

TEST(ResultContent, ExportNames)
{
    struct Case {
        QString fileName;
        ViewChoice view;
        QString base;
    };
    const QList<Case> cases = {
        {QStringLiteral("Vortrag.final.wav"), ViewChoice::speakers(), QStringLiteral("Vortrag.final-sprecher")},
        {QStringLiteral("Vortrag.final.wav"), ViewChoice::aiLevel(1), QStringLiteral("Vortrag.final-stufe1")},
        {QStringLiteral("Vortrag.final.wav"), ViewChoice::recognized(), QStringLiteral("Vortrag.final")},
        {QStringLiteral("Interview 3.m4a"), ViewChoice::aiLevel(2), QStringLiteral("Interview 3-stufe2")},
        {QStringLiteral("Notiz"), ViewChoice::recognized(), QStringLiteral("Notiz")},
        {QStringLiteral(".m4a"), ViewChoice::recognized(), QStringLiteral(".m4a")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResultContent::exportBase(c.fileName, c.view), c.base)
            << c.fileName.toStdString() << " " << c.view.pickerValue();
    EXPECT_EQ(ResultContent::withoutExtension(QStringLiteral("Vortrag.final.wav")), QStringLiteral("Vortrag.final"));
}

TEST(ResultContent, SearchBaseJoinsSegmentsAndLinesAreCorrected)
{
    HistoryItem item = sessionItem();
    item.result.segments = item.result.segments.mid(0, 2);
    EXPECT_EQ(ResultContent::searchBase(item),
              QStringLiteral("Guten Morgen und herzlich willkommen zur Sitzung des Kulturausschusses. Heute sprechen "
                             "wir über den Haushalt für das kommende Jahr."));

    EXPECT_FALSE(ResultContent::lineCorrector({}));
    const LineCorrector corrector
        = ResultContent::lineCorrector({rule(QStringLiteral("Haushalt"), QStringLiteral("Etat"))});
    const DisplayText shown = corrector(QStringLiteral("den Haushalt, den Haushalt"));
    EXPECT_EQ(shown.text, QStringLiteral("den Etat, den Etat"));
    EXPECT_EQ(shown.replacements, (QList<TextRange>{{4, 4}, {14, 4}}));
}

TEST(CorrectionPreviews, MatchCounts)
{
    const QString base
        = ResultContent::searchBase(sessionItem()) + QStringLiteral(" Hallo hallo HALLO. Bau Baum Bau2 (Bau) Umbau");
    struct Case {
        const char* name;
        QString from;
        bool caseSensitive;
        bool wholeWord;
        qsizetype count;
    };
    const QList<Case> cases = {
        {"any case", QStringLiteral("hallo"), false, false, 3},
        {"exact case", QStringLiteral("hallo"), true, false, 1},
        {"inside words too", QStringLiteral("Bau"), false, false, 6}, // "Baupreise" in the session
        {"whole words only", QStringLiteral("Bau"), false, true, 2},
        {"across two segments", QStringLiteral("Jahr. Frau"), false, false, 1},
        {"two words", QStringLiteral("der Stadthalle"), false, false, 2},
        {"nothing", QStringLiteral("Bürgermeister"), false, false, 0},
        {"empty", QString(), false, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CorrectionPreviews::ranges(base, c.from, c.caseSensitive, c.wholeWord).size(), c.count) << c.name;
    EXPECT_EQ(CorrectionPreviews::matchCountText(10), QStringLiteral("10 Stelle(n) werden ersetzt"));
    EXPECT_EQ(CorrectionPreviews::matchCountText(0), QStringLiteral("0 Stelle(n) werden ersetzt"));
}

TEST(CorrectionPreviews, ContextAroundTheFirstSixMatches)
{
    struct Case {
        const char* name;
        QString base;
        QString from;
        QStringList previews;
    };
    const QString x24 = QString(24, u'x');
    const QList<Case> cases = {
        {"at the very start",
         QStringLiteral("Hallo Welt"),
         QStringLiteral("Hallo"),
         {QStringLiteral("…⟦Hallo⟧ Welt…")}},
        {"24 characters each side",
         x24 + QStringLiteral("yy") + QStringLiteral("ABC") + QStringLiteral("zz") + x24,
         QStringLiteral("abc"),
         {QStringLiteral("…") + QString(22, u'x') + QStringLiteral("yy⟦ABC⟧zz") + QString(22, u'x') + u'…'}},
        {"user-perceived characters",
         QStringLiteral("\U0001F44B\U0001F3FD") + QString(23, u'a') + QStringLiteral("Bau"),
         QStringLiteral("bau"),
         {QStringLiteral("…\U0001F44B\U0001F3FD") + QString(23, u'a') + QStringLiteral("⟦Bau⟧…")}},
        {"ten matches, six previews",
         QStringLiteral("a b a b a b a b a b a b a b a b a b a b"),
         QStringLiteral("a"),
         {QStringLiteral("…⟦a⟧ b a b a b a b a b a b a…"), QStringLiteral("…a b ⟦a⟧ b a b a b a b a b a b a…"),
          QStringLiteral("…a b a b ⟦a⟧ b a b a b a b a b a b a…"),
          QStringLiteral("…a b a b a b ⟦a⟧ b a b a b a b a b a b a…"),
          QStringLiteral("…a b a b a b a b ⟦a⟧ b a b a b a b a b a b…"),
          QStringLiteral("…a b a b a b a b a b ⟦a⟧ b a b a b a b a b…")}},
    };
    for (const Case& c : cases) {
        const QList<TextSpan> ranges = CorrectionPreviews::ranges(c.base, c.from, false, false);
        EXPECT_EQ(CorrectionPreviews::previews(c.base, ranges), c.previews) << c.name;
    }
    EXPECT_TRUE(CorrectionPreviews::previews(QStringLiteral("abc"), {}).isEmpty());
}

TEST(CorrectionPreviews, SavingNeedsAMatchAndAChange)
{
    struct Case {
        QString from;
        QString to;
        qsizetype matches;
        bool canSave;
    };
    const QList<Case> cases = {
        {QStringLiteral("Hallo"), QStringLiteral("Hallo"), 2, false}, // the sheet's start
        {QStringLiteral("Hallo"), QStringLiteral("Halo"), 2, true},
        {QStringLiteral("Hallo"), QString(), 1, true}, // removing a word is a change
        {QStringLiteral("Hallo"), QStringLiteral("Halo"), 0, false}, // a name only the AI wrote
        {QString(), QStringLiteral("x"), 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CorrectionPreviews::canSave(c.from, c.to, c.matches), c.canSave)
            << c.from.toStdString() << " -> " << c.to.toStdString();
}
