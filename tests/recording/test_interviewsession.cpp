// The live interview on a capture whose PCM the test appends and a recognizer
// and speaker separation the test scripts; tick() is called directly.
#include "apppaths.h"
#include "fakepcmcapture.h"
#include "interviewsession.h"
#include "privatetempfolder.h"
#include "recordingrecovery.h"
#include "scriptedmicrophoneaccess.h"
#include "scriptedrecognizer.h"
#include "speakertext.h"
#include "testfiles.h"
#include "voices.h"
#include "wavfile.h"
#include "whisperengine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include <condition_variable>
#include <mutex>
#include <stdexcept>

namespace {

// Runs InterviewSession on scripted parts: the fixture hands it a fake capture, microphone access,
// recognizer and speaker separation and turns its timer off, so that it moves only when a test
// appends PCM and calls tick(). Appended audio is cut into chunks for the recognizer, whose
// segments come back on the recording's time line; the separation gets the recording so far and
// those segments and gives labelled text. Results arrive through the event loop, so the tests wait
// with qWaitFor(). hold() and release() stop work midway to show overlaps. The last test runs the
// real engine.
constexpr qint64 kBytesPerMs = 32; // 16 kHz, 16-bit mono

// The speaker separation as the session sees it: records each run's WAV size
// and the models it was readied with, and labels the segments with the
// scripted spans as the speaker room does (the text only when it is labelled),
// or throws; can hold its runs.
class ScriptedSpeakers {
public:
    // A run still held would otherwise wait for ever on a condition variable that is being
    // destroyed.
    ~ScriptedSpeakers() { release(); }

    // The returned function keeps a pointer to this object, which must therefore outlive any
    // session using it. The model paths are copied, so a run reports the ones it was readied with.
    InterviewSession::SeparateSpeakers separation(const std::pair<QString, QString>& models)
    {
        return [this, models](const QString& wav, const QList<TranscriptSegment>& segments, const TaskControlPtr&) {
            std::unique_lock guard(lock_);
            // Recorded before the wait, so that runs() shows a held run as started while
            // finished() does not count it yet. The wait gives the lock up, which lets the test
            // read and change the script meanwhile.
            runs_.push_back({QFileInfo(wav).size(), models.first, models.second});
            released_.wait(guard, [this] { return !held_; });
            // Counted before the failure is thrown, so finished() includes failed runs. The
            // failure flag and the spans are read after the wait: what the test sets during a hold
            // applies to the held run.
            ++finished_;
            if (fail_)
                throw std::runtime_error("Exit 1");
            // With a single speaker the separation succeeds but its text stays unset, which the
            // session must tell apart from a run that threw.
            InterviewSession::SpeakerSeparation separation;
            separation.succeeded = true;
            const SpeakerText text = Diarizer::speakerLabeledText(segments, spans_);
            if (text.labelled)
                separation.text = text.text;
            return separation;
        };
    }
    void setSpans(const QList<SpeakerSpan>& spans)
    {
        std::lock_guard guard(lock_);
        spans_ = spans;
    }
    void setFailing(bool fail)
    {
        std::lock_guard guard(lock_);
        fail_ = fail;
    }
    // Returns at once; it is the runs reaching their wait from now on that stop there, until
    // release().
    void hold()
    {
        std::lock_guard guard(lock_);
        held_ = true;
    }
    void release()
    {
        {
            // The flag changes under the lock, so that a run between its check and its wait cannot
            // miss the change. The notification follows outside the lock, where a woken run can
            // take it straight away.
            std::lock_guard guard(lock_);
            held_ = false;
        }
        released_.notify_all();
    }
    struct Run {
        qint64 wavBytes;
        QString segModel;
        QString embModel;
    };
    // Returns a copy made under the lock, because runs are added on another thread while the test
    // reads.
    QList<Run> runs() const
    {
        std::lock_guard guard(lock_);
        return runs_;
    }
    int finished() const
    {
        std::lock_guard guard(lock_);
        return finished_;
    }

private:
    // Guards the members below it; mutable so that the const readers can lock it too.
    mutable std::mutex lock_;
    std::condition_variable released_;
    bool held_ = false;
    bool fail_ = false;
    QList<SpeakerSpan> spans_;
    QList<Run> runs_;
    int finished_ = 0;
};

// Two speakers, changing every 5 seconds.
QList<SpeakerSpan> alternatingSpeakers(int seconds)
{
    QList<SpeakerSpan> spans;
    // For 12 seconds this gives 0–5, 5–10 and 10–15 with the speakers 0, 1 and 0: the last span
    // may reach past the end.
    for (int at = 0; at < seconds; at += 5)
        spans.push_back({double(at), double(at + 5), (at / 5) % 2});
    return spans;
}

// Owns the scripted parts and builds the session from them on first use, so that a test can set
// its script beforehand.
class InterviewSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(model_.isValid());
        modelPath_ = model_.filePath(QStringLiteral("model.bin"));
        QFile model(modelPath_);
        // The file stays empty: with scripted recognition its path is enough.
        ASSERT_TRUE(model.open(QIODevice::WriteOnly));
    }

    void TearDown() override
    {
        // Held work is let go first, because destroying the session waits for work under way. The
        // recording is removed last: a session that goes away leaves its file, and a test that has
        // already removed it loses nothing here.
        recognizer_.release();
        speakers_.release();
        session_.reset();
        if (!capture_.path().isEmpty())
            QFile::remove(capture_.path());
    }

    // After session_.reset() the next call builds a new session on the same scripted parts, whose
    // counters and settings carry over from the one before.
    InterviewSession& session()
    {
        if (!session_) {
            InterviewSession::Dependencies dependencies;
            dependencies.microphone = &microphone_;
            dependencies.capture = capture_.factory();
            dependencies.recognize = recognizer_.function();
            // Reads the speaker settings when the session asks, not when it is built. It has three
            // outcomes: an exception, an empty function for "no models", or a separation readied
            // with the two paths.
            dependencies.prepareSpeakers = [this](const TaskControlPtr&) -> InterviewSession::SeparateSpeakers {
                if (speakerModelsFail_)
                    throw std::runtime_error("offline");
                if (!speakerModels_)
                    return {};
                return speakers_.separation(*speakerModels_);
            };
            // Without the timer a chunk or a live separation can start only in a tick() the test
            // makes, which keeps the counted calls predictable.
            dependencies.timer = false;
            session_ = std::make_unique<InterviewSession>(std::move(dependencies));
        }
        return *session_;
    }

    void startRecording(bool liveSpeakers = false, const QString& language = QStringLiteral("de"))
    {
        session().start(modelPath_, language, liveSpeakers);
        ASSERT_TRUE(session().isRecording());
    }

    // Ticks until the session holds count segments.
    void tickUntilSegments(qsizetype count)
    {
        // The count is the total, not the number to add. The tick is repeated because one tick
        // starts the chunk and its segments arrive later through the event loop, which qWaitFor()
        // runs between the checks.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                session().tick();
                return session().segments().size() >= count;
            },
            10000))
            << "segments: " << session().segments().size();
    }

    std::optional<InterviewResult> stopAndWait()
    {
        // The outer optional says whether the callback ran, the inner one whether there is a
        // result. It is shared with the callback, so that one arriving after the wait has timed
        // out still writes into living memory.
        auto outcome = std::make_shared<std::optional<std::optional<InterviewResult>>>();
        session().stop([outcome](std::optional<InterviewResult> result) { *outcome = std::move(result); });
        EXPECT_FALSE(outcome->has_value()) << "the result arrives later, never from inside stop()";
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome->has_value(); }, 10000));
        // A callback that never came and one without a result both end as an empty return; the
        // expectation above tells them apart.
        return outcome->value_or(std::nullopt);
    }

    PrivateTempFolder temp_; // recordings and chunks of this case only
    QTemporaryDir model_;
    QString modelPath_;
    ScriptedMicrophoneAccess microphone_;
    FakePcmCapture capture_;
    ScriptedRecognizer recognizer_;
    ScriptedSpeakers speakers_;
    // Reset by a test to stand for models that were not prepared. The scripted separation records
    // the paths and opens neither.
    std::optional<std::pair<QString, QString>> speakerModels_
        = std::make_pair(QStringLiteral("/models/seg.onnx"), QStringLiteral("/models/emb.onnx"));
    bool speakerModelsFail_ = false;
    // Declared last and so destroyed first, while the parts it points to still exist.
    std::unique_ptr<InterviewSession> session_;
};

} // namespace

TEST_F(InterviewSessionTest, StartsARecordingFileInThePrivateFolder)
{
    startRecording();
    const QFileInfo file(capture_.path());
    EXPECT_EQ(file.absolutePath(), QDir(AppPaths::privateTempDir()).absolutePath());
    EXPECT_TRUE(file.fileName().startsWith(QStringLiteral("interview-")));
    EXPECT_TRUE(file.fileName().endsWith(QStringLiteral(".wav")));
    EXPECT_TRUE(capture_.isRecording());
    EXPECT_FALSE(session().permissionDenied());
    EXPECT_EQ(session().status(), QString());
}

TEST_F(InterviewSessionTest, MicrophoneAccess)
{
    using Status = MicrophoneAccess::Status;
    const struct {
        const char* name;
        Status status;
        // Empty where the status already decides and no question is asked.
        std::optional<bool> answer; // for NotDetermined
        bool records;
    } cases[] = {
        {"denied", Status::Denied, {}, false},
        {"restricted", Status::Restricted, {}, false},
        {"asked and granted", Status::NotDetermined, true, true},
        {"asked and refused", Status::NotDetermined, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        session_.reset();
        microphone_.setStatus(c.status);
        // Keeps the question open until answerPending(), so that the state in between can be
        // checked.
        microphone_.holdRequests();
        // The capture counts over all cases, so each compares with the count at its own start.
        const int created = capture_.createdCount();
        session().start(modelPath_, QStringLiteral("de"), false);
        if (c.answer) {
            // Nothing happens while the question is open.
            ASSERT_EQ(microphone_.pendingCount(), 1);
            EXPECT_FALSE(session().isRecording());
            EXPECT_FALSE(session().permissionDenied());
            EXPECT_EQ(capture_.createdCount(), created);
            microphone_.answerPending(*c.answer);
        }
        EXPECT_EQ(session().isRecording(), c.records);
        EXPECT_EQ(session().permissionDenied(), !c.records);
        EXPECT_EQ(capture_.createdCount(), created + (c.records ? 1 : 0));
        EXPECT_EQ(session().status(), QString());
        // A session that never recorded must still answer a stop, with no result, or its caller
        // would wait for ever. The wait also keeps the captured flag alive until the callback has
        // run.
        if (!c.records) {
            bool called = false;
            session().stop([&called](std::optional<InterviewResult> result) {
                called = true;
                EXPECT_FALSE(result.has_value());
            });
            ASSERT_TRUE(QTest::qWaitFor([&called] { return called; }, 5000));
        }
    }
}

TEST_F(InterviewSessionTest, AnAnswerAfterTheEndStartsNothing)
{
    microphone_.setStatus(MicrophoneAccess::Status::NotDetermined);
    microphone_.holdRequests();
    session().start(modelPath_, QStringLiteral("de"), false);
    // Ends the session while the question is still open. The late "yes" must then find nothing to
    // start: no capture is created.
    EXPECT_FALSE(stopAndWait().has_value());
    microphone_.answerPending(true);
    EXPECT_FALSE(session().isRecording());
    EXPECT_EQ(capture_.createdCount(), 0);
}

TEST_F(InterviewSessionTest, StartFailuresShowInTheStatus)
{
    // Two stages can fail. If no capture can be created, its own text becomes the status; if one
    // is created but refuses to record, the session uses a message of its own and removes the file
    // already made.
    capture_.failCreation(QStringLiteral("Kein Eingabegerät"));
    session().start(modelPath_, QStringLiteral("de"), false);
    EXPECT_FALSE(session().isRecording());
    EXPECT_EQ(session().status(), QStringLiteral("Kein Eingabegerät"));
    EXPECT_FALSE(stopAndWait().has_value());

    session_.reset();
    // Takes the first failure back, so that the start gets as far as the recording itself.
    capture_.failCreation({});
    capture_.refuseRecording();
    session().start(modelPath_, QStringLiteral("de"), false);
    EXPECT_FALSE(session().isRecording());
    EXPECT_EQ(session().status(), QStringLiteral("Aufnahme konnte nicht gestartet werden."));
    EXPECT_FALSE(QFile::exists(capture_.path())) << "a recording that never began leaves no file";
    EXPECT_FALSE(stopAndWait().has_value());
}

TEST_F(InterviewSessionTest, ChunksStartEveryFiveSecondsOfNewAudio)
{
    startRecording();
    // One millisecond short of the five seconds: the time shows in elapsed(), but no chunk starts.
    capture_.appendPattern(4999);
    session().tick();
    EXPECT_DOUBLE_EQ(session().elapsed(), 4.999);
    EXPECT_EQ(recognizer_.callCount(), 0);

    capture_.appendPattern(1);
    tickUntilSegments(1);
    // More than five seconds go into one chunk as a whole: five seconds is the least that starts a
    // chunk, not its size.
    capture_.appendPattern(7000);
    tickUntilSegments(2);

    const QList<ScriptedRecognizer::Call> calls = recognizer_.calls();
    ASSERT_EQ(calls.size(), 2);
    // The first chunk is the recording's first 5 s, the second what came after.
    EXPECT_EQ(calls[0].dataBytes(), 5000 * kBytesPerMs);
    EXPECT_EQ(calls[0].chunk.left(44), WavFile::header(5000 * kBytesPerMs, 16000));
    EXPECT_EQ(calls[1].dataBytes(), 7000 * kBytesPerMs);
    // The first sample after the header must be number 80000, which is 5 s times 16000: the second
    // chunk goes on right behind the first, with no sample lost or repeated.
    EXPECT_EQ(qFromLittleEndian<qint16>(calls[1].chunk.constData() + 44), FakePcmCapture::sampleAt(80000));
    EXPECT_EQ(calls[0].model, modelPath_);
    EXPECT_EQ(calls[0].language, QStringLiteral("de"));
    // Each chunk file is gone once it was recognised.
    for (const auto& call : calls)
        EXPECT_FALSE(QFile::exists(call.chunkPath));
}

TEST_F(InterviewSessionTest, SegmentsAreShiftedToTheRecordingsTimeLine)
{
    // Gives both chunks the same times, counted from the chunk's own start, so that any difference
    // between the segments must come from the session's shift.
    recognizer_.setAnswer([](const ScriptedRecognizer::Call&, int index) {
        TranscriptSegment first;
        first.startMs = 1200;
        first.endMs = 2400;
        first.text = QStringLiteral("eins %1").arg(index);
        first.words = {{QStringLiteral("eins"), 1200, 1800}, {QString::number(index), 1900, 2400}};
        TranscriptSegment empty;
        empty.startMs = 3000;
        empty.endMs = 3100;
        TranscriptionResult result;
        result.segments = {first, empty};
        return result;
    });
    startRecording();
    capture_.appendPattern(5000);
    tickUntilSegments(2);
    capture_.appendPattern(6000);
    tickUntilSegments(4);

    const QList<TranscriptSegment>& segments = session().segments();
    ASSERT_EQ(segments.size(), 4);
    EXPECT_EQ(segments[0].startMs, 1200);
    // The second chunk begins at 5000 ms, so 1200 becomes 6200, and the words move by the same
    // amount.
    EXPECT_EQ(segments[2].startMs, 6200);
    EXPECT_EQ(segments[2].endMs, 7400);
    EXPECT_EQ(segments[2].text, QStringLiteral("eins 1"));
    const QList<TranscriptWord> words = {{QStringLiteral("eins"), 6200, 6800}, {QStringLiteral("1"), 6900, 7400}};
    EXPECT_EQ(segments[2].words, words);
    // Segments with empty text are taken over like any other.
    EXPECT_EQ(segments[3].startMs, 8000);
    EXPECT_EQ(segments[3].text, QString());
    EXPECT_NE(segments[0].id, segments[2].id);
    // The empty segments add no text but still their separator, which gives the two blanks in the
    // middle and the one at the end.
    EXPECT_EQ(session().fullText(), QStringLiteral("eins 0  eins 1 "));
}

TEST_F(InterviewSessionTest, OneChunkAtATime)
{
    recognizer_.hold();
    startRecording();
    capture_.appendPattern(5000);
    session().tick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return recognizer_.callCount() == 1; }, 5000));
    // Six seconds would be enough for a chunk of their own, yet none may start while the first is
    // still held.
    capture_.appendPattern(6000);
    for (int i = 0; i < 3; ++i)
        session().tick();
    EXPECT_EQ(recognizer_.callCount(), 1);

    recognizer_.release();
    tickUntilSegments(2);
    // The next chunk starts where the first ended and reaches the end then.
    ASSERT_EQ(recognizer_.callCount(), 2);
    // The second chunk covers 5 s to 11 s, including what arrived while the first was running.
    EXPECT_EQ(recognizer_.calls()[1].dataBytes(), 6000 * kBytesPerMs);
}

TEST_F(InterviewSessionTest, AFailedChunkIsRetriedFromTheSameStart)
{
    recognizer_.setFailure(EngineError::transcribeFailed(QStringLiteral("kaputt")));
    startRecording();
    capture_.appendPattern(5000);
    session().tick();
    // Waits for the call to finish and not for segments, since a failed chunk brings none.
    ASSERT_TRUE(QTest::qWaitFor([&] { return recognizer_.finishedCount() == 1; }, 5000));
    // Only one second is new. That a chunk starts at all, and is six seconds long, shows that the
    // failed stretch from 0 is still pending.
    capture_.appendPattern(1000);
    recognizer_.setFailure(std::nullopt);
    tickUntilSegments(1);

    const QList<ScriptedRecognizer::Call> calls = recognizer_.calls();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[1].dataBytes(), 6000 * kBytesPerMs);
    EXPECT_EQ(session().segments()[0].startMs, 0);
    EXPECT_EQ(session().segments()[0].endMs, 6000);

    const std::optional<InterviewResult> result = stopAndWait();
    ASSERT_TRUE(result);
    // The retry began at the same start and gave the failed stretch its text, which clears the
    // failure.
    EXPECT_FALSE(result->recognitionFailed) << "the retry recognised the stretch";
}

TEST_F(InterviewSessionTest, StopWaitsForTheRunningChunkBeforeTheTail)
{
    recognizer_.hold();
    startRecording(false, QStringLiteral("auto"));
    capture_.appendPattern(5000);
    session().tick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return recognizer_.callCount() == 1; }, 5000));
    capture_.appendPattern(2000);

    bool done = false;
    std::optional<InterviewResult> result;
    session().stop([&](std::optional<InterviewResult> made) {
        done = true;
        result = std::move(made);
    });
    // The recording ends at once, while the recognition still has to finish; both states show
    // before the callback runs.
    EXPECT_FALSE(session().isRecording());
    EXPECT_TRUE(session().isFinalizing());
    // All seven seconds are still to be recognised: the running chunk's and the tail.
    EXPECT_EQ(session().status(), QStringLiteral("Aufnahme wird abgeschlossen… noch 0:07"));
    EXPECT_TRUE(capture_.isStopped());
    // Gives a tail that was wrongly queued the chance to start before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(recognizer_.callCount(), 1) << "no tail while the chunk runs";

    recognizer_.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
    ASSERT_TRUE(result);
    const QList<ScriptedRecognizer::Call> calls = recognizer_.calls();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[1].dataBytes(), 2000 * kBytesPerMs) << "the tail begins where the chunk ended";
    EXPECT_EQ(calls[1].language, QStringLiteral("auto"));
    ASSERT_EQ(result->result.segments.size(), 2);
    EXPECT_EQ(result->result.segments[0].startMs, 0);
    EXPECT_EQ(result->result.segments[0].endMs, 5000);
    EXPECT_EQ(result->result.segments[1].startMs, 5000);
    EXPECT_EQ(result->result.segments[1].endMs, 7000);
    EXPECT_EQ(result->result.fullText, QStringLiteral("chunk 0 chunk 1"));
    EXPECT_EQ(result->result.language, QStringLiteral("auto"));
    EXPECT_EQ(result->result.processingSeconds, 0.0);
    EXPECT_FALSE(result->recognitionFailed);
    EXPECT_FALSE(result->speakerText);
    EXPECT_FALSE(session().isFinalizing());

    // The recording is the caller's now, complete with its sizes.
    EXPECT_EQ(result->audio, capture_.path());
    const QByteArray audio = readAll(result->audio);
    // 44 bytes of header and 224000 bytes of samples: the two seconds added after the last tick
    // are in the file too.
    ASSERT_EQ(audio.size(), 44 + 7000 * kBytesPerMs);
    EXPECT_EQ(audio.left(44), WavFile::header(7000 * kBytesPerMs, 16000));
    QFile::remove(result->audio);
}

TEST_F(InterviewSessionTest, TheTailNeedsHalfASecond)
{
    // One value on each side of the limit: 499 ms are left out of the recognition, 500 ms are
    // recognised as a second piece.
    for (const qint64 tailMs : {499, 500}) {
        SCOPED_TRACE(tailMs);
        session_.reset();
        // The recognizer counts across both cases, so the calls are taken as a difference.
        const int before = recognizer_.callCount();
        startRecording();
        capture_.appendPattern(5000);
        tickUntilSegments(1);
        capture_.appendPattern(tailMs);
        const std::optional<InterviewResult> result = stopAndWait();
        ASSERT_TRUE(result);
        EXPECT_EQ(recognizer_.callCount() - before, tailMs >= 500 ? 2 : 1);
        EXPECT_EQ(result->result.segments.size(), tailMs >= 500 ? 2 : 1);
        QFile::remove(result->audio);
    }
}

TEST_F(InterviewSessionTest, StopWithoutSpeech)
{
    recognizer_.setAnswer([](const ScriptedRecognizer::Call&, int) { return TranscriptionResult{}; });
    startRecording();
    // Three seconds are too few for a live chunk, so the one call counted below is the tail at the
    // stop.
    capture_.appendSilence(3000);
    const std::optional<InterviewResult> result = stopAndWait();
    ASSERT_TRUE(result);
    EXPECT_EQ(recognizer_.callCount(), 1);
    EXPECT_TRUE(result->result.segments.isEmpty());
    EXPECT_EQ(result->result.fullText, QString());
    EXPECT_FALSE(result->recognitionFailed) << "recognition worked and found nothing";
    EXPECT_TRUE(QFile::exists(result->audio));
    QFile::remove(result->audio);
}

TEST_F(InterviewSessionTest, StopSoonAfterTheStartHasNoTail)
{
    startRecording();
    // Below the half second a tail needs: nothing is recognised, but the audio is handed over all
    // the same.
    capture_.appendPattern(300);
    const std::optional<InterviewResult> result = stopAndWait();
    ASSERT_TRUE(result);
    EXPECT_EQ(recognizer_.callCount(), 0);
    EXPECT_TRUE(result->result.segments.isEmpty());
    EXPECT_FALSE(result->speakerText);
    QFile::remove(result->audio);
}

TEST_F(InterviewSessionTest, FailingRecognitionKeepsTheAudioAndSaysSo)
{
    // No model file: the default recognizer's noModel, scripted here.
    recognizer_.setFailure(EngineError::noModel());
    startRecording();
    capture_.appendPattern(6000);
    session().tick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return recognizer_.finishedCount() == 1; }, 5000));
    capture_.appendPattern(1000);
    const std::optional<InterviewResult> result = stopAndWait();
    ASSERT_TRUE(result);
    // The tail starts where the transcribed audio ends: at 0.
    ASSERT_EQ(recognizer_.callCount(), 2);
    EXPECT_EQ(recognizer_.calls()[1].dataBytes(), 7000 * kBytesPerMs);
    EXPECT_TRUE(result->result.segments.isEmpty());
    EXPECT_TRUE(result->recognitionFailed);
    EXPECT_EQ(result->recognitionError, EngineError::noModel().description());
    EXPECT_EQ(QFileInfo(result->audio).size(), 44 + 7000 * kBytesPerMs);
    QFile::remove(result->audio);
}

// A piece of the stop's recognition that fails stays failed when the piece
// behind it succeeds: that one did not give the failed stretch its text.
TEST_F(InterviewSessionTest, AFailedPieceOfTheTailStaysFailed)
{
    recognizer_.setAnswer([](const ScriptedRecognizer::Call&, int index) -> TranscriptionResult {
        // Only the first piece fails. Unlike a live retry, the next call covers a different
        // stretch and cannot make up for it.
        if (index == 0)
            throw EngineError::transcribeFailed(QStringLiteral("kaputt"));
        return {}; // silence
    });
    startRecording();
    // No tick is made, so all 35 seconds are left to the stop, which cuts them into 30 and 5.
    capture_.appendSilence(35000);
    const std::optional<InterviewResult> result = stopAndWait();
    ASSERT_TRUE(result);
    ASSERT_EQ(recognizer_.callCount(), 2);
    EXPECT_EQ(recognizer_.calls()[0].durationMs(), 30000);
    EXPECT_EQ(recognizer_.calls()[1].durationMs(), 5000);
    EXPECT_TRUE(result->result.segments.isEmpty());
    EXPECT_TRUE(result->recognitionFailed) << "the first 30 seconds have no text";
    EXPECT_EQ(result->recognitionError, EngineError::transcribeFailed(QStringLiteral("kaputt")).description());
    QFile::remove(result->audio);

}

// The capture's end could not write the sizes. The stop tries once more on
// the held file; a file whose sizes still say nothing is not handed over as
// complete: it stays, let go, for the repair at the next start, and the
// status says why.
TEST_F(InterviewSessionTest, AFileWhoseSizesCannotBeWrittenIsNotHandedOver)
{
    struct Case {
        const char* name;
        bool lasting; // the second try fails too
    };
    for (const Case& c : {Case{"the second try writes them", false}, Case{"the second try fails too", true}}) {
        SCOPED_TRACE(c.name);
        session_.reset();
        // The flag chooses between one failure, which the stop's second try makes good, and a
        // lasting one.
        capture_.failEnding(c.lasting);
        startRecording();
        capture_.appendPattern(3000);
        const std::optional<InterviewResult> result = stopAndWait();
        if (!c.lasting) {
            ASSERT_TRUE(result);
            EXPECT_FALSE(session().unfinished());
            const QByteArray audio = readAll(result->audio);
            ASSERT_EQ(audio.size(), 44 + 3000 * kBytesPerMs);
            EXPECT_EQ(audio.left(44), WavFile::header(3000 * kBytesPerMs, 16000));
            QFile::remove(result->audio);
            continue;
        }
        EXPECT_FALSE(result);
        // With no result to carry it, the reason is kept by the session, here as the system's
        // error text, and repeated in the status.
        ASSERT_TRUE(session().unfinished());
        EXPECT_EQ(*session().unfinished(), FileOps::errorText(EBADF));
        EXPECT_EQ(session().status(), QStringLiteral("Die Aufnahme wurde unterbrochen: ") + FileOps::errorText(EBADF));
        // A session still holding the file would keep the repair from taking it.
        EXPECT_FALSE(session().holdsRecording());
        EXPECT_EQ(readAll(capture_.path()).left(44), WavFile::header(0, 16000)) << "left as it was";
        // Not held any more: the next start's repair takes it.
        const QList<RecordingRecovery::Recovered> left = RecordingRecovery::collect(AppPaths::privateTempDir());
        ASSERT_EQ(left.size(), 1);
        EXPECT_EQ(left[0].path, capture_.path());
        // The header still says 0 bytes, so the 3000 ms must come from the samples in the file:
        // 96000 bytes at 32 for each millisecond.
        EXPECT_EQ(left[0].durationMs, 3000);
    }
}

TEST_F(InterviewSessionTest, CancelDeletesTheRecording)
{
    recognizer_.hold();
    startRecording();
    capture_.appendPattern(5000);
    session().tick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return recognizer_.callCount() == 1; }, 5000));
    // Taken while the file exists, to show that cancel() is what removes it.
    const QString path = capture_.path();
    ASSERT_TRUE(QFile::exists(path));

    session().cancel();
    EXPECT_FALSE(session().isRecording());
    EXPECT_TRUE(capture_.isStopped());
    EXPECT_FALSE(QFile::exists(path));

    // The chunk under way ends on its own and leaves no chunk file.
    recognizer_.release();
    // The cancelled session still takes the running chunk's segment. Waiting for it makes sure the
    // work has ended before the chunk file is looked for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return session().segments().size() == 1; }, 5000));
    EXPECT_FALSE(QFile::exists(recognizer_.calls()[0].chunkPath));
    EXPECT_FALSE(stopAndWait().has_value());
}

TEST_F(InterviewSessionTest, CancelWhileFinishingHandsNothingOver)
{
    recognizer_.hold();
    startRecording();
    capture_.appendPattern(6000);
    session().tick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return recognizer_.callCount() == 1; }, 5000));
    bool done = false;
    // The caller of stop() must get its answer even when the interview is cancelled in between; it
    // is an empty one.
    session().stop([&done](std::optional<InterviewResult> result) {
        done = true;
        EXPECT_FALSE(result.has_value());
    });
    session().cancel();
    recognizer_.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
    EXPECT_FALSE(session().isFinalizing());
    EXPECT_FALSE(QFile::exists(capture_.path()));
}

TEST_F(InterviewSessionTest, LiveSpeakersEveryFifteenSecondsOfNewAudio)
{
    // The speakers change with each five-second chunk, so neighbouring chunks get different
    // labels.
    speakers_.setSpans(alternatingSpeakers(60));
    startRecording(true);
    capture_.appendPattern(5000);
    tickUntilSegments(1);
    capture_.appendPattern(5000);
    tickUntilSegments(2);
    EXPECT_TRUE(speakers_.runs().isEmpty()) << "not before 15 s";
    capture_.appendPattern(5000);
    // Held before the tick that can start the separation, so that it stays under way for the
    // checks below.
    speakers_.hold();
    tickUntilSegments(3);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            session().tick();
            return speakers_.runs().size() == 1;
        },
        5000));
    // The whole recording so far, with the prepared models.
    EXPECT_EQ(speakers_.runs()[0].wavBytes, 44 + 15000 * kBytesPerMs);
    EXPECT_EQ(speakers_.runs()[0].segModel, QStringLiteral("/models/seg.onnx"));
    EXPECT_EQ(speakers_.runs()[0].embModel, QStringLiteral("/models/emb.onnx"));

    // One separation at a time.
    capture_.appendPattern(15000);
    tickUntilSegments(4);
    for (int i = 0; i < 3; ++i)
        session().tick();
    EXPECT_EQ(speakers_.runs().size(), 1);

    speakers_.release();
    // Chunk 0 lies in 0–5 s with speaker 0 and chunk 1 in 5–10 s with speaker 1; the labels count
    // from 1.
    ASSERT_TRUE(QTest::qWaitFor([&] { return session().speakerText().has_value(); }, 5000));
    // Over the segments there were when it started: the tick that started it
    // also started the third chunk.
    EXPECT_EQ(*session().speakerText(), QStringLiteral("Sprecher 1: chunk 0\nSprecher 2: chunk 1"));
    // The next separation covers the 15 s that came since.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            session().tick();
            return speakers_.runs().size() == 2;
        },
        5000));
    EXPECT_EQ(speakers_.runs()[1].wavBytes, 44 + 30000 * kBytesPerMs);
    // Lets the live separations end, so that the next run counted is the stop's own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return speakers_.finished() == 2; }, 5000));

    // The stop separates once more over every segment.
    const std::optional<InterviewResult> result = stopAndWait();
    ASSERT_TRUE(result);
    // The stop runs a third one although no audio came since the second: the final text must take
    // in segments that arrived after a live run had started.
    EXPECT_EQ(speakers_.runs().size(), 3);
    ASSERT_TRUE(result->speakerText);
    EXPECT_TRUE(result->speakerText->startsWith(QStringLiteral("Sprecher 1: chunk 0\nSprecher 2: chunk 1")));
    EXPECT_TRUE(result->speakerText->endsWith(QStringLiteral("chunk 3")));
    QFile::remove(result->audio);
}

TEST_F(InterviewSessionTest, OnlyLabelledSpeakerTextIsTaken)
{
    // One speaker: the plain transcript comes back, and it holds a colon.
    recognizer_.setAnswer([](const ScriptedRecognizer::Call& call, int index) {
        TranscriptionResult result = ScriptedRecognizer::defaultAnswer(call, index);
        // The colon is there to catch a check that would take text for labelled because it holds
        // one.
        result.segments[0].text = QStringLiteral("Um 10:30 Uhr");
        return result;
    });
    // A single speaker over the whole recording, so the separation succeeds without labelling
    // anything.
    speakers_.setSpans({{0.0, 100.0, 0}});
    startRecording(true);
    capture_.appendPattern(15000);
    tickUntilSegments(1);
    // Waits for the finished run, since speakerText() stays empty here and would never end the
    // wait.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            session().tick();
            return speakers_.finished() == 1;
        },
        5000));
    // The succeeded separation is not run again for the same audio.
    for (int i = 0; i < 3; ++i) {
        // Lets the session take in the result first, so that the ticks after it could start
        // another run if it were judged a failure.
        QCoreApplication::processEvents();
        session().tick();
    }
    EXPECT_EQ(speakers_.runs().size(), 1);
    EXPECT_FALSE(session().speakerText().has_value());

    const std::optional<InterviewResult> result = stopAndWait();
    ASSERT_TRUE(result);
    EXPECT_EQ(speakers_.runs().size(), 2);
    EXPECT_FALSE(result->speakerText.has_value());
    QFile::remove(result->audio);
}

TEST_F(InterviewSessionTest, AFailedFinalSeparationKeepsTheLiveText)
{
    speakers_.setSpans(alternatingSpeakers(60));
    startRecording(true);
    for (int i = 1; i <= 3; ++i) {
        capture_.appendPattern(5000);
        tickUntilSegments(i);
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            session().tick();
            return session().speakerText().has_value();
        },
        5000));
    const QString live = *session().speakerText();
    // Set once the live text is there, so that only the stop's separation fails.
    speakers_.setFailing(true);
    // Three seconds stay below a live chunk and are recognised as the tail, the fourth segment.
    // The speaker text handed over is older than that segment.
    capture_.appendPattern(3000);
    const std::optional<InterviewResult> result = stopAndWait();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->result.segments.size(), 4);
    EXPECT_EQ(result->speakerText, live);
    QFile::remove(result->audio);
}

// A separation that fails is tried again at the next tick over the same
// stretch, without waiting for 15 seconds more.
TEST_F(InterviewSessionTest, AFailedLiveSeparationIsTriedAgain)
{
    speakers_.setSpans(alternatingSpeakers(60));
    speakers_.setFailing(true);
    startRecording(true);
    for (int i = 1; i <= 3; ++i) {
        capture_.appendPattern(5000);
        tickUntilSegments(i);
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // At least one, because a tick in this loop may already have begun the next try.
            session().tick();
            return speakers_.finished() >= 1;
        },
        5000));
    EXPECT_FALSE(session().speakerText());
    speakers_.setFailing(false);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            session().tick();
            return session().speakerText().has_value();
        },
        5000))
        << "a failed separation was never tried again";
    ASSERT_GE(speakers_.runs().size(), 2);
    // No audio was added after the first try, so 15 s is both the failed stretch and the repeated
    // one.
    EXPECT_EQ(speakers_.runs().last().wavBytes, 44 + 15000 * kBytesPerMs) << "the same stretch again";
    const std::optional<InterviewResult> result = stopAndWait();
    ASSERT_TRUE(result);
    QFile::remove(result->audio);
}

// A backlog (a slow machine) is recognised in pieces of at most 30 seconds,
// live and at the stop, and the finishing status says how much is left.
TEST_F(InterviewSessionTest, ABacklogIsRecognisedInPiecesOfThirtySeconds)
{
    startRecording();
    // 75 seconds at once are cut into 30, 30 and 15, one piece after the other.
    capture_.appendPattern(75000);
    tickUntilSegments(1);
    tickUntilSegments(2);
    tickUntilSegments(3);
    QList<ScriptedRecognizer::Call> calls = recognizer_.calls();
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[0].durationMs(), 30000);
    EXPECT_EQ(calls[1].durationMs(), 30000);
    EXPECT_EQ(calls[2].durationMs(), 15000);
    EXPECT_EQ(session().segments()[1].startMs, 30000);

    // 70 s that have not been recognised when the user stops.
    capture_.appendPattern(70000);
    // Held before the stop, so that the first status still shows the full 70 seconds.
    recognizer_.hold();
    QStringList statuses;
    QObject::connect(&session(), &InterviewSession::changed, [&] { statuses << session().status(); });
    auto outcome = std::make_shared<std::optional<std::optional<InterviewResult>>>();
    session().stop([outcome](std::optional<InterviewResult> result) { *outcome = std::move(result); });
    EXPECT_EQ(session().status(), QStringLiteral("Aufnahme wird abgeschlossen… noch 1:10"));
    // Lets the stop's pieces through one by one. Three live calls came before, so they are the
    // calls 4, 5 and 6.
    for (int piece = 0; piece < 3; ++piece) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return recognizer_.callCount() == 4 + piece; }, 5000));
        recognizer_.release();
        ASSERT_TRUE(QTest::qWaitFor([&] { return recognizer_.finishedCount() == 4 + piece; }, 5000));
        recognizer_.hold();
    }
    // The last round of the loop ends on hold() again.
    recognizer_.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome->has_value(); }, 10000));
    ASSERT_TRUE(outcome->value());
    calls = recognizer_.calls();
    ASSERT_EQ(calls.size(), 6);
    EXPECT_EQ(calls[3].durationMs(), 30000);
    EXPECT_EQ(calls[4].durationMs(), 30000);
    EXPECT_EQ(calls[5].durationMs(), 10000);
    const QList<TranscriptSegment>& segments = outcome->value()->result.segments;
    ASSERT_EQ(segments.size(), 6);
    EXPECT_EQ(segments[3].startMs, 75000);
    // The stop's pieces start at 75, 105 and 135 seconds, the last ending with the recording at
    // 145.
    EXPECT_EQ(segments[5].startMs, 135000);
    EXPECT_EQ(segments[5].endMs, 145000);
    // 70 seconds less one piece of 30 leave 0:40, less another leave 0:10.
    EXPECT_TRUE(statuses.contains(QStringLiteral("Aufnahme wird abgeschlossen… noch 0:40")));
    EXPECT_TRUE(statuses.contains(QStringLiteral("Aufnahme wird abgeschlossen… noch 0:10")));
    QFile::remove(outcome->value()->audio);
}

TEST_F(InterviewSessionTest, NoSeparationWithoutPreparedModels)
{
    speakerModels_.reset();
    startRecording(true);
    // Enough audio for a live separation, so that its absence is due to the models alone.
    capture_.appendPattern(20000);
    tickUntilSegments(1);
    for (int i = 0; i < 3; ++i)
        session().tick();
    const std::optional<InterviewResult> result = stopAndWait();
    ASSERT_TRUE(result);
    EXPECT_TRUE(speakers_.runs().isEmpty());
    EXPECT_FALSE(result->speakerText);
    QFile::remove(result->audio);
}

TEST_F(InterviewSessionTest, APreparationThatThrowsLeavesTheSpeakersOut)
{
    // The preparation throws. The exception must stay inside the session, which goes on recording
    // and recognising without speakers.
    speakerModelsFail_ = true;
    startRecording(true);
    capture_.appendPattern(20000);
    tickUntilSegments(1);
    const std::optional<InterviewResult> result = stopAndWait();
    ASSERT_TRUE(result);
    EXPECT_TRUE(speakers_.runs().isEmpty());
    EXPECT_FALSE(result->speakerText);
    QFile::remove(result->audio);
}

TEST_F(InterviewSessionTest, WorkUnderWayDoesNothingOnceTheSessionIsGone)
{
    recognizer_.hold();
    startRecording();
    capture_.appendPattern(5000);
    session().tick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return recognizer_.callCount() == 1; }, 5000));
    const QString recording = capture_.path();
    // Released first, because the destruction waits for the chunk. No event loop runs between the
    // two calls, so a queued result finds the session gone.
    recognizer_.release();
    session_.reset();
    // Delivers whatever the finished work had queued; it must not reach the destroyed session.
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFile::exists(recognizer_.calls()[0].chunkPath));
    EXPECT_TRUE(QFile::exists(recording)) << "releasing the session deletes no recording";
    EXPECT_EQ(QFileInfo(recording).size(), 44 + 5000 * kBytesPerMs);
}

// Each operation gets the cancellation token of its task: a living session
// never cancels it, its destruction does, so that a running recognition ends
// early and the destruction waits only until it has noticed.
TEST_F(InterviewSessionTest, AnOperationsTokenIsCancelledOnlyWhenTheSessionGoes)
{
    // Shared between the recognition's thread and the test; the lock guards the members behind it.
    struct Seen {
        std::mutex lock;
        std::condition_variable changed;
        TaskControlPtr control;
        bool cancelled = false;
    };
    auto seen = std::make_shared<Seen>();
    // Built by hand, as the fixture's scripted recognizer is replaced by one that watches its
    // token. Stored in session_, it still works with startRecording() and TearDown().
    InterviewSession::Dependencies dependencies;
    dependencies.microphone = &microphone_;
    dependencies.capture = capture_.factory();
    dependencies.timer = false;
    dependencies.recognize
        = [seen](const QString&, const QString&, const QString&, const TaskControlPtr& control) {
              // Registered before the lock is taken: the hook takes it under the token's lock.
              const TaskControl::Hook wake = control->onCancel([seen] {
                  // Nothing is changed under this lock. Taking it makes sure the recognition has
                  // either not yet checked the token or is already waiting, so the wake-up cannot
                  // fall between the two.
                  std::lock_guard guard(seen->lock);
                  seen->changed.notify_all();
              });
              std::unique_lock guard(seen->lock);
              seen->control = control;
              seen->changed.notify_all();
              // Bounded, so that a token nobody cancels fails the case instead of hanging it.
              seen->cancelled = seen->changed.wait_for(guard, std::chrono::seconds(60),
                                                       [&control] { return control->isCancelled(); });
              return TranscriptionResult{};
          };
    session_ = std::make_unique<InterviewSession>(std::move(dependencies));
    startRecording();
    capture_.appendPattern(5000);
    session().tick();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            std::lock_guard guard(seen->lock);
            return seen->control != nullptr;
        },
        5000));
    session().tick(); // a living session interrupts nothing
    EXPECT_FALSE(seen->control->isCancelled());

    // Cancels the token and waits for the recognition to return, so its finding is written by the
    // time the next line reads it.
    session_.reset();
    std::lock_guard guard(seen->lock);
    EXPECT_TRUE(seen->cancelled);
}

TEST(InterviewDefaultRecognizer, RunsTheEngineOnEachChunk)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString voice = dir.filePath(QStringLiteral("voice.wav"));
    const QString speech = dir.filePath(QStringLiteral("speech16k.wav"));
    runTool(QStringLiteral("espeak-ng"),
            {QStringLiteral("-v"), QStringLiteral("de"), QStringLiteral("-w"), voice,
             QStringLiteral("Guten Morgen. Heute sprechen wir über das Wetter und die Nachrichten des Tages.")});
    // Brings the speech to the capture's form: 16 kHz, one channel, 16 bits.
    runTool(QStringLiteral("sox"),
            {voice, QStringLiteral("-r"), QStringLiteral("16000"), QStringLiteral("-c"), QStringLiteral("1"),
             QStringLiteral("-b"), QStringLiteral("16"), speech});

    const struct {
        const char* name;
        QString model;
        bool fails;
    } cases[] = {
        {"the test model recognises", QStringLiteral(PARLENTA_TEST_MODEL), false},
        {"a missing model fails every chunk", dir.filePath(QStringLiteral("missing.bin")), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the session and so destroyed after it: the session works with both.
        ScriptedMicrophoneAccess microphone;
        FakePcmCapture capture;
        InterviewSession::Dependencies dependencies;
        dependencies.microphone = &microphone;
        dependencies.capture = capture.factory();
        dependencies.timer = false;
        // The real loader, counted.
        auto loads = std::make_shared<std::atomic<int>>(0);
        // The recognizer itself is left unset, so the session uses its default one and asks this
        // function for the model.
        dependencies.loadModel = [loads](const QString& model) {
            ++*loads;
            return std::make_shared<WhisperEngine::Recognizer>(model);
        };
        InterviewSession session(std::move(dependencies));
        session.start(c.model, QStringLiteral("de"), false);
        ASSERT_TRUE(session.isRecording());
        // Two chunks, then the tail at the stop.
        for (int chunk = 1; chunk <= 2; ++chunk) {
            capture.appendWav(speech);
            capture.appendSilence(1000);
            // With no model there are no segments to wait for, so this case makes no tick and
            // leaves its audio to the stop.
            if (!c.fails) {
                ASSERT_TRUE(QTest::qWaitFor(
                    [&] {
                        session.tick();
                        return session.segments().size() >= chunk;
                    },
                    60000));
            }
        }
        // A full second, above the half second a tail needs, so that the stop has something to
        // recognise as well.
        capture.appendSilence(1000);
        std::optional<InterviewResult> result;
        bool done = false;
        session.stop([&](std::optional<InterviewResult> made) {
            result = std::move(made);
            done = true;
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 60000));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->recognitionFailed, c.fails);
        EXPECT_EQ(result->result.segments.isEmpty(), c.fails);
        if (c.fails) {
            EXPECT_EQ(result->recognitionError, EngineError::noModel().description());
        }
        // A loaded model serves both chunks and the tail, while a failed load is not remembered.
        if (c.fails)
            EXPECT_GE(loads->load(), 1); // tried again with each chunk: the file may yet appear
        else
            EXPECT_EQ(loads->load(), 1) << "the model was loaded again for a chunk";
        // A segment starting after the end of the recording would mean that a chunk's times were
        // shifted too far.
        const qint64 recordedMs = WavFile::durationMs(result->audio, 16000);
        for (const TranscriptSegment& segment : result->result.segments)
            EXPECT_LE(segment.startMs, recordedMs);
        QFile::remove(result->audio);
    }
}
