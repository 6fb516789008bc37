// The end of a live interview in the application model: what is stored, what
// is shown, and that the recording is deleted only once it is safely stored.
#include "appharness.h"

#include "bundlestore.h"
#include "format.h"
#include "fulldisk.h"
#include "localized.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <optional>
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
