// The end of a live interview in the application model: what is stored, what
// is shown, and that the recording is deleted only once it is safely stored;
// and a recording whose program was killed, stored at the next start.
#include "appharness.h"

#include "apppaths.h"
#include "diarizererror.h"
#include "pcmcapture.h"
#include "recordingrecovery.h"
#include "scriptedrecognizer.h"
#include "testfiles.h"
#include "wavfile.h"

#include "bundlestore.h"
#include "format.h"
#include "fulldisk.h"
#include "localized.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QUuid>

#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

TranscriptionResult spoken(const QStringList& texts)
{
    TranscriptionResult result;
    qint64 at = 0;
    for (const QString& text : texts) {
        TranscriptSegment segment;
        segment.id = QUuid::createUuid();
        segment.startMs = int(at);
        segment.endMs = int(at + 2000);
        segment.text = text;
        segment.words = {TranscriptWord{text, segment.startMs, segment.endMs}};
        result.segments.append(segment);
        at += 2000;
    }
    result.fullText = texts.join(u' ');
    result.language = QStringLiteral("auto"); // as given to the session, not detected
    result.processingSeconds = 0;
    return result;
}

struct FinishCase {
    const char* name;
    QStringList texts;
    std::optional<QString> speakerText;
    bool recognitionFailed = false;
    bool diskFull = false;
    // What follows.
    bool entry = false; // a new entry is current and first in the history
    bool bundle = false; // and it has a bundle
    bool recordingKept = false; // the recording stays (as the entry's audio)
    const char* error = nullptr; // the alert starts with this, or none
};

} // namespace

TEST(AppModelInterview, FinishStoresWhatTheInterviewYieldedAndDeletesTheRecordingOnlyOnceStored)
{
    const QString engineError = QStringLiteral("Modelldatei fehlt");
    const QString storeFailure = loc::format("Das Transkript konnte nicht gespeichert werden: %@", {QString()});
    const FinishCase cases[] = {
        {"no speech", {}, std::nullopt, false, false, false, false, false, nullptr},
        {"segments",
         {QStringLiteral("Guten Tag."), QStringLiteral("Wie geht es?")},
         std::nullopt,
         false,
         false,
         true,
         true,
         false,
         nullptr},
        {"speaker text",
         {QStringLiteral("Hallo."), QStringLiteral("Hallo zurück.")},
         QStringLiteral("Sprecher 1: Hallo.\nSprecher 2: Hallo zurück."),
         false,
         false,
         true,
         true,
         false,
         nullptr},
        {"recognition failed", {}, std::nullopt, true, false, true, true, false, "Modelldatei fehlt"},
        {"bundle cannot be made",
         {QStringLiteral("Nur im Speicher.")},
         QStringLiteral("Sprecher 1: Nur im Speicher."),
         false,
         true,
         true,
         false,
         true,
         "store"},
    };
    for (const FinishCase& c : cases) {
        SCOPED_TRACE(c.name);
        FullDisk disk;
        ASSERT_TRUE(disk.valid());
        AppHarness harness;
        harness.setBundleRoot(disk.path() + QStringLiteral("/Aufnahmen"));
        const QString earlier = BundleStore::create(harness.bundleRoot(), QStringLiteral("Früher"),
                                                    QDateTime::currentDateTime().addDays(-1),
                                                    harness.writeToneWav(QStringLiteral("a.wav"), 0.2), spoken({}))
                                    .folder;
        AppModel& model = harness.start();
        model.setSpeakerDetection(true); // an interview brings its own speakers, or none
        ASSERT_EQ(model.history().size(), 1);
        model.setCurrent(model.history().first());
        model.setInterviewActive(true);

        InterviewResult interview;
        interview.audio = harness.writeToneWav(QStringLiteral("interview-1.wav"), 1.5);
        interview.result = spoken(c.texts);
        interview.speakerText = c.speakerText;
        interview.recognitionFailed = c.recognitionFailed;
        if (c.recognitionFailed)
            interview.recognitionError = engineError;
        const qint64 recordingSize = QFileInfo(interview.audio).size();
        if (c.diskFull)
            disk.fill();

        model.finishInterview(interview);
        EXPECT_FALSE(model.interviewActive());
        EXPECT_FALSE(model.interviewRecording());
        model.waitForWorkers();
        // The stored entry and its messages arrive in one step.
        if (c.entry) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return model.history().size() == 2; }, 10000));
        }
        disk.free();

        if (!c.entry) {
            EXPECT_EQ(model.history().size(), 1);
            EXPECT_EQ(model.currentId(), earlier);
        } else {
            ASSERT_EQ(model.history().size(), 2);
            const std::optional<HistoryItem> current = model.current();
            ASSERT_TRUE(current);
            EXPECT_EQ(current->id, model.history().first().id);
            EXPECT_EQ(current->fileName, QStringLiteral("Interview ") + Format::date(current->date));
            EXPECT_EQ(current->result.segments.size(), c.texts.size());
            EXPECT_EQ(current->result.fullText, c.texts.join(u' '));
            EXPECT_EQ(current->speakerText, c.speakerText);
            EXPECT_FALSE(current->speakerBusy); // no speaker detection started
            EXPECT_EQ(current->bundlePath.has_value(), c.bundle);
            if (c.bundle) {
                const std::optional<LoadedBundle> stored = BundleStore::read(*current->bundlePath);
                ASSERT_TRUE(stored);
                EXPECT_EQ(stored->data.displayName, current->fileName);
                EXPECT_EQ(stored->data.processingSeconds, 0.0);
                EXPECT_EQ(stored->data.language, u"auto");
                EXPECT_EQ(stored->data.speakerText, c.speakerText);
                EXPECT_EQ(stored->data.audioFileName, u"audio.wav");
                EXPECT_EQ(QFileInfo(*current->audioPath).size(), recordingSize);
            } else {
                EXPECT_EQ(current->audioPath, interview.audio);
            }
        }
        EXPECT_EQ(QFileInfo::exists(interview.audio), c.recordingKept);

        if (!c.error) {
            EXPECT_FALSE(model.errorMessage()) << model.errorMessage()->toStdString();
        } else {
            ASSERT_TRUE(model.errorMessage());
            const QString expected = std::string(c.error) == "store" ? storeFailure : QString::fromUtf8(c.error);
            EXPECT_TRUE(model.errorMessage()->startsWith(expected)) << model.errorMessage()->toStdString();
        }
    }
}

// A stop whose file cannot get its sizes stores no entry over it: the file
// stays in the private temporary folder for the repair at the next start,
// and the alert says why.
TEST(AppModelInterview, ARecordingWhoseSizesCannotBeWrittenStaysForTheNextStart)
{
    AppHarness harness;
    AppModel& model = harness.start();
    model.stageInterview();
    model.startPending();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.interviewRecording(); }, 10000));
    harness.capture.appendPattern(3000);
    harness.capture.failEnding(true);

    model.stopInterview();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.interviewActive(); }, 10000));
    EXPECT_TRUE(model.history().isEmpty());
    ASSERT_TRUE(model.errorMessage());
    EXPECT_EQ(*model.errorMessage(),
              loc::format("Die Aufnahme wurde unterbrochen: %@", {FileOps::errorText(EBADF)}));
    EXPECT_FALSE(model.recordingRunning());
    const QStringList left = harness.tempLeftovers();
    ASSERT_EQ(left.size(), 1) << left.join(u' ').toStdString();
    EXPECT_TRUE(left.first().endsWith(QFileInfo(harness.capture.path()).fileName()));
}

// An interview whose bundle could not be made keeps its recording, in the
// private temporary folder, as the unsaved entry's audio: held while the
// entry uses it, so that the clean-up at another copy's start leaves it, and
// let go once the entry goes.
TEST(AppModelInterview, AnUnsavedInterviewKeepsItsRecordingHeld)
{
    AppHarness harness;
    harness.createBundle = [](const QString&, const QString&, const QDateTime&, const QString&,
                              const TranscriptionResult&) -> LoadedBundle {
        throw std::runtime_error("kein Platz");
    };
    harness.interview.recognize = [](const QString&, const QString&, const QString&, const TaskControlPtr&) {
        return spoken({QStringLiteral("Hallo")});
    };
    AppModel& model = harness.start();
    model.stageInterview();
    model.startPending();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.interviewRecording(); }, 10000));
    harness.capture.appendPattern(3000);
    const QString recording = harness.capture.path();
    model.stopInterview();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.history().size() == 1; }, 10000));
    model.waitForWorkers();
    ASSERT_EQ(model.history().first().audioPath, recording);
    EXPECT_FALSE(model.history().first().bundlePath);

    EXPECT_FALSE(FileOps::removeUnheld(recording)) << "another copy's clean-up took the entry's audio";
    EXPECT_TRUE(QFileInfo::exists(recording));

    model.deleteItem(model.history().first());
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.history().isEmpty(); }, 10000));
    EXPECT_TRUE(!QFileInfo::exists(recording) || FileOps::removeUnheld(recording)) << "still held";
}

TEST(AppModelInterview, NothingIsStagedOverARecordingInterview)
{
    AppHarness harness;
    AppModel& model = harness.start();
    model.stageInterview();
    model.startPending();
    ASSERT_TRUE(model.interviewActive());
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.interviewRecording(); }, 10000));

    model.stage(QStringLiteral("/daten/a.wav"));
    model.stageRecording();
    model.stageInterview();
    EXPECT_FALSE(model.pending());
    EXPECT_TRUE(model.interviewActive());
    EXPECT_TRUE(model.interviewRecording());
    // Ending the interview mode from elsewhere leaves the recording running.
    model.setInterviewActive(false);
    EXPECT_TRUE(model.interviewActive());
    ASSERT_TRUE(model.interviewSession());
    EXPECT_TRUE(model.interviewSession()->isRecording());
    EXPECT_TRUE(model.recordingRunning());

    // Once the interview has ended, staging works again.
    model.cancelInterview();
    EXPECT_FALSE(model.interviewActive());
    EXPECT_FALSE(model.interviewRecording());
    EXPECT_FALSE(model.recordingRunning());
    model.stage(QStringLiteral("/daten/a.wav"));
    ASSERT_TRUE(model.pending());
    EXPECT_EQ(model.pending()->url, u"/daten/a.wav");
}

namespace {

constexpr const char* kChildRecording = "PARLENTA_TEST_RECORDING_CHILD";
constexpr qint64 kChildBytes = 80000; // 2.5 s at 16 kHz

// Delivers what the child was told to record, then stays silent.
class SilentAfterSource final : public PcmSource {
public:
    bool start(Deliver deliver, Fail) override
    {
        deliver_ = std::move(deliver);
        QMetaObject::invokeMethod(
            &context_, [this] { deliver_(QByteArray(kChildBytes, 3)); }, Qt::QueuedConnection);
        return true;
    }
    void stop() override {}

private:
    Deliver deliver_;
    QObject context_;
};

} // namespace

// The child of the test below: an interview's capture that records until the
// process is killed. Skipped when run on its own.
TEST(RecordingChild, RecordsUntilKilled)
{
    const QString path = qEnvironmentVariable(kChildRecording);
    if (path.isEmpty())
        GTEST_SKIP() << "run by AppModelInterview.ARecordingKilledMidwayIsStoredAtTheNextStart";
    QString error;
    std::unique_ptr<PcmCapture> capture = createPcmCapture(path, std::make_unique<SilentAfterSource>(), error);
    ASSERT_TRUE(capture) << error.toStdString();
    ASSERT_TRUE(capture->record());
    // Recording until the parent kills this process.
    EXPECT_FALSE(QTest::qWaitFor([] { return false; }, 24 * 3600 * 1000));
}

TEST(AppModelInterview, ARecordingKilledMidwayIsStoredAtTheNextStart)
{
    AppHarness harness; // its own private temporary folder
    const QString folder = AppPaths::privateTempDir();
    const QString recording
        = folder + QStringLiteral("/interview-") + QUuid::createUuid().toString(QUuid::WithoutBraces)
                              + QStringLiteral(".wav");
    // Too short to be worth keeping.
    const QString shorter = folder + QStringLiteral("/interview-short.wav");
    {
        QFile file(shorter);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(44 + 16000, 0));
    }

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildRecording), recording);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.setStandardOutputFile(QProcess::nullDevice());
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=RecordingChild.RecordsUntilKilled")});
    ASSERT_TRUE(child.waitForStarted(10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(recording).size() == 44 + kChildBytes; }, 30000));
    // While the child records, nothing takes its file.
    EXPECT_TRUE(RecordingRecovery::collect(folder).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(recording));

    child.kill(); // SIGKILL
    ASSERT_TRUE(child.waitForFinished(10000));
    EXPECT_EQ(readAll(recording).left(44), WavFile::header(0, 16000)) << "killed before its end";
    const QDateTime recordedAt = QFileInfo(recording).lastModified();

    // The next start stores it: audio, no text, the notice.
    AppModel& model = harness.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.history().size() == 1; }, 10000));
    model.waitForWorkers();
    const HistoryItem* item = model.item(model.history().first().id);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->fileName, QStringLiteral("Interview ") + Format::date(recordedAt));
    EXPECT_TRUE(item->result.segments.isEmpty());
    ASSERT_TRUE(item->bundlePath);
    ASSERT_TRUE(item->audioPath);
    const QByteArray stored = readAll(*item->audioPath);
    ASSERT_EQ(stored.size(), 44 + kChildBytes);
    EXPECT_EQ(stored.left(44), WavFile::header(kChildBytes, 16000)) << "the header was not repaired";
    EXPECT_EQ(model.errorMessage(), QStringLiteral("Eine unterbrochene Aufnahme wurde wiederhergestellt."));
    EXPECT_FALSE(QFileInfo::exists(recording)) << "the bundle holds it now";
    EXPECT_FALSE(QFileInfo::exists(shorter));
    // "Neu transkribieren" can redo it: its audio is there.
    model.reTranscribe(*item);
    ASSERT_TRUE(model.pending());
    EXPECT_EQ(model.pending()->url, *item->audioPath);
}

// The live speakers come from the one speaker detection: its models (in the
// model store's folder) are readied once per interview, each separation runs
// with the clustering threshold over the recording so far, and a separation
// that fails is taken as failed, so that the next step tries it again.
TEST(AppModelInterview, TheLiveSpeakersComeFromTheSpeakerDetection)
{
    struct Seen {
        std::mutex lock;
        QStringList modelFolders;
        QList<std::pair<double, int>> clustering; // threshold and count of each separation
        QStringList segModels;
    };
    auto seen = std::make_shared<Seen>();
    AppHarness harness;
    ScriptedRecognizer recognizer;
    harness.interview.recognize = recognizer.function();
    harness.interview.timer = false;
    harness.speakers.ensureModels = [seen](const std::function<void(const QString&)>&, const TaskControlPtr&,
                                           const DiarizationModels::Config& config) {
        std::lock_guard guard(seen->lock);
        seen->modelFolders << config.dir;
        return DiarizationModels::Outcome{DiarizationModels::files(config.dir), std::nullopt};
    };
    harness.speakers.diarize = [seen](const QString&, const DiarizationModels::Files& models, double threshold,
                                      int numClusters, const TaskControlPtr&, const Diarizer::Progress&) {
        std::lock_guard guard(seen->lock);
        seen->clustering.push_back({threshold, numClusters});
        seen->segModels << models.seg;
        if (seen->clustering.size() == 1)
            throw DiarizerError::failed(QStringLiteral("Exit 1"));
        // Two speakers, changing every 5 seconds.
        return QList<SpeakerSpan>{{0.0, 5.0, 0}, {5.0, 10.0, 1}, {10.0, 15.0, 0}};
    };
    harness.settings().setValue(QLatin1String(AppModel::kInterviewLiveSpeakers), true);
    AppModel& model = harness.start();
    model.stageInterview();
    model.startPending();
    InterviewSession* session = model.interviewSession();
    ASSERT_NE(session, nullptr);
    ASSERT_TRUE(session->isRecording());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            std::lock_guard guard(seen->lock);
            return !seen->modelFolders.isEmpty();
        },
        10000));
    for (int chunk = 1; chunk <= 3; ++chunk) {
        harness.capture.appendPattern(5000);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                session->tick();
                return session->segments().size() >= chunk;
            },
            10000));
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            session->tick();
            return session->speakerText().has_value();
        },
        10000))
        << "a failed separation was never tried again";
    EXPECT_TRUE(session->speakerText()->startsWith(QStringLiteral("Sprecher 1: chunk 0\nSprecher 2: chunk 1")))
        << session->speakerText()->toStdString();

    std::lock_guard guard(seen->lock);
    EXPECT_EQ(seen->modelFolders, QStringList{harness.modelsDir()});
    ASSERT_GE(seen->clustering.size(), 2);
    for (const auto& [threshold, count] : seen->clustering) {
        EXPECT_EQ(threshold, SpeakerDetection::kClusterThreshold);
        EXPECT_EQ(count, 0);
    }
    for (const QString& seg : seen->segModels)
        EXPECT_EQ(seg, DiarizationModels::files(harness.modelsDir()).seg);
}
