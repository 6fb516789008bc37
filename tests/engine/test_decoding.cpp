// Decoding with the real FFmpeg libraries and the ffmpeg fallback, with real and
// fake ffmpeg programs.
#include "apppaths.h"
#include "decoder.h"
#include "fulldisk.h"
#include "mediafixtures.h"
#include "processrunner.h"

#include "testfiles.h"
#include "wavfile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>

using namespace MediaFixtures;

namespace {

const QString kPrefix = QStringLiteral("Audio konnte nicht nach 16 kHz konvertiert werden: ");

QString unsupportedText()
{
#ifdef Q_OS_MACOS
    const QString platform = QStringLiteral("macOS");
#else
    const QString platform = QStringLiteral("Linux");
#endif
    return QStringLiteral("Dieses Format kann ") + platform
        + QStringLiteral(" nicht direkt dekodieren (z. B. Opus aus WhatsApp/Telegram). Bitte die Datei vorher in ein "
                         "gängiges Format wie m4a oder mp3 umwandeln.");
}

QString speechMp3()
{
    return make(QStringLiteral("Gespräch ü.mp3"),
                {QStringLiteral("-i"), speechWav(), QStringLiteral("-c:a"), QStringLiteral("libmp3lame"),
                 QStringLiteral("-b:a"), QStringLiteral("64k")});
}

// Some 45 s of 44.1 kHz stereo MP3 at 128 kbit/s (speech on the left, a tone
// on the right): long enough to be decoded in several chunks.
QString longStereoMp3()
{
    return make(QStringLiteral("long-stereo.mp3"),
                {QStringLiteral("-stream_loop"), QStringLiteral("9"), QStringLiteral("-i"), speechWav(),
                 QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                 QStringLiteral("sine=frequency=300:sample_rate=22050:duration=45"), QStringLiteral("-filter_complex"),
                 QStringLiteral("[0:a][1:a]amerge=inputs=2[a]"), QStringLiteral("-map"), QStringLiteral("[a]"),
                 QStringLiteral("-t"), QStringLiteral("45"), QStringLiteral("-ar"), QStringLiteral("44100"),
                 QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), QStringLiteral("-b:a"), QStringLiteral("128k")});
}

QString videoWithoutAudio()
{
    return make(QStringLiteral("silent-video.mp4"),
                {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                 QStringLiteral("color=c=blue:s=64x48:r=10:d=1"), QStringLiteral("-c:v"), QStringLiteral("mpeg4")});
}

// A 16 kHz mono WAV of the speech as the real ffmpeg makes it; fake ffmpegs
// copy it to their output.
QString speech16k()
{
    return make(QStringLiteral("speech-16k.wav"),
                {QStringLiteral("-i"), speechWav(), QStringLiteral("-ac"), QStringLiteral("1"), QStringLiteral("-ar"),
                 QStringLiteral("16000"), QStringLiteral("-c:a"), QStringLiteral("pcm_s16le")});
}

// Waits (up to a minute, never as a measure of speed) until ready() holds.
template <typename Ready> bool waitFor(Ready ready)
{
    for (int i = 0; i < 6000 && !ready(); ++i)
        QTest::qWait(10);
    return ready();
}

QString firstLine(const QString& path)
{
    return QString::fromUtf8(readAll(path)).section(u'\n', 0, 0);
}

// The index of the first sample in which a and b differ (a shorter one ending
// early counts), or -1 when they are equal.
long firstDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    const auto [inA, inB] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return inA == a.end() && inB == b.end() ? -1 : long(inA - a.begin());
}

std::vector<float> stretch(const std::vector<float>& samples, size_t from, size_t count)
{
    return {samples.begin() + long(from), samples.begin() + long(std::min(samples.size(), from + count))};
}

// The threads this process runs now (none counted where /proc is missing).
qsizetype threadCount()
{
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

// Each test gets its own temporary folder (so the private folder for decoded
// WAV files is its own too), an empty resources folder, and no ffmpeg in the
// fixed install folders unless it asks for the real one.
class Decoding : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder(); // fixtures stay in the shared temporary folder
        ASSERT_TRUE(work_.isValid());
        savedTmp_ = qgetenv("TMPDIR");
        hadTmp_ = qEnvironmentVariableIsSet("TMPDIR");
        QDir(work_.path()).mkpath(QStringLiteral("tmp"));
        QDir(work_.path()).mkpath(QStringLiteral("resources"));
        qputenv("TMPDIR", QFile::encodeName(work_.path() + QStringLiteral("/tmp")));
        AppPaths::setResourcesDirForTesting(resources());
        Engine::setFfmpegFallbackFoldersForTesting({});
    }

    void TearDown() override
    {
        // Every override goes with the test: a later test of the same process
        // (the whole suite run as one program) finds the system's ffmpeg.
        AppPaths::resetResourcesDirForTesting();
        Engine::resetFfmpegFallbackFoldersForTesting();
        if (hadTmp_)
            qputenv("TMPDIR", savedTmp_);
        else
            qunsetenv("TMPDIR");
    }

    QString resources() const { return work_.path() + QStringLiteral("/resources"); }
    QString path(const QString& name) const { return work_.path() + u'/' + name; }
    void useRealFfmpeg() { Engine::setFfmpegFallbackFoldersForTesting({QStringLiteral("/usr/bin")}); }

    // The files left in the private temporary folder.
    QStringList leftoverTempFiles() const
    {
        return QDir(AppPaths::privateTempDir()).entryList(QDir::Files | QDir::NoDotAndDotDot);
    }

    // A fake ffmpeg in the resources folder that notes that it ran (and with
    // which arguments, one a line) in "ran.txt", then runs body.
    QString fakeFfmpeg(const QString& body)
    {
        return writeFakeFfmpeg(resources(),
                               QStringLiteral("for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '") + ranMarker()
                                   + QStringLiteral("'\n") + body);
    }
    QString ranMarker() const { return path(QStringLiteral("ran.txt")); }

    QTemporaryDir work_;
    QByteArray savedTmp_;
    bool hadTmp_ = false;
};

enum class Operation { Floats, Wav };

// Runs one of the two decodings and returns its error; fails the test when it
// does not throw.
std::optional<EngineError> errorOf(Operation operation, const QString& input, const TaskControlPtr& control,
                                   const QString& wavOutput)
{
    try {
        if (operation == Operation::Floats)
            Engine::decodeTo16kMonoFloats(input, control);
        else
            Engine::convertTo16kMonoWav(input, wavOutput, control);
    } catch (const EngineError& error) {
        return error;
    }
    ADD_FAILURE() << "no error for " << input.toStdString();
    return std::nullopt;
}

} // namespace

// ---------------------------------------------------------------------------
// Formats: the FFmpeg libraries alone (no ffmpeg program reachable, and a fake
// one in the resources folder that would note it ran) give what the ffmpeg
// program makes of the same file.

struct FormatCase {
    const char* name;
    QString (*make)();
};

class DecodingFormats : public Decoding, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(DecodingFormats, MatchesTheFfmpegProgram)
{
    fakeFfmpeg(QStringLiteral("exit 1"));
    const QString input = GetParam().make();
    const std::vector<float> samples = Engine::decodeTo16kMonoFloats(input, std::make_shared<TaskControl>());
    const std::vector<float> reference = referenceSamples(input);

    ASSERT_GT(reference.size(), 16000u);
    EXPECT_NEAR(double(samples.size()), double(reference.size()), 160.0) << "length differs by more than 10 ms";
    EXPECT_GT(similarity(samples, reference), 0.99);
    // The same swresample set up the same way: sample for sample what the program makes.
    EXPECT_EQ(firstDifference(samples, reference), -1);
    EXPECT_FALSE(QFileInfo::exists(ranMarker())) << "ffmpeg was run although the libraries decoded the file";
    EXPECT_TRUE(leftoverTempFiles().isEmpty());
}

const FormatCase kFormats[] = {
    {"Mp3WithUmlautInName", &speechMp3},
    {"LongStereoMp3", &longStereoMp3},
    {"AacInM4a",
     [] {
         return make(QStringLiteral("speech.m4a"),
                     {QStringLiteral("-i"), speechWav(), QStringLiteral("-c:a"), QStringLiteral("aac"),
                      QStringLiteral("-b:a"), QStringLiteral("64k")});
     }},
    {"OpusInOgg",
     [] {
         return make(QStringLiteral("speech.ogg"),
                     {QStringLiteral("-i"), speechWav(), QStringLiteral("-c:a"), QStringLiteral("libopus"),
                      QStringLiteral("-b:a"), QStringLiteral("32k")});
     }},
    {"Flac",
     [] {
         return make(QStringLiteral("speech.flac"),
                     {QStringLiteral("-i"), speechWav(), QStringLiteral("-c:a"), QStringLiteral("flac")});
     }},
    // Speech on the left, a tone on the right: the mixdown must hold both.
    {"Wav44kStereo",
     [] {
         return make(QStringLiteral("stereo-44k.wav"),
                     {QStringLiteral("-i"), speechWav(), QStringLiteral("-f"), QStringLiteral("lavfi"),
                      QStringLiteral("-i"), QStringLiteral("sine=frequency=300:sample_rate=22050:duration=4.3"),
                      QStringLiteral("-filter_complex"), QStringLiteral("[0:a][1:a]amerge=inputs=2[a]"),
                      QStringLiteral("-map"), QStringLiteral("[a]"), QStringLiteral("-ar"), QStringLiteral("44100"),
                      QStringLiteral("-c:a"), QStringLiteral("pcm_s16le")});
     }},
    // The video stream comes first; only the audio is decoded.
    {"VideoWithAudio",
     [] {
         return make(QStringLiteral("video.mp4"),
                     {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("color=c=blue:s=64x48:r=10"), QStringLiteral("-i"), speechWav(),
                      QStringLiteral("-map"), QStringLiteral("0:v"), QStringLiteral("-map"), QStringLiteral("1:a"),
                      QStringLiteral("-shortest"), QStringLiteral("-c:v"), QStringLiteral("mpeg4"),
                      QStringLiteral("-c:a"), QStringLiteral("aac")});
     }},
};

INSTANTIATE_TEST_SUITE_P(Engine, DecodingFormats, ::testing::ValuesIn(kFormats),
                         [](const auto& test) { return std::string(test.param.name); });

// A long MP3 is decoded in chunks on several threads, and the chunks together
// are sample for sample the one-thread decoding (and the program's); a
// cancelled run stops with cancelled and leaves no thread behind.
TEST_F(Decoding, LongMp3InChunksMatchesTheOneThreadDecoding)
{
    const QString input = longStereoMp3();
    const int chunkedBefore = Engine::chunkedDecodingsForTesting();
    const std::vector<float> chunked = Engine::platformDecodeFloats(input, nullptr);
    EXPECT_EQ(Engine::chunkedDecodingsForTesting(), chunkedBefore + 1) << "not decoded in chunks";

    const QByteArray pcm = Engine::platformDecodePCM16(input, nullptr);
    ASSERT_EQ(chunked.size(), size_t(pcm.size() / 2));
    EXPECT_EQ(firstDifference(chunked, Engine::pcm16ToFloats(pcm)), -1);

    const qsizetype threadsBefore = threadCount();
    const auto control = std::make_shared<TaskControl>();
    control->cancel();
    try {
        Engine::platformDecodeFloats(input, control);
        ADD_FAILURE() << "not cancelled";
    } catch (const EngineError& error) {
        EXPECT_TRUE(error.isCancelled()) << error.description().toStdString();
    }
    EXPECT_EQ(threadCount(), threadsBefore);
}

// The first audio track is decoded, even when FFmpeg would rank the second
// (stereo, higher rate) as the better one.
TEST_F(Decoding, TwoAudioTracksUseTheFirst)
{
    const QString input
        = make(QStringLiteral("two-tracks.mkv"),
               {QStringLiteral("-i"), speechWav(), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                QStringLiteral("sine=frequency=440:sample_rate=48000:duration=1.5"), QStringLiteral("-map"),
                QStringLiteral("0:a"), QStringLiteral("-map"), QStringLiteral("1:a"), QStringLiteral("-ac:a:1"),
                QStringLiteral("2"), QStringLiteral("-c:a"), QStringLiteral("flac")});
    const std::vector<float> samples = Engine::decodeTo16kMonoFloats(input, nullptr);
    const std::vector<float> first = referenceSamples(input, QStringLiteral("0:a:0"));
    const std::vector<float> second = referenceSamples(input, QStringLiteral("0:a:1"));

    EXPECT_NEAR(double(samples.size()), double(first.size()), 160.0);
    EXPECT_GT(similarity(samples, first), 0.99);
    EXPECT_LT(similarity(samples, second), 0.5);
}

// One MP3 stream in three parts, 44.1 kHz stereo, 44.1 kHz mono, 22.05 kHz
// mono: the resampler follows the change of layout and then of rate, so each
// part sounds as the ffmpeg program makes it. (Ours keeps the old resampler's
// last few samples at a change, which the program drops, so the parts are
// compared apart, each with room for the delay gathered before it.)
TEST_F(Decoding, FollowsFormatChangesMidStream)
{
    auto part = [](const char* name, const char* rate, const char* channels) {
        return readAll(make(QString::fromLatin1(name),
                            {QStringLiteral("-i"), speechWav(), QStringLiteral("-ar"), QString::fromLatin1(rate),
                             QStringLiteral("-ac"), QString::fromLatin1(channels), QStringLiteral("-c:a"),
                             QStringLiteral("libmp3lame"), QStringLiteral("-b:a"), QStringLiteral("64k")}));
    };
    const QString input = path(QStringLiteral("changing.mp3"));
    QFile joined(input);
    ASSERT_TRUE(joined.open(QIODevice::WriteOnly));
    joined.write(part("part-44k-stereo.mp3", "44100", "2") + part("part-44k-mono.mp3", "44100", "1")
                 + part("part-22k-mono.mp3", "22050", "1"));
    joined.close();

    const int chunkedBefore = Engine::chunkedDecodingsForTesting();
    const std::vector<float> samples = Engine::decodeTo16kMonoFloats(input, nullptr);
    // Chunks cannot follow a change of format: the one-thread decoding does.
    EXPECT_EQ(Engine::chunkedDecodingsForTesting(), chunkedBefore);
    const std::vector<float> reference = referenceSamples(input);
    ASSERT_GT(reference.size(), 150000u);
    EXPECT_NEAR(double(samples.size()), double(reference.size()), 160.0);
    const size_t third = reference.size() / 3;
    for (size_t i = 0; i < 3; ++i) {
        // The middle half of each part.
        const size_t from = i * third + third / 4;
        EXPECT_GT(similarity(stretch(samples, from, third / 2), stretch(reference, from, third / 2), 64 * long(i + 1)),
                  0.99)
            << "part " << i + 1;
    }
}

// An MP3 whose header claims some fifteen thousand hours still decodes as the
// program decodes it, and the output reserves no more than its 36 KB could
// hold, not the gigabytes the header asks for.
TEST_F(Decoding, BogusDurationReservesOnlyWhatTheFileCanHold)
{
    QByteArray bytes = readAll(speechMp3());
    const qsizetype tag = bytes.indexOf("Info") >= 0 ? bytes.indexOf("Info") : bytes.indexOf("Xing");
    ASSERT_GE(tag, 0) << "no Xing header";
    ASSERT_TRUE(bytes[tag + 7] & 1) << "no frame count in the Xing header";
    // The frame count, big-endian, right behind the flags.
    bytes.replace(tag + 8, 4, QByteArray::fromHex("7fffffff"));
    const QString input = path(QStringLiteral("bogus-duration.mp3"));
    QFile file(input);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    const std::vector<float> samples = Engine::decodeTo16kMonoFloats(input, nullptr);
    EXPECT_EQ(firstDifference(samples, referenceSamples(input)), -1);
    EXPECT_GT(samples.size(), 16000u);
    EXPECT_LT(samples.capacity(), 60u * 16000);
}

// A consumer that stops the decoding at its first block, by cancelling the run
// or by throwing, gets that outcome at once, long before the end, and the
// decoding thread (which had filled its queue and was waiting) is gone.
TEST_F(Decoding, StoppingMidwayEndsTheDecodingThread)
{
    struct StoppingSink : Engine::Pcm16Sink {
        TaskControl* control = nullptr; // cancels this, or throws when null
        qint64 received = 0;
        void write(const int16_t*, qsizetype sampleCount) override
        {
            received += sampleCount;
            if (!control)
                throw std::runtime_error("kein Platz");
            control->cancel();
        }
    };
    const QString input = speechMp3();
    const qsizetype threadsBefore = threadCount();
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancelled" : "thrown");
        const auto control = std::make_shared<TaskControl>();
        StoppingSink sink;
        sink.control = cancel ? control.get() : nullptr;
        try {
            Engine::platformDecodePCM16(input, control, sink);
            ADD_FAILURE() << "not stopped";
        } catch (const EngineError& error) {
            EXPECT_TRUE(cancel && error.isCancelled()) << error.description().toStdString();
        } catch (const std::runtime_error& error) {
            EXPECT_FALSE(cancel);
            EXPECT_STREQ(error.what(), "kein Platz");
        }
        EXPECT_GT(sink.received, 0);
        EXPECT_LT(sink.received, 16000);
        EXPECT_EQ(threadCount(), threadsBefore);
    }
}

// The WAV file is the 44-byte header followed by exactly the platform decoder's
// bytes; an existing file at the output is replaced.
TEST_F(Decoding, WavConversionWritesHeaderAndPlatformSamples)
{
    const QString input = speechMp3();
    const QByteArray pcm = Engine::platformDecodePCM16(input, nullptr);
    ASSERT_GT(pcm.size(), 32000);

    const QString extracted = Engine::extractWav(input, nullptr);
    EXPECT_EQ(QFileInfo(extracted).absolutePath(), QFileInfo(AppPaths::privateTempDir()).absoluteFilePath());
    EXPECT_TRUE(extracted.endsWith(QStringLiteral(".wav")));
    EXPECT_EQ(readAll(extracted), WavFile::header(pcm.size(), 16000, 1, 16) + pcm);
    QFile::remove(extracted);

    const QString output = path(QStringLiteral("out.wav"));
    QFile existing(output);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write(QByteArray(pcm.size() * 2, 'x'));
    existing.close();
    Engine::convertTo16kMonoWav(input, output, nullptr);
    EXPECT_EQ(readAll(output), WavFile::header(pcm.size(), 16000, 1, 16) + pcm);
}

// ---------------------------------------------------------------------------
// The ffmpeg fallback.

// A file without audio goes to ffmpeg with the fixed command line; the float
// decoding reads ffmpeg's WAV back and removes it, the WAV conversion leaves
// ffmpeg's output at the output path.
TEST_F(Decoding, FallbackRunsFfmpegWithTheFixedCommandLine)
{
    fakeFfmpeg(QStringLiteral("for last in \"$@\"; do :; done\ncp '") + speech16k() + QStringLiteral("' \"$last\""));
    const QString input = videoWithoutAudio();

    const std::vector<float> samples = Engine::decodeTo16kMonoFloats(input, nullptr);
    EXPECT_EQ(samples, Engine::pcm16ToFloats(Engine::platformDecodePCM16(speech16k(), nullptr)));
    QStringList arguments = QString::fromUtf8(readAll(ranMarker())).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(arguments.size(), 14);
    const QString temporary = arguments.takeLast();
    EXPECT_EQ(arguments,
              (QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                           QStringLiteral("-y"), QStringLiteral("-i"), input, QStringLiteral("-vn"),
                           QStringLiteral("-ac"), QStringLiteral("1"), QStringLiteral("-ar"), QStringLiteral("16000"),
                           QStringLiteral("-c:a"), QStringLiteral("pcm_s16le")}));
    EXPECT_EQ(QFileInfo(temporary).absolutePath(), QFileInfo(AppPaths::privateTempDir()).absoluteFilePath());
    EXPECT_FALSE(QUuid::fromString(QFileInfo(temporary).completeBaseName()).isNull());
    EXPECT_FALSE(QFileInfo::exists(temporary));

    const QString output = path(QStringLiteral("out.wav"));
    Engine::convertTo16kMonoWav(input, output, nullptr);
    EXPECT_EQ(QString::fromUtf8(readAll(ranMarker())).split(u'\n', Qt::SkipEmptyParts).value(13), output);
    EXPECT_EQ(readAll(output), readAll(speech16k()));
}

// What each decoding reports when the fallback cannot help.
TEST_F(Decoding, FallbackFailures)
{
    struct Case {
        const char* what;
        const char* fakeBody; // nullptr: no ffmpeg anywhere
        QString reason;
    };
    const Case cases[] = {
        {"no ffmpeg", nullptr, unsupportedText()},
        {"empty stderr", "exit 1", QString()},
        {"one line between line breaks", "printf '\\nline\\n' >&2; exit 1", QStringLiteral("line")},
        {"stderr not UTF-8", "printf 'bad \\377\\376' >&2; exit 3", QStringLiteral("Exit 3")},
    };
    for (const Case& c : cases) {
        QFile::remove(resources() + QStringLiteral("/ffmpeg"));
        if (c.fakeBody)
            fakeFfmpeg(QString::fromUtf8(c.fakeBody));
        for (const Operation operation : {Operation::Floats, Operation::Wav}) {
            SCOPED_TRACE(std::string(c.what) + (operation == Operation::Floats ? " (floats)" : " (wav)"));
            const auto error = errorOf(operation, videoWithoutAudio(), std::make_shared<TaskControl>(),
                                       path(QStringLiteral("out.wav")));
            ASSERT_TRUE(error);
            EXPECT_EQ(error->kind(), EngineError::Kind::ConvertFailed);
            EXPECT_EQ(error->description(), kPrefix + c.reason);
        }
    }
    EXPECT_TRUE(leftoverTempFiles().isEmpty());
}

// The extracted WAV belongs to the caller only when extraction succeeds: what a
// failing ffmpeg wrote at the temporary path is not left behind.
TEST_F(Decoding, FailedExtractionLeavesNoTemporaryFile)
{
    fakeFfmpeg(QStringLiteral("for last in \"$@\"; do :; done\nprintf 'RIFF' > \"$last\"\necho kaputt >&2\nexit 1"));
    try {
        Engine::extractWav(videoWithoutAudio(), std::make_shared<TaskControl>());
        ADD_FAILURE() << "no error";
    } catch (const EngineError& error) {
        EXPECT_EQ(error.description(), kPrefix + QStringLiteral("kaputt"));
    }
    ASSERT_TRUE(QFileInfo::exists(ranMarker()));
    EXPECT_TRUE(leftoverTempFiles().isEmpty()) << leftoverTempFiles().join(u' ').toStdString();
}

// A WAV file that cannot be written on a full disk is a failure that goes to
// the fallback (which fails here too), with nothing left in its folder.
TEST_F(Decoding, WavOnAFullDiskFailsAndLeavesNothing)
{
    fakeFfmpeg(QStringLiteral("exit 1"));
    const QString input = speechMp3(); // made before the disk fills: ffmpeg could not write it after
    FullDisk disk;
    ASSERT_TRUE(disk.valid());
    const QString output = disk.path() + QStringLiteral("/out.wav");
    disk.fill();
    const auto error = errorOf(Operation::Wav, input, nullptr, output);
    disk.free();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), EngineError::Kind::ConvertFailed);
    EXPECT_TRUE(QFileInfo::exists(ranMarker())) << "the failed write did not go to the fallback";
    EXPECT_EQ(folderEntries(disk.path()).filter(QStringLiteral("out")), QStringList());
}

// Damaged inputs go through the real ffmpeg, which fails too: a reason from
// ffmpeg, never a crash, nothing left behind.
TEST_F(Decoding, DamagedInputsFailWithAReason)
{
    useRealFfmpeg();
    const QByteArray m4a
        = readAll(make(QStringLiteral("truncate.m4a"),
                       {QStringLiteral("-i"), speechWav(), QStringLiteral("-c:a"), QStringLiteral("aac")}));
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    QByteArray noise(20000, '\0');
    for (qsizetype i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);
    QDir(work_.path()).mkpath(QStringLiteral("folder.mp3"));
    const QStringList inputs{
        write(QStringLiteral("truncated.m4a"), m4a.left(m4a.size() / 2)),
        write(QStringLiteral("noise.mp3"), noise),
        write(QStringLiteral("empty.wav"), {}),
        path(QStringLiteral("folder.mp3")),
        path(QStringLiteral("missing.mp3")),
    };
    for (const QString& input : inputs) {
        for (const Operation operation : {Operation::Floats, Operation::Wav}) {
            SCOPED_TRACE(input.toStdString() + (operation == Operation::Floats ? " (floats)" : " (wav)"));
            const auto error = errorOf(operation, input, nullptr, path(QStringLiteral("out.wav")));
            ASSERT_TRUE(error);
            EXPECT_EQ(error->kind(), EngineError::Kind::ConvertFailed);
            EXPECT_FALSE(error->reason().isEmpty());
        }
    }
    EXPECT_TRUE(leftoverTempFiles().isEmpty());
}

// ---------------------------------------------------------------------------
// Cancellation.

// Cancelling while ffmpeg runs ends it at once; the run reports cancelled and
// its temporary file is gone.
TEST_F(Decoding, CancelWhileFfmpegRunsTerminatesIt)
{
    // Notes its pid and output, creates the output, then becomes a long sleep.
    fakeFfmpeg(QStringLiteral("for last in \"$@\"; do :; done\n: > \"$last\"\nprintf '%s\\n%s\\n' $$ \"$last\" > '")
               + path(QStringLiteral("started.tmp")) + QStringLiteral("'\nmv '") + path(QStringLiteral("started.tmp"))
               + QStringLiteral("' '") + path(QStringLiteral("started.txt")) + QStringLiteral("'\nexec sleep 120"));
    const auto control = std::make_shared<TaskControl>();
    std::optional<EngineError> error;
    std::thread worker([&] {
        try {
            Engine::decodeTo16kMonoFloats(videoWithoutAudio(), control);
        } catch (const EngineError& e) {
            error = e;
        }
    });
    const QString started = path(QStringLiteral("started.txt"));
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(started); }));
    const QStringList notes = QString::fromUtf8(readAll(started)).split(u'\n');
    ASSERT_TRUE(QFileInfo::exists(notes.value(1)));
    control->cancel();
    worker.join();

    ASSERT_TRUE(error);
    EXPECT_TRUE(error->isCancelled());
    EXPECT_FALSE(QFileInfo::exists(notes.value(1)));
    EXPECT_TRUE(leftoverTempFiles().isEmpty());
    // The child was terminated and reaped.
    EXPECT_EQ(::kill(pid_t(notes.value(0).toInt()), 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

// A run cancelled before ffmpeg starts terminates ffmpeg right after its launch;
// a cancellation the platform decoder sees never reaches ffmpeg.
TEST_F(Decoding, CancelledBeforehand)
{
    fakeFfmpeg(QStringLiteral("exec sleep 120"));
    const auto control = std::make_shared<TaskControl>();
    control->cancel();
    for (const Operation operation : {Operation::Floats, Operation::Wav}) {
        SCOPED_TRACE(operation == Operation::Floats ? "floats" : "wav");
        const auto viaFfmpeg = errorOf(operation, videoWithoutAudio(), control, path(QStringLiteral("a.wav")));
        ASSERT_TRUE(viaFfmpeg);
        EXPECT_TRUE(viaFfmpeg->isCancelled());
        QFile::remove(ranMarker()); // it may or may not have got that far

        const auto inDecoder = errorOf(operation, speechMp3(), control, path(QStringLiteral("b.wav")));
        ASSERT_TRUE(inDecoder);
        EXPECT_TRUE(inDecoder->isCancelled());
        EXPECT_FALSE(QFileInfo::exists(ranMarker()));
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("b.wav"))));
    }
    EXPECT_TRUE(leftoverTempFiles().isEmpty());
}

// Without a control nothing is cancelled: an ffmpeg killed by a signal is a
// conversion failure.
TEST_F(Decoding, WithoutControlATerminatedFfmpegIsAFailure)
{
    fakeFfmpeg(QStringLiteral("kill -TERM $$"));
    for (const Operation operation : {Operation::Floats, Operation::Wav}) {
        const auto error = errorOf(operation, videoWithoutAudio(), nullptr, path(QStringLiteral("out.wav")));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), EngineError::Kind::ConvertFailed);
    }
}

// ---------------------------------------------------------------------------
// The child-process runner on its own.

class ProcessRunner : public Decoding {
protected:
    // Runs program and returns the failure message, or "<ok>".
    QString outcome(const QString& program, const TaskControlPtr& control = nullptr)
    {
        QString message = QStringLiteral("<ok>");
        try {
            Engine::runProcess(program, {QStringLiteral("a b"), QStringLiteral("ä")}, control,
                               [&](const QString& text) {
                                   message = text;
                                   return EngineError::transcribeFailed(text);
                               });
        } catch (const EngineError& error) {
            EXPECT_EQ(error.kind(), EngineError::Kind::TranscribeFailed);
        }
        return message;
    }
};

TEST_F(ProcessRunner, ReportsTrimmedStandardErrorOnly)
{
    const QString script = writeFakeFfmpeg(path(QStringLiteral("bin")),
                                           QStringLiteral("echo \"stdout $1\"\n"
                                                          "[ \"$1\" = 'a b' ] && [ \"$2\" = 'ä' ] || exit 9\n"
                                                          "printf '  Fehler: ü  \\n' >&2\nexit 2"));
    EXPECT_EQ(outcome(script), QStringLiteral("Fehler: ü"));
}

TEST_F(ProcessRunner, ExitZeroSucceedsAndLaunchFailureUsesTheSystemText)
{
    EXPECT_EQ(outcome(writeFakeFfmpeg(path(QStringLiteral("bin")), QStringLiteral("echo noise >&2"))),
              QStringLiteral("<ok>"));
    EXPECT_EQ(outcome(path(QStringLiteral("missing/ffmpeg"))), QString::fromLocal8Bit(std::strerror(ENOENT)));
}

// A descendant that keeps standard error open does not keep the runner waiting
// once the child itself has exited.
TEST_F(ProcessRunner, DescendantHoldingStandardErrorDoesNotBlock)
{
    const QString pidFile = path(QStringLiteral("grandchild.pid"));
    const QString script = writeFakeFfmpeg(path(QStringLiteral("bin")),
                                           QStringLiteral("sleep 120 &\necho $! > '") + pidFile
                                               + QStringLiteral("'\necho gescheitert >&2\nexit 1"));
    EXPECT_EQ(outcome(script), QStringLiteral("gescheitert"));
    ::kill(pid_t(firstLine(pidFile).toInt()), SIGKILL);
}

// After the child has exited, the runner takes what was in the pipe then and
// no more, so a descendant that keeps writing does not hold it either.
TEST_F(ProcessRunner, DescendantThatKeepsWritingDoesNotBlock)
{
    const QString pidFile = path(QStringLiteral("grandchild.pid"));
    const QString script = writeFakeFfmpeg(path(QStringLiteral("bin")),
                                           QStringLiteral("yes Zeile >&2 &\necho $! > '") + pidFile
                                               + QStringLiteral("'\nexit 1"));
    // The run ends; its message is whatever of the descendant's lines was read.
    const QString message = outcome(script);
    EXPECT_TRUE(QStringLiteral("Zeile\n").repeated(message.size() / 6 + 1).startsWith(message));
    ::kill(pid_t(firstLine(pidFile).toInt()), SIGKILL);
}

// What the child writes just before it exits is still in the pipes when its
// exit is seen, and it is read all the same. The handler of the first piece of
// standard error lets the child go on and returns only once it has written its
// last lines and exited, so the runner always sees the exit first.
TEST_F(ProcessRunner, CapturedRunTakesTheLastWordsFromBothPipes)
{
    const QString go = path(QStringLiteral("go"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(go).constData(), 0600), 0) << std::strerror(errno);
    const QString script = writeFakeFfmpeg(
        path(QStringLiteral("bin")), QStringLiteral("echo $$ >&2\nread line < '") + go
                                         + QStringLiteral("'\necho 'letzte Worte' >&2\necho Ergebnis"));
    QByteArray error;
    const auto onError = [&](QByteArrayView chunk) {
        const bool first = error.isEmpty();
        error.append(chunk);
        if (!first)
            return;
        QFile fifo(go);
        ASSERT_TRUE(fifo.open(QIODevice::WriteOnly));
        fifo.write("go\n");
        fifo.close();
        siginfo_t info{};
        const pid_t child = pid_t(QByteArray(chunk.data(), chunk.size()).trimmed().toInt());
        while (::waitid(P_PID, child, &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
        }
    };
    const Engine::CaptureOutcome result
        = Engine::runCapturing(script, {}, nullptr, Engine::CaptureLimits{}, onError);
    EXPECT_TRUE(result.succeeded()) << result.status;
    EXPECT_EQ(result.output, "Ergebnis\n");
    EXPECT_TRUE(error.endsWith("\nletzte Worte\n")) << error.toStdString();
}

// ---------------------------------------------------------------------------
// Pure conversions.

TEST(PcmConversion, SamplesFromLittleEndianPairs)
{
    struct Case {
        QByteArray bytes;
        std::vector<float> samples;
    };
    const Case cases[] = {
        {QByteArray(), {}},
        {QByteArray("\x01", 1), {}},
        {QByteArray("\x00\x40\x7f", 3), {0.5f}},
        {QByteArray("\x00\x80\x00\x00\xff\x7f", 6), {-1.0f, 0.0f, 0.999969482421875f}},
        {QByteArray("\xff\xff\x01\x00", 4), {-1.0f / 32768, 1.0f / 32768}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Engine::pcm16ToFloats(c.bytes), c.samples) << c.bytes.toHex().toStdString();
}
