// Speech recognition with the real whisper.cpp on the tiny random-weight model
// that the build writes (its text is noise; segments, token times, progress
// and abort are real), word grouping, the thread count and the composed
// transcription.

#include "apppaths.h"
#include "decoder.h"
#include "engine.h"
#include "engineerror.h"
#include "mediafixtures.h"
#include "testpaths.h"
#include "wavfile.h"
#include "whisperengine.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

const QString kModel = QStringLiteral(PARLENTA_TEST_MODEL);
constexpr int kRate = 16000;

// Speech-like sound: a voiced tone with gliding pitch and harmonics, cut into
// syllables of about 0.2 s with short pauses, plus a little noise.
std::vector<float> speechLike(double seconds)
{
    std::vector<float> samples(size_t(seconds * kRate));
    uint32_t noise = 12345;
    double phase = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        const double t = double(i) / kRate;
        const double pitch = 140.0 + 40.0 * std::sin(2 * M_PI * 0.7 * t);
        phase += 2 * M_PI * pitch / kRate;
        const double syllable = std::fmod(t, 0.25) < 0.2 ? std::sin(M_PI * std::fmod(t, 0.25) / 0.2) : 0.0;
        const double voice = 0.5 * std::sin(phase) + 0.25 * std::sin(2 * phase) + 0.12 * std::sin(3 * phase);
        noise = noise * 1664525u + 1013904223u;
        const double hiss = (double(noise >> 8) / double(1 << 24) - 0.5) * 0.02;
        samples[i] = float(0.6 * syllable * voice + hiss);
    }
    return samples;
}

int taskCount()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// Collects progress values from whatever thread reports them.
struct ProgressLog {
    std::mutex lock;
    std::vector<double> values;

    Engine::Progress function()
    {
        return [this](double value) {
            std::lock_guard guard(lock);
            values.push_back(value);
        };
    }
};

EngineError::Kind kindOf(const std::function<void()>& call, QString* reason = nullptr)
{
    try {
        call();
    } catch (const EngineError& error) {
        if (reason)
            *reason = error.reason();
        return error.kind();
    }
    ADD_FAILURE() << "no EngineError thrown";
    return EngineError::Kind::TranscribeFailed;
}

// Where the vocabulary of a GGML whisper model ends (the first tensor record).
qsizetype vocabularyEnd(const QByteArray& model)
{
    auto at = [&](qsizetype offset) {
        int32_t value = 0;
        std::memcpy(&value, model.constData() + offset, 4);
        return value;
    };
    qsizetype offset = 4 + 11 * 4;
    offset += 8 + qsizetype(at(offset)) * at(offset + 4) * 4; // mel filters
    const int32_t tokens = at(offset);
    offset += 4;
    for (int32_t i = 0; i < tokens; ++i)
        offset += 4 + at(offset);
    return offset;
}

// The model with header field index (after the magic) set to value.
QByteArray withHeaderField(QByteArray model, int index, int32_t value)
{
    std::memcpy(model.data() + 4 + 4 * index, &value, 4);
    return model;
}

bool isMultipleOfTen(int ms)
{
    return ms % 10 == 0;
}

} // namespace

TEST(WhisperEngineGroupWords, GroupsTokensOnLeadingBlanks)
{
    using WhisperEngine::TokenTriple;
    struct Case {
        const char* name;
        QList<TokenTriple> triples;
        QList<TranscriptWord> words;
    };
    const QString point = QStringLiteral(".");
    const QList<Case> cases = {
        {"blank starts a word, others continue it",
         {{QStringLiteral(" Hal"), 0, 200},
          {QStringLiteral("lo"), 200, 350},
          {QStringLiteral(" Welt"), 400, 700},
          {point, 700, 720}},
         {{QStringLiteral("Hallo"), 0, 350}, {QStringLiteral("Welt."), 400, 720}}},
        {"first triple without blank starts the first word",
         {{QStringLiteral("Guten"), 0, 100}, {QStringLiteral(" Tag"), 150, 300}},
         {{QStringLiteral("Guten"), 0, 100}, {QStringLiteral("Tag"), 150, 300}}},
        {"a lone blank yields no word",
         {{QStringLiteral(" "), 0, 50}, {QStringLiteral(" Welt"), 60, 100}},
         {{QStringLiteral("Welt"), 60, 100}}},
        {"end is the largest toMs, start the first fromMs",
         {{QStringLiteral(" ab"), 100, 500}, {QStringLiteral("c"), 50, 300}, {QStringLiteral("d"), 300, 400}},
         {{QStringLiteral("abcd"), 100, 500}}},
        {"line breaks and blanks are trimmed from words",
         {{QStringLiteral(" Ende\n"), 0, 90}, {QStringLiteral("  \n"), 90, 95}},
         {{QStringLiteral("Ende"), 0, 90}}},
        {"no triples, no words", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WhisperEngine::groupWords(c.triples), c.words);
    }
}

TEST(WhisperEngineThreadCount, ClampsPerformanceCoresElseActiveProcessors)
{
    struct Case {
        std::optional<int> performanceCores;
        int activeProcessors;
        int threads;
    };
    const Case cases[] = {
        {10, 4, 8},
        {1, 16, 2},
        {2, 16, 2},
        {7, 1, 7},
        {8, 2, 8},
        {std::nullopt, 4, 2},
        {std::nullopt, 16, 8},
        {std::nullopt, 7, 5},
        {std::nullopt, 1, 2},
        {0, 6, 4}, // an unreadable count of zero falls back to the processors
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cores " << c.performanceCores.value_or(-1) << ", processors "
                                        << c.activeProcessors);
        EXPECT_EQ(WhisperEngine::threadCountFor(c.performanceCores, c.activeProcessors), c.threads);
    }
    const int threads = WhisperEngine::threadCount();
    EXPECT_GE(threads, 2);
    EXPECT_LE(threads, 8);
}

// One run over 35 s (more than one 30 s window, so the recognizer reports a
// progress value between start and end) checked for everything the result
// promises.
TEST(WhisperEngineRecognition, BuildsTimedSegmentsAndWordsWithProgress)
{
    ASSERT_TRUE(QFile::exists(kModel)) << kModel.toStdString();
    const std::vector<float> samples = speechLike(35.0);
    ProgressLog progress;
    const TranscriptionResult result = WhisperEngine::transcribe(samples, kModel, QStringLiteral("de"),
                                                                 std::make_shared<TaskControl>(), progress.function());

    ASSERT_FALSE(result.segments.isEmpty());
    EXPECT_EQ(result.language, QStringLiteral("de"));
    EXPECT_GT(result.processingSeconds, 0.0);

    QStringList texts;
    int previousStart = 0;
    qsizetype wordCount = 0;
    for (const TranscriptSegment& segment : result.segments) {
        SCOPED_TRACE(segment.text.toStdString());
        texts.append(segment.text);
        EXPECT_TRUE(isMultipleOfTen(segment.startMs) && isMultipleOfTen(segment.endMs));
        EXPECT_LE(segment.startMs, segment.endMs);
        EXPECT_GE(segment.startMs, previousStart);
        previousStart = segment.startMs;
        EXPECT_FALSE(segment.text.startsWith(u' ') || segment.text.endsWith(u' '));
        EXPECT_FALSE(segment.text.contains(QStringLiteral("[_"))) << "special tokens belong to no text";
        QString joined;
        for (const TranscriptWord& word : segment.words) {
            SCOPED_TRACE(word.text.toStdString());
            EXPECT_FALSE(word.text.isEmpty());
            EXPECT_EQ(word.text, word.text.trimmed());
            EXPECT_FALSE(word.text.contains(QStringLiteral("[_")));
            EXPECT_TRUE(isMultipleOfTen(word.startMs) && isMultipleOfTen(word.endMs));
            EXPECT_LE(word.startMs, word.endMs);
            // whisper.cpp's token times start inside their segment; its voice
            // activity step may stretch a token's end past the segment end.
            EXPECT_GE(word.startMs, segment.startMs);
            EXPECT_LE(word.startMs, segment.endMs);
            joined += word.text;
            ++wordCount;
        }
        // The words are the segment text without its blanks.
        EXPECT_EQ(joined, QString(segment.text).remove(u' '));
    }
    EXPECT_GT(wordCount, result.segments.size()) << "segments of several words";
    EXPECT_EQ(result.fullText, texts.join(u' '));

    std::lock_guard guard(progress.lock);
    const std::vector<double>& values = progress.values;
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values.back(), 1.0);
    EXPECT_EQ(std::count(values.begin(), values.end(), 1.0), 1) << "exactly one final 1.0";
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    EXPECT_GE(values.front(), 0.0);
    EXPECT_TRUE(std::any_of(values.begin(), values.end(), [](double v) { return v > 0.0 && v < 1.0; }))
        << "the recognizer's own percentages arrive divided by 100";
}

TEST(WhisperEngineRecognition, EmptyLanguageIsDetected)
{
    const TranscriptionResult result = WhisperEngine::transcribe(speechLike(3.0), kModel, QString(), nullptr);
    // The recognizer always detects some language on "auto"; the code is
    // whisper's short form (two letters, "haw", "yue").
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[a-z]{2,3}$")).match(result.language).hasMatch())
        << result.language.toStdString();
    EXPECT_NE(result.language, QStringLiteral("auto"));
}

TEST(WhisperEngineRecognition, InputShorterThanTheRecognizerNeedsGivesNoSegments)
{
    // Fewer samples than whisper.cpp's reflective padding reads must not reach
    // it unpadded; none at all or a few give an empty result.
    for (size_t count : {size_t(0), size_t(1), size_t(150), size_t(1600)}) {
        SCOPED_TRACE(count);
        ProgressLog progress;
        const TranscriptionResult result = WhisperEngine::transcribe(
            std::vector<float>(count, 0.1f), kModel, QStringLiteral("en"), nullptr, progress.function());
        EXPECT_TRUE(result.segments.isEmpty());
        EXPECT_TRUE(result.fullText.isEmpty());
        EXPECT_EQ(result.language, QStringLiteral("en"));
        EXPECT_EQ(progress.values.back(), 1.0);
    }
}

TEST(WhisperEngineRecognition, CancelDuringTheRunEndsCancelledWithoutLeakingThreads)
{
    const std::vector<float> samples = speechLike(8.0);
    const int threadsBefore = taskCount();
    const auto control = std::make_shared<TaskControl>();
    std::atomic<int> reports = 0;
    // Cancelled from another thread as soon as the recognizer reports its start.
    const auto progress = [&](double) {
        if (reports++ == 0)
            std::thread([&] { control->cancel(); }).join();
    };
    EXPECT_EQ(kindOf([&] { WhisperEngine::transcribe(samples, kModel, QStringLiteral("de"), control, progress); }),
              EngineError::Kind::Cancelled);
    EXPECT_EQ(reports.load(), 1) << "no final 1.0 after a cancellation";
    EXPECT_EQ(taskCount(), threadsBefore) << "every recognizer thread has ended";

    // A control cancelled before the call stops it right after loading the model.
    const auto cancelled = std::make_shared<TaskControl>();
    cancelled->cancel();
    EXPECT_EQ(kindOf([&] { WhisperEngine::transcribe(samples, kModel, QString(), cancelled); }),
              EngineError::Kind::Cancelled);
}

TEST(WhisperEngineRecognition, ProgressFunctionThatThrowsStopsTheRunWithItsException)
{
    const auto progress = [](double) { throw std::runtime_error("progress sink gone"); };
    try {
        WhisperEngine::transcribe(speechLike(3.0), kModel, QStringLiteral("de"), nullptr, progress);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "progress sink gone");
    }
}

TEST(WhisperEngineRecognition, MissingOrDamagedModelFails)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::vector<float> samples = speechLike(1.0);

    EXPECT_EQ(kindOf([&] { WhisperEngine::transcribe(samples, dir.filePath(QStringLiteral("none.bin")), {}, {}); }),
              EngineError::Kind::NoModel);

    QFile original(kModel);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    const struct {
        const char* name;
        QByteArray content;
    } damaged[] = {
        {"truncated within the tensors", bytes.left(bytes.size() / 2)},
        {"last byte missing", bytes.left(bytes.size() - 1)},
        // Without any tensor the library would load a model without weights.
        {"truncated after the vocabulary", bytes.left(vocabularyEnd(bytes))},
        {"header only", bytes.left(20)},
        {"one audio layer more in the header", withHeaderField(bytes, 4, 2)},
        {"not a model", QByteArray("this is not a ggml file, just text\n").repeated(100)},
        {"empty", QByteArray()},
    };
    std::vector<QString> paths;
    for (const auto& d : damaged) {
        SCOPED_TRACE(d.name);
        const QString path = dir.filePath(QString::fromUtf8(d.name).replace(u' ', u'_') + QStringLiteral(".bin"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(d.content);
        file.close();
        paths.push_back(path);
    }
    // A complete model with all-f32 weights: whisper.cpp loads it, but its CPU
    // convolution would abort the process on the first run.
    const QString f32 = dir.filePath(QStringLiteral("f32.bin"));
    QProcess tool;
    tool.start(
        TestPaths::binaryDir() + QStringLiteral("/bin/parlenta-make-test-model"),
        {QStringLiteral("--state"), QStringLiteral("32"), QStringLiteral("--ftype"), QStringLiteral("f32"), f32});
    ASSERT_TRUE(tool.waitForFinished(60000) && tool.exitCode() == 0);
    paths.push_back(f32);

    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        QString reason;
        EXPECT_EQ(kindOf([&] { WhisperEngine::transcribe(samples, path, QStringLiteral("de"), {}); }, &reason),
                  EngineError::Kind::TranscribeFailed);
        EXPECT_EQ(reason, QStringLiteral("Modell konnte nicht geladen werden"));
    }
}

TEST(EngineTranscribe, ChecksModelAndCancellationBeforeDecoding)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The input does not exist: decoding would fail with convertFailed, so these
    // errors prove that the checks come first.
    const QString missingInput = dir.filePath(QStringLiteral("missing.wav"));
    EXPECT_EQ(kindOf([&] { Engine::transcribe(missingInput, dir.filePath(QStringLiteral("none.bin")), {}, {}); }),
              EngineError::Kind::NoModel);
    const auto cancelled = std::make_shared<TaskControl>();
    cancelled->cancel();
    EXPECT_EQ(kindOf([&] { Engine::transcribe(missingInput, kModel, {}, cancelled); }), EngineError::Kind::Cancelled);
    EXPECT_EQ(kindOf([&] { Engine::transcribe(missingInput, kModel, {}, {}); }), EngineError::Kind::ConvertFailed);
}

TEST(EngineTranscribe, DecodesAndRecognizesAFile)
{
    ProgressLog progress;
    const TranscriptionResult result = Engine::transcribe(MediaFixtures::speechWav(), kModel, QStringLiteral("de"),
                                                          std::make_shared<TaskControl>(), progress.function());
    EXPECT_FALSE(result.segments.isEmpty());
    EXPECT_EQ(result.language, QStringLiteral("de"));
    EXPECT_EQ(progress.values.back(), 1.0);
}

// A file whose audio decodes to no samples (a WAV header and nothing more)
// gives an empty result in the language asked for, without running the
// recognizer, also right after a spoken file in the same process. With "auto"
// nothing was detected, so the result says "auto".
TEST(EngineTranscribe, FileWithoutSamplesGivesAnEmptyResultInTheChosenLanguage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString headerOnly = dir.filePath(QStringLiteral("leer.wav"));
    QFile file(headerOnly);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(WavFile::header(0, kRate, 1, 16));
    file.close();
    // The decoder's own temporary files go to this test's folder.
    const QByteArray previousTmp = qgetenv("TMPDIR");
    const auto restoreTmp = qScopeGuard([&] {
        if (previousTmp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", previousTmp);
    });
    qputenv("TMPDIR", QFile::encodeName(dir.filePath(QStringLiteral("tmp"))));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("tmp"))));

    const auto control = std::make_shared<TaskControl>();
    ASSERT_FALSE(Engine::transcribe(MediaFixtures::speechWav(), kModel, QStringLiteral("de"), control).segments.isEmpty());
    const struct {
        QString language;
        QString expected;
    } cases[] = {
        {QStringLiteral("de"), QStringLiteral("de")},
        {QStringLiteral("sv"), QStringLiteral("sv")},
        {QStringLiteral("auto"), QStringLiteral("auto")},
        {QString(), QStringLiteral("auto")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language.toStdString());
        ProgressLog progress;
        const TranscriptionResult result
            = Engine::transcribe(headerOnly, kModel, c.language, control, progress.function());
        EXPECT_TRUE(result.segments.isEmpty());
        EXPECT_TRUE(result.fullText.isEmpty());
        EXPECT_EQ(result.language, c.expected);
        EXPECT_EQ(result.processingSeconds, 0.0);
        EXPECT_EQ(progress.values, std::vector<double>{1.0});
    }
    EXPECT_TRUE(QDir(AppPaths::privateTempDir()).isEmpty());
}
