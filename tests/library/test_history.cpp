// The history of a library root listed through its index: an entry holds what
// the list shows until it is used, is then read from its document as it is on
// disk with the same result as a full read, and one whose document no longer
// reads leaves the history. Every write runs on the one ordered queue and a
// failed one is reported with its reason; a recording becomes a bundle there.
#include "bundlestore.h"
#include "history.h"
#include "libraryindex.h"
#include "librarytestsupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

namespace {

Correction rule(const char* from, const char* to)
{
    Correction correction;
    correction.from = QString::fromUtf8(from);
    correction.to = QString::fromUtf8(to);
    return correction;
}

QString fromOf(const QList<Correction>& rules)
{
    QStringList from;
    for (const Correction& each : rules)
        from.append(each.from);
    return from.join(u',');
}

// Two stored transcripts, "Sitzung" above "Vortrag"; the older one carries an
// AI version, speaker text and a correction rule. Then the index is written,
// as an earlier start would have left it.
class HistoryTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        root = path(QStringLiteral("Aufnahmen"));
        audio = path(QStringLiteral("a.wav"));
        writeAll(audio, QByteArray("RIFF-not-really-audio"));
        TranscriptionResult result = resultOf({segment(0, 1200, QStringLiteral(" Hallo Welt."),
                                                       {{QStringLiteral(" Hallo"), 0, 500},
                                                        {QStringLiteral(" Welt."), 600, 1100}}),
                                               segment(1200, 2000, QStringLiteral(" Servus."))},
                                              QStringLiteral("Hallo Welt. Servus."));
        result.language = QStringLiteral("de");
        result.processingSeconds = 2.5;
        const QDateTime now = QDateTime::currentDateTime();
        older = BundleStore::create(root, QStringLiteral("Vortrag"), now.addDays(-1), audio, result).folder;
        newer = BundleStore::create(root, QStringLiteral("Sitzung"), now, audio, result).folder;
        ASSERT_TRUE(BundleStore::saveSmoothed(older, 1, QStringLiteral("Hallo Welt, servus.")).ok());
        ASSERT_TRUE(BundleStore::saveSpeakerText(older, QStringLiteral("Sprecher 1: Hallo Welt.")).ok());
        ASSERT_TRUE(BundleStore::saveCorrections(older, {rule("Welt", "Erde")}).ok());
        const LibraryIndex::Listing listing = LibraryIndex::list(root);
        ASSERT_TRUE(listing.index);
        ASSERT_TRUE(LibraryIndex::write(root, *listing.index).ok());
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

    QString root;
    QString audio;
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
        TranscriptSegment each = shown.result.segments.at(i);
        each.id = expected.result.segments.at(i).id;
        EXPECT_EQ(each, expected.result.segments.at(i)) << "segment " << i;
    }
    EXPECT_EQ(shown.smoothed, expected.smoothed);
    EXPECT_EQ(shown.speakerText, expected.speakerText);
    EXPECT_EQ(shown.corrections, expected.corrections);
}

} // namespace

TEST_F(HistoryTest, EntriesAreListedUnreadAndReadWhenUsedAsAFullReadGivesThem)
{
    History history(root);
    QSignalSpy dropped(&history, &History::entryDropped);
    ASSERT_EQ(history.entries().size(), 2);
    for (const QString& folder : {newer, older}) {
        const HistoryItem* listed = history.listed(folder);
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
    EXPECT_EQ(history.entries().at(0).id, newer);

    // Reading one reads that one.
    const HistoryItem* opened = history.read(older);
    ASSERT_TRUE(opened);
    expectSameEntry(*opened, fullRead(older));
    EXPECT_FALSE(history.listed(newer)->isRead());

    // Any entry handed out by id is read.
    const HistoryItem* other = history.item(newer);
    ASSERT_TRUE(other);
    expectSameEntry(*other, fullRead(newer));
    QCoreApplication::sendPostedEvents(); // where a drop would be delivered
    EXPECT_EQ(dropped.count(), 0);
}

TEST_F(HistoryTest, ADocumentChangedOnDiskIsReadAsItIsNow)
{
    // Changed after the index was written: the list shows the new name.
    rename(newer, QStringLiteral("Sitzung (neu)"));
    History history(root);
    EXPECT_EQ(history.listed(newer)->fileName, QStringLiteral("Sitzung (neu)"));

    // Changed after the start, before it is read: read as it is now, and its
    // row hears of the change.
    rename(older, QStringLiteral("Vortrag (neu)"));
    QSignalSpy changes(&history, &History::entryChanged);
    ASSERT_TRUE(history.read(older));
    EXPECT_EQ(history.listed(older)->fileName, QStringLiteral("Vortrag (neu)"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes.count() > 0; }, 5000));
    EXPECT_EQ(changes.at(0).at(0).toString(), older);
}

TEST_F(HistoryTest, AnEntryWhoseDocumentNoLongerReadsLeavesTheHistory)
{
    enum class Use { Read, ReadById };
    const struct {
        const char* name;
        Use use;
    } cases[] = {{"read", Use::Read}, {"read by id", Use::ReadById}};
    const QString document = older + QStringLiteral("/parlenta.json");
    const QByteArray stored = readAll(document);
    const QByteArray broken("{ \"displayName\" : \"Vortrag\" }");
    for (const auto& c : cases) {
        History history(root);
        ASSERT_EQ(history.entries().size(), 2) << c.name;
        ASSERT_TRUE(FileOps::writeAtomically(document, broken).ok());

        QSignalSpy lists(&history, &History::changed);
        QSignalSpy dropped(&history, &History::entryDropped);
        switch (c.use) {
        case Use::Read:
            EXPECT_EQ(history.read(older), nullptr) << c.name;
            break;
        case Use::ReadById:
            EXPECT_EQ(history.item(older), nullptr) << c.name;
            // It leaves the history once the caller is back in the event loop.
            EXPECT_TRUE(history.listed(older)) << c.name;
            ASSERT_TRUE(QTest::qWaitFor([&] { return lists.count() > 0; }, 5000)) << c.name;
            EXPECT_EQ(history.item(older), nullptr) << c.name;
            break;
        }
        EXPECT_EQ(lists.count(), 1) << c.name;
        ASSERT_EQ(dropped.count(), 1) << c.name;
        EXPECT_EQ(dropped.at(0).at(0).toString(), older) << c.name;
        EXPECT_EQ(dropped.at(0).at(1).toString(), QStringLiteral("Vortrag")) << c.name;
        ASSERT_EQ(history.entries().size(), 1) << c.name;
        EXPECT_EQ(history.entries().at(0).id, newer) << c.name;
        history.waitForStorage();
        EXPECT_EQ(readAll(document), broken) << c.name; // nothing was written to it
        ASSERT_TRUE(FileOps::writeAtomically(document, stored).ok()); // for the next case
    }
}

// Two running copies of the program change the rules of one transcript: each
// change is applied to the document as it is when it is written, so neither
// copy loses the other's, and each copy then hears the document's rules.
TEST_F(HistoryTest, TwoRunningCopiesKeepEachOthersCorrections)
{
    History first(root);
    History second(root);
    // Both have read the document (with its rule "Welt") before either writes.
    ASSERT_EQ(first.read(older)->corrections.size(), 1);
    ASSERT_EQ(second.read(older)->corrections.size(), 1);
    const QUuid welt = first.read(older)->corrections.at(0).id;
    const auto storedRules = [&] {
        const std::optional<BundleData> data = BundleStore::decode(readAll(older + QStringLiteral("/parlenta.json")));
        return data ? fromOf(data->corrections.value_or(QList<Correction>())) : QStringLiteral("unreadable");
    };
    // Stores one change and waits for the rules the copy then hears of.
    const auto change = [&](History& history, const CorrectionChange& made) {
        QSignalSpy stored(&history, &History::correctionsStored);
        history.noteCorrectionChange(older, made);
        history.storeCorrections(older, older);
        EXPECT_TRUE(QTest::qWaitFor([&] { return stored.count() > 0; }, 5000));
        return stored.isEmpty() ? QStringLiteral("none") : fromOf(stored.at(0).at(1).value<QList<Correction>>());
    };

    const Correction regnet = rule("regnet", "schneit");
    EXPECT_EQ(change(first, {CorrectionChange::Kind::Add, regnet}), QStringLiteral("Welt,regnet"));
    EXPECT_EQ(change(second, {CorrectionChange::Kind::Add, rule("Heute", "Gestern")}),
              QStringLiteral("Welt,regnet,Heute"));
    EXPECT_EQ(storedRules(), QStringLiteral("Welt,regnet,Heute"));

    // A removal takes only its rule out of the document as it is now.
    Correction removed;
    removed.id = welt;
    EXPECT_EQ(change(first, {CorrectionChange::Kind::Remove, removed}), QStringLiteral("regnet,Heute"));
    EXPECT_EQ(storedRules(), QStringLiteral("regnet,Heute"));
    removed.id = regnet.id;
    EXPECT_EQ(change(second, {CorrectionChange::Kind::Remove, removed}), QStringLiteral("Heute"));
    EXPECT_EQ(storedRules(), QStringLiteral("Heute"));
}

// A start removes what writes cut short by a crash left beside the documents
// and the index, and writes an index that is missing, off the GUI thread.
TEST_F(HistoryTest, AStartRemovesTheTemporaryFilesOfWritesCutShortAndWritesTheIndex)
{
    const QStringList leftovers = {older + QStringLiteral("/.parlenta-0123456789abcdef.tmp"),
                                   root + QStringLiteral("/.parlenta-fedcba9876543210.tmp")};
    for (const QString& leftover : leftovers)
        writeAll(leftover, QByteArray("{\"displayName\""));
    const QString index = root + u'/' + LibraryIndex::fileName();
    ASSERT_TRUE(QFile::remove(index));
    History history(root);
    history.waitForStorage();
    for (const QString& leftover : leftovers)
        EXPECT_FALSE(FileOps::entryExists(leftover)) << leftover.toStdString();
    EXPECT_EQ(history.entries().size(), 2);
    EXPECT_TRUE(QFileInfo::exists(index));
    EXPECT_EQ(LibraryIndex::list(root).documentsRead, 0);
}

// The writes run one after another in the order they were asked for, and a
// failure says what failed and why; the entries stay as they are.
TEST_F(HistoryTest, WritesRunInOrderAndAFailureCarriesItsKindAndReason)
{
    History history(root);
    QSignalSpy failures(&history, &History::writeFailed);
    QStringList ran;
    history.store([&] {
        ran.append(QStringLiteral("eins"));
        return FileOps::Result::failure(QStringLiteral("voll"));
    });
    history.store(
        [&] {
            ran.append(QStringLiteral("zwei"));
            return FileOps::Result::success();
        },
        History::Write::removal);
    history.store(
        [&] {
            ran.append(QStringLiteral("drei"));
            return FileOps::Result::failure(QStringLiteral("besetzt"));
        },
        History::Write::removal);
    history.waitForStorage();
    ASSERT_TRUE(QTest::qWaitFor([&] { return failures.count() == 2; }, 5000));
    EXPECT_EQ(ran.join(u','), QStringLiteral("eins,zwei,drei"));
    EXPECT_EQ(failures.at(0).at(0).value<History::Write>(), History::Write::change);
    EXPECT_EQ(failures.at(0).at(1).toString(), QStringLiteral("voll"));
    EXPECT_EQ(failures.at(1).at(0).value<History::Write>(), History::Write::removal);
    EXPECT_EQ(failures.at(1).at(1).toString(), QStringLiteral("besetzt"));
    EXPECT_EQ(history.entries().size(), 2);
}

// A recording becomes a bundle on the queue and the recording goes once the
// bundle holds it; when no bundle can be made, the entry stays unsaved with
// the recording as its audio, held until the entry goes.
TEST_F(HistoryTest, ARecordingIsStoredOrKeptHeldAsTheUnsavedEntrysAudio)
{
    const struct {
        const char* name;
        bool stores;
    } cases[] = {{"stored", true}, {"no room", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        History::BundleCreator creator;
        if (!c.stores) {
            creator = [](const QString&, const QString&, const QDateTime&, const QString&,
                         const TranscriptionResult&) -> LoadedBundle { throw std::runtime_error("kein Platz"); };
        }
        History history(root, creator);
        const qsizetype before = history.entries().size();
        QSignalSpy failures(&history, &History::writeFailed);
        const QString file = path(QStringLiteral("interview-%1.wav").arg(c.stores));
        writeAll(file, QByteArray("RIFF-a-recording"));
        History::Recording recording;
        recording.displayName = QStringLiteral("Interview");
        recording.createdAt = QDateTime::currentDateTime();
        recording.audio = file;
        recording.result = resultOf({segment(0, 900, QStringLiteral("Hallo"))}, QStringLiteral("Hallo"));
        recording.speakerText = QStringLiteral("Sprecher 1: Hallo");
        auto held = std::make_shared<FileOps::UniqueFd>();
        ASSERT_TRUE(FileOps::holdExisting(file, *held).ok());
        recording.hold = std::move(held);

        QObject context;
        std::optional<HistoryItem> added;
        history.storeRecording(recording, &context, [&](const HistoryItem& item) {
            EXPECT_EQ(history.entries().first().id, item.id); // on top before it is handed out
            added = item;
        });
        recording.hold.reset(); // the history keeps its own
        ASSERT_TRUE(QTest::qWaitFor([&] { return added.has_value(); }, 10000));
        EXPECT_EQ(history.entries().size(), before + 1);
        EXPECT_EQ(added->speakerText, recording.speakerText);
        if (c.stores) {
            ASSERT_TRUE(added->bundlePath);
            EXPECT_FALSE(QFileInfo::exists(file));
            const std::optional<LoadedBundle> bundle = BundleStore::read(*added->bundlePath);
            ASSERT_TRUE(bundle);
            EXPECT_EQ(bundle->data.speakerText, recording.speakerText);
            EXPECT_EQ(failures.count(), 0);
            continue;
        }
        EXPECT_FALSE(added->bundlePath);
        EXPECT_EQ(added->audioPath, file);
        ASSERT_EQ(failures.count(), 1);
        EXPECT_EQ(failures.at(0).at(0).value<History::Write>(), History::Write::creation);
        EXPECT_EQ(failures.at(0).at(1).toString(), QStringLiteral("kein Platz"));
        EXPECT_FALSE(FileOps::removeUnheld(file)) << "another copy's clean-up took the entry's audio";
        history.remove(*added);
        history.releaseHolds();
        EXPECT_TRUE(FileOps::removeUnheld(file)) << "still held";
    }
}

// What a crash left is stored in the order collect gives it, without text; a
// recording that cannot be stored stays where it is for the next start, and
// the failure is reported after the others went on top.
TEST_F(HistoryTest, RecoveredRecordingsAreStoredAndOneThatCannotBeStaysWhereItIs)
{
    int calls = 0;
    History history(root, [&calls](const QString& at, const QString& name, const QDateTime& createdAt,
                                   const QString& source, const TranscriptionResult& result) {
        if (++calls == 2)
            throw std::runtime_error("kein Platz");
        return BundleStore::create(at, name, createdAt, source, result);
    });
    QSignalSpy failures(&history, &History::writeFailed);
    QStringList files;
    for (const char* name : {"erste", "zweite", "dritte"}) {
        files.append(path(QString::fromLatin1(name) + QStringLiteral(".wav")));
        writeAll(files.last(), QByteArray("RIFF-") + name);
    }
    QObject context;
    std::optional<QList<HistoryItem>> added;
    history.storeRecovered(
        [&files] {
            QList<History::Recording> recordings;
            for (const QString& file : files) {
                History::Recording recording;
                recording.displayName = QFileInfo(file).baseName();
                recording.createdAt = QDateTime::currentDateTime();
                recording.audio = file;
                recordings.append(recording);
            }
            return recordings;
        },
        &context, [&](const QList<HistoryItem>& items) { added = items; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return added.has_value(); }, 10000));
    ASSERT_EQ(added->size(), 2);
    ASSERT_EQ(history.entries().size(), 4);
    EXPECT_EQ(history.entries().at(0).fileName, QStringLiteral("dritte"));
    EXPECT_EQ(history.entries().at(1).fileName, QStringLiteral("erste"));
    EXPECT_TRUE(history.entries().at(0).bundlePath);
    EXPECT_TRUE(history.entries().at(0).result.segments.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(files.at(0)));
    EXPECT_TRUE(QFileInfo::exists(files.at(1)));
    EXPECT_FALSE(QFileInfo::exists(files.at(2)));
    ASSERT_EQ(failures.count(), 1);
    EXPECT_EQ(failures.at(0).at(0).value<History::Write>(), History::Write::creation);
    EXPECT_EQ(failures.at(0).at(1).toString(), QStringLiteral("kein Platz"));
}
