// The interview's capture and the interview session on the test services'
// PulseAudio microphone: espeak-ng speech played into the sink "out" after
// the recording has begun is what the recording receives, in real time.
// Skipped where there is no audio input. Each case has its own temporary
// folder (TMPDIR), so the memo files it counts are its own.
#include "apppaths.h"
#include "decoder.h"
#include "interviewsession.h"
#include "microphonefeed.h"
#include "pcmcapture.h"
#include "privatetempfolder.h"
#include "recorder.h"
#include "scriptedmicrophoneaccess.h"
#include "scriptedrecognizer.h"
#include "testfiles.h"
#include "voices.h"
#include "wavfile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Upper limit for a wait, not a fixed delay: qWaitFor keeps processing events and returns as soon
// as its condition holds.
constexpr int kWaitMs = 30000;

// The first and the last sample louder than a whisper, in milliseconds of a
// 16 kHz mono recording with a 44-byte header; none when all is quiet.
std::optional<std::pair<qint64, qint64>> loudStretchMs(const QByteArray& wav)
{
    // Stays unset until a loud sample is met. An index of 0 is a valid position, so zero could not
    // serve as "nothing found".
    std::optional<qint64> first;
    qint64 last = 0;
    // Steps through 16-bit samples behind the header. The test on at + 1 leaves out an odd last
    // byte, which would otherwise be read past the end.
    for (qint64 at = 44; at + 1 < wav.size(); at += 2) {
        // Widened to int before abs, so that -32768 has a positive counterpart. The limit of 1000
        // is about 3 % of full scale.
        if (std::abs(int(qFromLittleEndian<qint16>(wav.constData() + at))) > 1000) {
            const qint64 index = (at - 44) / 2;
            if (!first)
                first = index;
            last = index;
        }
    }
    if (!first)
        return std::nullopt;
    // At 16 kHz, 16 samples make one millisecond: sample index 8000 is at 500 ms.
    return std::make_pair(*first / 16, last / 16);
}

// Bare file names, sorted by name as QDir does by default, so two listings can be compared
// directly with ==.
QStringList memoFiles()
{
    return QDir(AppPaths::privateTempDir()).entryList({QStringLiteral("aufnahme-*.m4a")}, QDir::Files);
}

// Playing time computed from the file size, for 16-bit mono behind a 44-byte header. 220544 bytes
// at 22050 Hz leave 220500 bytes, or 110250 samples, which is 5000 ms.
qint64 clipMs(const QString& wav, int sampleRate)
{
    return (QFileInfo(wav).size() - 44) / 2 * 1000 / sampleRate;
}

class MicrophoneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip or a failed ASSERT in SetUp() also keeps the test body from running, so the tests
        // can rely on the clip being there.
        if (!testMicrophoneAvailable())
            GTEST_SKIP() << "no audio input";
        ASSERT_TRUE(dir_.isValid());

        clip_ = dir_.filePath(QStringLiteral("speech.wav"));
        writeSpeechClip(clip_,
                        QStringLiteral("Guten Morgen. Wir sprechen heute ein paar Sekunden lang über das Wetter, "
                                       "die Nachrichten und den Verkehr in der Stadt."));
        clipMs_ = clipMs(clip_, 22050);
        // The capture test waits for two seconds of growth while the clip is still playing, so a
        // shorter clip would end too early.
        ASSERT_GT(clipMs_, 3000);
    }

    // An interview on the system microphone whose chunks go to recognizer;
    // the test calls tick().
    std::unique_ptr<InterviewSession> interviewOnTheMicrophone(ScriptedRecognizer& recognizer)
    {
        InterviewSession::Dependencies dependencies;
        dependencies.microphone = &microphone_;
        dependencies.capture = createSystemPcmCapture;
        dependencies.recognize = recognizer.function();
        dependencies.timer = false;
        return std::make_unique<InterviewSession>(std::move(dependencies));
    }
    // A model file that exists (the scripted recognizer does not read it).
    QString modelPath()
    {
        const QString model = dir_.filePath(QStringLiteral("model.bin"));
        QFile file(model);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return model;
    }

    QTemporaryDir dir_;
    PrivateTempFolder temp_; // this case's own
    ScriptedMicrophoneAccess microphone_;
    QString clip_;
    qint64 clipMs_ = 0;
    // Declared last and so destroyed first, before dir_ removes the directory holding the clip.
    MicrophoneFeed feed_;
};

} // namespace

TEST_F(MicrophoneTest, TheCaptureGrowsWhileItRecordsAndIsCompleteAtStop)
{
    const QString path = AppPaths::newTempFile(QStringLiteral("interview-"), QStringLiteral("wav"));
    QString error;
    std::unique_ptr<PcmCapture> capture = createSystemPcmCapture(path, error);
    ASSERT_TRUE(capture) << error.toStdString();
    EXPECT_EQ(QFileInfo(path).size(), 44) << "the header comes first";
    ASSERT_TRUE(capture->record());
    // The test microphone wakes up first (see microphonefeed.h).
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(path).size() > 44; }, kWaitMs));
    QElapsedTimer clock;
    clock.start();
    const qint64 awakeBytes = QFileInfo(path).size() - 44;
    feed_.play(clip_);

    // The file grows while the speech plays, not only at the end.
    const qint64 early = QFileInfo(path).size();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(path).size() > early + 32000; }, kWaitMs));
    const qint64 later = QFileInfo(path).size();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(path).size() > later + 32000; }, kWaitMs));
    EXPECT_TRUE(feed_.isPlaying()) << "the recording grew only after the playback";
    feed_.waitForEnd();
    capture->stop();
    const qint64 wallMs = clock.elapsed();
    capture->stop(); // a second stop does nothing

    const QByteArray wav = readAll(path);
    QFile::remove(path);
    ASSERT_GT(wav.size(), 44);
    EXPECT_EQ(wav.left(44), WavFile::header(wav.size() - 44, 16000)) << "sizes patched at stop";
    const qint64 recordedMs = (qint64(wav.size()) - 44 - awakeBytes) / 32;
    EXPECT_NEAR(double(recordedMs), double(wallMs), std::max(1000.0, 0.25 * double(wallMs)));
    EXPECT_GE(recordedMs, clipMs_ - 300);
    // The speech arrived whole, at 16 kHz.
    const auto loud = loudStretchMs(wav);
    ASSERT_TRUE(loud) << "the recording is silent";
    EXPECT_NEAR(double(loud->second - loud->first), double(clipMs_), 800.0);
}

TEST_F(MicrophoneTest, TheInterviewTranscribesTheLiveRecordingInChunks)
{
    ScriptedRecognizer recognizer;
    std::unique_ptr<InterviewSession> owned = interviewOnTheMicrophone(recognizer);
    InterviewSession& session = *owned;

    session.start(modelPath(), QStringLiteral("de"), false);
    ASSERT_TRUE(session.isRecording()) << session.status().toStdString();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            session.tick();
            return session.elapsed() > 0;
        },
        kWaitMs));
    QElapsedTimer clock;
    clock.start();
    const qint64 awakeMs = qint64(session.elapsed() * 1000);
    feed_.play(clip_);
    feed_.waitForEnd();
    // The first chunk, once five seconds are on disk.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            session.tick();
            return !session.segments().isEmpty();
        },
        kWaitMs));
    EXPECT_GE(session.elapsed(), 5.0);

    std::optional<InterviewResult> result;
    bool done = false;
    session.stop([&](std::optional<InterviewResult> made) {
        result = std::move(made);
        done = true;
    });
    const qint64 wallMs = clock.elapsed();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, kWaitMs));
    ASSERT_TRUE(result);

    const QByteArray wav = readAll(result->audio);
    QFile::remove(result->audio);
    const qint64 recordedMs = (qint64(wav.size()) - 44) / 32;
    EXPECT_NEAR(double(recordedMs - awakeMs), double(wallMs), std::max(1000.0, 0.25 * double(wallMs)));
    // The first chunk held the start of the speech; the chunks together cover
    // the recording once.
    const QList<ScriptedRecognizer::Call> calls = recognizer.calls();
    ASSERT_FALSE(calls.isEmpty());
    EXPECT_TRUE(loudStretchMs(calls[0].chunk)) << "the first chunk is silent";
    qint64 coveredMs = 0;
    for (const auto& call : calls)
        coveredMs += call.durationMs();
    EXPECT_NEAR(double(coveredMs), double(recordedMs), 600.0);
}

TEST_F(MicrophoneTest, TheMemoIsAnAacFileThatTheEngineDecodes)
{
    ScriptedMicrophoneAccess microphone;
    Recorder recorder(microphone);
    float loudest = 0;
    // Keeps the highest level reported so far; it never falls again, even when the speech ends.
    QObject::connect(&recorder, &Recorder::changed, [&] { loudest = std::max(loudest, recorder.level()); });

    recorder.start();
    ASSERT_TRUE(recorder.isRecording());
    recorder.start(); // while recording: nothing
    // Expects exactly one memo in the whole directory, so one left behind by an earlier run would
    // fail this check too.
    EXPECT_EQ(memoFiles().size(), 1);
    // The meter and the clock run once the test microphone is awake.
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.elapsed() > 0.5; }, kWaitMs));
    // A copy of the maximum before the speech starts, since loudest goes on rising during the
    // playback.
    const float quiet = loudest;
    feed_.play(clip_);
    feed_.waitForEnd();
    EXPECT_LT(quiet, 0.05f) << "silence before the speech";
    EXPECT_GT(loudest, 0.1f) << "the meter did not follow the speech";
    // Read before stop() as the reference for the decoded length further down.
    const double elapsed = recorder.elapsed();
    EXPECT_GT(elapsed, double(clipMs_) / 1000.0);

    bool done = false;
    QString file;
    recorder.stop([&](const QString& made) {
        done = true;
        file = made;
    });
    EXPECT_FALSE(done) << "the file is finished later, never inside stop()";
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(recorder.level(), 0.0f);
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, kWaitMs));
    ASSERT_FALSE(file.isEmpty());
    const QFileInfo info(file);
    EXPECT_EQ(info.absolutePath(), QDir(AppPaths::privateTempDir()).absolutePath());
    EXPECT_TRUE(info.fileName().startsWith(QStringLiteral("aufnahme-")));
    EXPECT_EQ(info.suffix(), QStringLiteral("m4a"));

    // AAC at 44.1 kHz in an MP4 container.
    const QString streams
        = QString::fromUtf8(runTool(QStringLiteral("ffprobe"),
                                    {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                     QStringLiteral("stream=codec_name,sample_rate:format=format_name"), file}));
    EXPECT_TRUE(streams.contains(QStringLiteral("codec_name=aac"))) << streams.toStdString();
    EXPECT_TRUE(streams.contains(QStringLiteral("sample_rate=44100"))) << streams.toStdString();
    // ffprobe names this container by a list of related formats that includes mp4, hence the
    // search for a part of the text.
    EXPECT_TRUE(streams.contains(QStringLiteral("mp4"))) << streams.toStdString();

    // Complete: the engine decodes all of it, speech included.
    const std::vector<float> samples = Engine::decodeTo16kMonoFloats(file, {});
    const double decodedSeconds = double(samples.size()) / 16000.0;
    EXPECT_NEAR(decodedSeconds, elapsed, 1.0);
    // The comparison uses absolute values, so a negative peak counts as well: of 0.1 and -0.4 it
    // picks -0.4, and the outer abs makes that 0.4. An empty result has no element to dereference
    // and counts as silence.
    const float peak
        = samples.empty() ? 0.0f : std::abs(*std::max_element(samples.begin(), samples.end(), [](float a, float b) {
              return std::abs(a) < std::abs(b);
          }));
    EXPECT_GT(peak, 0.05f) << "the memo is silent";

    // stop() again hands over the same file; cancel() then deletes it.
    QString again;
    recorder.stop([&](const QString& made) { again = made; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !again.isEmpty(); }, kWaitMs));
    EXPECT_EQ(again, file);
    recorder.cancel();
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(recorder.elapsed(), 0.0);
}

TEST_F(MicrophoneTest, CancellingAMemoLeavesNoFile)
{
    // Starts out denied, so the first start() must set the notice and record nothing.
    ScriptedMicrophoneAccess microphone(MicrophoneAccess::Status::Denied);
    Recorder recorder(microphone);
    recorder.start();
    ASSERT_TRUE(recorder.permissionDenied());
    ASSERT_FALSE(recorder.isRecording());

    // Access granted later: it records, and the notice stays as it was.
    microphone.setStatus(MicrophoneAccess::Status::Authorized);
    // The listing to return to after cancel(). Comparing with it, rather than with an empty list,
    // tolerates memos that were already there.
    const QStringList before = memoFiles();
    recorder.start();
    ASSERT_TRUE(recorder.isRecording());
    EXPECT_TRUE(recorder.permissionDenied());
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.elapsed() > 0.5; }, kWaitMs));
    EXPECT_EQ(memoFiles().size(), before.size() + 1);

    recorder.cancel();
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(recorder.elapsed(), 0.0);
    // The file may disappear some time after cancel() returns, so its removal is waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return memoFiles() == before; }, kWaitMs)) << "the file stayed";
    bool done = false;
    // A non-empty start value, so that the empty name checked at the end can only come from the
    // callback.
    QString file = QStringLiteral("unset");
    // With nothing left to hand over, stop() must still call back, with an empty name; a caller
    // waiting for the answer would otherwise hang.
    recorder.stop([&](const QString& made) {
        done = true;
        file = made;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, kWaitMs));
    EXPECT_EQ(file, QString());
}

// Qt's recorder reports its last stop while it is being destroyed: the memo
// recorder must not take that for a failed recording (and delete the file)
// as it goes.
TEST_F(MicrophoneTest, AMemoRecorderThatGoesLeavesItsFile)
{
    ScriptedMicrophoneAccess microphone;
    const QStringList before = memoFiles();
    auto recorder = std::make_unique<Recorder>(microphone);
    int changes = 0;
    QObject::connect(recorder.get(), &Recorder::changed, [&] { ++changes; });
    recorder->start();
    ASSERT_TRUE(recorder->isRecording());
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder->elapsed() > 0.5; }, kWaitMs));
    QStringList made = memoFiles();
    made.removeIf([&](const QString& name) { return before.contains(name); });
    ASSERT_FALSE(made.isEmpty());
    const int changesBefore = changes;
    recorder.reset();
    EXPECT_EQ(changes, changesBefore) << "changed() from a recorder being destroyed";
    QCoreApplication::processEvents();
    for (const QString& name : made) {
        const QString file = QDir(AppPaths::privateTempDir()).filePath(name);
        EXPECT_TRUE(QFile::exists(file)) << "the recording went with its recorder";
        QFile::remove(file);
    }
}

// The microphone pulled out during a recording: the capture ends at once,
// says why, and its file holds what was recorded with the sizes right.
TEST_F(MicrophoneTest, AnUnpluggedMicrophoneEndsTheCaptureWithItsAudioKept)
{
    const QString path = AppPaths::newTempFile(QStringLiteral("interview-"), QStringLiteral("wav"));
    QString error;
    std::unique_ptr<PcmCapture> capture = createSystemPcmCapture(path, error);
    ASSERT_TRUE(capture) << error.toStdString();
    std::optional<QString> reason;
    capture->setInterruptedHandler([&](const QString& why) { reason = why; });
    ASSERT_TRUE(capture->record());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(path).size() > 44 + 32000; }, kWaitMs));

    UnpluggedMicrophone unplugged;
    ASSERT_TRUE(QTest::qWaitFor([&] { return reason.has_value(); }, kWaitMs)) << "the capture did not notice";
    EXPECT_EQ(*reason, u"Mikrofon getrennt");
    const qint64 size = QFileInfo(path).size();
    const QByteArray wav = readAll(path);
    EXPECT_EQ(wav.left(44), WavFile::header(wav.size() - 44, 16000)) << "sizes patched at the end";
    EXPECT_EQ((wav.size() - 44) % 2, 0);
    capture->stop(); // after the end: nothing
    EXPECT_EQ(QFileInfo(path).size(), size);
    unplugged.plugBack();
    QFile::remove(path);
}

// The memo's microphone pulled out: the recording ends at once with the
// notice's reason, and what was recorded is handed over as a file the engine
// decodes.
TEST_F(MicrophoneTest, AMemoWhoseMicrophoneIsUnpluggedIsHandedOverDecodable)
{
    ScriptedMicrophoneAccess microphone;
    Recorder recorder(microphone);
    recorder.start();
    ASSERT_TRUE(recorder.isRecording());
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.elapsed() > 1.5; }, kWaitMs));

    UnpluggedMicrophone unplugged;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder.isRecording(); }, kWaitMs)) << "the memo did not notice";
    ASSERT_TRUE(recorder.interruption());
    EXPECT_EQ(*recorder.interruption(), u"Mikrofon getrennt");
    const double elapsed = recorder.elapsed();
    EXPECT_GT(elapsed, 1.0);

    bool done = false;
    QString file;
    recorder.stop([&](const QString& made) {
        done = true;
        file = made;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, kWaitMs));
    unplugged.plugBack();
    ASSERT_FALSE(file.isEmpty()) << "nothing was kept";
    EXPECT_FALSE(recorder.lost());
    const std::vector<float> samples = Engine::decodeTo16kMonoFloats(file, {});
    EXPECT_GT(double(samples.size()) / 16000.0, 1.0);
    // One file is kept, the memo or its PCM copy, not both.
    EXPECT_EQ(QDir(AppPaths::privateTempDir()).entryList({QStringLiteral("aufnahme-*")}, QDir::Files).size(), 1);
    recorder.cancel();
    EXPECT_FALSE(QFile::exists(file));
}

// The interview's microphone pulled out: the session stops recording, says
// why, and stop() hands over the recording with its header right.
TEST_F(MicrophoneTest, AnInterviewWhoseMicrophoneIsUnpluggedStoresWhatWasRecorded)
{
    ScriptedRecognizer recognizer;
    std::unique_ptr<InterviewSession> owned = interviewOnTheMicrophone(recognizer);
    InterviewSession& session = *owned;
    session.start(modelPath(), QStringLiteral("de"), false);
    ASSERT_TRUE(session.isRecording()) << session.status().toStdString();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            session.tick();
            return session.elapsed() > 1.5;
        },
        kWaitMs));

    UnpluggedMicrophone unplugged;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !session.isRecording(); }, kWaitMs)) << "the interview did not notice";
    ASSERT_TRUE(session.interruption());
    EXPECT_EQ(session.interruptionNotice(), u"Die Aufnahme wurde unterbrochen: Mikrofon getrennt");
    EXPECT_TRUE(session.holdsRecording());
    const double frozen = session.elapsed();
    EXPECT_GT(frozen, 1.0);
    session.tick();
    EXPECT_EQ(session.elapsed(), frozen) << "the clock runs on";

    std::optional<InterviewResult> result;
    bool done = false;
    session.stop([&](std::optional<InterviewResult> made) {
        result = std::move(made);
        done = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, kWaitMs));
    unplugged.plugBack();
    ASSERT_TRUE(result);
    const QByteArray wav = readAll(result->audio);
    QFile::remove(result->audio);
    ASSERT_GT(wav.size(), 44 + 32000);
    EXPECT_EQ(wav.left(44), WavFile::header(wav.size() - 44, 16000));
    EXPECT_NEAR(double(wav.size() - 44) / 32000.0, frozen, 0.2);
    // The whole recording was recognised, the tail included.
    qint64 coveredMs = 0;
    for (const auto& call : recognizer.calls())
        coveredMs += call.durationMs();
    EXPECT_NEAR(double(coveredMs), double(wav.size() - 44) / 32.0, 600.0);
}
