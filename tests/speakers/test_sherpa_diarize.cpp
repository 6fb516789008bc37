// The real sherpa-diarize program on the synthetic models of
// tools/make-diarization-test-models and on speech made with espeak-ng and sox;
// and the same program on the scripted stand-in library
// (tests/support/sherpa/scriptedsherpa.cpp), which shows exactly what the
// program reads from a WAV file, what it writes and which status each failure
// of the library gives.

#include "voices.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <utility>

namespace {

// The build passes both macros as string literals, so the tests run the program and read the
// models of the build they belong to, whatever the current directory or PATH.
const QString kProgram = QStringLiteral(PARLENTA_SHERPA_DIARIZE);
const QString kModels = QStringLiteral(PARLENTA_DIARIZATION_TEST_MODELS);

// What a finished process left behind. The exit code has a meaning only when exitStatus is
// NormalExit, so a test checks exitStatus too wherever a crash could be mistaken for a status.
struct Outcome {
    QProcess::ExitStatus exitStatus = QProcess::NormalExit;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// One result line, times in seconds. The speaker stays -1 when a line could not be parsed, so such
// a line counts as one more speaker in a test that collects the numbers.
struct Span {
    double start = 0;
    double end = 0;
    int speaker = -1;
};

// soxi -D prints the length in seconds as a bare decimal number followed by a newline, which has
// to go before the conversion. Text that is no number gives 0.
double durationSeconds(const QString& wav)
{
    return runTool(QStringLiteral("soxi"), {QStringLiteral("-D"), wav}).trimmed().toDouble();
}

// The fixtures, made once per test process in one temporary folder whose name
// holds a blank and an "=", so every path argument carries both.
struct Fixtures {
    // The default initialiser makes the folder before the constructor body writes into it. The
    // destructor of QTemporaryDir removes it with its contents, so the Fixtures object has to
    // outlive each run that uses one of its paths.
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
        // With this folder an option reads like "--embedding.model=/tmp/.../a b=c/embedding.onnx".
        // Splitting it at the last "=" instead of the first would give a wrong path, and so would
        // splitting the command line at blanks.
        folder = dir.path() + QStringLiteral("/a b=c");
        QDir().mkpath(folder);
        for (const char* name : {"segmentation.onnx", "embedding.onnx", "bad-segmentation.onnx"}) {
            QFile::copy(kModels + QLatin1Char('/') + QLatin1String(name),
                        folder + QLatin1Char('/') + QLatin1String(name));
        }
        segmentation = folder + QStringLiteral("/segmentation.onnx");
        embedding = folder + QStringLiteral("/embedding.onnx");
        badSegmentation = folder + QStringLiteral("/bad-segmentation.onnx");

        const auto [english, german] = writeTwoVoices(folder);
        // The lengths are measured, not written down as constants, because they depend on how the
        // speech was synthesised. The tests derive the joint and the total length from them.
        englishSeconds = durationSeconds(english);
        germanSeconds = durationSeconds(german);
        englishThenGerman = folder + QStringLiteral("/english then german.wav");
        germanThenEnglish = folder + QStringLiteral("/german then english.wav");
        longSpeech = folder + QStringLiteral("/long.wav");
        // Given several input files, sox joins them in order and writes to the last name. The
        // change of voice in englishThenGerman is therefore at englishSeconds, and in
        // germanThenEnglish at germanSeconds.
        runTool(QStringLiteral("sox"), {english, german, englishThenGerman});
        runTool(QStringLiteral("sox"), {german, english, germanThenEnglish});
        // "repeat 15" adds fifteen copies to the original, so the file is sixteen times as long.
        // That keeps the program busy long enough for a signal to reach it in the middle of its
        // run.
        runTool(QStringLiteral("sox"), {englishThenGerman, longSpeech, QStringLiteral("repeat"), QStringLiteral("15")});
        silence = folder + QStringLiteral("/silence.wav");
        empty = folder + QStringLiteral("/empty.wav");
        // The null input -n yields endless silence, which trim cuts to the given length: "trim 0
        // 5" keeps five seconds, "trim 0 0" leaves a WAV with a header and no samples. The format
        // options stand after -n and so describe the output file.
        for (const auto& [path, seconds] : {std::pair{silence, "5"}, std::pair{empty, "0"}}) {
            runTool(QStringLiteral("sox"),
                    {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("16000"), QStringLiteral("-c"),
                     QStringLiteral("1"), QStringLiteral("-b"), QStringLiteral("16"), path, QStringLiteral("trim"),
                     QStringLiteral("0"), QLatin1String(seconds)});
        }
    }
};

const Fixtures& fixtures()
{
    // Made on the first call and kept until the process ends, when the temporary folder is
    // removed. The tests on the scripted library do not call this, so they run without any speech
    // being synthesised.
    static const std::unique_ptr<Fixtures> made = std::make_unique<Fixtures>();
    return *made;
}

// The complete command line of ten arguments, in an order the tests rely on: they replace single
// entries by index. 0 is the clustering option, 1 the segmentation model, 2 the embedding model, 3
// and 4 the providers, 5 and 6 the thread counts, 7 and 8 the minimum durations, 9 the WAV. Moving
// an entry here means changing those indexes too.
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

// Runs the program to its end and collects both output channels. The arguments go to the process
// as a list with no shell between, so blanks and "=" arrive unchanged. While it waits, QProcess
// keeps reading both pipes, so a program that writes much does not block on a full one.
Outcome run(const QStringList& args,
            const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(kProgram, args);
    Outcome result;
    if (!process.waitForFinished(120000)) {
        // A non-fatal failure, because the fatal ASSERT macros return without a value and cannot
        // be used in a function that returns an Outcome. After kill() the second wait collects the
        // process, so that the reads below see a finished one.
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

// Every standard-output line must be a result line, times in seconds with
// three decimals ("0.318 -- 6.865 speaker_00"); a line of another form fails
// the test.
std::vector<Span> spans(const QByteArray& out)
{
    // The pattern asks for a decimal point and exactly three decimals, so "0,318" or "0.32" fails.
    // The speaker needs two digits or more: "speaker_00" and "speaker_123" match, "speaker_5" does
    // not.
    static const QRegularExpression form(QStringLiteral("^(\\d+\\.\\d{3}) -- (\\d+\\.\\d{3}) speaker_(\\d{2,})$"));
    std::vector<Span> result;
    for (const QByteArray& line : out.split('\n')) {
        // split() leaves an empty piece after the final newline, and a single empty piece for
        // empty output, so a program that printed nothing gives an empty vector.
        if (line.isEmpty()) {
            continue;
        }
        const QRegularExpressionMatch match = form.match(QString::fromUtf8(line));
        EXPECT_TRUE(match.hasMatch()) << "not a result line: " << line.toStdString();
        Span span;
        if (match.hasMatch()) {
            span.start = match.captured(1).toDouble();
            span.end = match.captured(2).toDouble();
            span.speaker = match.captured(3).toInt();
        }
        // A line that did not match is still added, with the default values. The failure is
        // already recorded above, and the number of spans keeps agreeing with the number of lines.
        result.push_back(span);
    }
    return result;
}

// Used where the library may print messages of its own before the program's reason: only the last
// line is judged then. Trimming first matters, because the text ends in a newline and the last
// piece would otherwise be empty.
QByteArray lastLine(const QByteArray& text)
{
    const QList<QByteArray> lines = text.trimmed().split('\n');
    return lines.isEmpty() ? QByteArray() : lines.last();
}

// Holds member pointers instead of paths and seconds, because the parameters are created when the
// tests are registered. Naming a fixture this way does not build the fixtures; the test body
// resolves the pointers against fixtures() when it runs.
struct VoiceOrder {
    const char* name;
    QString Fixtures::*wav;
    double Fixtures::*firstSeconds;
};

// GoogleTest finds this function through the namespace of its argument and uses it to print the
// parameter. Without it a failure would show the raw bytes of the struct.
void PrintTo(const VoiceOrder& order, std::ostream* os)
{
    *os << order.name;
}

class TwoVoices : public ::testing::TestWithParam<VoiceOrder> {};

TEST_P(TwoVoices, TwoClustersSplitAtTheJoint)
{
    const Fixtures& f = fixtures();
    // The member access binds tighter than ".*", so this reads as f.*(GetParam().wav): the path in
    // f that the parameter points to.
    const Outcome result = run(twoClusters(f.*GetParam().wav));
    ASSERT_EQ(result.exitStatus, QProcess::NormalExit);
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();

    const std::vector<Span> found = spans(result.out);
    ASSERT_FALSE(found.empty());
    std::set<int> speakers;
    for (size_t i = 0; i < found.size(); ++i) {
        speakers.insert(found[i].speaker);
        EXPECT_LT(found[i].start, found[i].end);
        if (i > 0) {
            // Equal starts are accepted and overlaps are not checked, as two voices may speak at
            // once; only the order of the starts is fixed.
            EXPECT_LE(found[i - 1].start, found[i].start) << "not sorted by start";
        }
    }
    // The command line asks for two clusters and the recording holds two voices, so neither one
    // speaker nor a third may come out.
    EXPECT_EQ(speakers.size(), 2U) << result.out.toStdString();

    // The first voice's speaker holds the start, the other one the end, and the
    // first span of the other speaker begins within a second of the joint.
    const double joint = f.*GetParam().firstSeconds;
    EXPECT_LT(found.front().start, 1.0);
    EXPECT_NE(found.front().speaker, found.back().speaker);
    // Stays empty when a single speaker was found. The ASSERT below then ends the test before the
    // value is read.
    std::optional<double> change;
    for (const Span& span : found) {
        if (span.speaker != found.front().speaker) {
            change = span.start;
            break;
        }
    }
    ASSERT_TRUE(change.has_value());
    EXPECT_NEAR(*change, joint, 1.0) << result.out.toStdString();
    // The input has 22.05 kHz. If its samples were counted as 16 kHz ones, a recording of 13 s
    // would seem to end at about 17.9 s, far outside the tolerance of one second.
    EXPECT_NEAR(found.back().end, f.englishSeconds + f.germanSeconds, 1.0) << "times not at the library's rate";

    // Progress lines in the C locale's form, the last one complete.
    EXPECT_TRUE(result.err.contains("progress ")) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains("progress 100.00%\n")) << result.err.toStdString();
    EXPECT_FALSE(result.err.contains("progress 100,00%"));
}

// The last argument turns each parameter's name into the end of the test name, as in
// SherpaDiarize/TwoVoices.TwoClustersSplitAtTheJoint/EnglishThenGerman. GoogleTest needs these
// names to be unique and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(
    SherpaDiarize, TwoVoices,
    ::testing::Values(VoiceOrder{"EnglishThenGerman", &Fixtures::englishThenGerman, &Fixtures::englishSeconds},
                      VoiceOrder{"GermanThenEnglish", &Fixtures::germanThenEnglish, &Fixtures::germanSeconds}),
    [](const auto& param) { return std::string(param.param.name); });

// With a threshold the number of speakers follows from the audio, so this test makes no claim
// about it. It checks that the lines are well formed and that the last span reaches the end of the
// recording.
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

// Both files count as a success: status 0 with empty output. A caller therefore has to tell
// "nobody spoke" from a failure by the status, not by the lack of lines.
TEST(SherpaDiarize, AudioWithoutSpeechGivesNoResultLines)
{
    const Fixtures& f = fixtures();
    for (const QString& wav : {f.silence, f.empty}) {
        SCOPED_TRACE(wav.toStdString());
        const Outcome result = run(twoClusters(wav));
        EXPECT_EQ(result.exitStatus, QProcess::NormalExit);
        EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
        EXPECT_TRUE(result.out.isEmpty()) << result.out.toStdString();
    }
}

// A model the library cannot load gives its own status (3 segmentation, 4
// embedding), also when the library ends the process itself (wrong metadata)
// or crashes on it; an input the program cannot read gives 1.
TEST(SherpaDiarize, ModelsThatDoNotLoadGiveTheirStatus)
{
    const Fixtures& f = fixtures();
    struct Case {
        const char* name;
        QStringList args;
        int status;
    };
    // No file of this name is ever created; the path serves both the segmentation and the
    // embedding case.
    const QString missing = f.folder + QStringLiteral("/missing.onnx");
    const QString garbage = f.folder + QStringLiteral("/garbage.onnx");
    {
        // The inner block closes the file and so writes out its buffer before any run opens it.
        QFile file(garbage);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, '\x5a'));
    }
    // Entry 2 of the list from arguments() is the embedding model. The segmentation model stays
    // the good one, so the program gets as far as the embedding model and status 4 cannot come
    // from the other.
    auto withEmbedding = [&](const QString& embedding) {
        QStringList args = twoClusters(f.englishThenGerman);
        args[2] = QStringLiteral("--embedding.model=") + embedding;
        return args;
    };
    // In the three segmentation cases the embedding model is good, and in the three embedding
    // cases the segmentation model is, so each status points to one cause. The last case hands
    // over a model file as the WAV: it exists and can be read, but has no RIFF header.
    const std::vector<Case> cases = {
        {"segmentation model without its metadata (the library ends the process)",
         arguments(QStringLiteral("--clustering.num-clusters=2"), f.badSegmentation, f.englishThenGerman), 3},
        {"missing segmentation model",
         arguments(QStringLiteral("--clustering.num-clusters=2"), missing, f.englishThenGerman), 3},
        {"segmentation model that is no ONNX file",
         arguments(QStringLiteral("--clustering.num-clusters=2"), garbage, f.englishThenGerman), 3},
        {"embedding model of another kind (the library crashes on it)", withEmbedding(f.segmentation), 4},
        {"missing embedding model", withEmbedding(missing), 4},
        {"embedding model that is no ONNX file", withEmbedding(garbage), 4},
        {"missing WAV", twoClusters(f.folder + QStringLiteral("/missing.wav")), 1},
        {"WAV that is no WAV", twoClusters(f.segmentation), 1},
    };
    // The checks in the loop are non-fatal, so one failing case does not hide those after it; the
    // trace adds the case's name to each message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome result = run(c.args);
        // This holds for the cases where the library ends the process or crashes as well: the
        // program itself must still end normally, with its own status and its own last line on
        // standard error.
        EXPECT_EQ(result.exitStatus, QProcess::NormalExit);
        EXPECT_EQ(result.exitCode, c.status) << result.err.toStdString();
        EXPECT_TRUE(result.out.isEmpty());
        EXPECT_TRUE(lastLine(result.err).startsWith("sherpa-diarize: ")) << result.err.toStdString();
    }
}

TEST(SherpaDiarize, WrongCommandLinesFailWithAReason)
{
    const Fixtures& f = fixtures();
    // Known to be accepted, as the other tests run it. Each case below departs from it in one
    // place, so a refusal comes from that place.
    const QStringList good = twoClusters(f.englishThenGerman);
    // Works on a copy: QStringList shares its data until it is written to, so the assignment
    // leaves "good" unchanged for the next case.
    auto replaced = [&](int index, const QString& argument) {
        QStringList args = good;
        args[index] = argument;
        return args;
    };
    struct Case {
        const char* name;
        QStringList args;
    };
    // The replaced entries keep the count at ten, so a check of the count alone would let them
    // through. "option twice" puts the embedding provider at index 4 as well, which also drops the
    // segmentation provider. "WAV missing" has an option in place 9, where the path belongs. The
    // comma and "0.3s" cases require that a number is read in the C locale's form and to its last
    // character.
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
        // Status 2 is kept for the command line; 1 stands for an input or a run that failed, 3 and
        // 4 for the models.
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_TRUE(result.out.isEmpty());
        EXPECT_TRUE(lastLine(result.err).startsWith("sherpa-diarize: ")) << result.err.toStdString();
        // Exactly one line, and not merely a correct last one: nothing else may be printed for a
        // wrong command line.
        EXPECT_EQ(result.err.count('\n'), 1) << result.err.toStdString();
    }
}

TEST(SherpaDiarize, RefusesALibraryOfAnotherVersion)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The dynamic loader searches LD_LIBRARY_PATH before a program's RUNPATH, so the library in
    // this folder is loaded instead of the real one. A program linked with the older RPATH would
    // be searched in the other order and would still find the real library.
    environment.insert(QStringLiteral("LD_LIBRARY_PATH"), QStringLiteral(PARLENTA_FAKE_SHERPA_DIR));
    process.setProcessEnvironment(environment);
    process.start(kProgram, twoClusters(fixtures().englishThenGerman));
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
    // The whole of standard error is compared, so the version has to be checked before anything
    // else is reported. The expected number changes whenever the program is built against another
    // version of the library.
    EXPECT_EQ(process.readAllStandardError(),
              "sherpa-diarize: sherpa-onnx library version 1.12.0 does not match the expected 2.0.3\n");
}

// A parent may hand the termination signal down ignored; the program still ends
// on it instead of running to the end.
TEST(SherpaDiarize, EndsOnTheTerminationSignalEvenWhenInheritedIgnored)
{
    const Fixtures& f = fixtures();
    QProcess process;
    process.setProgram(QStringLiteral("/bin/sh"));
    // An empty trap makes the shell ignore TERM, and an ignored signal stays ignored across exec.
    // After "-c script" the next argument becomes $0, here the program, and the rest become $@.
    // Because of exec the program keeps the shell's process number, so terminate() reaches it
    // directly.
    process.setArguments(QStringList{QStringLiteral("-c"), QStringLiteral("trap '' TERM; exec \"$0\" \"$@\""), kProgram}
                         + twoClusters(f.longSpeech));
    // waitForReadyRead() watches the current read channel. By default that is standard output,
    // which stays silent during the run, while the progress lines come on standard error.
    process.setReadChannel(QProcess::StandardError);
    process.start();
    ASSERT_TRUE(process.waitForStarted());
    QByteArray err;
    // The signal is sent once the first progress line shows that the run is under way. If the
    // process ends earlier the loop stops too, and the ASSERT below reports what it wrote.
    while (!err.contains("progress ") && process.state() == QProcess::Running) {
        process.waitForReadyRead(100);
        err += process.readAllStandardError();
    }
    ASSERT_TRUE(err.contains("progress ")) << err.toStdString();
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(60000));
    // QProcess reports death by a signal as CrashExit. A program that caught the signal and left
    // with a status of its own would give NormalExit and fail here.
    EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
}

// --- On the scripted stand-in library ---------------------------------------

QByteArray le16(int value)
{
    QByteArray bytes(2, '\0');
    qToLittleEndian(quint16(value), bytes.data());
    return bytes;
}

QByteArray le32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// One RIFF chunk; its size field says `declared` when given, else the body's
// size; an odd body gets its pad byte.
QByteArray chunk(const char* id, const QByteArray& body, std::optional<quint32> declared = std::nullopt)
{
    QByteArray bytes = QByteArray(id, 4) + le32(declared.value_or(quint32(body.size()))) + body;
    if (body.size() % 2 != 0 && !declared)
        bytes += '\0';
    return bytes;
}

// The tests fill this struct by position, as in {1, 1, 8000, 16, -1}, so the order of the fields
// must stay. Tag 1 is PCM, 3 floating point and 0xFFFE the extensible form.
struct Fmt {
    int tag = 1;
    int channels = 1;
    quint32 rate = 16000;
    int bits = 16;
    int blockAlign = -1; // -1: channels * bits / 8
};

QByteArray fmtBody(const Fmt& f)
{
    // For 16-bit stereo this gives 2 * 16 / 8 = 4 bytes a frame and, at 16000 Hz, 64000 bytes a
    // second. Any explicit value from 0 up is written as it is, even when it contradicts the other
    // fields.
    const int align = f.blockAlign >= 0 ? f.blockAlign : f.channels * f.bits / 8;
    return le16(f.tag) + le16(f.channels) + le32(f.rate) + le32(f.rate * quint32(align)) + le16(align)
        + le16(f.bits);
}

// The extensible form with the given sub-format tag (1 is PCM).
QByteArray extensibleBody(int channels, int subFormat)
{
    Fmt f;
    f.tag = 0xFFFE;
    f.channels = channels;
    // 40 bytes in all: the 16 common ones, the size of the extension (22), the valid bits per
    // sample, the channel mask (front centre for one channel, front left and right for two) and
    // the 16-byte sub-format. The sub-format is the two-byte tag followed by 14 bytes that are the
    // same for every such tag.
    return fmtBody(f) + le16(22) + le16(16) + le32(channels == 1 ? 0x4 : 0x3) + le16(subFormat)
        + QByteArray::fromHex("000000001000800000aa00389b71");
}

// For stereo the samples are given interleaved, left and right in turn.
QByteArray pcm(std::initializer_list<int> samples)
{
    QByteArray bytes;
    for (int sample : samples)
        bytes += le16(sample);
    return bytes;
}

// The RIFF size counts the four bytes of "WAVE" and the chunks, but not the tag and the size field
// itself. A format chunk of 24 bytes and a data chunk of 16 give 4 + 24 + 16 = 44.
QByteArray riff(const QByteArray& chunks, std::optional<quint32> declared = std::nullopt)
{
    return QByteArrayLiteral("RIFF") + le32(declared.value_or(quint32(4 + chunks.size()))) + "WAVE" + chunks;
}

// The format changes the header alone: the samples are passed on as they are, also when the header
// claims another width or number of channels.
QByteArray wave(const QByteArray& samples, const Fmt& format = {})
{
    return riff(chunk("fmt ", fmtBody(format)) + chunk("data", samples));
}

// A 16-bit value divided by 32768 fits a float exactly, with 16384 giving 0.5 and -32768 giving
// -1. That is why the tests can compare the samples for equality without a tolerance.
QList<float> floats(std::initializer_list<int> samples)
{
    QList<float> values;
    for (int sample : samples)
        values.append(float(sample) / 32768.0F);
    return values;
}

// GoogleTest makes a new object for each test, so each test has its own folder. Within a test the
// runs share input.wav and samples.f32 and have to follow one another.
class ScriptedLibrary : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    QString path(const QString& name) const { return dir_.filePath(name); }

    QString writeWav(const QByteArray& bytes)
    {
        const QString wav = path(QStringLiteral("input.wav"));
        QFile file(wav);
        // Truncating matters because the cases of one test write the same file in turn: the end of
        // a longer earlier WAV must not remain behind a shorter one. The file is closed when the
        // function returns, before the program opens it.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        EXPECT_EQ(file.write(bytes), bytes.size());
        return wav;
    }

    // sherpa-diarize on the stand-in library, playing `fault` (none when empty).
    Outcome run(const QString& wav, const QString& fault = {})
    {
        // Removed before each run, so that a samples file found afterwards comes from this run.
        // Otherwise a case in which the library is not reached would show the samples of the case
        // before it.
        QFile::remove(samplesFile());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LD_LIBRARY_PATH"), QStringLiteral(PARLENTA_SCRIPTED_SHERPA_DIR));
        environment.insert(QStringLiteral("PARLENTA_SCRIPTED_SHERPA"), fault);
        environment.insert(QStringLiteral("PARLENTA_SCRIPTED_SHERPA_SAMPLES"), samplesFile());
        // The "::" is needed because this method hides the free function of the same name. The two
        // model names are plain relative ones that this class creates no files for; they return
        // word for word in the expected error messages.
        return ::run({QStringLiteral("--clustering.num-clusters=2"),
                      QStringLiteral("--segmentation.pyannote-model=seg.onnx"),
                      QStringLiteral("--embedding.model=emb.onnx"), QStringLiteral("--embedding.provider=cpu"),
                      QStringLiteral("--segmentation.provider=cpu"), QStringLiteral("--embedding.num-threads=2"),
                      QStringLiteral("--segmentation.num-threads=2"), QStringLiteral("--min-duration-on=0.3"),
                      QStringLiteral("--min-duration-off=0.5"), wav},
                     environment);
    }

    // The samples the library was handed; none when it was never run.
    std::optional<QList<float>> handedSamples() const
    {
        QFile file(samplesFile());
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        const QByteArray bytes = file.readAll();
        QList<float> values(bytes.size() / qsizetype(sizeof(float)));
        std::memcpy(values.data(), bytes.constData(), size_t(values.size()) * sizeof(float));
        return values;
    }

private:
    QString samplesFile() const { return path(QStringLiteral("samples.f32")); }
    QTemporaryDir dir_;
};

// The result lines carry the library's times with three decimals and the
// speaker with two digits at least; the progress lines two decimals.
TEST_F(ScriptedLibrary, WritesFractionalTimesAndProgress)
{
    const Outcome result = run(writeWav(wave(pcm({0, 100, 200, 300}))));
    ASSERT_EQ(result.exitStatus, QProcess::NormalExit);
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    // Speaker numbers need not follow one another, and 2 is padded to "02" while 11 stays as it
    // is. Trailing zeros are kept, as in "7.250", so the columns have a fixed number of decimals.
    EXPECT_EQ(result.out.toStdString(), "0.318 -- 6.865 speaker_00\n"
                                        "7.250 -- 9.500 speaker_02\n"
                                        "10.000 -- 12.125 speaker_11\n");
    // A third and two thirds show that the percentage is rounded, not cut: 66.666... becomes
    // 66.67. Each step is a line of its own.
    EXPECT_EQ(result.err.toStdString(), "progress 33.33%\nprogress 66.67%\nprogress 100.00%\n");
}

// WAV files the program reads, and exactly what it hands the library (16 kHz
// mono floats): chunks are walked, sizes cut to what the file holds and to
// whole frames, two channels averaged, other rates resampled.
TEST_F(ScriptedLibrary, ReadsTheAudioOfEveryWellFormedWav)
{
    Fmt stereo;
    stereo.channels = 2;
    Fmt pcmFmt18;
    struct Case {
        const char* name;
        QByteArray bytes;
        QList<float> samples;
    };
    // The stereo frames (1000, 3000) and (-2, -4) average to 2000 and -3. In the odd case 11 bytes
    // hold two whole frames of four bytes, and the last three bytes are dropped, which leaves 15
    // and 35. From 8 kHz each gap gets its midpoint, so 0, 1000, 2000 become five samples and not
    // six: nothing follows the last one to interpolate towards.
    const std::vector<Case> cases = {
        {"mono 16 kHz", wave(pcm({0, 16384, -32768, 32767})), floats({0, 16384, -32768, 32767})},
        {"other chunks around the format, an odd one padded",
         riff(chunk("LIST", "abc") + chunk("fmt ", fmtBody({})) + chunk("fact", le32(3))
              + chunk("data", pcm({1, 2, 3})) + chunk("junk", "xy")),
         floats({1, 2, 3})},
        {"data size 0xFFFFFFF0: cut to the file", riff(chunk("fmt ", fmtBody({})) + chunk("data", pcm({5, 6, 7}), 0xFFFFFFF0)),
         floats({5, 6, 7})},
        {"RIFF size larger than the file", riff(chunk("fmt ", fmtBody({})) + chunk("data", pcm({8})), 0xFFFFFFFF),
         floats({8})},
        {"stereo averaged", wave(pcm({1000, 3000, -2, -4}), stereo), floats({2000, -3})},
        {"stereo with an odd data size: whole frames only",
         riff(chunk("fmt ", fmtBody(stereo)) + chunk("data", pcm({10, 20, 30, 40}) + "\x01\x02\x03", 11)),
         floats({15, 35})},
        {"extensible PCM", riff(chunk("fmt ", extensibleBody(1, 1)) + chunk("data", pcm({9, -9}))), floats({9, -9})},
        {"format chunk of 18 bytes", riff(chunk("fmt ", fmtBody({}) + le16(0)) + chunk("data", pcm({4}))),
         floats({4})},
        {"8 kHz resampled to 16 kHz", wave(pcm({0, 1000, 2000}), {1, 1, 8000, 16, -1}),
         floats({0, 500, 1000, 1500, 2000})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome result = run(writeWav(c.bytes));
        EXPECT_EQ(result.exitStatus, QProcess::NormalExit);
        EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
        // Comparing optionals also fails a case in which the library was not run at all, since
        // nullopt differs from any list.
        EXPECT_EQ(handedSamples(), std::optional<QList<float>>(c.samples));
    }

    // 48 kHz: a third of the samples.
    const Outcome high = run(writeWav(wave(pcm({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), {1, 1, 48000, 16, -1})));
    EXPECT_EQ(high.exitCode, 0) << high.err.toStdString();
    ASSERT_TRUE(handedSamples().has_value());
    EXPECT_EQ(handedSamples()->size(), 4);

    // No samples at all: no result, and the library is not asked.
    const Outcome empty = run(writeWav(wave({})));
    EXPECT_EQ(empty.exitCode, 0) << empty.err.toStdString();
    EXPECT_TRUE(empty.out.isEmpty());
    EXPECT_FALSE(handedSamples().has_value());
}

// Every malformed WAV ends the program with status 1 and one line that names
// the fault, before the library sees anything.
TEST_F(ScriptedLibrary, RefusesMalformedWavsWithAReason)
{
    const QByteArray fmt = chunk("fmt ", fmtBody({}));
    const QByteArray data = chunk("data", pcm({1, 2, 3, 4}));
    // The data are six 16-bit samples whatever the format says, so a refusal has to come from the
    // header fields and not from the length of the data.
    auto withFormat = [&](const Fmt& format) { return wave(pcm({1, 2, 3, 4, 5, 6}), format); };
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* reason;
    };
    // Headers with zero bytes are built with QByteArrayLiteral, because a plain C string would end
    // at the first zero. In "extensible of another kind" the tag still says PCM and only the last
    // of the 40 bytes differs, so the whole sub-format has to be compared. "no channels" sets the
    // block size to 2, as the derived one would be 0. 7999 and 48001 Hz lie just outside the
    // accepted range; 8000 and 48000 are read in the test above.
    const std::vector<Case> cases = {
        {"empty file", {}, "shorter than its RIFF header"},
        {"eleven bytes", QByteArrayLiteral("RIFF\x04\0\0\0WAV"), "shorter than its RIFF header"},
        {"big-endian RIFX", QByteArrayLiteral("RIFX") + riff(fmt + data).mid(4), "not a RIFF/WAVE file"},
        {"not WAVE", QByteArrayLiteral("RIFF\x04\0\0\0AVI ") + fmt + data, "not a RIFF/WAVE file"},
        {"no format chunk", riff(chunk("LIST", "ab")), "no fmt chunk"},
        {"data before the format", riff(data + fmt), "data chunk comes before the fmt chunk"},
        {"no data chunk", riff(fmt + chunk("LIST", "ab")), "no data chunk"},
        {"format chunk of 14 bytes", riff(chunk("fmt ", fmtBody({}).left(14)) + data), "fewer than 16"},
        {"format chunk cut by the end of the file", riff(chunk("fmt ", fmtBody({}).left(10), 16)), "runs past the end"},
        {"chunk size 0xFFFFFF00 before the data", riff(chunk("LIST", "ab", 0xFFFFFF00) + fmt + data),
         "runs past the end"},
        {"two format chunks", riff(fmt + fmt + data), "two fmt chunks"},
        {"floating-point samples", withFormat({3, 1, 16000, 32, -1}), "only PCM"},
        {"extensible with floating-point samples", riff(chunk("fmt ", extensibleBody(1, 3)) + data), "only PCM"},
        {"extensible of another kind", riff(chunk("fmt ", extensibleBody(1, 1).left(39) + "\x01") + data),
         "sub-format is not PCM"},
        {"8-bit samples", withFormat({1, 1, 16000, 8, -1}), "16-bit"},
        {"24-bit samples", withFormat({1, 1, 16000, 24, -1}), "16-bit"},
        {"no channels", withFormat({1, 0, 16000, 16, 2}), "one or two channels"},
        {"three channels, odd data size",
         riff(chunk("fmt ", fmtBody({1, 3, 16000, 16, -1})) + chunk("data", pcm({1, 2, 3, 4}) + "\x07", 9)),
         "one or two channels"},
        {"1 Hz", withFormat({1, 1, 1, 16, -1}), "sample rate 1 Hz"},
        {"7999 Hz", withFormat({1, 1, 7999, 16, -1}), "sample rate 7999 Hz"},
        {"48001 Hz", withFormat({1, 1, 48001, 16, -1}), "sample rate 48001 Hz"},
        {"96 kHz", withFormat({1, 2, 96000, 16, -1}), "sample rate 96000 Hz"},
        {"block size that does not fit", withFormat({1, 1, 16000, 16, 3}), "block size 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome result = run(writeWav(c.bytes));
        EXPECT_EQ(result.exitStatus, QProcess::NormalExit);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(result.out.isEmpty());
        EXPECT_EQ(result.err.count('\n'), 1) << result.err.toStdString();
        EXPECT_TRUE(result.err.startsWith("sherpa-diarize: ")) << result.err.toStdString();
        // The reason is matched as a part of the line, so the wording around it may change without
        // touching the table.
        EXPECT_TRUE(result.err.contains(c.reason)) << result.err.toStdString();
        EXPECT_FALSE(handedSamples().has_value());
    }

    // An empty name makes path() give the temporary folder itself, so the second input exists but
    // is a directory and not a file.
    for (const QString& input : {path(QStringLiteral("missing.wav")), path(QString())}) {
        SCOPED_TRACE(input.toStdString());
        const Outcome result = run(input);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(result.err.startsWith("sherpa-diarize: ")) << result.err.toStdString();
    }
}

// How each failure of the library ends the program: a model that does not
// load (a null result, an exception, the library ending the process itself or
// crashing while loading it) gives 3 for the segmentation and 4 for the
// embedding model; a failure of the run gives 1 with the library's message on
// one line; a crash during the run stays a crash.
TEST_F(ScriptedLibrary, TurnsEachLibraryFailureIntoItsStatusAndReason)
{
    struct Case {
        const char* fault;
        int status;
        const char* reason;
    };
    // The messages are compared whole. The model's name in them is the one from the command line,
    // while the text after the colon is the library's own and may name another file. The library
    // ending the process or crashing is reported with the status or signal, which the program can
    // only know if it outlives the loading.
    const std::vector<Case> cases = {
        {"embedding-null", 4, "sherpa-diarize: cannot load the embedding model emb.onnx\n"},
        {"embedding-throw", 4,
         "sherpa-diarize: cannot load the embedding model emb.onnx: Load model from embedding.onnx failed: "
         "Protobuf parsing failed.\n"},
        {"embedding-exit", 4,
         "sherpa-diarize: the sherpa-onnx library ended the program (status 255) while loading the embedding "
         "model emb.onnx\n"},
        {"embedding-crash", 4,
         "sherpa-diarize: the sherpa-onnx library crashed (signal 11) while loading the embedding model "
         "emb.onnx\n"},
        {"segmentation-null", 3, "sherpa-diarize: cannot load the segmentation model seg.onnx\n"},
        {"segmentation-throw", 3,
         "sherpa-diarize: cannot load the segmentation model seg.onnx: Load model from segmentation.onnx failed: "
         "Protobuf parsing failed.\n"},
        {"segmentation-exit", 3,
         "sherpa-diarize: the sherpa-onnx library ended the program (status 255) while loading the segmentation "
         "model seg.onnx\n"},
        {"segmentation-crash", 3,
         "sherpa-diarize: the sherpa-onnx library crashed (signal 11) while loading the segmentation model "
         "seg.onnx\n"},
        {"process-throw", 1, "sherpa-diarize: the sherpa-onnx library failed: Ort failure: shape mismatch\n"},
        {"process-null", 1, "sherpa-diarize: diarization failed\n"},
        {"rate-huge", 1, "sherpa-diarize: the audio is too long for one run\n"},
    };
    // 1.25 s: at the huge rate of the model that is more samples than a run takes.
    const QString wav = writeWav(wave(QByteArray(2 * 20000, '\0')));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // One WAV serves all the cases, as a run reads it and does not change it; only the fault
        // differs.
        const Outcome result = run(wav, QString::fromLatin1(c.fault));
        EXPECT_EQ(result.exitStatus, QProcess::NormalExit);
        EXPECT_EQ(result.exitCode, c.status);
        EXPECT_TRUE(result.out.isEmpty()) << result.out.toStdString();
        EXPECT_EQ(result.err.toStdString(), c.reason);
    }

    // Kept out of the table because the loop expects a normal end, and after a CrashExit the exit
    // code has no defined meaning to compare.
    const Outcome crash = run(wav, QStringLiteral("process-crash"));
    EXPECT_EQ(crash.exitStatus, QProcess::CrashExit);
    EXPECT_TRUE(crash.out.isEmpty());
}

} // namespace
