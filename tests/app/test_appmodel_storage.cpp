// Storing through the application model: a full disk never costs the user a
// transcript or a change, every failure reaches the error alert, and the
// storing itself runs off the GUI thread.
#include "appharness.h"

#include "bundlestore.h"
#include "fulldisk.h"
#include "localized.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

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

} // namespace

TEST(AppModelStorage, ACorrectionOnAFullDiskStaysInMemoryAndIsReported)
{
    FullDisk disk;
    ASSERT_TRUE(disk.valid());
    AppHarness harness;
    harness.setBundleRoot(disk.path() + QStringLiteral("/Aufnahmen"));
    const QString audio = harness.writeToneWav(QStringLiteral("a.wav"), 0.5);
    const QString folder =
        BundleStore::create(harness.bundleRoot(), QStringLiteral("Alt"), QDateTime::currentDateTime(), audio, helloWorld())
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
    EXPECT_EQ(model.current()->corrections.size(), 1);       // the change is kept in memory
    EXPECT_EQ(readAll(document), previous);
    EXPECT_EQ(entries(folder).size(), 2);

    // With room again, the next change stores the whole list.
    disk.free();
    model.setErrorMessage(std::nullopt);
    model.addCorrection(*model.current(), rule("Hallo", "Servus"));
    model.waitForWorkers();
    QTest::qWait(0);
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
    harness.setBundleRoot(disk.path() + QStringLiteral("/Aufnahmen"));
    AppModel& model = harness.start();
    harness.installTestModel();
    model.setSelectedModelId(QStringLiteral("base-q5_1"));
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
    EXPECT_TRUE(entries(harness.bundleRoot()).isEmpty()) << entries(harness.bundleRoot()).join(u' ').toStdString();

    disk.free();
    model.transcribe(audio);
    ASSERT_TRUE(waitIdle(model));
    EXPECT_FALSE(model.errorMessage());
    ASSERT_EQ(model.history().size(), 2);
    ASSERT_TRUE(model.history().first().bundlePath);
    EXPECT_EQ(BundleStore::list(harness.bundleRoot()).size(), 1);
}

TEST(AppModelStorage, AFailedExportNamesTheFileAndTheReason)
{
    AppHarness harness;
    AppModel& model = harness.start();
    const QString target = harness.root() + QStringLiteral("/fehlt/Vortrag.txt");
    harness.saveChooser.answer = target;
    model.exportText(QStringLiteral("Vortrag.txt"), QStringLiteral("Hallo"));
    ASSERT_TRUE(model.errorMessage());
    EXPECT_EQ(*model.errorMessage(), loc::format("Die Datei %@ konnte nicht geschrieben werden: %@",
                                                 {target, FileOps::systemReason(ENOENT)}));

    // A cancelled dialog says nothing.
    model.setErrorMessage(std::nullopt);
    harness.saveChooser.answer.reset();
    model.exportDocx(QStringLiteral("Vortrag.docx"), QStringLiteral("T"), QStringLiteral("B"));
    EXPECT_FALSE(model.errorMessage());
}

// The audio copy of a long recording takes a while; the window must go on
// answering meanwhile. A timer on the GUI thread looks into the library while
// the copy is under way: had the copy run on the GUI thread, no tick could
// ever see it half done.
TEST(AppModelStorage, StoringALargeAudioFileLeavesTheGuiThreadFree)
{
    AppHarness harness;
    AppModel& model = harness.start();
    harness.installTestModel();
    model.setSelectedModelId(QStringLiteral("base-q5_1"));
    // One second of sound behind a 256 MiB chunk that the WAV reader skips
    // but the copy carries.
    const QString tone = harness.writeToneWav(QStringLiteral("ton.wav"), 1.0);
    const QByteArray wav = readAll(tone);
    const QString audio = harness.root() + QStringLiteral("/lang.wav");
    {
        constexpr quint32 kJunkBytes = 256u << 20;
        QByteArray head = wav.left(36); // "RIFF", size, "WAVE" and the format chunk
        const quint32 riffSize = quint32(wav.size()) - 8 + 8 + kJunkBytes;
        for (int i = 0; i < 4; ++i)
            head[4 + i] = char((riffSize >> (8 * i)) & 0xff);
        head += "JUNK";
        for (int i = 0; i < 4; ++i)
            head += char((kJunkBytes >> (8 * i)) & 0xff);
        QFile file(audio);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(head), head.size());
        const QByteArray block(1 << 20, '\0');
        for (quint32 written = 0; written < kJunkBytes; written += block.size())
            ASSERT_EQ(file.write(block), block.size());
        ASSERT_EQ(file.write(wav.mid(36)), wav.size() - 36); // the data chunk
    }
    const qint64 size = QFileInfo(audio).size();

    bool sawCopyUnderWay = false;
    QTimer probe;
    probe.setInterval(2);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const QDir root(harness.bundleRoot());
        for (const QString& staging : root.entryList({QStringLiteral(".staging-*")}, QDir::Dirs | QDir::Hidden)) {
            const QFileInfo copy(root.filePath(staging + QStringLiteral("/audio.wav")));
            if (copy.exists() && copy.size() < size)
                sawCopyUnderWay = true;
        }
    });
    probe.start();
    model.transcribe(audio);
    ASSERT_TRUE(waitIdle(model));
    probe.stop();

    EXPECT_FALSE(model.errorMessage()) << model.errorMessage()->toStdString();
    ASSERT_TRUE(model.current() && model.current()->audioPath);
    EXPECT_EQ(QFileInfo(*model.current()->audioPath).size(), size);
    EXPECT_TRUE(sawCopyUnderWay);
}
