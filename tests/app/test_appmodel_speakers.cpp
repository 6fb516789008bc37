// Speaker detection through the application model: stand-in programs in place
// of sherpa-diarize (in a private resources folder), model files already in
// the models folder, the loopback stand-in of the AI services. What ends up in
// the entry and its bundle, what the user sees, and that each entry's run is
// its own.
#include "appharness.h"
#include "apppaths.h"
#include "bundlestore.h"
#include "diarizationmodels.h"
#include "fakeaiservice.h"

#include "testfiles.h"
#include "testpaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int kWaitMs = 30000;

const QString kKey = QStringLiteral("sk-ant-speakers");
// Two segments, one per speaker of kTwoSpeakers.
const QString kFirst = QStringLiteral("Hallo zusammen.");
const QString kSecond = QStringLiteral("Guten Tag.");
const QByteArray kTwoSpeakers = "0.000 -- 2.000 speaker_00\n2.000 -- 4.000 speaker_01\n";
const QString kNumbered = QStringLiteral("Sprecher 1: Hallo zusammen.\nSprecher 2: Guten Tag.");

// Waits until at least `count` copies of the held program run.
const QString kHeld = QStringLiteral("#!/bin/sh\n"
                                     "here=$(dirname \"$0\")\n"
                                     "touch \"$here/started-$$\"\n"
                                     "while [ ! -f \"$here/release\" ]; do sleep 0.05; done\n"
                                     "cat \"$here/stdout\"\n");

class SpeakerWorkflowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(resources_.isValid());
        previousResources_ = AppPaths::resourcesDir();
        AppPaths::setResourcesDirForTesting(resources_.path());
        service.configure(harness.settings());
        const DiarizationModels::Files models = DiarizationModels::files(harness.modelsDir());
        QDir().mkpath(QFileInfo(models.seg).path());
        writeFile(models.seg, "seg");
        writeFile(models.emb, "emb");
    }
    void TearDown() override { AppPaths::setResourcesDirForTesting(previousResources_); }

    // The stand-in fake-diarize/<name>.sh, or the given script, as the program.
    void install(const QString& name, const QString& script = {})
    {
        const QString target = resources_.filePath(QStringLiteral("sherpa-diarize"));
        QFile::remove(target);
        if (script.isEmpty()) {
            ASSERT_TRUE(QFile::copy(TestPaths::sourceDir() + QStringLiteral("/tests/speakers/fake-diarize/") + name
                                        + QStringLiteral(".sh"),
                                    target));
        } else {
            writeFile(target, script.toUtf8());
        }
        ASSERT_TRUE(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    void replay(const QByteArray& stdoutBytes, int status = 0)
    {
        install(QStringLiteral("replay"));
        writeFile(resources_.filePath(QStringLiteral("stdout")), stdoutBytes);
        writeFile(resources_.filePath(QStringLiteral("status")), QByteArray::number(status));
    }
    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    QStringList arguments() const
    {
        const QByteArray bytes = readAll(resources_.filePath(QStringLiteral("arguments")));
        QStringList list;
        for (const QByteArray& part : bytes.split('\0'))
            if (!part.isEmpty())
                list << QString::fromUtf8(part);
        return list;
    }
    int startedCount() const
    {
        return int(QDir(resources_.path()).entryList({QStringLiteral("started-*")}, QDir::Files).size());
    }

    // A stored transcript of two segments with its audio copy.
    QString store(const QString& name)
    {
        TranscriptionResult result;
        result.fullText = kFirst + u' ' + kSecond;
        result.segments = {TranscriptSegment{QUuid::createUuid(), 0, 2000, kFirst, {}},
                           TranscriptSegment{QUuid::createUuid(), 2000, 4000, kSecond, {}}};
        result.language = QStringLiteral("de");
        const QString audio = harness.writeToneWav(name + QStringLiteral(".wav"), 4.0);
        return BundleStore::create(harness.bundleRoot(), name, QDateTime::currentDateTime(), audio, result).folder;
    }

    AppModel& start(const QString& key = {})
    {
        AppModel& model = harness.start();
        model.setActiveModelId(QStringLiteral("claude-opus-5"));
        model.setAnthropicKey(key);
        return model;
    }

    bool waitDone(const QString& id)
    {
        return QTest::qWaitFor(
            [&] {
                const HistoryItem* entry = harness.model().item(id);
                return !entry || !entry->speakerBusy;
            },
            kWaitMs);
    }

    std::optional<QString> storedSpeakerText(const QString& folder)
    {
        harness.model().waitForWorkers();
        const std::optional<BundleData> data = BundleStore::decode(readAll(folder + QStringLiteral("/parlenta.json")));
        return data ? data->speakerText : std::nullopt;
    }

    QTemporaryDir resources_;
    QString previousResources_;
    FakeAIService service; // outlives the model, whose requests it serves
    AppHarness harness;
};

} // namespace

TEST_F(SpeakerWorkflowTest, AcousticRunStoresNumberedSpeakersWithTheChosenCount)
{
    struct Case {
        int speakerCount;
        QString clusterArgument;
    };
    const Case cases[] = {{0, QStringLiteral("--clustering.cluster-threshold=0.9")},
                          {3, QStringLiteral("--clustering.num-clusters=3")}};
    const QString folder = store(QStringLiteral("Runde"));
    AppModel& model = start();
    replay(kTwoSpeakers);
    for (const Case& c : cases) {
        model.setSpeakerCount(c.speakerCount);
        QStringList statuses;
        QObject::connect(&model, &AppModel::speakerStatusChanged, &model,
                         [&] { statuses << model.speakerStatus(folder).value_or(QStringLiteral("-")); });

        model.detectSpeakers(*model.item(folder));
        EXPECT_TRUE(model.item(folder)->speakerBusy);
        EXPECT_EQ(model.speakerStatus(folder), QStringLiteral("Sprecher werden erkannt…"));
        ASSERT_TRUE(waitDone(folder));
        QObject::disconnect(&model, &AppModel::speakerStatusChanged, &model, nullptr);

        EXPECT_FALSE(model.errorMessage()) << c.speakerCount;
        EXPECT_EQ(model.item(folder)->speakerText, kNumbered);
        EXPECT_EQ(model.speakerStatus(folder), std::nullopt);
        EXPECT_TRUE(statuses.contains(QStringLiteral("Bereite Audio auf…")));
        EXPECT_FALSE(statuses.contains(QStringLiteral("Lade Sprecher-Modelle (einmalig)…")));
        EXPECT_TRUE(arguments().contains(c.clusterArgument)) << arguments().join(u' ').toStdString();
        EXPECT_EQ(storedSpeakerText(folder), kNumbered);
        EXPECT_TRUE(harness.tempLeftovers().isEmpty()) << harness.tempLeftovers().join(u' ').toStdString();
        EXPECT_TRUE(service.requests().isEmpty());
    }
}

TEST_F(SpeakerWorkflowTest, WithAKeyTheAINamesTwoClustersAndItsFailureKeepsNothing)
{
    const QString folder = store(QStringLiteral("Interview"));
    AppModel& model = start(kKey);

    // One cluster: the plain transcript, nothing asked of the AI.
    replay("0.000 -- 4.000 speaker_07\n");
    model.detectSpeakers(*model.item(folder));
    ASSERT_TRUE(waitDone(folder));
    EXPECT_EQ(model.item(folder)->speakerText, kFirst + u' ' + kSecond);
    EXPECT_TRUE(service.requests().isEmpty());

    // Two clusters: the AI's names replace the numbers.
    const QString named = QStringLiteral("Anna: Hallo zusammen.\nBen: Guten Tag.");
    service.answerText(named);
    replay(kTwoSpeakers);
    model.detectSpeakers(*model.item(folder));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return model.speakerStatus(folder) == QStringLiteral("KI ergänzt Namen und Rollen…"); }, kWaitMs));
    ASSERT_TRUE(waitDone(folder));
    EXPECT_FALSE(model.errorMessage());
    ASSERT_EQ(service.requests().size(), 1);
    EXPECT_TRUE(service.requests().at(0).user().contains(kNumbered));
    EXPECT_EQ(model.item(folder)->speakerText, named);
    EXPECT_EQ(storedSpeakerText(folder), named);

    // A failing AI request drops the acoustic result and shows its error.
    service.answer([](const SeenRequest&, int) { return FakeAIService::json(QByteArray("{}"), 500); });
    model.detectSpeakers(*model.item(folder));
    ASSERT_TRUE(waitDone(folder));
    ASSERT_TRUE(model.errorMessage());
    EXPECT_EQ(model.item(folder)->speakerText, named);
    EXPECT_EQ(storedSpeakerText(folder), named);
}

TEST_F(SpeakerWorkflowTest, AFailingProgramShowsItsReasonAndStoresNothing)
{
    const QString folder = store(QStringLiteral("Panne"));
    AppModel& model = start();
    replay("", 2);
    model.detectSpeakers(*model.item(folder));
    ASSERT_TRUE(waitDone(folder));
    EXPECT_EQ(model.errorMessage(), QStringLiteral("Sprechertrennung fehlgeschlagen: Exit 2"));
    EXPECT_EQ(model.item(folder)->speakerText, std::nullopt);
    EXPECT_EQ(storedSpeakerText(folder), std::nullopt);
    EXPECT_EQ(model.speakerStatus(folder), std::nullopt);
    EXPECT_TRUE(harness.tempLeftovers().isEmpty());
}

TEST_F(SpeakerWorkflowTest, EachEntryHasItsOwnRunAndCancellingOneEndsOnlyIt)
{
    const QString first = store(QStringLiteral("Erste"));
    const QString second = store(QStringLiteral("Zweite"));
    const QString third = store(QStringLiteral("Dritte"));
    AppModel& model = start();
    install(QStringLiteral("held"), kHeld);
    writeFile(resources_.filePath(QStringLiteral("stdout")), kTwoSpeakers);

    model.detectSpeakers(*model.item(first));
    model.detectSpeakers(*model.item(second));
    model.detectSpeakers(*model.item(third));
    model.detectSpeakers(*model.item(first)); // running: nothing
    ASSERT_TRUE(QTest::qWaitFor([&] { return startedCount() == 3; }, kWaitMs));
    for (const QString& id : {first, second, third}) {
        EXPECT_TRUE(model.item(id)->speakerBusy);
        EXPECT_TRUE(model.speakerStatus(id));
    }

    // The first is cancelled, the third deleted: both end without a word.
    model.cancelSpeakers(*model.item(first));
    model.deleteItem(*model.item(third));
    ASSERT_TRUE(waitDone(first));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.speakerStatus(third); }, kWaitMs));
    EXPECT_EQ(model.speakerStatus(first), std::nullopt);
    EXPECT_TRUE(model.item(second)->speakerBusy);
    EXPECT_EQ(model.speakerStatus(second), QStringLiteral("Bereite Audio auf…"));

    writeFile(resources_.filePath(QStringLiteral("release")), "");
    ASSERT_TRUE(waitDone(second));
    EXPECT_FALSE(model.errorMessage()) << model.errorMessage().value_or(QString()).toStdString();
    EXPECT_EQ(model.item(first)->speakerText, std::nullopt);
    EXPECT_EQ(storedSpeakerText(first), std::nullopt);
    EXPECT_EQ(model.item(second)->speakerText, kNumbered);
    EXPECT_EQ(storedSpeakerText(second), kNumbered);
    EXPECT_EQ(model.item(third), nullptr);
    EXPECT_FALSE(QFileInfo::exists(third));
    EXPECT_EQ(startedCount(), 3); // the cancelled run was not started again
}

TEST_F(SpeakerWorkflowTest, WithoutAudioTheAISplitsTheTextOnlyWithAKey)
{
    const QString folder = store(QStringLiteral("Ohne Ton"));
    AppModel& model = start();
    replay(kTwoSpeakers);
    ASSERT_TRUE(QFile::remove(*model.item(folder)->audioPath));

    QSignalSpy changes(&model, &AppModel::itemChanged);
    model.detectSpeakers(*model.item(folder));
    EXPECT_EQ(model.errorMessage(),
              QStringLiteral("Kein API-Key für den gewählten Anbieter hinterlegt. Bitte in "
                             "den Einstellungen eintragen."));
    EXPECT_TRUE(model.showSettings());
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(model.speakerStatus(folder), std::nullopt);

    model.setErrorMessage(std::nullopt);
    model.setAnthropicKey(kKey);
    service.answerText(kNumbered);
    model.detectSpeakers(*model.item(folder));
    EXPECT_EQ(model.speakerStatus(folder), QStringLiteral("Sprecher werden erkannt…"));
    ASSERT_TRUE(waitDone(folder));
    EXPECT_FALSE(model.errorMessage());
    EXPECT_EQ(model.item(folder)->speakerText, kNumbered);
    EXPECT_EQ(storedSpeakerText(folder), kNumbered);
    EXPECT_FALSE(QFileInfo::exists(resources_.filePath(QStringLiteral("arguments")))); // no program ran
}

TEST_F(SpeakerWorkflowTest, TheSpeakerOptionRunsDetectionAfterATranscription)
{
    AppModel& model = start();
    harness.installTestModel();
    model.setSelectedModelId(QStringLiteral("base-q5_1"));
    model.setSpeakerDetection(true);
    model.setSpeakerCount(2);
    replay(kTwoSpeakers);

    model.transcribe(harness.writeToneWav(QStringLiteral("Gespräch.wav"), 2.0));
    ASSERT_TRUE(waitIdle(model));
    ASSERT_EQ(model.history().size(), 1);
    const QString id = model.history().at(0).id;
    ASSERT_TRUE(waitDone(id));
    EXPECT_TRUE(arguments().contains(QStringLiteral("--clustering.num-clusters=2")));
    EXPECT_TRUE(model.item(id)->speakerText.has_value());
    EXPECT_EQ(storedSpeakerText(id), model.item(id)->speakerText);
}

// The status shows the whole percent the program printed ("progress 29.00%"
// is 29 %, not 28 %), and a model the program cannot load is gone afterwards,
// so that the next run downloads it again.
TEST_F(SpeakerWorkflowTest, TheStatusShowsThePrintedPercentAndABrokenModelGoes)
{
    const QString folder = store(QStringLiteral("Fortschritt"));
    AppModel& model = start();
    // Each line waits for the test to have seen the one before.
    install(QStringLiteral("progress"),
            QStringLiteral("#!/bin/sh\n"
                           "here=$(dirname \"$0\")\n"
                           "printf 'progress 29.00%%\\n' >&2\n"
                           "while [ ! -f \"$here/next\" ]; do sleep 0.05; done\n"
                           "printf 'progress 57.00%%\\n' >&2\n"
                           "while [ ! -f \"$here/release\" ]; do sleep 0.05; done\n"
                           "cat \"$here/stdout\"\n"));
    writeFile(resources_.filePath(QStringLiteral("stdout")), kTwoSpeakers);
    model.detectSpeakers(*model.item(folder));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return model.speakerStatus(folder) == QStringLiteral("Stimmen trennen… 29 %"); }, kWaitMs))
        << model.speakerStatus(folder).value_or(QString()).toStdString();
    writeFile(resources_.filePath(QStringLiteral("next")), "");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return model.speakerStatus(folder) == QStringLiteral("Stimmen trennen… 57 %"); }, kWaitMs))
        << model.speakerStatus(folder).value_or(QString()).toStdString();
    writeFile(resources_.filePath(QStringLiteral("release")), "");
    ASSERT_TRUE(waitDone(folder));
    EXPECT_EQ(model.item(folder)->speakerText, kNumbered);

    const DiarizationModels::Files models = DiarizationModels::files(harness.modelsDir());
    replay("", 3);
    model.detectSpeakers(*model.item(folder));
    ASSERT_TRUE(waitDone(folder));
    EXPECT_EQ(model.errorMessage(),
              QStringLiteral("Sprechertrennung fehlgeschlagen: Ein Sprecher-Modell ließ sich nicht laden; es wird "
                             "beim nächsten Versuch neu heruntergeladen."));
    EXPECT_FALSE(QFileInfo::exists(models.seg));
    EXPECT_TRUE(QFileInfo::exists(models.emb));
    EXPECT_FALSE(DiarizationModels::installed(harness.modelsDir()));
}
