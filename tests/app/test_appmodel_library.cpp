// The history over a library listed through its index: an entry holds what the
// list shows until it is used, is then read from its document as it is on disk
// with the same result as a full read, and one whose document no longer reads
// leaves the history with a message.
#include "appharness.h"

#include "bundlestore.h"
#include "libraryindex.h"
#include "localized.h"

#include "testfiles.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTest>

namespace {

Correction rule(const char* from, const char* to)
{
    Correction correction;
    correction.from = QString::fromUtf8(from);
    correction.to = QString::fromUtf8(to);
    return correction;
}

// Two stored transcripts, "Sitzung" above "Vortrag"; the older one carries an
// AI version, speaker text and a correction rule. Then the index is written,
// as an earlier start would have left it.
class LibraryModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TranscriptionResult result;
        result.language = QStringLiteral("de");
        result.processingSeconds = 2.5;
        result.segments = {
            TranscriptSegment{QUuid::createUuid(),
                              0,
                              1200,
                              QStringLiteral(" Hallo Welt."),
                              {{QStringLiteral(" Hallo"), 0, 500}, {QStringLiteral(" Welt."), 600, 1100}}},
            TranscriptSegment{QUuid::createUuid(), 1200, 2000, QStringLiteral(" Servus."), {}},
        };
        result.fullText = QStringLiteral("Hallo Welt. Servus.");
        const QString audio = harness.writeToneWav(QStringLiteral("a.wav"), 0.2);
        const QDateTime now = QDateTime::currentDateTime();
        older = BundleStore::create(harness.bundleRoot(), QStringLiteral("Vortrag"), now.addDays(-1), audio, result)
                    .folder;
        newer = BundleStore::create(harness.bundleRoot(), QStringLiteral("Sitzung"), now, audio, result).folder;
        ASSERT_TRUE(BundleStore::saveSmoothed(older, 1, QStringLiteral("Hallo Welt, servus.")).ok());
        ASSERT_TRUE(BundleStore::saveSpeakerText(older, QStringLiteral("Sprecher 1: Hallo Welt.")).ok());
        ASSERT_TRUE(BundleStore::saveCorrections(older, {rule("Welt", "Erde")}).ok());
        const LibraryIndex::Listing listing = LibraryIndex::list(harness.bundleRoot());
        ASSERT_TRUE(listing.index);
        ASSERT_TRUE(LibraryIndex::write(harness.bundleRoot(), *listing.index).ok());
    }

    // The entry a full read of the bundle gives today.
    static HistoryItem fullRead(const QString& folder)
    {
        const std::optional<LoadedBundle> bundle = BundleStore::read(folder);
        EXPECT_TRUE(bundle);
        return bundle ? HistoryItem::fromBundle(*bundle) : HistoryItem();
    }

    // Rewrites a bundle's document with another display name.
    static void rename(const QString& folder, const QString& name)
    {
        const QString document = folder + QStringLiteral("/parlenta.json");
        std::optional<BundleData> data = BundleStore::decode(readAll(document));
        ASSERT_TRUE(data);
        data->displayName = name;
        ASSERT_TRUE(FileOps::writeAtomically(document, BundleStore::encode(*data)).ok());
    }

    AppHarness harness;
    QString older;
    QString newer;
};

// Every field but the segments' identifiers, which each read makes afresh.
void expectSameEntry(const HistoryItem& shown, const HistoryItem& expected)
{
    EXPECT_TRUE(shown.isRead());
    EXPECT_EQ(shown.id, expected.id);
    EXPECT_EQ(shown.fileName, expected.fileName);
    EXPECT_EQ(shown.date, expected.date);
    EXPECT_EQ(shown.audioPath, expected.audioPath);
    EXPECT_EQ(shown.bundlePath, expected.bundlePath);
    EXPECT_EQ(shown.result.fullText, expected.result.fullText);
    EXPECT_EQ(shown.result.language, expected.result.language);
    EXPECT_EQ(shown.result.processingSeconds, expected.result.processingSeconds);
    ASSERT_EQ(shown.result.segments.size(), expected.result.segments.size());
    for (qsizetype i = 0; i < shown.result.segments.size(); ++i) {
        TranscriptSegment segment = shown.result.segments.at(i);
        segment.id = expected.result.segments.at(i).id;
        EXPECT_EQ(segment, expected.result.segments.at(i)) << "segment " << i;
    }
    EXPECT_EQ(shown.smoothed, expected.smoothed);
    EXPECT_EQ(shown.speakerText, expected.speakerText);
    EXPECT_EQ(shown.corrections, expected.corrections);
}

} // namespace

TEST_F(LibraryModelTest, EntriesAreListedUnreadAndReadWhenUsedAsAFullReadGivesThem)
{
    AppModel& model = harness.start();
    ASSERT_EQ(model.history().size(), 2);
    for (const QString& folder : {newer, older}) {
        const HistoryItem* listed = model.listedItem(folder);
        ASSERT_TRUE(listed);
        EXPECT_FALSE(listed->isRead());
        EXPECT_TRUE(listed->result.segments.isEmpty());
        const HistoryItem expected = fullRead(folder);
        EXPECT_EQ(listed->fileName, expected.fileName);
        EXPECT_EQ(listed->date, expected.date);
        EXPECT_EQ(listed->audioPath, expected.audioPath);
        EXPECT_EQ(listed->levels(), expected.levels());
        EXPECT_EQ(listed->hasSpeakerText(), expected.hasSpeakerText());
    }
    EXPECT_EQ(model.history().at(0).id, newer);

    // Opening one reads that one.
    model.setCurrent(model.history().at(1));
    ASSERT_TRUE(model.current());
    expectSameEntry(*model.current(), fullRead(older));
    EXPECT_FALSE(model.listedItem(newer)->isRead());

    // Any entry handed out by id is read.
    const HistoryItem* other = model.item(newer);
    ASSERT_TRUE(other);
    expectSameEntry(*other, fullRead(newer));
    EXPECT_FALSE(model.errorMessage());
}

TEST_F(LibraryModelTest, AChangeOfAnUnreadEntryStartsFromItsDocument)
{
    AppModel& model = harness.start();
    // A copy of the entry as the list holds it, the stored rule not yet read.
    const HistoryItem listed = *model.listedItem(older);
    ASSERT_FALSE(listed.isRead());
    model.addCorrection(listed, rule("Servus", "Tschüss"));
    model.waitForWorkers();
    const std::optional<BundleData> stored = BundleStore::decode(readAll(older + QStringLiteral("/parlenta.json")));
    ASSERT_TRUE(stored && stored->corrections);
    ASSERT_EQ(stored->corrections->size(), 2);
    EXPECT_EQ(stored->corrections->at(0).from, QStringLiteral("Welt"));
    EXPECT_EQ(stored->corrections->at(1).from, QStringLiteral("Servus"));
    EXPECT_EQ(model.item(older)->corrections, *stored->corrections);
}

TEST_F(LibraryModelTest, ADocumentChangedOnDiskIsReadAsItIsNow)
{
    // Changed after the index was written: the list shows the new name.
    rename(newer, QStringLiteral("Sitzung (neu)"));
    AppModel& model = harness.start();
    EXPECT_EQ(model.listedItem(newer)->fileName, QStringLiteral("Sitzung (neu)"));

    // Changed after the start, before it is opened: opened as it is now, and
    // its row hears of the change.
    rename(older, QStringLiteral("Vortrag (neu)"));
    QSignalSpy changes(&model, &AppModel::itemChanged);
    model.setCurrent(*model.listedItem(older));
    ASSERT_TRUE(model.current());
    EXPECT_EQ(model.current()->fileName, QStringLiteral("Vortrag (neu)"));
    EXPECT_EQ(model.listedItem(older)->fileName, QStringLiteral("Vortrag (neu)"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes.count() > 0; }, 5000));
    EXPECT_EQ(changes.at(0).at(0).toString(), older);
}

TEST_F(LibraryModelTest, AnEntryWhoseDocumentNoLongerReadsLeavesTheHistoryWithAMessage)
{
    const QString message
        = loc::format("Das Transkript %@ konnte nicht gelesen werden und wurde aus dem Verlauf entfernt.",
                      {QStringLiteral("Vortrag")});
    enum class Use { Open, ReadById, Change };
    const struct {
        const char* name;
        Use use;
    } cases[] = {{"opened", Use::Open}, {"read by id", Use::ReadById}, {"changed", Use::Change}};
    const QString document = older + QStringLiteral("/parlenta.json");
    const QByteArray stored = readAll(document);
    const QByteArray broken("{ \"displayName\" : \"Vortrag\" }");
    for (const auto& c : cases) {
        AppHarness fresh;
        fresh.setBundleRoot(harness.bundleRoot());
        AppModel& model = fresh.start();
        ASSERT_EQ(model.history().size(), 2) << c.name;
        model.setCurrent(model.history().at(0));
        ASSERT_TRUE(FileOps::writeAtomically(document, broken).ok());

        QSignalSpy lists(&model, &AppModel::historyChanged);
        switch (c.use) {
        case Use::Open:
            model.setCurrent(*model.listedItem(older));
            break;
        case Use::ReadById:
            EXPECT_EQ(model.item(older), nullptr) << c.name;
            // It leaves the history once the caller is back in the event loop.
            EXPECT_TRUE(model.listedItem(older)) << c.name;
            ASSERT_TRUE(QTest::qWaitFor([&] { return lists.count() > 0; }, 5000)) << c.name;
            EXPECT_EQ(model.item(older), nullptr) << c.name;
            break;
        case Use::Change:
            model.addCorrection(*model.listedItem(older), rule("Welt", "Erde"));
            break;
        }
        EXPECT_EQ(lists.count(), 1) << c.name;
        ASSERT_EQ(model.history().size(), 1) << c.name;
        EXPECT_EQ(model.history().at(0).id, newer) << c.name;
        EXPECT_EQ(model.errorMessage(), message) << c.name;
        ASSERT_TRUE(model.current()) << c.name;
        EXPECT_EQ(model.current()->id, newer) << c.name; // what was shown stays
        model.waitForWorkers();
        EXPECT_EQ(readAll(document), broken) << c.name; // nothing was written to it
        ASSERT_TRUE(FileOps::writeAtomically(document, stored).ok()); // for the next case
    }
}

// Two running copies of the program change the rules of one transcript: each
// change is applied to the document as it is when it is written, so neither
// copy loses the other's, and each copy's entry then shows the document's rules.
TEST_F(LibraryModelTest, TwoRunningCopiesKeepEachOthersCorrections)
{
    AppModel& first = harness.start();
    AppHarness secondHarness;
    secondHarness.setBundleRoot(harness.bundleRoot());
    AppModel& second = secondHarness.start();
    // Both have read the document (with its rule "Welt") before either writes.
    ASSERT_EQ(first.item(older)->corrections.size(), 1);
    ASSERT_EQ(second.item(older)->corrections.size(), 1);
    const auto fromOf = [](const QList<Correction>& rules) {
        QStringList from;
        for (const Correction& rule : rules)
            from.append(rule.from);
        return from.join(u',').toStdString();
    };
    const auto storedRules = [&] {
        const std::optional<BundleData> data = BundleStore::decode(readAll(older + QStringLiteral("/parlenta.json")));
        return data ? fromOf(data->corrections.value_or(QList<Correction>())) : std::string("unreadable");
    };
    // Waits until the copy's writes are done and their results have arrived.
    const auto settle = [&](AppModel& model, const std::string& shown) {
        model.waitForWorkers();
        EXPECT_TRUE(QTest::qWaitFor([&] { return fromOf(model.item(older)->corrections) == shown; }, 5000))
            << fromOf(model.item(older)->corrections);
    };

    first.addCorrection(*first.item(older), rule("regnet", "schneit"));
    settle(first, "Welt,regnet");
    second.addCorrection(*second.item(older), rule("Heute", "Gestern"));
    settle(second, "Welt,regnet,Heute");
    EXPECT_EQ(storedRules(), "Welt,regnet,Heute");

    // A removal takes only its rule out of the document as it is now.
    const QUuid welt = first.item(older)->corrections.at(0).id;
    first.removeCorrection(*first.item(older), welt);
    settle(first, "regnet,Heute");
    EXPECT_EQ(storedRules(), "regnet,Heute");
    const QUuid regnet = second.item(older)->corrections.at(1).id;
    second.removeCorrection(*second.item(older), regnet);
    settle(second, "Heute");
    EXPECT_EQ(storedRules(), "Heute");
}

// A start removes what writes cut short by a crash left beside the documents
// and the index, off the GUI thread.
TEST_F(LibraryModelTest, AStartRemovesTheTemporaryFilesOfWritesCutShort)
{
    const QStringList leftovers = {older + QStringLiteral("/.parlenta-0123456789abcdef.tmp"),
                                   harness.bundleRoot() + QStringLiteral("/.parlenta-fedcba9876543210.tmp")};
    for (const QString& leftover : leftovers) {
        QFile file(leftover);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{\"displayName\"");
    }
    AppModel& model = harness.start();
    model.waitForWorkers();
    for (const QString& leftover : leftovers)
        EXPECT_FALSE(FileOps::entryExists(leftover)) << leftover.toStdString();
    EXPECT_EQ(model.history().size(), 2);
}
