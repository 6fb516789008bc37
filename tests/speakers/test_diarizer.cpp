// The diarization run against small stand-in programs (fake-diarize/*.sh),
// each copied into a temporary resources folder as "sherpa-diarize".
#include "apppaths.h"
#include "diarizer.h"
#include "testpaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <ostream>
#include <thread>

using namespace std::chrono_literals;

// It must stay outside the unnamed namespace: GoogleTest finds it through the namespace of its
// argument's type. Without it, a failed comparison of spans would print raw bytes.
void PrintTo(const SpeakerSpan& span, std::ostream* out)
{
    *out << span.start << " -- " << span.end << " speaker_" << span.speaker;
}

namespace {

constexpr int kWaitMs = 20000;

// What one run gave: its spans, or the error's kind and text, and every
// progress value in order, as fractions and as whole percents.
struct Outcome {
    QList<SpeakerSpan> spans;
    // Empty means that the run returned normally. When it is set, spans is empty, but progress may
    // still hold the values reported before the failure.
    std::optional<DiarizerError::Kind> error;
    QString description;
    QList<double> progress;
    // Filled in the same callback as progress, so equal indexes belong to the same report.
    QList<int> percents;
};

// GoogleTest builds a new fixture for each test, so the folder and any changed limits_ start
// afresh. The resources folder setting outlives the fixture and has to be put back.
class DiarizerRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(resources_.isValid());
        previousResources_ = AppPaths::resourcesDir();
        AppPaths::setResourcesDirForTesting(resources_.path());
        wav_ = resources_.filePath(QStringLiteral("audio.wav"));
        // 44 bytes is a WAV header without samples, so the audio lasts 0 seconds and adds nothing
        // to the time limit.
        writeFile(QStringLiteral("audio.wav"), QByteArray(44, '\0'));
    }
    void TearDown() override { AppPaths::setResourcesDirForTesting(previousResources_); }

    // Puts the stand-in fake-diarize/<name>.sh in place as the program.
    void install(const QString& name)
    {
        const QString target = resources_.filePath(QStringLiteral("sherpa-diarize"));
        // QFile::copy refuses to overwrite, and several tests install more than one program in the
        // same folder. The result is ignored because the first install finds nothing to remove.
        QFile::remove(target);
        // A failed ASSERT leaves only this helper. The test is marked as failed, but its caller
        // goes on.
        ASSERT_TRUE(QFile::copy(TestPaths::sourceDir() + QStringLiteral("/tests/speakers/fake-diarize/") + name
                                    + QStringLiteral(".sh"),
                                target));
        // Set explicitly so that starting the program does not depend on the mode the script has
        // in the source tree.
        ASSERT_TRUE(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    // Replaces the whole content, so a shorter text leaves no rest of a longer one. The name is
    // relative to the resources folder, and its parent folder must exist.
    void writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(resources_.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // The replay stand-in with this standard output, standard error and status.
    void replay(const QByteArray& output, const QByteArray& error = {}, int status = 0)
    {
        install(QStringLiteral("replay"));
        writeFile(QStringLiteral("stdout"), output);
        writeFile(QStringLiteral("stderr"), error);
        // Written as decimal text, so 3 becomes "3". All three files are rewritten on each call,
        // but a "signal" file from an earlier step stays until the test removes it.
        writeFile(QStringLiteral("status"), QByteArray::number(status));
    }

    // Turns the two ways a run can end into one value, so tests can compare errors like results.
    // Only DiarizerError is caught; another exception on the worker thread of runWhileRunning
    // would end the whole test program.
    Outcome run(const TaskControlPtr& control = nullptr, int numClusters = 0, double threshold = 0.9)
    {
        Outcome result;
        try {
            // The assignment happens only when diarize returns, while the callback records
            // progress along the way. That is why a failed run keeps its progress but has no
            // spans.
            result.spans = Diarizer::diarize(
                wav_, segModel(), embModel(), threshold, numClusters, control,
                [&](double fraction, int percent) {
                    result.progress.append(fraction);
                    result.percents.append(percent);
                },
                limits_);
        } catch (const DiarizerError& error) {
            result.error = error.kind();
            result.description = error.description();
        }
        return result;
    }

    // Runs on a worker thread, as the app does, and waits until the stand-in
    // says it runs before acting.
    Outcome runWhileRunning(const TaskControlPtr& control, const std::function<void()>& act)
    {
        // A marker left by an earlier run in the same folder would end the wait at once, and act
        // would come before the new program runs.
        QFile::remove(resources_.filePath(QStringLiteral("started")));
        Outcome result;
        // The worker writes result and this thread reads it only after join, so no lock is needed.
        std::thread worker([&] { result = run(control); });
        const bool started
            = QTest::qWaitFor([&] { return QFile::exists(resources_.filePath(QStringLiteral("started"))); }, kWaitMs);
        // If the marker never appears, act is skipped and join waits until the run ends by itself.
        if (started && act)
            act();
        // This has to come before any return, because destroying a joinable std::thread terminates
        // the process.
        worker.join();
        // EXPECT, not ASSERT, since a fatal assertion can only be used in a function returning
        // void.
        EXPECT_TRUE(started);
        return result;
    }

    // The blanks, the equals sign and the umlaut are deliberate test data: the path must reach the
    // program as one unchanged argument.
    QString segModel() const { return resources_.filePath(QStringLiteral("mod els/seg=1 ü.onnx")); }
    QString embModel() const { return resources_.filePath(QStringLiteral("mod els/emb = 2.onnx")); }

    QStringList recordedArguments()
    {
        QFile file(resources_.filePath(QStringLiteral("arguments")));
        // The marker text matches no expected list, so a program that never recorded its arguments
        // shows up as a plain mismatch.
        if (!file.open(QIODevice::ReadOnly))
            return {QStringLiteral("<none>")};
        QStringList arguments;
        // NUL can separate arguments because it cannot occur inside one, while blanks can. Two
        // arguments stored as a, NUL, b, NUL split into "a", "b" and an empty third piece.
        for (const QByteArray& argument : file.readAll().split('\0'))
            arguments.append(QString::fromUtf8(argument));
        arguments.removeLast(); // after the last NUL
        return arguments;
    }

    QTemporaryDir resources_;
    QString previousResources_;
    QString wav_;
    // Passed to each run as it stands at that moment, so a test can change it between two runs.
    Diarizer::RunLimits limits_;
};

} // namespace

// Each line goes through a complete program run. A line that cannot be read is not an error: the
// run succeeds and simply has no span for it.
TEST_F(DiarizerRun, ResultLinesAreReadOrSkippedOneByOne)
{
    struct Case {
        QByteArray line;
        std::optional<SpeakerSpan> span;
    };
    // 2^63 - 1, the last speaker number that fits. One more must drop the line instead of wrapping
    // to a negative number.
    const qint64 largest = std::numeric_limits<qint64>::max();
    // Runs of blanks count as one separator and words after the third are ignored. A tab does not
    // separate: "0.0", tab, "--" stays one word, so "1.5" stands where "--" is expected and the
    // line is dropped.
    const QList<Case> cases = {
        {"0.0 -- 1.5 speaker_00", SpeakerSpan{0.0, 1.5, 0}},
        {"2.0  --   3.25 speaker_1 extra", SpeakerSpan{2.0, 3.25, 1}},
        {"2.0 --  3.25 speaker_1", SpeakerSpan{2.0, 3.25, 1}},
        {"0.0 - 1.5 speaker_0", std::nullopt},
        {"a -- 1.5 speaker_0", std::nullopt},
        {"0.0 -- 1.5 spk_0", std::nullopt},
        {"0.0 -- 1.5 speaker_", std::nullopt},
        {"0.0 -- 1.5 speaker_x", std::nullopt},
        {"0.0 -- 1.5", std::nullopt},
        {"0,5 -- 1,5 speaker_0", std::nullopt}, // a decimal comma is no number here
        {"inf -- 1.5 speaker_0", std::nullopt},
        {"0.0 -- nan speaker_0", std::nullopt},
        {"1e999 -- 2 speaker_0", std::nullopt},
        {"0 -- 1 speaker_9223372036854775807", SpeakerSpan{0.0, 1.0, largest}},
        {"0 -- 1 speaker_9223372036854775808", std::nullopt}, // outside 64 bits
        {"5 -- 4 speaker_-3", SpeakerSpan{5.0, 4.0, -3}}, // taken as printed
        {"0.0\t-- 1.5 speaker_0", std::nullopt}, // blanks only separate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        replay(c.line + '\n');
        const Outcome result = run();
        ASSERT_FALSE(result.error) << result.description.toStdString();
        // The braces build a list of one span, so a second span from the same line would fail too.
        if (c.span)
            EXPECT_EQ(result.spans, (QList<SpeakerSpan>{*c.span}));
        else
            EXPECT_TRUE(result.spans.isEmpty());
    }
}

// Under a German locale the numbers are still read with a decimal point, and a
// line that is not UTF-8 drops only itself.
TEST_F(DiarizerRun, SortsStablyByStartAndDropsOnlyBadLines)
{
    // A default-constructed QLocale takes over the current default, which makes this the value to
    // restore.
    const QLocale previousLocale;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The bad bytes stand before an otherwise readable span, so speaker 9 would appear if only
    // they were skipped. The last line has no newline and must still be read.
    replay("5.0 -- 6.0 speaker_2\n"
           "\xff\xfe 0.1 -- 0.2 speaker_9\n"
           "\n"
           "1.0 -- 3.0 speaker_0\n"
           "1.0 -- 2.0 speaker_1");
    const Outcome result = run();
    // Restored before the ASSERT below, which would leave the test and keep the German default for
    // later ones.
    QLocale::setDefault(previousLocale);
    ASSERT_FALSE(result.error) << result.description.toStdString();
    // Both spans starting at 1.0 keep their printed order, although the first ends later. Neither
    // the end nor the speaker breaks the tie.
    EXPECT_EQ(result.spans, (QList<SpeakerSpan>{{1.0, 3.0, 0}, {1.0, 2.0, 1}, {5.0, 6.0, 2}}));
}

TEST_F(DiarizerRun, ProgressLinesPassOnOnlyWholePercentChanges)
{
    struct Case {
        QByteArray error;
        QList<double> progress;
        QList<int> percents; // read from the digits: 29.00 is 29, though 0.29 * 100 is 28.999…
    };
    // In the "step 2" case, 7.5 passes on as 7, 7.9 is still 7 and is held back, and 8 passes on
    // although its line has no newline. Values outside 0 to 100 are clamped, even one too large
    // for a 32-bit integer. A line with an invalid byte is dropped whole, so 30 never appears.
    const QList<Case> cases = {
        {"progress 42.5%\n", {0.425}, {42}},
        {"progress 29.00%\n", {0.29}, {29}},
        {"progress 57.00%\nprogress 58%\n", {0.57, 0.58}, {57, 58}},
        {"progress 100.00%\n", {1.0}, {100}},
        {"progress 150%\n", {1.0}, {100}},
        {"progress 1000000000000%\n", {1.0}, {100}},
        {"progress -5%\n", {0.0}, {0}},
        {"progress 007.5%\n", {0.075}, {7}},
        {"progress .5%\n", {0.005}, {0}},
        {"progress abc%\n", {}, {}},
        {"progress 2.9e1%\n", {}, {}}, // plain decimals only
        {"progress .%\n", {}, {}},
        {"Progress 10%\n", {}, {}},
        {"progress 10\n", {0.1}, {10}}, // the sign may be missing
        {"loading\nstep 2: progress \t7.5 % of embeddings\nprogress 7.9%\nprogress 8%", {0.075, 0.08}, {7, 8}},
        {"\xffprogress 30%\nprogress 40%\n", {0.4}, {40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error.toStdString());
        replay("0 -- 1 speaker_0\n", c.error);
        const Outcome result = run();
        ASSERT_FALSE(result.error) << result.description.toStdString();
        // The doubles are compared exactly, so the fraction must round to the same value as the
        // literal. A different order of arithmetic in the reader can break this.
        EXPECT_EQ(result.progress, c.progress);
        EXPECT_EQ(result.percents, c.percents);
        EXPECT_EQ(result.spans.size(), 1);
    }
}

// A progress line counts once it is complete, however many writes deliver it. Reading each piece
// alone would lose the value or report a cut number.
TEST_F(DiarizerRun, ProgressLineSplitAcrossWritesIsJoined)
{
    install(QStringLiteral("split-progress"));
    const Outcome result = run();
    ASSERT_FALSE(result.error) << result.description.toStdString();
    EXPECT_EQ(result.progress, (QList<double>{0.425, 0.43, 0.44}));
    EXPECT_EQ(result.percents, (QList<int>{42, 43, 44}));
    EXPECT_EQ(result.spans, (QList<SpeakerSpan>{SpeakerSpan{0.5, 1.5, 0}}));
}

TEST_F(DiarizerRun, ExitStatusDecidesAndStandardErrorIsNeverShown)
{
    // No output with status 0 is a valid result without spans, not a failure.
    replay({}, {}, 0);
    Outcome result = run();
    EXPECT_FALSE(result.error);
    EXPECT_TRUE(result.spans.isEmpty());

    // The non-zero status outweighs the valid span already printed. The description carries the
    // number only, not the text from standard error.
    replay("0 -- 1 speaker_0\n", "Segmentierungsmodell kaputt\n", 2);
    result = run();
    EXPECT_EQ(result.error, DiarizerError::Kind::Failed);
    EXPECT_EQ(result.description, QStringLiteral("Sprechertrennung fehlgeschlagen: Exit 2"));

    replay("0 -- 1 speaker_0\n");
    writeFile(QStringLiteral("signal"), "KILL");
    result = run();
    EXPECT_EQ(result.error, DiarizerError::Kind::Failed);
    EXPECT_EQ(result.description, QStringLiteral("Sprechertrennung fehlgeschlagen: Exit 9"));
}

// Status 3 says the segmentation model does not load, 4 the embedding model:
// that file goes, so that the next run downloads it again; any other end
// (also signal 3 or 4, or a cancelled run) leaves both.
TEST_F(DiarizerRun, AModelThatDoesNotLoadIsRemovedForTheNextDownload)
{
    const QString loadFailure = QStringLiteral(
        "Sprechertrennung fehlgeschlagen: Ein Sprecher-Modell ließ sich nicht laden; es wird beim nächsten Versuch "
        "neu heruntergeladen.");
    struct Case {
        const char* name;
        int status;
        // Null means that the program ends with status instead of a signal.
        const char* signal;
        bool cancel;
        bool segKept;
        bool embKept;
        QString description;
    };
    // QUIT is signal 3 and ILL is signal 4, the same numbers as the two load failures. The number
    // alone therefore cannot decide on removal; how the program ended counts as well.
    const QList<Case> cases = {
        {"segmentation model", 3, nullptr, false, false, true, loadFailure},
        {"embedding model", 4, nullptr, false, true, false, loadFailure},
        {"another failure", 1, nullptr, false, true, true, QStringLiteral("Sprechertrennung fehlgeschlagen: Exit 1")},
        {"signal 3", 0, "QUIT", false, true, true, QStringLiteral("Sprechertrennung fehlgeschlagen: Exit 3")},
        {"signal 4", 0, "ILL", false, true, true, QStringLiteral("Sprechertrennung fehlgeschlagen: Exit 4")},
        {"cancelled", 3, nullptr, true, true, true, QStringLiteral("Abgebrochen.")},
    };
    // Opening a file for writing does not create its folder.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(segModel()).path()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both files are written anew for each case, because an earlier case may have removed one.
        for (const QString& model : {segModel(), embModel()}) {
            QFile file(model);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("model");
        }
        replay({}, "sherpa-diarize: cannot load the model\n", c.status);
        // replay does not touch this file, so the signal of the previous case would otherwise end
        // this run too.
        QFile::remove(resources_.filePath(QStringLiteral("signal")));
        if (c.signal)
            writeFile(QStringLiteral("signal"), c.signal);
        const auto control = std::make_shared<TaskControl>();
        if (c.cancel)
            control->cancel();
        const Outcome result = run(control);
        // Only the presence of an error is checked here, since the kind differs between a failure
        // and a cancelled run; the description tells them apart.
        EXPECT_TRUE(result.error.has_value());
        EXPECT_EQ(result.description, c.description);
        EXPECT_EQ(QFileInfo::exists(segModel()), c.segKept);
        EXPECT_EQ(QFileInfo::exists(embModel()), c.embKept);
        EXPECT_TRUE(QFileInfo::exists(QFileInfo(segModel()).path())) << "the folder stays";
    }
}

TEST_F(DiarizerRun, TheTenArgumentsUnderAGermanLocale)
{
    // The C library's own numbers follow LC_NUMERIC where a German locale is
    // installed; Qt's default locale is German in any case.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    const QLocale previousLocale;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Depends on the machine, so the expected arguments take it from the same function the run
    // uses.
    const QString threads = QString::number(Diarizer::performanceCoreCount());
    struct Case {
        int numClusters;
        double threshold;
        QString first;
    };
    // A positive cluster count replaces the threshold argument; 0 and negative counts select the
    // threshold. The nine digits catch a conversion with six significant digits, which would send
    // 0.123457.
    const QList<Case> cases = {
        {0, 0.9, QStringLiteral("--clustering.cluster-threshold=0.9")},
        {-1, 0.123456789, QStringLiteral("--clustering.cluster-threshold=0.123456789")},
        {3, 0.9, QStringLiteral("--clustering.num-clusters=3")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first.toStdString());
        replay("0.318 -- 6.865 speaker_00\n");
        const Outcome result = run(nullptr, c.numClusters, c.threshold);
        // EXPECT lets a failed case go on to the lines that restore both locales. The decimal
        // points in the output must also be read correctly here.
        EXPECT_EQ(result.spans, (QList<SpeakerSpan>{SpeakerSpan{0.318, 6.865, 0}}));
        // The whole list is compared, so an added, missing or reordered argument fails. The WAV
        // path comes last, after the options.
        EXPECT_EQ(recordedArguments(),
                  (QStringList{
                      c.first,
                      QStringLiteral("--segmentation.pyannote-model=") + segModel(),
                      QStringLiteral("--embedding.model=") + embModel(),
                      QStringLiteral("--embedding.provider=cpu"),
                      QStringLiteral("--segmentation.provider=cpu"),
                      QStringLiteral("--embedding.num-threads=") + threads,
                      QStringLiteral("--segmentation.num-threads=") + threads,
                      QStringLiteral("--min-duration-on=0.3"),
                      QStringLiteral("--min-duration-off=0.5"),
                      wav_,
                  }));
    }
    QLocale::setDefault(previousLocale);
    std::setlocale(LC_NUMERIC, previous.c_str());
}

TEST(DiarizerThreads, PerformanceCoresElseActiveProcessorsClamped)
{
    struct Case {
        std::optional<int> performanceCores;
        int activeProcessors;
        int threads;
    };
    // A known core count wins over the active processors: 1 core with 16 processors gives 2, the
    // lower bound. A count of 0 is treated like an unknown one, so 4 processors give 4. The upper
    // bound turns both 10 cores and 64 processors into 8.
    const QList<Case> cases = {
        {10, 1, 8},
        {1, 16, 2},
        {6, 16, 6},
        {std::nullopt, 4, 4},
        {0, 4, 4},
        {std::nullopt, 1, 2},
        {std::nullopt, 64, 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Diarizer::performanceCoreCountFor(c.performanceCores, c.activeProcessors), c.threads)
            << c.performanceCores.value_or(-1) << " " << c.activeProcessors;
    // The real machine's count is unknown here, so only the bounds can be checked.
    const int threads = Diarizer::performanceCoreCount();
    EXPECT_GE(threads, 2);
    EXPECT_LE(threads, 8);
}

TEST_F(DiarizerRun, CancelBeforeOrDuringTheRunEndsTheProgram)
{
    install(QStringLiteral("wait"));
    auto before = std::make_shared<TaskControl>();
    // Cancelled before the run begins, so the run must notice a request that was made earlier, not
    // just one arriving while it waits.
    before->cancel();
    Outcome result = run(before);
    EXPECT_EQ(result.error, DiarizerError::Kind::Cancelled);
    EXPECT_EQ(result.description, QStringLiteral("Abgebrochen."));

    auto during = std::make_shared<TaskControl>();
    // The cancel comes from this thread while the worker is inside the run; the shared control is
    // the only link between them.
    result = runWhileRunning(during, [&] { during->cancel(); });
    EXPECT_EQ(result.error, DiarizerError::Kind::Cancelled);

    // A program that ignores SIGTERM is killed after the grace period.
    install(QStringLiteral("stubborn"));
    // Shortened so that the test does not sit through the default grace period.
    limits_.killGrace = 200ms;
    auto stubborn = std::make_shared<TaskControl>();
    result = runWhileRunning(stubborn, [&] { stubborn->cancel(); });
    EXPECT_EQ(result.error, DiarizerError::Kind::Cancelled);
}

TEST_F(DiarizerRun, ProgramPastItsTimeLimitIsEnded)
{
    limits_.base = 300ms;
    // Without a share for the audio, the limit is exactly the 300 ms base, whatever the file's
    // size.
    limits_.perAudioSecond = 0.0;
    limits_.killGrace = 200ms;
    // One program stops when asked, the other has to be killed after the grace period. Both must
    // end with the same time limit message.
    for (const QString& name : {QStringLiteral("wait"), QStringLiteral("stubborn")}) {
        SCOPED_TRACE(name.toStdString());
        install(name);
        const Outcome result = run();
        EXPECT_EQ(result.error, DiarizerError::Kind::Failed);
        EXPECT_EQ(result.description, QStringLiteral("Sprechertrennung fehlgeschlagen: Zeitlimit überschritten"));
    }
}

// The limit counts the WAV file's seconds of 16 kHz mono 16-bit audio.
TEST_F(DiarizerRun, TimeLimitGrowsWithTheAudio)
{
    install(QStringLiteral("slow"));
    limits_.base = 0ms;
    // With a base of 0, the audio alone decides: 0 seconds give no time at all, 1 second gives 60
    // seconds.
    limits_.perAudioSecond = 60.0;
    limits_.killGrace = 200ms;
    Outcome result = run();
    EXPECT_EQ(result.error, DiarizerError::Kind::Failed) << "no audio, no time";

    // 16000 samples of 2 bytes make 32000 bytes per second, so this file holds exactly 1 second
    // after its 44-byte header.
    writeFile(QStringLiteral("audio.wav"), QByteArray(44 + 32000, '\0'));
    result = run();
    EXPECT_FALSE(result.error) << result.description.toStdString();
    EXPECT_EQ(result.spans.size(), 1);
}

TEST_F(DiarizerRun, FloodOfStandardOutputIsCappedStandardErrorDrained)
{
    install(QStringLiteral("flood"));
    // Too much output makes the run fail; it does not return the spans read up to the cap.
    Outcome result = run(); // the real 16 MiB cap
    EXPECT_EQ(result.error, DiarizerError::Kind::Failed);
    EXPECT_EQ(result.description, QStringLiteral("Sprechertrennung fehlgeschlagen: Ausgabe zu groß"));

    // Standard error has to be read all the time, because a program writing to a full pipe blocks
    // and would never finish.
    install(QStringLiteral("noisy"));
    result = run();
    ASSERT_FALSE(result.error) << result.description.toStdString();
    EXPECT_EQ(result.spans, (QList<SpeakerSpan>{SpeakerSpan{1.0, 2.0, 0}}));
    EXPECT_EQ(result.progress, (QList<double>{0.5}));
}

// A descendant that outlives the program and keeps its pipes open does not
// keep the run waiting.
TEST_F(DiarizerRun, DescendantHoldingThePipesDoesNotBlock)
{
    // The end of the program must end the run, not the end of its pipes, which comes only when the
    // last holder closes them. The span already written must still arrive.
    install(QStringLiteral("orphan"));
    const Outcome result = run();
    ASSERT_FALSE(result.error) << result.description.toStdString();
    EXPECT_EQ(result.spans, (QList<SpeakerSpan>{SpeakerSpan{1.0, 2.0, 0}}));
}

TEST_F(DiarizerRun, ProgramIsLookedForInResourcesThenTheHomeFolder)
{
    const QByteArray previousHome = qgetenv("HOME");
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // Points the home folder lookup at an empty folder, so a copy in the real home cannot affect
    // the result.
    qputenv("HOME", QFile::encodeName(home.path()));

    replay("0 -- 1 speaker_0\n");
    EXPECT_EQ(Diarizer::cliPath(), resources_.filePath(QStringLiteral("sherpa-diarize")));

    // Not executable: it does not count.
    QFile::setPermissions(resources_.filePath(QStringLiteral("sherpa-diarize")), QFile::ReadOwner);
    EXPECT_EQ(Diarizer::cliPath(), std::nullopt);
    Outcome result = run();
    EXPECT_EQ(result.error, DiarizerError::Kind::CliNotFound);
    EXPECT_EQ(result.description,
              QStringLiteral("Programm für die Sprechertrennung nicht gefunden (App beschädigt?)."));
    EXPECT_FALSE(QFile::exists(resources_.filePath(QStringLiteral("arguments"))));

    const QString development = home.filePath(QStringLiteral("Developer/Parlenta/vendor/sherpa-diarize"));
    QDir().mkpath(QFileInfo(development).path());
    QFile::copy(TestPaths::sourceDir() + QStringLiteral("/tests/speakers/fake-diarize/replay.sh"), development);
    QFile::setPermissions(development, QFile::ReadOwner | QFile::ExeOwner);
    // The copy in the resources folder is still there but not executable, so the search has to
    // pass over it to reach this one.
    EXPECT_EQ(Diarizer::cliPath(), development);

    // The environment belongs to the whole process, so later tests would otherwise see a home
    // folder that is deleted with this test.
    qputenv("HOME", previousHome);
}

TEST_F(DiarizerRun, ProgramThatCannotStartFailsWithTheSystemText)
{
    // The file exists and is executable, so the lookup accepts it. Only the start fails, with
    // ENOENT, because the interpreter named in its first line is missing.
    writeFile(QStringLiteral("sherpa-diarize"), "#!/nonexistent/interpreter\n");
    QFile::setPermissions(resources_.filePath(QStringLiteral("sherpa-diarize")), QFile::ReadOwner | QFile::ExeOwner);
    const Outcome result = run();
    EXPECT_EQ(result.error, DiarizerError::Kind::Failed);
    // The system's text varies with platform and locale, so it is taken from strerror instead of
    // being written out.
    EXPECT_EQ(result.description,
              QStringLiteral("Sprechertrennung fehlgeschlagen: ") + QString::fromLocal8Bit(std::strerror(ENOENT)));
}
