// One whisper.cpp recognition: the context, the fixed parameters, the
// callbacks, the conversion of segments and tokens, the thread count.

#include "whisperengine.h"

#include "text.h"

#include <whisper.h>

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <exception>
#include <limits>
#include <mutex>
#include <string>

#include <unistd.h>

namespace WhisperEngine {

namespace {

// whisper.cpp reads 200 samples past the start of the input for its reflective
// padding, so a shorter non-empty input is handed over padded with silence.
constexpr size_t kMinSamples = 201;

// Owns one whisper_context and frees it on every path.
class Context {
public:
    explicit Context(whisper_context* context)
        : context_(context)
    {
    }
    ~Context()
    {
        if (context_)
            whisper_free(context_);
    }
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    whisper_context* get() const { return context_; }
    explicit operator bool() const { return context_ != nullptr; }

private:
    whisper_context* context_;
};

// The user data of both callbacks for one recognition call; lives on the
// caller's stack until whisper_full has returned.
struct Run {
    TaskControlPtr control;
    Engine::Progress progress;
    std::exception_ptr progressFailure; // written on the calling thread only
    std::atomic<bool> failed = false; // read by the abort callback on any thread
};

void onProgress(whisper_context*, whisper_state*, int percent, void* userData)
{
    auto* run = static_cast<Run*>(userData);
    // The recognizer reports its window start, which reaches or passes 100 on
    // its last report; the run's own final 1.0 marks the end, after the
    // segments are built.
    if (!run || !run->progress || percent >= 100 || run->failed)
        return;
    try {
        run->progress(std::max(percent, 0) / 100.0);
    } catch (...) {
        // Exceptions must not unwind through the library: stop the run and
        // rethrow once whisper_full has returned.
        run->progressFailure = std::current_exception();
        run->failed = true;
    }
}

bool onAbort(void* userData)
{
    auto* run = static_cast<Run*>(userData);
    return run && (run->failed || (run->control && run->control->isCancelled()));
}

void discardLog(ggml_log_level, const char*, void*)
{
}

// The library logs every load and run to standard error; the app (and its
// tests) keep quiet.
void silenceLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { whisper_log_set(discardLog, nullptr); });
}

// True when bytes ends inside a UTF-8 sequence (a token may carry only part of
// a character; the next token brings the rest).
bool endsInsideCharacter(const std::string& bytes)
{
    int continuation = 0;
    for (auto it = bytes.rbegin(); it != bytes.rend() && continuation < 4; ++it) {
        const auto byte = static_cast<unsigned char>(*it);
        if ((byte & 0xC0) == 0x80) {
            ++continuation;
            continue;
        }
        int length = 1;
        if ((byte & 0xE0) == 0xC0)
            length = 2;
        else if ((byte & 0xF0) == 0xE0)
            length = 3;
        else if ((byte & 0xF8) == 0xF0)
            length = 4;
        return continuation + 1 < length;
    }
    return false;
}

int ticksToMs(int64_t ticks)
{
    const int64_t ms = ticks * 10;
    return int(std::clamp<int64_t>(ms, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The kept token triples of one segment. Special and timestamp tokens
// ("[_BEG_]", "[_TT_42]", ...) are skipped. A token that ends inside a UTF-8
// character is joined with the following ones until the character is whole,
// so that no triple carries a broken character.
QList<TokenTriple> tokenTriples(whisper_context* context, int segment)
{
    QList<TokenTriple> triples;
    bool open = false;
    std::string bytes;
    int fromMs = 0;
    int toMs = 0;
    const int tokenCount = whisper_full_n_tokens(context, segment);
    for (int j = 0; j < tokenCount; ++j) {
        const char* raw = whisper_full_get_token_text(context, segment, j);
        const std::string text = raw ? raw : "";
        if (text.rfind("[_", 0) == 0)
            continue;
        const whisper_token_data data = whisper_full_get_token_data(context, segment, j);
        // A broken sequence followed by a token that does not continue it is
        // kept as it is.
        if (open && !text.empty() && (static_cast<unsigned char>(text[0]) & 0xC0) != 0x80) {
            triples.append({QString::fromUtf8(bytes.data(), qsizetype(bytes.size())), fromMs, toMs});
            open = false;
        }
        if (!open) {
            open = true;
            bytes = text;
            fromMs = ticksToMs(data.t0);
            toMs = ticksToMs(data.t1);
        } else {
            bytes += text;
            toMs = std::max(toMs, ticksToMs(data.t1));
        }
        if (!endsInsideCharacter(bytes)) {
            triples.append({QString::fromUtf8(bytes.data(), qsizetype(bytes.size())), fromMs, toMs});
            open = false;
        }
    }
    if (open)
        triples.append({QString::fromUtf8(bytes.data(), qsizetype(bytes.size())), fromMs, toMs});
    return triples;
}

// Walks the structure of a GGML whisper model file without loading it: the
// header, the mel filters, the vocabulary and every tensor record must be
// complete and plausible, and the tensor count must match the layers. The
// library's loader trusts the file: a truncated or foreign file can make it
// abort the process (a failed assertion while building its graphs) or load a
// model without weights, so such a file is refused before it gets there, and
// so is a model the library cannot run.
bool isCompleteModelFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    // Mapped, so that walking the vocabulary and the tensor records touches
    // only the pages it reads.
    const uchar* data = size > 0 ? file.map(0, size) : nullptr;
    if (!data)
        return false;
    qint64 pos = 0;
    auto readInt = [&](int32_t& value) {
        if (size - pos < 4)
            return false;
        std::memcpy(&value, data + pos, 4);
        pos += 4;
        return true;
    };
    auto skip = [&](qint64 bytes) {
        if (bytes < 0 || bytes > size - pos)
            return false;
        pos += bytes;
        return true;
    };
    auto within = [](int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; };

    int32_t magic = 0;
    if (!readInt(magic) || uint32_t(magic) != 0x67676d6cu)
        return false;
    int32_t h[11] = {};
    for (int32_t& value : h)
        if (!readInt(value))
            return false;
    const int32_t nVocab = h[0], audioCtx = h[1], audioState = h[2], audioHeads = h[3], audioLayers = h[4];
    const int32_t textCtx = h[5], textState = h[6], textHeads = h[7], textLayers = h[8], mels = h[9];
    // The special tokens sit at fixed ids from 50256 on: a smaller vocabulary
    // would put them out of range.
    if (!within(nVocab, 51864, 1 << 20) || !within(audioCtx, 1, 1 << 16) || !within(textCtx, 1, 1 << 16)
        || !within(audioState, 1, 1 << 16) || textState != audioState || !within(audioHeads, 1, audioState)
        || !within(textHeads, 1, textState) || audioState % audioHeads != 0 || textState % textHeads != 0
        || !within(audioLayers, 1, 1024) || !within(textLayers, 1, 1024) || !within(mels, 1, 1024) || h[10] < 0)
        return false;
    // An all-F32 model has F32 convolution kernels, which the library's CPU
    // convolution (an F16 im2col) cannot take: it would abort on the first run.
    if (h[10] % GGML_QNT_VERSION_FACTOR == GGML_FTYPE_ALL_F32)
        return false;

    int32_t filterMels = 0, filterBins = 0;
    // One filter per mel band over the 201 bins of the 400-point FFT.
    if (!readInt(filterMels) || !readInt(filterBins) || filterMels != mels || filterBins != 201
        || !skip(qint64(filterMels) * filterBins * 4))
        return false;

    // More tokens than the header's vocabulary would not fit the logits.
    int32_t tokens = 0;
    if (!readInt(tokens) || !within(tokens, 0, nVocab))
        return false;
    for (int32_t i = 0; i < tokens; ++i) {
        int32_t length = 0;
        if (!readInt(length) || !within(length, 0, 1 << 20) || !skip(length))
            return false;
    }

    const int64_t expected = 11 + 15 * int64_t(audioLayers) + 24 * int64_t(textLayers);
    int64_t found = 0;
    while (pos < size) {
        int32_t dims = 0, nameLength = 0, type = 0;
        if (!readInt(dims) || !readInt(nameLength) || !readInt(type) || !within(dims, 1, 4)
            || !within(nameLength, 1, 4096) || !within(type, 0, GGML_TYPE_COUNT - 1))
            return false;
        const auto ggmlType = static_cast<ggml_type>(type);
        const int64_t block = ggml_blck_size(ggmlType);
        const int64_t typeSize = int64_t(ggml_type_size(ggmlType));
        int64_t elements = 1;
        for (int32_t d = 0; d < dims; ++d) {
            int32_t extent = 0;
            if (!readInt(extent) || extent < 1)
                return false;
            elements *= extent;
            if (elements > std::numeric_limits<int32_t>::max())
                return false;
        }
        if (block <= 0 || typeSize <= 0 || elements % block != 0 || !skip(nameLength)
            || !skip(elements / block * typeSize))
            return false;
        ++found;
    }
    return found == expected;
}

// Reads a small sysfs file; empty when it is missing.
QByteArray readSys(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().trimmed();
}

// A kernel cpu list such as "0-3,8,10-11".
QList<int> parseCpuList(const QByteArray& list)
{
    QList<int> cpus;
    for (const QByteArray& part : list.split(',')) {
        const QByteArray item = part.trimmed();
        if (item.isEmpty())
            continue;
        const qsizetype dash = item.indexOf('-');
        bool okFrom = false, okTo = false;
        const int from = (dash < 0 ? item : item.left(dash)).toInt(&okFrom);
        const int to = dash < 0 ? from : item.mid(dash + 1).toInt(&okTo);
        if (!okFrom || (dash >= 0 && !okTo) || from < 0 || to < from || to - from > 65536)
            return {};
        for (int cpu = from; cpu <= to; ++cpu)
            cpus.append(cpu);
    }
    return cpus;
}

} // namespace

// Physical performance cores from the kernel's cpu topology: on a hybrid
// processor (Intel's "cpu_core" PMU, or cpus of differing capacity) only the
// big cores count; otherwise every physical core. Hyper-threads of one core
// share a core_cpus_list and count once. None when the topology is unreadable.
std::optional<int> performanceCores()
{
    const QString root = QStringLiteral("/sys/devices/system/cpu/");
    QList<int> cpus = parseCpuList(readSys(root + QStringLiteral("online")));
    if (cpus.isEmpty())
        return std::nullopt;

    const QList<int> bigCores = parseCpuList(readSys(QStringLiteral("/sys/devices/cpu_core/cpus")));
    if (!bigCores.isEmpty()) {
        const QSet<int> big(bigCores.begin(), bigCores.end());
        cpus.removeIf([&](int cpu) { return !big.contains(cpu); });
    } else {
        QList<int> capacity;
        for (int cpu : cpus) {
            bool ok = false;
            const int value = readSys(root + QStringLiteral("cpu%1/cpu_capacity").arg(cpu)).toInt(&ok);
            capacity.append(ok ? value : -1);
        }
        const int most = capacity.isEmpty() ? -1 : *std::max_element(capacity.begin(), capacity.end());
        if (most > 0 && std::any_of(capacity.begin(), capacity.end(), [&](int c) { return c != most; })) {
            QList<int> big;
            for (qsizetype i = 0; i < cpus.size(); ++i)
                if (capacity[i] == most)
                    big.append(cpus[i]);
            cpus = big;
        }
    }

    QSet<QByteArray> cores;
    for (int cpu : cpus) {
        const QString topology = root + QStringLiteral("cpu%1/topology/").arg(cpu);
        QByteArray key = readSys(topology + QStringLiteral("core_cpus_list"));
        if (key.isEmpty())
            key = readSys(topology + QStringLiteral("thread_siblings_list"));
        if (key.isEmpty()) {
            const QByteArray package = readSys(topology + QStringLiteral("physical_package_id"));
            const QByteArray core = readSys(topology + QStringLiteral("core_id"));
            if (package.isEmpty() || core.isEmpty())
                return std::nullopt;
            key = package + ':' + core;
        }
        cores.insert(key);
    }
    if (cores.isEmpty())
        return std::nullopt;
    return int(cores.size());
}

int threadCountFor(std::optional<int> performanceCores, int activeProcessors)
{
    if (performanceCores && *performanceCores >= 1)
        return std::clamp(*performanceCores, 2, 8);
    return std::clamp(activeProcessors - 2, 2, 8);
}

int threadCount()
{
    // PARLENTA_RECOGNIZER_THREADS caps the count for this process: many
    // recognitions side by side (a test run) share the cores instead of each
    // spinning eight threads.
    static const int cap = [] {
        bool ok = false;
        const int value = qEnvironmentVariableIntValue("PARLENTA_RECOGNIZER_THREADS", &ok);
        return ok && value >= 1 ? value : 0;
    }();
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    const int count = threadCountFor(performanceCores(), online > 0 ? int(std::min<long>(online, 1 << 16)) : 1);
    return cap > 0 ? std::min(count, cap) : count;
}

QList<TranscriptWord> groupWords(const QList<TokenTriple>& triples)
{
    QList<TranscriptWord> words;
    bool open = false;
    QString text;
    int startMs = 0;
    int endMs = 0;
    auto close = [&] {
        if (!open)
            return;
        const QString trimmed = text.trimmed();
        if (!trimmed.isEmpty())
            words.append({trimmed, startMs, endMs});
    };
    for (const TokenTriple& triple : triples) {
        if (!open || triple.text.startsWith(u' ')) {
            close();
            open = true;
            text = triple.text;
            startMs = triple.fromMs;
            endMs = triple.toMs;
        } else {
            text += triple.text;
            endMs = std::max(endMs, triple.toMs);
        }
    }
    close();
    return words;
}

struct Recognizer::Loaded {
    explicit Loaded(whisper_context* made)
        : context(made)
    {
    }
    Context context;
};

namespace {

// Checks that model is there and whole; throws EngineError (noModel,
// transcribeFailed).
void requireModel(const QString& model)
{
    if (!QFileInfo::exists(model))
        throw EngineError::noModel();
    silenceLibrary();
    if (!isCompleteModelFile(model))
        throw EngineError::transcribeFailed(QStringLiteral("Modell konnte nicht geladen werden"));
}

QByteArray requestedLanguage(const QString& language)
{
    return language.isEmpty() ? QByteArrayLiteral("auto") : language.toUtf8();
}

// No samples, nothing to recognize: the recognizer is not run on none (it may
// crash or invent text and a language), and the result keeps the language
// asked for ("auto" when it was to be detected).
TranscriptionResult emptyResult(const QString& language, const TaskControlPtr& control,
                                const Engine::Progress& progress)
{
    if (control && control->isCancelled())
        throw EngineError::cancelled();
    TranscriptionResult result;
    result.language = QString::fromUtf8(requestedLanguage(language));
    if (progress)
        progress(1.0);
    return result;
}

// The recognizer takes the sample count as a signed 32-bit number.
void requireCountable(const std::vector<float>& samples)
{
    if (samples.size() > size_t(std::numeric_limits<int>::max()))
        throw EngineError::transcribeFailed(
            QStringLiteral("Audio zu lang (höchstens 2147483647 Samples, etwa 37 Stunden)"));
}

} // namespace

Recognizer::Recognizer(const QString& model)
{
    requireModel(model);
    whisper_context_params contextParams = whisper_context_default_params();
    contextParams.use_gpu = true;
    whisper_context* made = nullptr;
    try {
        made = whisper_init_from_file_with_params(QFile::encodeName(model).constData(), contextParams);
    } catch (...) {
        made = nullptr; // out of memory while setting up its buffers
    }
    loaded_ = std::make_unique<Loaded>(made);
    if (!loaded_->context)
        throw EngineError::transcribeFailed(QStringLiteral("Modell konnte nicht geladen werden"));
}

Recognizer::~Recognizer() = default;

TranscriptionResult transcribe(const std::vector<float>& samples, const QString& model, const QString& language,
                               const TaskControlPtr& control, const Engine::Progress& progress)
{
    requireCountable(samples);
    if (samples.empty()) {
        requireModel(model); // checked, but not loaded
        return emptyResult(language, control, progress);
    }
    Recognizer recognizer(model);
    if (control && control->isCancelled())
        throw EngineError::cancelled();
    return recognizer.transcribe(samples, language, control, progress);
}

TranscriptionResult Recognizer::transcribe(const std::vector<float>& samples, const QString& language,
                                           const TaskControlPtr& control, const Engine::Progress& progress)
{
    requireCountable(samples);
    if (samples.empty())
        return emptyResult(language, control, progress);
    if (control && control->isCancelled())
        throw EngineError::cancelled();
    const Context& context = loaded_->context;
    const QByteArray requested = requestedLanguage(language);

    Run run;
    run.control = control;
    run.progress = progress;

    whisper_full_params params = whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
    params.n_threads = threadCount();
    params.n_max_text_ctx = 0;
    params.translate = false;
    params.print_special = false;
    params.print_progress = false;
    params.print_realtime = false;
    params.print_timestamps = false;
    params.token_timestamps = true;
    params.language = requested.constData();
    params.suppress_nst = true;
    params.entropy_thold = 2.4f;
    params.logprob_thold = -1.0f;
    params.progress_callback = onProgress;
    params.progress_callback_user_data = &run;
    params.abort_callback = onAbort;
    params.abort_callback_user_data = &run;

    std::vector<float> padded;
    const float* input = samples.data();
    size_t count = samples.size();
    if (count < kMinSamples) {
        padded = samples;
        padded.resize(kMinSamples, 0.0f);
        input = padded.data();
        count = padded.size();
    }

    // The library is C++ inside: what it throws becomes our error here.
    int rc = 0;
    QString thrown;
    const auto started = std::chrono::steady_clock::now();
    try {
        rc = whisper_full(context.get(), params, input, int(count));
    } catch (const std::exception& error) {
        thrown = failureOf(error).text;
    } catch (...) {
        thrown = QStringLiteral("unknown exception");
    }
    const auto finished = std::chrono::steady_clock::now();

    if (control && control->isCancelled())
        throw EngineError::cancelled();
    if (run.progressFailure)
        std::rethrow_exception(run.progressFailure);
    if (!thrown.isNull())
        throw EngineError::transcribeFailed(QStringLiteral("whisper_full: ") + thrown);
    if (rc != 0)
        throw EngineError::transcribeFailed(QStringLiteral("whisper_full rc=") + QString::number(rc));

    TranscriptionResult result;
    result.processingSeconds = std::chrono::duration<double>(finished - started).count();
    const int segmentCount = whisper_full_n_segments(context.get());
    QStringList texts;
    for (int i = 0; i < segmentCount; ++i) {
        const char* raw = whisper_full_get_segment_text(context.get(), i);
        TranscriptSegment segment;
        segment.text = Text::trimBlanks(raw ? QString::fromUtf8(raw) : QString());
        segment.startMs = ticksToMs(whisper_full_get_segment_t0(context.get(), i));
        segment.endMs = ticksToMs(whisper_full_get_segment_t1(context.get(), i));
        segment.words = groupWords(tokenTriples(context.get(), i));
        texts.append(segment.text);
        result.segments.append(std::move(segment));
    }

    if (progress)
        progress(1.0);

    result.fullText = texts.join(u' ');
    const int languageId = whisper_full_lang_id(context.get());
    const char* code = languageId >= 0 ? whisper_lang_str(languageId) : nullptr;
    result.language = code ? QString::fromUtf8(code) : QString::fromUtf8(requested);
    return result;
}

} // namespace WhisperEngine
