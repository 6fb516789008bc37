// Storing through the application model: a full disk never costs the user a
// transcript or a change, every failure reaches the error alert, and the
// storing itself runs off the GUI thread.
#include "appharness.h"

#include "apppaths.h"
#include "bundlestore.h"
#include "fulldisk.h"
#include "localized.h"

#include "testfiles.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

namespace {

TranscriptionResult helloWorld()
{
    TranscriptionResult result;
    result.fullText = QStringLiteral("Hallo Welt");
    result.segments = {TranscriptSegment{QUuid::createUuid(), 0, 1000, QStringLiteral("Hallo Welt"), {}}};
    result.language = QStringLiteral("de");
    return result;
}

Correction rule(const char* from, const char* to)
{
    Correction correction;
    correction.from = QString::fromUtf8(from);
    correction.to = QString::fromUtf8(to);
    return correction;
}

// The harness's model with its library on the disk and the test model chosen.
AppModel& startTranscribingOn(AppHarness& harness, const FullDisk& disk)
{
    harness.setBundleRoot(disk.path() + QStringLiteral("/Aufnahmen"));
    AppModel& model = harness.start();
    harness.installTestModel();
    model.setSelectedModelId(QStringLiteral("base-q5_1"));
    return model;
}

} // namespace

TEST(AppModelStorage, ACorrectionOnAFullDiskStaysInMemoryAndIsReported)
{
    FullDisk disk;
    ASSERT_TRUE(disk.valid());
    AppHarness harness;
    harness.setBundleRoot(disk.path() + QStringLiteral("/Aufnahmen"));
    const QString audio = harness.writeToneWav(QStringLiteral("a.wav"), 0.5);
    const QString folder = BundleStore::create(harness.bundleRoot(), QStringLiteral("Alt"),
                                               QDateTime::currentDateTime(), audio, helloWorld())
                               .folder;
    const QString document = folder + QStringLiteral("/parlenta.json");
    const QByteArray previous = readAll(document);
    AppModel& model = harness.start();
    ASSERT_EQ(model.history().size(), 1);
    model.setCurrent(model.history().first());

    disk.fill();
    model.addCorrection(*model.current(), rule("Welt", "Erde"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.errorMessage().has_value(); }, kRunTimeoutMs));
    const QString expected = loc::format("Die Änderung konnte nicht gespeichert werden: %@", {QString()});
    EXPECT_TRUE(model.errorMessage()->startsWith(expected)) << model.errorMessage()->toStdString();
    EXPECT_GT(model.errorMessage()->size(), expected.size()); // the system's reason follows
    EXPECT_EQ(model.current()->corrections.size(), 1); // the change is kept in memory
    EXPECT_EQ(readAll(document), previous);
    EXPECT_EQ(folderEntries(folder).size(), 2);

    // With room again, the next change stores the whole list.
    disk.free();
    model.setErrorMessage(std::nullopt);
    model.addCorrection(*model.current(), rule("Hallo", "Servus"));
    model.waitForWorkers();
    QCoreApplication::sendPostedEvents(); // the write's outcome
    EXPECT_FALSE(model.errorMessage());
    const std::optional<BundleData> stored = BundleStore::decode(readAll(document));
    ASSERT_TRUE(stored && stored->corrections);
    EXPECT_EQ(stored->corrections->size(), 2);
}

TEST(AppModelStorage, ATranscriptOnAFullDiskIsKeptUnsavedAndReported)
{
    FullDisk disk;
    ASSERT_TRUE(disk.valid());
    AppHarness harness;
    AppModel& model = startTranscribingOn(harness, disk);
    const QString audio = harness.writeToneWav(QStringLiteral("Ton.wav"), 2.0);

    disk.fill();
    model.transcribe(audio);
    ASSERT_TRUE(waitIdle(model));
    ASSERT_TRUE(model.errorMessage());
    const QString expected = loc::format("Das Transkript konnte nicht gespeichert werden: %@", {QString()});
    EXPECT_TRUE(model.errorMessage()->startsWith(expected)) << model.errorMessage()->toStdString();
    ASSERT_EQ(model.history().size(), 1);
    EXPECT_FALSE(model.history().first().bundlePath);
    EXPECT_EQ(model.current()->id, model.history().first().id);
    EXPECT_TRUE(folderEntries(harness.bundleRoot()).isEmpty())
        << folderEntries(harness.bundleRoot()).join(u' ').toStdString();

    disk.free();
    model.transcribe(audio);
    ASSERT_TRUE(waitIdle(model));
    EXPECT_FALSE(model.errorMessage());
    ASSERT_EQ(model.history().size(), 2);
    ASSERT_TRUE(model.history().first().bundlePath);
    EXPECT_EQ(BundleStore::list(harness.bundleRoot()).size(), 1);
}

// Every part of the alert is in the app language: the step that failed and
// the system's reason, not only the opening words.
TEST(AppModelStorage, AStoringFailureIsReportedWhollyInTheAppLanguage)
{
    FullDisk disk;
    ASSERT_TRUE(disk.valid());
    AppHarness harness;
    AppModel& model = startTranscribingOn(harness, disk);
    model.setAppLanguage(QStringLiteral("en"));
    const QString audio = harness.writeToneWav(QStringLiteral("Ton.wav"), 1.0);

    disk.fill();
    model.transcribe(audio);
    ASSERT_TRUE(waitIdle(model));
    ASSERT_TRUE(model.errorMessage());
    // Without a mount the file-size limit stands in for the full disk; its
    // reason (EFBIG) is one the system words.
    const QString reason = disk.isRealFileSystem() ? QStringLiteral("There is no space left on the disk.")
                                                   : FileOps::systemReason(EFBIG);
    EXPECT_EQ(model.errorMessage()->toStdString(),
              (QStringLiteral("The transcript could not be saved: The audio file could not be copied. ") + reason)
                  .toStdString());
}

TEST(AppModelStorage, AFailedExportNamesTheFileAndTheReason)
{
    AppHarness harness;
    AppModel& model = harness.start();
    const QString target = harness.root() + QStringLiteral("/fehlt/Vortrag.txt");
    harness.saveChooser.answer = target;
    model.exportText(QStringLiteral("Vortrag.txt"), QStringLiteral("Hallo"));
    ASSERT_TRUE(model.errorMessage());
    EXPECT_EQ(*model.errorMessage(),
              loc::format("Die Datei %@ konnte nicht geschrieben werden: %@", {target, FileOps::errorText(ENOENT)}));

    // A cancelled dialog says nothing.
    model.setErrorMessage(std::nullopt);
    harness.saveChooser.answer.reset();
    model.exportDocx(QStringLiteral("Vortrag.docx"), QStringLiteral("T"), QStringLiteral("B"));
    EXPECT_FALSE(model.errorMessage());
}

// Storing (above all the audio copy of a long recording) takes a while; the
// window must go on answering meanwhile. The bundle store is held while the
// test looks at the GUI thread: its timers run, and the result is not shown
// before it is stored.
TEST(AppModelStorage, StoringRunsOffTheGuiThread)
{
    AppHarness harness;
    QSemaphore entered;
    QSemaphore release;
    harness.createBundle = [&](const QString& root, const QString& name, const QDateTime& at, const QString& audio,
                               const TranscriptionResult& result) {
        entered.release();
        release.tryAcquire(1, 10000); // had this run on the GUI thread, the test goes on after 10 s and fails
        return BundleStore::create(root, name, at, audio, result);
    };
    AppModel& model = harness.start();
    harness.installTestModel();
    model.setSelectedModelId(QStringLiteral("base-q5_1"));
    model.transcribe(harness.writeToneWav(QStringLiteral("Ton.wav"), 1.0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return entered.available() > 0; }, kRunTimeoutMs));

    int ticks = 0;
    QTimer timer;
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks >= 5; }, 5000));
    EXPECT_TRUE(model.isBusy());
    EXPECT_TRUE(model.history().isEmpty());
    EXPECT_FALSE(model.current());

    release.release();
    ASSERT_TRUE(waitIdle(model));
    ASSERT_EQ(model.history().size(), 1);
    EXPECT_TRUE(model.history().first().bundlePath);
}

// A bundle folder that cannot be removed comes back at the next start: the
// user is told. Something in it that cannot go: as root a mount point (rmdir
// says EBUSY), otherwise a folder without write permission.
TEST(AppModelStorage, AFolderThatCannotBeRemovedIsReported)
{
    AppHarness harness;
    const QString audio = harness.writeToneWav(QStringLiteral("a.wav"), 0.2);
    const QString folder = BundleStore::create(harness.bundleRoot(), QStringLiteral("Alt"),
                                               QDateTime::currentDateTime(), audio, helloWorld())
                               .folder;
    const QString stuck = folder + QStringLiteral("/stuck");
    ASSERT_TRUE(QDir().mkpath(stuck + QStringLiteral("/inner")));
    const QByteArray stuckName = QFile::encodeName(stuck);
    const bool mounted = FullDisk::mountTmpfs(stuck, "size=64k");
    if (!mounted) {
        if (::geteuid() == 0)
            GTEST_SKIP() << "as root, only a mount point makes a folder that cannot be removed";
        ASSERT_EQ(::chmod(stuckName.constData(), 0500), 0);
    }
    AppModel& model = harness.start();
    ASSERT_EQ(model.history().size(), 1);

    model.deleteItem(model.history().first());
    EXPECT_TRUE(model.history().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.errorMessage().has_value(); }, kRunTimeoutMs));
    const QString expected = loc::format("Das Transkript konnte nicht gelöscht werden: %@", {QString()});
    EXPECT_TRUE(model.errorMessage()->startsWith(expected)) << model.errorMessage()->toStdString();

    if (mounted)
        FullDisk::unmount(stuck);
    ::chmod(stuckName.constData(), 0700);
}

// A memo recording or downloaded episode of ours in the private temporary
// folder goes once its bundle holds a whole copy, never before; a file that
// the program did not put there itself stays wherever it is.
TEST(AppModelStorage, OurTemporaryAudioGoesOnceItsBundleHoldsIt)
{
    FullDisk disk;
    ASSERT_TRUE(disk.valid());
    AppHarness harness;
    AppModel& model = startTranscribingOn(harness, disk);
    const QString tonePath = harness.writeToneWav(QStringLiteral("Ton.wav"), 0.5);
    const QByteArray tone = readAll(tonePath);
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString memo = AppPaths::privateTempDir() + QStringLiteral("/aufnahme-") + uuid + QStringLiteral(".wav");
    const QString download = AppPaths::privateTempDir() + u'/' + QUuid::createUuid().toString(QUuid::WithoutBraces)
        + QStringLiteral(".wav");
    const QString usersLookAlike = harness.root() + QStringLiteral("/aufnahme-") + uuid + QStringLiteral(".wav");
    const QString usersInTheFolder = AppPaths::privateTempDir() + QStringLiteral("/Meine Aufnahme.wav");
    const struct {
        const char* what;
        QString path;
        bool removed;
    } cases[] = {
        {"a memo of ours", memo, true},
        {"a download of ours", download, true},
        {"a user's file named like ours", usersLookAlike, false},
        {"a user's file in the private folder", usersInTheFolder, false},
    };
    for (const auto& c : cases)
        ASSERT_TRUE(QFile::copy(tonePath, c.path)) << c.what;

    // Not stored (the disk is full): the memo is all there is of the audio.
    disk.fill();
    model.transcribe(memo, QStringLiteral("Aufnahme"));
    ASSERT_TRUE(waitIdle(model));
    ASSERT_TRUE(model.errorMessage());
    EXPECT_FALSE(model.history().first().bundlePath);
    EXPECT_EQ(readAll(memo), tone);
    disk.free();
    model.setErrorMessage(std::nullopt);

    for (const auto& c : cases) {
        model.transcribe(c.path, QStringLiteral("Aufnahme"));
        ASSERT_TRUE(waitIdle(model)) << c.what;
        EXPECT_FALSE(model.errorMessage()) << c.what;
        const HistoryItem& stored = model.history().first();
        ASSERT_TRUE(stored.bundlePath && stored.audioPath) << c.what;
        EXPECT_EQ(readAll(*stored.audioPath), tone) << c.what;
        EXPECT_EQ(QFileInfo::exists(c.path), !c.removed) << c.what;
    }
}
