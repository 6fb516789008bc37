// The two recording roads through the main window with every real part: the
// test services' PulseAudio microphone hears espeak-ng speech played into its
// sink, the random test model transcribes it, and the result is a bundle. The
// interview runs with live speakers on, the synthetic speaker models and a
// stand-in diarization program that splits the recording into two voices.
// Skipped where there is no audio input.
#include "apppaths.h"
#include "bundlestore.h"
#include "decoder.h"
#include "format.h"
#include "interviewsession.h"
#include "interviewview.h"
#include "microphonefeed.h"
#include "pcmcapture.h"
#include "recorder.h"
#include "recordsheet.h"
#include "testfiles.h"
#include "testpaths.h"
#include "toggleswitch.h"
#include "windowfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int kRecordingWaitMs = 60000;

class RecordingEndToEnd : public WindowFixture {
protected:
    void SetUp() override
    {
        if (!testMicrophoneAvailable())
            GTEST_SKIP() << "no audio input";
        ASSERT_TRUE(clips_.isValid());
        harness.installTestModel();
        harness.settings().setValue(QLatin1String(AppModel::kSelectedModelId), QStringLiteral("base-q5_1"));
        harness.interview.capture = createSystemPcmCapture; // the real microphone
    }

    // German speech of about `sentences` sentences, as a WAV file.
    QString speech(int sentences)
    {
        QString text;
        for (int i = 0; i < sentences; ++i)
            text += QStringLiteral("Heute sprechen wir über das Wetter, die Nachrichten und den Verkehr. ");
        const QString path = clips_.filePath(QStringLiteral("speech-%1.wav").arg(sentences));
        writeSpeechClip(path, text);
        return path;
    }

    QTemporaryDir clips_;
    MicrophoneFeed feed_;
};

} // namespace

TEST_F(RecordingEndToEnd, ARecordedMemoIsTranscribedIntoABundle)
{
    const QString clip = speech(1);
    open();
    model().stageRecording();
    model().startPending();
    settle();
    auto* sheet = qobject_cast<RecordSheet*>(window->recorderSheet());
    ASSERT_NE(sheet, nullptr);
    QTest::mouseClick(sheet->actionButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->recorder().isRecording(); }, kRecordingWaitMs));
    // The test microphone wakes up a moment after the recording asks for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->recorder().elapsed() >= 2.0; }, kRecordingWaitMs));
    feed_.play(clip);
    feed_.waitForEnd();
    EXPECT_GT(sheet->recorder().elapsed(), 2.5);
    EXPECT_NE(sheet->timeLabel()->text(), u"00:00");

    const QDateTime before = QDateTime::currentDateTime();
    QTest::mouseClick(sheet->actionButton(), Qt::LeftButton);
    // The sheet closes once Qt has finished the file, and the run starts.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->recorderSheet(); }, kRecordingWaitMs));
    EXPECT_FALSE(model().showRecorder());
    ASSERT_TRUE(waitIdle(model()));
    ASSERT_FALSE(model().errorMessage()) << model().errorMessage()->toStdString();
    ASSERT_EQ(model().history().size(), 1);
    const std::optional<HistoryItem> item = model().current();
    ASSERT_TRUE(item);
    const QStringList names = {QStringLiteral("Aufnahme ") + Format::date(before),
                               QStringLiteral("Aufnahme ") + Format::date(QDateTime::currentDateTime())};
    EXPECT_TRUE(names.contains(item->fileName)) << item->fileName.toStdString();
    ASSERT_TRUE(item->bundlePath);
    ASSERT_TRUE(item->audioPath);
    EXPECT_EQ(QFileInfo(*item->audioPath).fileName(), u"audio.m4a");
    // The stored copy is the whole memo: the engine decodes all of it.
    const std::vector<float> samples = Engine::decodeTo16kMonoFloats(*item->audioPath, nullptr);
    EXPECT_GT(double(samples.size()) / 16000.0, 2.5);
    EXPECT_FALSE(item->result.segments.isEmpty()) << "the random model found no segment";
    settle();
    EXPECT_EQ(pane().shown(), DetailPane::Shown::Result);
}

TEST_F(RecordingEndToEnd, AnInterviewWithLiveSpeakersShowsTextWhileItRunsAndStoresItsSpeakers)
{
    // The stand-in diarization program: one voice for the first five seconds,
    // another for the rest, whatever it is given.
    const QString resources = clips_.filePath(QStringLiteral("resources"));
    ASSERT_TRUE(QDir().mkpath(resources));
    const QString previousResources = AppPaths::resourcesDir();
    AppPaths::setResourcesDirForTesting(resources);
    const QString program = resources + QStringLiteral("/sherpa-diarize");
    ASSERT_TRUE(
        QFile::copy(TestPaths::sourceDir() + QStringLiteral("/tests/speakers/fake-diarize/replay.sh"), program));
    ASSERT_TRUE(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    {
        QFile output(resources + QStringLiteral("/stdout"));
        ASSERT_TRUE(output.open(QIODevice::WriteOnly));
        output.write("0.000 -- 5.000 speaker_00\n5.000 -- 3600.000 speaker_01\n");
    }
    const QString synthetic = QStringLiteral(PARLENTA_DIARIZATION_TEST_MODELS);
    harness.speakers.ensureModels = [synthetic](const std::function<void(const QString&)>&, const TaskControlPtr&,
                                                const DiarizationModels::Config&) {
        return DiarizationModels::Outcome{DiarizationModels::Files{synthetic + QStringLiteral("/segmentation.onnx"),
                                                                   synthetic + QStringLiteral("/embedding.onnx")},
                                          std::nullopt};
    };
    harness.settings().setValue(QLatin1String(AppModel::kInterviewLiveSpeakers), true);
    // The smallest test model under the selected row's name: the interview
    // does not ask whether it passes as installed, and every chunk stays quick
    // on a busy machine.
    const QString modelFile = harness.modelsDir() + QStringLiteral("/ggml-base-q5_1.bin");
    QFile::remove(modelFile);
    ASSERT_TRUE(QFile::link(QStringLiteral(PARLENTA_TEST_MODEL), modelFile));
    const QString clip = speech(3);

    open();
    model().stageInterview();
    model().startPending();
    settle();
    auto* view = qobject_cast<InterviewView*>(pane().shownView());
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->session(), nullptr);
    InterviewSession& session = *view->session();
    ASSERT_TRUE(session.isRecording()) << session.status().toStdString();
    EXPECT_TRUE(model().interviewRecording());
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.elapsed() > 0; }, kRecordingWaitMs));
    feed_.play(clip);

    // Text arrives while the interview records, and then the live speakers.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->rowCount() > 0; }, kRecordingWaitMs));
    EXPECT_TRUE(session.isRecording());
    EXPECT_FALSE(view->placeholder()->isVisible());
    feed_.waitForEnd();
    // The first separation comes after 15 seconds of audio, once text is there;
    // on a busy machine a later one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->speakerSwitch()->isVisible(); }, 3 * kRecordingWaitMs / 2))
        << "no live speaker text after " << session.elapsed() << " s, segments: " << [&] {
               std::string times;
               for (const TranscriptSegment& segment : session.segments())
                   times += std::to_string(segment.startMs) + "-" + std::to_string(segment.endMs) + " ";
               return times;
           }();
    EXPECT_TRUE(session.speakerText()->startsWith(QStringLiteral("Sprecher 1: ")));
    EXPECT_TRUE(session.isRecording());

    QTest::mouseClick(view->stopButton(), Qt::LeftButton);
    // The rest is transcribed and separated before the interview is stored.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model().interviewActive(); }, 2 * kRecordingWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model().history().size() == 1; }, kRecordingWaitMs));
    model().waitForWorkers();
    AppPaths::setResourcesDirForTesting(previousResources);
    ASSERT_FALSE(model().errorMessage()) << model().errorMessage()->toStdString();

    const std::optional<HistoryItem> item = model().current();
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->fileName.startsWith(QStringLiteral("Interview ")));
    ASSERT_TRUE(item->bundlePath);
    const std::optional<BundleData> stored
        = BundleStore::decode(readAll(*item->bundlePath + QStringLiteral("/parlenta.json")));
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->segments.isEmpty());
    EXPECT_EQ(stored->processingSeconds, 0.0);
    EXPECT_EQ(stored->audioFileName, u"audio.wav");
    ASSERT_TRUE(stored->speakerText);
    EXPECT_TRUE(stored->speakerText->startsWith(QStringLiteral("Sprecher 1: "))) << stored->speakerText->toStdString();
    EXPECT_TRUE(stored->speakerText->contains(QStringLiteral("\nSprecher 2: "))) << stored->speakerText->toStdString();
    EXPECT_EQ(item->speakerText, stored->speakerText);
    // The recording left the temporary folder for the bundle.
    EXPECT_TRUE(QDir(AppPaths::privateTempDir()).entryList({QStringLiteral("interview-*")}, QDir::Files).isEmpty());
    EXPECT_GT(QFileInfo(*item->audioPath).size(), 44 + 32000 * 10);
}
