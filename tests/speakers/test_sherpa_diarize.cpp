// The real sherpa-diarize program on the synthetic models of
// tools/make-diarization-test-models and on speech made with espeak-ng and sox.

#include "voices.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <utility>

namespace {

// Both paths come from the build as macros holding string literals, the only thing QStringLiteral
// accepts.
const QString kProgram = QStringLiteral(PARLENTA_SHERPA_DIARIZE);
const QString kModels = QStringLiteral(PARLENTA_DIARIZATION_TEST_MODELS);

struct Outcome {
    QProcess::ExitStatus exitStatus = QProcess::NormalExit;
    // Has no meaning after a crash exit, so tests look at exitStatus as well.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// The defaults describe a line that could not be read; spans() leaves them in place for such a
// line.
struct Span {
    double start = 0;
    double end = 0;
    int speaker = -1;
};

double durationSeconds(const QString& wav)
{
    return runTool(QStringLiteral("soxi"), {QStringLiteral("-D"), wav}).trimmed().toDouble();
}

// The fixtures, made once per test process in one temporary folder whose name
// holds a blank and an "=", so every path argument carries both.
struct Fixtures {
    // Qt replaces the XXXXXX with random characters and deletes the folder with its content when
    // the object goes, here at the end of the process.
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/parlenta-diarize XXXXXX")};
    QString folder;
    QString segmentation;
    QString embedding;
    QString badSegmentation;
    QString englishThenGerman; // 22.05 kHz, so the program has to resample
    QString germanThenEnglish;
    QString longSpeech;
    QString silence; // 16 kHz, five seconds
    QString empty; // 16 kHz, no samples
    double englishSeconds = 0;
    double germanSeconds = 0;

    Fixtures()
    {
        folder = dir.path() + QStringLiteral("/a b=c");
        QDir().mkpath(folder);
        for (const char* name : {"segmentation.onnx", "embedding.onnx", "bad-segmentation.onnx"}) {
            // The models are copied instead of used in place, so that their paths carry the blank
            // and the equals sign too.
            QFile::copy(kModels + QLatin1Char('/') + QLatin1String(name),
                        folder + QLatin1Char('/') + QLatin1String(name));
        }
        segmentation = folder + QStringLiteral("/segmentation.onnx");
        embedding = folder + QStringLiteral("/embedding.onnx");
        badSegmentation = folder + QStringLiteral("/bad-segmentation.onnx");

        const auto [english, german] = writeTwoVoices(folder);
        // Measured on the single recordings, because the tests derive the joint and the total
        // length of the combined files from these two numbers.
        englishSeconds = durationSeconds(english);
        germanSeconds = durationSeconds(german);
        englishThenGerman = folder + QStringLiteral("/english then german.wav");
        germanThenEnglish = folder + QStringLiteral("/german then english.wav");
        longSpeech = folder + QStringLiteral("/long.wav");
        // Given several inputs, sox joins them in order into the last file named, so the voices
        // change exactly at the length of the first recording.
        runTool(QStringLiteral("sox"), {english, german, englishThenGerman});
        runTool(QStringLiteral("sox"), {german, english, germanThenEnglish});
        // "repeat 15" adds fifteen repetitions to the first pass, sixteen in all. The length keeps
        // the program busy long enough for the termination test to interrupt it.
        runTool(QStringLiteral("sox"), {englishThenGerman, longSpeech, QStringLiteral("repeat"), QStringLiteral("15")});
        silence = folder + QStringLiteral("/silence.wav");
        empty = folder + QStringLiteral("/empty.wav");
        // "-n" stands for an input without a file, which sox fills with silence, and "trim 0 N"
        // cuts it to N seconds. With 0 a valid WAV file without a single sample remains.
        for (const auto& [path, seconds] : {std::pair{silence, "5"}, std::pair{empty, "0"}}) {
            runTool(QStringLiteral("sox"),
                    {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("16000"), QStringLiteral("-c"),
                     QStringLiteral("1"), QStringLiteral("-b"), QStringLiteral("16"), path, QStringLiteral("trim"),
                     QStringLiteral("0"), QLatin1String(seconds)});
        }
    }
};

// Built at the first call, when a test needs it, and shared by all later ones. The tests get it as
// const since a change would reach the tests that follow.
const Fixtures& fixtures()
{
    static const std::unique_ptr<Fixtures> made = std::make_unique<Fixtures>();
    return *made;
}

// The order is fixed, and WrongCommandLinesFailWithAReason relies on it when it replaces arguments
// by index: clustering at 0, the models at 1 and 2, providers at 3 and 4, threads at 5 and 6,
// durations at 7 and 8, the WAV file at 9.
QStringList arguments(const QString& clustering, const QString& segmentation, const QString& wav)
{
    return {clustering,
            QStringLiteral("--segmentation.pyannote-model=") + segmentation,
            QStringLiteral("--embedding.model=") + fixtures().embedding,
            QStringLiteral("--embedding.provider=cpu"),
            QStringLiteral("--segmentation.provider=cpu"),
            QStringLiteral("--embedding.num-threads=2"),
            QStringLiteral("--segmentation.num-threads=2"),
            QStringLiteral("--min-duration-on=0.3"),
            QStringLiteral("--min-duration-off=0.5"),
            wav};
}

QStringList twoClusters(const QString& wav)
{
    return arguments(QStringLiteral("--clustering.num-clusters=2"), fixtures().segmentation, wav);
}

// Starts the program and waits for its end. QProcess collects both channels during the wait, so
// neither pipe can fill up and block the program, and both can be read in full afterwards.
Outcome run(const QStringList& args)
{
    QProcess process;
    process.start(kProgram, args);
    Outcome result;
    if (!process.waitForFinished(120000)) {
        // Recorded as a failure without leaving the function, so the process is still killed and
        // waited for before the QProcess object goes.
        ADD_FAILURE() << "sherpa-diarize did not end";
        process.kill();
        process.waitForFinished();
    }
    result.exitStatus = process.exitStatus();
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

// Every standard-output line must be a result line; a line of another form
// fails the test.
std::vector<Span> spans(const QByteArray& out)
{
    std::vector<Span> result;
    for (const QByteArray& line : out.split('\n')) {
        // Output ending in a line break leaves an empty last piece after the split.
        if (line.isEmpty()) {
            continue;
        }
        // Deliberately strict: a doubled blank gives an additional empty piece and fails the count
        // of four. "0.318 -- 6.865 speaker_00" gives the start, the dashes, the end and the
        // speaker; mid(8) cuts off "speaker_", and "00" reads as 0.
        const QList<QByteArray> pieces = line.split(' ');
        bool startOk = false;
        bool endOk = false;
        bool speakerOk = false;
        Span span;
        if (pieces.size() == 4 && pieces[1] == "--" && pieces[3].startsWith("speaker_")) {
            span.start = pieces[0].toDouble(&startOk);
            span.end = pieces[2].toDouble(&endOk);
            span.speaker = pieces[3].mid(8).toInt(&speakerOk);
        }
        // The three flags stay false when the outer form is wrong, so one check covers both form
        // and numbers. ASSERT is not possible here because the function returns a value.
        EXPECT_TRUE(startOk && endOk && speakerOk) << "not a result line: " << line.toStdString();
        // An unreadable line is added as well, so a test that expects no spans does not take it
        // for silence.
        result.push_back(span);
    }
    return result;
}

QByteArray lastLine(const QByteArray& text)
{
    // Trimming first removes the final line break; otherwise the last piece would be empty.
    const QList<QByteArray> lines = text.trimmed().split('\n');
    return lines.isEmpty() ? QByteArray() : lines.last();
}

// Holds pointers to members instead of values, because GoogleTest evaluates the parameters when it
// registers the tests. The fixtures are therefore built only when a test applies the pointer to
// them.
struct VoiceOrder {
    const char* name;
    QString Fixtures::*wav;
    double Fixtures::*firstSeconds;
};

// Stands in the same namespace as VoiceOrder, as GoogleTest finds it through the argument's type.
void PrintTo(const VoiceOrder& order, std::ostream* os)
{
    *os << order.name;
}

class TwoVoices : public ::testing::TestWithParam<VoiceOrder> {};

TEST_P(TwoVoices, TwoClustersSplitAtTheJoint)
{
    const Fixtures& f = fixtures();
    // The member pointer from the parameter picks the recording; the same parameter later supplies
    // the length of its first voice.
    const Outcome result = run(twoClusters(f.*GetParam().wav));
    ASSERT_EQ(result.exitStatus, QProcess::NormalExit);
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();

    const std::vector<Span> found = spans(result.out);
    ASSERT_FALSE(found.empty());
    // Collects the different speaker numbers. Which number a voice gets does not matter, only that
    // there are exactly two.
    std::set<int> speakers;
    for (size_t i = 0; i < found.size(); ++i) {
        speakers.insert(found[i].speaker);
        EXPECT_LT(found[i].start, found[i].end);
        // Comparing neighbours is enough to show that the whole list is sorted; equal starts are
        // allowed.
        if (i > 0) {
            EXPECT_LE(found[i - 1].start, found[i].start) << "not sorted by start";
        }
    }
    EXPECT_EQ(speakers.size(), 2U) << result.out.toStdString();

    // The first voice's speaker holds the start, the other one the end, and the
    // first span of the other speaker begins within a second of the joint.
    const double joint = f.*GetParam().firstSeconds;
    EXPECT_LT(found.front().start, 1.0);
    EXPECT_NE(found.front().speaker, found.back().speaker);
    // Start of the first span with a speaker other than the opening one, which is where the
    // program heard the change.
    std::optional<double> change;
    for (const Span& span : found) {
        if (span.speaker != found.front().speaker) {
            change = span.start;
            break;
        }
    }
    // ASSERT, because reading an empty optional on the next line would be undefined behaviour.
    ASSERT_TRUE(change.has_value());
    EXPECT_NEAR(*change, joint, 1.0) << result.out.toStdString();
    // Counting 22.05 kHz samples at 16 kHz would stretch the times by 22050 / 16000, about 1.38,
    // so a 10-second recording would seem to end near 13.8 seconds.
    EXPECT_NEAR(found.back().end, f.englishSeconds + f.germanSeconds, 1.0) << "times not at the library's rate";

    // Progress lines in the C locale's form, the last one complete.
    EXPECT_TRUE(result.err.contains("progress ")) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains("progress 100.00%\n")) << result.err.toStdString();
    EXPECT_FALSE(result.err.contains("progress 100,00%"));
}

// The last argument names the tests after the parameter instead of its index. GoogleTest accepts
// only letters, digits and underscores there, so the names in VoiceOrder must have no blanks.
INSTANTIATE_TEST_SUITE_P(
    SherpaDiarize, TwoVoices,
    ::testing::Values(VoiceOrder{"EnglishThenGerman", &Fixtures::englishThenGerman, &Fixtures::englishSeconds},
                      VoiceOrder{"GermanThenEnglish", &Fixtures::germanThenEnglish, &Fixtures::germanSeconds}),
    [](const auto& param) { return std::string(param.param.name); });

// With a threshold the number of speakers follows from the clustering, so only the end of the last
// span is checked, not how many speakers there are.
TEST(SherpaDiarize, ThresholdClusteringRunsToTheEnd)
{
    const Fixtures& f = fixtures();
    const Outcome result
        = run(arguments(QStringLiteral("--clustering.cluster-threshold=0.9"), f.segmentation, f.englishThenGerman));
    ASSERT_EQ(result.exitStatus, QProcess::NormalExit);
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    const std::vector<Span> found = spans(result.out);
    ASSERT_FALSE(found.empty());
    EXPECT_NEAR(found.back().end, f.englishSeconds + f.germanSeconds, 1.0);
}

TEST(SherpaDiarize, AudioWithoutSpeechGivesNoResultLines)
{
    const Fixtures& f = fixtures();
    // One file has samples without speech, the other has no samples at all; both must count as
    // success with empty output.
    for (const QString& wav : {f.silence, f.empty}) {
        SCOPED_TRACE(wav.toStdString());
        const Outcome result = run(twoClusters(wav));
        EXPECT_EQ(result.exitStatus, QProcess::NormalExit);
        EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
        EXPECT_TRUE(result.out.isEmpty()) << result.out.toStdString();
    }
}

TEST(SherpaDiarize, ModelsThatDoNotLoadFail)
{
    const Fixtures& f = fixtures();
    struct Case {
        const char* name;
        QStringList args;
    };
    const QString missing = f.folder + QStringLiteral("/missing.onnx");
    // The last case passes an ONNX model as the audio file, so the path exists but its content is
    // no WAV.
    const std::vector<Case> cases = {
        {"bad metadata",
         arguments(QStringLiteral("--clustering.num-clusters=2"), f.badSegmentation, f.englishThenGerman)},
        {"missing segmentation model",
         arguments(QStringLiteral("--clustering.num-clusters=2"), missing, f.englishThenGerman)},
        {"missing WAV", twoClusters(f.folder + QStringLiteral("/missing.wav"))},
        {"WAV that is no WAV", twoClusters(f.segmentation)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome result = run(c.args);
        // Leaves open how the program fails, by a signal or by a status other than 0; what matters
        // is that the caller cannot take it for success.
        EXPECT_TRUE(result.exitStatus == QProcess::CrashExit || result.exitCode != 0);
        EXPECT_TRUE(spans(result.out).empty());
    }
}

TEST(SherpaDiarize, WrongCommandLinesFailWithAReason)
{
    const Fixtures& f = fixtures();
    const QStringList good = twoClusters(f.englishThenGerman);
    // Works on a copy of the good command line, so each case differs from it in one place and the
    // count stays at ten.
    auto replaced = [&](int index, const QString& argument) {
        QStringList args = good;
        args[index] = argument;
        return args;
    };
    struct Case {
        const char* name;
        QStringList args;
    };
    // Keeping ten arguments makes sure that the intended check fails and not the one on their
    // number. "option twice" puts the embedding provider over the segmentation provider, and "both
    // clustering options" adds the threshold at 4 while the cluster count stays at 0.
    const std::vector<Case> cases = {
        {"no arguments", {}},
        {"nine arguments", good.mid(0, 9)},
        {"eleven arguments", good + QStringList{f.englishThenGerman}},
        {"unknown option", replaced(3, QStringLiteral("--embedding.flavour=cpu"))},
        {"option twice", replaced(4, good[3])},
        {"both clustering options", replaced(4, QStringLiteral("--clustering.cluster-threshold=0.9"))},
        {"no clustering option", replaced(0, QStringLiteral("--speakers=2"))},
        {"not an option", replaced(8, QStringLiteral("min-duration-off"))},
        {"GPU provider", replaced(3, QStringLiteral("--embedding.provider=cuda"))},
        {"no threads", replaced(5, QStringLiteral("--embedding.num-threads=0"))},
        {"zero clusters", replaced(0, QStringLiteral("--clustering.num-clusters=0"))},
        {"threshold with a decimal comma",
         arguments(QStringLiteral("--clustering.cluster-threshold=0,9"), f.segmentation, f.englishThenGerman)},
        {"threshold not a number",
         arguments(QStringLiteral("--clustering.cluster-threshold=abc"), f.segmentation, f.englishThenGerman)},
        {"duration not a number", replaced(7, QStringLiteral("--min-duration-on=0.3s"))},
        {"empty model path", replaced(1, QStringLiteral("--segmentation.pyannote-model="))},
        {"WAV missing, an option last", replaced(9, QStringLiteral("--verbose=1"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome result = run(c.args);
        EXPECT_EQ(result.exitStatus, QProcess::NormalExit);
        // Wrong usage has a status of its own, distinct from the 1 for a library that does not
        // match.
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_TRUE(result.out.isEmpty());
        EXPECT_TRUE(lastLine(result.err).startsWith("sherpa-diarize: ")) << result.err.toStdString();
        // Exactly one line break means that the reason is the whole of standard error, with no
        // progress or library text around it.
        EXPECT_EQ(result.err.count('\n'), 1) << result.err.toStdString();
    }
}

TEST(SherpaDiarize, RefusesALibraryOfAnotherVersion)
{
    QProcess process;
    // Starts from the test's own environment and changes one variable for the child only. The
    // dynamic loader reads it when the program starts, so it must be set before start().
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_LIBRARY_PATH"), QStringLiteral(PARLENTA_FAKE_SHERPA_DIR));
    process.setProcessEnvironment(environment);
    process.start(kProgram, twoClusters(fixtures().englishThenGerman));
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
    // The full text is compared, including the expected version, so this line has to change
    // together with the version the program expects.
    EXPECT_EQ(process.readAllStandardError(),
              "sherpa-diarize: sherpa-onnx library version 1.12.0 does not match the expected 2.0.3\n");
}

// A parent may hand the termination signal down ignored; the program still ends
// on it instead of running to the end.
TEST(SherpaDiarize, EndsOnTheTerminationSignalEvenWhenInheritedIgnored)
{
    const Fixtures& f = fixtures();
    QProcess process;
    // An ignored signal stays ignored across exec, which is how the shell hands the state down.
    // exec also replaces the shell, so terminate() reaches the program itself. "$0" is the
    // program's path and "$@" the rest, quoted so that blanks survive.
    process.setProgram(QStringLiteral("/bin/sh"));
    process.setArguments(QStringList{QStringLiteral("-c"), QStringLiteral("trap '' TERM; exec \"$0\" \"$@\""), kProgram}
                         + twoClusters(f.longSpeech));
    // waitForReadyRead() watches only the current read channel, and progress arrives on standard
    // error.
    process.setReadChannel(QProcess::StandardError);
    process.start();
    ASSERT_TRUE(process.waitForStarted());
    QByteArray err;
    // Waits until the work is under way, so the signal does not hit the start-up. Text is gathered
    // in err, so a word split between two reads is still found, and the check of the state ends
    // the loop if the program stops early.
    while (!err.contains("progress ") && process.state() == QProcess::Running) {
        process.waitForReadyRead(100);
        err += process.readAllStandardError();
    }
    ASSERT_TRUE(err.contains("progress ")) << err.toStdString();
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(60000));
    // Qt reports death by a signal as a crash exit; a normal end would mean that the signal was
    // ignored or turned into an ordinary exit.
    EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
}

} // namespace
