// Storing and exporting on a full disk: every failure is reported, the
// previous files stay byte for byte, nothing partial is left, and the same
// action succeeds once there is room again.
#include "bundlestore.h"
#include "exports.h"
#include "fulldisk.h"
#include "librarytestsupport.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <functional>

namespace {

QDateTime at(int second)
{
    return QDateTime(QDate(2026, 1, 5), QTime(9, 0, second), Qt::LocalTime);
}

class FullDiskTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        ASSERT_TRUE(disk.valid());
        root = disk.path() + QStringLiteral("/Aufnahmen");
        audio = path(QStringLiteral("aufnahme.wav")); // the source lies on a disk with room
        writeAll(audio, QByteArray(1 << 20, 'a'));
    }

    LoadedBundle store(int second)
    {
        return BundleStore::create(
            root, QStringLiteral("Gespräch.wav"), at(second), audio,
            resultOf({segment(0, 1000, QStringLiteral("Hallo Welt"))}, QStringLiteral("Hallo Welt")));
    }

    // The errno a failed write gives on this kind of full disk.
    int fullError() const { return disk.isRealFileSystem() ? ENOSPC : EFBIG; }

    FullDisk disk;
    QString root;
    QString audio;
};

} // namespace

TEST_F(FullDiskTest, UpdatesKeepTheDocumentAndSayWhyThenSucceedOnceFreed)
{
    const QString folder = store(0).folder;
    const QString document = folder + QStringLiteral("/parlenta.json");
    const QByteArray previous = readAll(document);
    const Correction rule{QUuid::createUuid(), QStringLiteral("Welt"), QStringLiteral("Erde"), false, false};
    const struct {
        const char* name;
        std::function<FileOps::Result()> update;
        std::function<bool(const BundleData&)> stored;
    } updates[] = {
        {"correction", [&] { return BundleStore::saveCorrections(folder, {rule}); },
         [&](const BundleData& data) { return data.corrections == QList<Correction>{rule}; }},
        {"speaker text", [&] { return BundleStore::saveSpeakerText(folder, QStringLiteral("Sprecher 1: Hallo")); },
         [](const BundleData& data) { return data.speakerText == u"Sprecher 1: Hallo"; }},
        {"AI version", [&] { return BundleStore::saveSmoothed(folder, 2, QStringLiteral("Hallo, Welt.")); },
         [](const BundleData& data) { return data.smoothed.value(QStringLiteral("2")) == u"Hallo, Welt."; }},
    };

    disk.fill();
    for (const auto& u : updates) {
        const FileOps::Result result = u.update();
        EXPECT_FALSE(result.ok()) << u.name;
        EXPECT_EQ(result.errorNumber, fullError()) << u.name << ": " << result.error.toStdString();
        EXPECT_FALSE(result.error.isEmpty()) << u.name;
        EXPECT_EQ(readAll(document), previous) << u.name;
        EXPECT_EQ(folderEntries(folder), QStringList({QStringLiteral("audio.wav"), QStringLiteral("parlenta.json")}))
            << u.name;
    }
    EXPECT_EQ(BundleStore::list(root).size(), 1);

    disk.free();
    for (const auto& u : updates) {
        const FileOps::Result result = u.update();
        EXPECT_TRUE(result.ok()) << u.name << ": " << result.error.toStdString();
    }
    const std::optional<BundleData> data = BundleStore::decode(readAll(document));
    ASSERT_TRUE(data);
    for (const auto& u : updates)
        EXPECT_TRUE(u.stored(*data)) << u.name;
}

TEST_F(FullDiskTest, ANewBundleFailsWholeAndTheEarlierOnesStay)
{
    const LoadedBundle earlier = store(0);
    const QByteArray earlierDocument = readAll(earlier.folder + QStringLiteral("/parlenta.json"));

    disk.fill();
    try {
        store(1);
        ADD_FAILURE() << "create succeeded on a full disk";
    } catch (const BundleStoreError& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(FileOps::errorText(fullError()))) << error.what();
    }
    // No half folder, visible or hidden: only the earlier bundle, unchanged.
    EXPECT_EQ(folderEntries(root), QStringList({QFileInfo(earlier.folder).fileName()}));
    EXPECT_EQ(readAll(earlier.folder + QStringLiteral("/parlenta.json")), earlierDocument);

    disk.free();
    const LoadedBundle later = store(1);
    EXPECT_EQ(readAll(later.folder + QStringLiteral("/audio.wav")), readAll(audio));
    EXPECT_EQ(BundleStore::list(root).size(), 2);
}

TEST_F(FullDiskTest, ExportsLeaveNoPartialFileAndKeepTheOldOne)
{
    class Chooser : public SaveDestinationChooser {
    public:
        std::optional<QString> chooseSaveFile(const QString&, FileKind) override { return answer; }
        QString answer;
    } chooser;
    const QString folder = disk.path() + QStringLiteral("/export");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString body = QStringLiteral("Hallo Welt\n").repeated(2000);
    const struct {
        const char* name;
        std::function<ExportOutcome()> run;
    } exports[] = {
        {"pdf", [&] { return Exports::exportPDF(chooser, {}, QStringLiteral("T"), body); }},
        {"docx", [&] { return Exports::exportDocx(chooser, {}, QStringLiteral("T"), body); }},
        {"text", [&] { return Exports::exportText(chooser, {}, body); }},
    };
    const QString old = folder + QStringLiteral("/alt");
    writeAll(old, QByteArray("old content"));

    disk.fill();
    for (const auto& e : exports) {
        for (const QString& target : {old, folder + QStringLiteral("/neu")}) {
            chooser.answer = target;
            const ExportOutcome outcome = e.run();
            EXPECT_TRUE(outcome.failed()) << e.name;
            EXPECT_EQ(outcome.path, target) << e.name;
            EXPECT_TRUE(outcome.error.contains(FileOps::errorText(fullError())))
                << e.name << ": " << outcome.error.toStdString();
            EXPECT_EQ(folderEntries(folder), QStringList({QStringLiteral("alt")})) << e.name;
            EXPECT_EQ(readAll(old), QByteArray("old content")) << e.name;
        }
    }

    disk.free();
    for (const auto& e : exports) {
        chooser.answer = old;
        EXPECT_TRUE(e.run().written()) << e.name;
        EXPECT_NE(readAll(old), QByteArray("old content")) << e.name;
    }
    EXPECT_EQ(folderEntries(folder), QStringList({QStringLiteral("alt")}));
}
