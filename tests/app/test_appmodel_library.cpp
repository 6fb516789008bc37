// The model over a library listed through its index (the history's own work is
// tested on History): a change of an unread entry starts from its document, a
// document changed on disk reaches the shown entry and its row, one that no
// longer reads leaves the history with a message while what was shown stays,
// and the shown entry follows the rules another running copy stored.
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

} // namespace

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
