// sherpa-diarize: offline speaker diarization of one WAV file with sherpa-onnx.
//
//   sherpa-diarize --clustering.cluster-threshold=<t> | --clustering.num-clusters=<n>
//                  --segmentation.pyannote-model=<path> --embedding.model=<path>
//                  --embedding.provider=cpu --segmentation.provider=cpu
//                  --embedding.num-threads=<n> --segmentation.num-threads=<n>
//                  --min-duration-on=<s> --min-duration-off=<s> <wav>
//
// Exactly these ten arguments, the options in any order, the WAV path last. A
// value is everything after the first "=", so paths may hold blanks and "=".
// Standard output gets one line per segment ("0.318 -- 6.865 speaker_00"),
// standard error progress lines ("progress 42.50%") during the embedding phase,
// and on failure one line with the reason. Numbers are read and written in the
// C locale's form whatever the environment says.
//
// Exit status: 0 on success; 1 when the run fails (a WAV file it cannot read,
// a failure or exception of the library); 2 for a wrong command line; 3 when
// the segmentation model and 4 when the embedding model cannot be loaded,
// also when the library ends the process or crashes while it loads one (the
// models are first loaded once in a child process to find that out), so that
// the caller can replace that model. The WAV file is read here (see
// wavfile.h), never by the library.

#include "sherpaapi.h"
#include "wavfile.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <vector>

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitSegmentationModel = 3;
constexpr int kExitEmbeddingModel = 4;
constexpr int kArgumentCount = 10;

struct Options {
    std::optional<float> threshold;
    std::optional<int> numClusters;
    std::string segmentationModel;
    std::string embeddingModel;
    int embeddingThreads = 0;
    int segmentationThreads = 0;
    float minDurationOn = 0;
    float minDurationOff = 0;
    std::string wav;
};

struct Failure {
    int status;
    std::string reason;
};

// One line: control characters (a library message may span lines) become blanks.
std::string oneLine(std::string text)
{
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            c = ' ';
        }
    }
    return text;
}

void writeReason(const std::string& reason)
{
    const std::string line = "sherpa-diarize: " + oneLine(reason) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

[[noreturn]] void fail(const Failure& failure)
{
    writeReason(failure.reason);
    std::exit(failure.status);
}

std::optional<float> parseFloat(std::string_view text)
{
    float value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
    if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<int> parseInt(std::string_view text)
{
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

Options parseArguments(int argc, char** argv)
{
    if (argc - 1 != kArgumentCount) {
        fail(
            {kExitUsage, "expected " + std::to_string(kArgumentCount) + " arguments, got " + std::to_string(argc - 1)});
    }
    std::map<std::string, std::string, std::less<>> values;
    for (int i = 1; i < kArgumentCount; ++i) {
        std::string_view argument = argv[i];
        const auto equals = argument.find('=');
        if (!argument.starts_with("--") || equals == std::string_view::npos) {
            fail({kExitUsage, "argument " + std::to_string(i) + " is not an option of the form --name=value"});
        }
        std::string name(argument.substr(0, equals));
        if (!values.emplace(name, std::string(argument.substr(equals + 1))).second) {
            fail({kExitUsage, "option " + name + " given twice"});
        }
    }

    Options options;
    auto take = [&](std::string_view name) -> std::string {
        const auto it = values.find(name);
        if (it == values.end()) {
            fail({kExitUsage, "option " + std::string(name) + " missing"});
        }
        std::string value = it->second;
        values.erase(it);
        return value;
    };
    auto positiveInt = [&](std::string_view name) {
        const auto value = parseInt(take(name));
        if (!value || *value < 1) {
            fail({kExitUsage, "option " + std::string(name) + " needs a whole number of at least 1"});
        }
        return *value;
    };
    auto seconds = [&](std::string_view name) {
        const auto value = parseFloat(take(name));
        if (!value || *value < 0) {
            fail({kExitUsage, "option " + std::string(name) + " needs a number of seconds"});
        }
        return *value;
    };

    const bool byThreshold = values.contains("--clustering.cluster-threshold");
    const bool byCount = values.contains("--clustering.num-clusters");
    if (byThreshold == byCount) {
        fail({kExitUsage,
              "give either --clustering.cluster-threshold or --clustering.num-clusters, not both or neither"});
    }
    if (byThreshold) {
        options.threshold = parseFloat(take("--clustering.cluster-threshold"));
        if (!options.threshold || *options.threshold <= 0) {
            fail({kExitUsage, "option --clustering.cluster-threshold needs a number above 0"});
        }
    } else {
        options.numClusters = positiveInt("--clustering.num-clusters");
    }
    options.segmentationModel = take("--segmentation.pyannote-model");
    options.embeddingModel = take("--embedding.model");
    for (const std::string_view name : {"--embedding.provider", "--segmentation.provider"}) {
        if (take(name) != "cpu") {
            fail({kExitUsage, "option " + std::string(name) + " supports only cpu"});
        }
    }
    options.embeddingThreads = positiveInt("--embedding.num-threads");
    options.segmentationThreads = positiveInt("--segmentation.num-threads");
    options.minDurationOn = seconds("--min-duration-on");
    options.minDurationOff = seconds("--min-duration-off");
    if (!values.empty()) {
        fail({kExitUsage, "unknown option " + values.begin()->first});
    }
    if (options.segmentationModel.empty() || options.embeddingModel.empty()) {
        fail({kExitUsage, "a model path is empty"});
    }
    options.wav = argv[kArgumentCount];
    if (options.wav.empty() || options.wav.starts_with("--")) {
        fail({kExitUsage, "the last argument must be the WAV file"});
    }
    return options;
}

// How many samples resampling count samples from fromRate to toRate gives.
uint64_t resampledCount(uint64_t count, int32_t fromRate, int32_t toRate)
{
    if (count == 0 || fromRate == toRate) {
        return count;
    }
    return (count - 1) * static_cast<uint64_t>(toRate) / static_cast<uint64_t>(fromRate) + 1;
}

// Linear interpolation after a moving-average low-pass when the rate goes down;
// speech features above the new Nyquist rate are then damped instead of folded.
std::vector<float> resample(std::vector<float> input, int32_t fromRate, int32_t toRate)
{
    if (fromRate == toRate || input.empty()) {
        return input;
    }
    if (toRate < fromRate) {
        const auto width = static_cast<size_t>(std::max(1L, std::lround(static_cast<double>(fromRate) / toRate)));
        if (width > 1) {
            std::vector<float> smoothed(input.size());
            double sum = 0;
            for (size_t i = 0; i < input.size(); ++i) {
                sum += input[i];
                if (i >= width) {
                    sum -= input[i - width];
                }
                smoothed[i] = static_cast<float>(sum / static_cast<double>(std::min(i + 1, width)));
            }
            input.swap(smoothed);
        }
    }
    const double step = static_cast<double>(fromRate) / toRate;
    std::vector<float> output(resampledCount(input.size(), fromRate, toRate));
    for (size_t i = 0; i < output.size(); ++i) {
        const double position = static_cast<double>(i) * step;
        const auto index = std::min(static_cast<size_t>(position), input.size() - 1);
        const double fraction = position - static_cast<double>(index);
        const float next = index + 1 < input.size() ? input[index + 1] : input[index];
        output[i] = static_cast<float>(input[index] * (1.0 - fraction) + next * fraction);
    }
    return output;
}

// A number in fixed notation with the given digits after the point, C locale.
std::string fixed(double value, int digits)
{
    std::array<char, 64> buffer{};
    auto [ptr, ec]
        = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, digits);
    return ec == std::errc() ? std::string(buffer.data(), ptr) : std::string("0");
}

int32_t reportProgress(int32_t done, int32_t total, void*)
{
    if (total > 0) {
        const std::string line = "progress " + fixed(100.0 * done / total, 2) + "%\n";
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
    }
    return 0;
}

void writeSegments(const sherpa::OfflineSpeakerDiarizationSegment* segments, int32_t count)
{
    std::string out;
    for (int32_t i = 0; i < count; ++i) {
        const auto& segment = segments[i];
        std::array<char, 16> speaker{};
        std::snprintf(speaker.data(), speaker.size(), "%02d", static_cast<int>(segment.speaker));
        out += fixed(segment.start, 3) + " -- " + fixed(segment.end, 3) + " speaker_" + speaker.data() + "\n";
    }
    if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) {
        fail({kExitFailed, "writing the result failed"});
    }
}

// The termination signal ends the run at once, also when the parent left it
// ignored or blocked for us.
void restoreTerminationSignal()
{
    std::signal(SIGTERM, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

// Which model the probe child is loading, written to the parent before each
// load, and the mark that the child ends by its own decision.
constexpr char kLoadingEmbedding = 'e';
constexpr char kLoadingSegmentation = 's';
constexpr char kOwnVerdict = 'v';

struct ModelStep {
    int failureStatus;
    std::string what; // "the embedding model <path>"
};

// In the probe child: loads the embedding model alone, then the whole
// pipeline, reporting each step on fd. Returns the child's exit status.
int probeModels(const sherpa::OfflineSpeakerDiarizationConfig& config, const ModelStep& embedding,
                const ModelStep& segmentation, int fd)
{
    auto mark = [fd](char step) { return ::write(fd, &step, 1) == 1; };
    auto verdict = [&](int status, const std::string& reason) {
        if (!reason.empty()) {
            writeReason(reason);
        }
        mark(kOwnVerdict);
        return status;
    };
    const ModelStep* step = &embedding;
    try {
        if (!mark(kLoadingEmbedding)) {
            return verdict(kExitFailed, "cannot report the model check");
        }
        const auto* extractor = sherpa::SherpaOnnxCreateSpeakerEmbeddingExtractor(&config.embedding);
        if (extractor == nullptr) {
            return verdict(embedding.failureStatus, "cannot load " + embedding.what);
        }
        // A model of an unknown type gives an extractor without a model
        // inside, which first fails (crashes) when it is used.
        const int32_t dimension = sherpa::SherpaOnnxSpeakerEmbeddingExtractorDim(extractor);
        sherpa::SherpaOnnxDestroySpeakerEmbeddingExtractor(extractor);
        if (dimension <= 0) {
            return verdict(embedding.failureStatus, "cannot load " + embedding.what + ": it gives no embedding");
        }
        step = &segmentation;
        if (!mark(kLoadingSegmentation)) {
            return verdict(kExitFailed, "cannot report the model check");
        }
        const auto* diarization = sherpa::SherpaOnnxCreateOfflineSpeakerDiarization(&config);
        if (diarization == nullptr) {
            return verdict(segmentation.failureStatus, "cannot load " + segmentation.what);
        }
        sherpa::SherpaOnnxDestroyOfflineSpeakerDiarization(diarization);
    } catch (const std::bad_alloc&) {
        return verdict(kExitFailed, "out of memory while loading " + step->what);
    } catch (const std::exception& error) {
        return verdict(step->failureStatus, "cannot load " + step->what + ": " + error.what());
    } catch (...) {
        return verdict(step->failureStatus, "cannot load " + step->what + ": unknown exception");
    }
    return verdict(0, {});
}

// Loads both models once in a child process before the run: a model with
// wrong metadata can make the library end the process itself (_Exit) or crash
// it, which only a parent can tell apart and turn into that model's status.
// Returns when both load; otherwise ends the program with status 3 or 4.
void checkModelsLoad(const sherpa::OfflineSpeakerDiarizationConfig& config, const ModelStep& embedding,
                     const ModelStep& segmentation)
{
    std::array<int, 2> steps{};
    if (::pipe(steps.data()) != 0) {
        fail({kExitFailed, std::string("cannot create a pipe: ") + std::strerror(errno)});
    }
    [[maybe_unused]] const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child < 0) {
        fail({kExitFailed, std::string("cannot start the model check: ") + std::strerror(errno)});
    }
    if (child == 0) {
        ::close(steps[0]);
#ifdef __linux__
        // The check ends with the program, also when that is terminated.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) {
            ::_exit(kExitFailed);
        }
#endif
        ::_exit(probeModels(config, embedding, segmentation, steps[1]));
    }
    ::close(steps[1]);
    char last = 0;
    bool ownVerdict = false;
    for (;;) {
        char step = 0;
        const ssize_t got = ::read(steps[0], &step, 1);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got != 1) {
            break;
        }
        if (step == kOwnVerdict) {
            ownVerdict = true;
        } else {
            last = step;
        }
    }
    ::close(steps[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            fail({kExitFailed, std::string("cannot wait for the model check: ") + std::strerror(errno)});
        }
    }
    if (ownVerdict && WIFEXITED(status)) {
        if (WEXITSTATUS(status) == 0) {
            return;
        }
        std::exit(WEXITSTATUS(status)); // the child gave the reason
    }
    const ModelStep* step = last == kLoadingEmbedding ? &embedding : last == kLoadingSegmentation ? &segmentation : nullptr;
    if (step == nullptr) {
        fail({kExitFailed, "the model check ended before it began"});
    }
    if (WIFSIGNALED(status)) {
        fail({step->failureStatus, "the sherpa-onnx library crashed (signal " + std::to_string(WTERMSIG(status))
                                       + ") while loading " + step->what});
    }
    fail({step->failureStatus, "the sherpa-onnx library ended the program (status "
                                   + std::to_string(WEXITSTATUS(status)) + ") while loading " + step->what});
}

int run(int argc, char** argv)
{
    const char* version = sherpa::SherpaOnnxGetVersionStr();
    if (version == nullptr || std::strcmp(version, sherpa::kVersion) != 0) {
        fail({kExitFailed,
              std::string("sherpa-onnx library version ") + (version ? version : "(none)")
                  + " does not match the expected " + sherpa::kVersion});
    }

    const Options options = parseArguments(argc, argv);

    sherpa::OfflineSpeakerDiarizationConfig config{};
    config.segmentation.pyannote.model = options.segmentationModel.c_str();
    config.segmentation.num_threads = options.segmentationThreads;
    config.segmentation.provider = "cpu";
    config.embedding.model = options.embeddingModel.c_str();
    config.embedding.num_threads = options.embeddingThreads;
    config.embedding.provider = "cpu";
    config.clustering.num_clusters = options.numClusters.value_or(0);
    config.clustering.threshold = options.threshold.value_or(0.5F);
    config.min_duration_on = options.minDurationOn;
    config.min_duration_off = options.minDurationOff;

    // Checked before the audio is read, so the check's process stays small.
    checkModelsLoad(config, {kExitEmbeddingModel, "the embedding model " + options.embeddingModel},
                    {kExitSegmentationModel, "the segmentation model " + options.segmentationModel});

    wav::Audio audio;
    try {
        audio = wav::read(options.wav);
    } catch (const wav::Error& error) {
        fail({kExitFailed, std::string(error.what()) + " (" + options.wav + ")"});
    }
    const auto* diarization = sherpa::SherpaOnnxCreateOfflineSpeakerDiarization(&config);
    if (diarization == nullptr) {
        fail({kExitFailed, "cannot load the models"});
    }

    const int32_t rate = sherpa::SherpaOnnxOfflineSpeakerDiarizationGetSampleRate(diarization);
    if (rate <= 0) {
        fail({kExitFailed, "the segmentation model has no sample rate"});
    }
    if (resampledCount(audio.samples.size(), audio.sampleRate, rate) > uint64_t(INT32_MAX)) {
        fail({kExitFailed, "the audio is too long for one run"});
    }
    const std::vector<float> samples = resample(std::move(audio.samples), audio.sampleRate, rate);

    if (!samples.empty()) {
        const auto* result = sherpa::SherpaOnnxOfflineSpeakerDiarizationProcessWithCallback(
            diarization, samples.data(), static_cast<int32_t>(samples.size()), reportProgress, nullptr);
        if (result == nullptr) {
            fail({kExitFailed, "diarization failed"});
        }
        const int32_t count = sherpa::SherpaOnnxOfflineSpeakerDiarizationResultGetNumSegments(result);
        if (count > 0) {
            const auto* segments = sherpa::SherpaOnnxOfflineSpeakerDiarizationResultSortByStartTime(result);
            if (segments == nullptr) {
                fail({kExitFailed, "diarization returned no segments"});
            }
            writeSegments(segments, count);
            sherpa::SherpaOnnxOfflineSpeakerDiarizationDestroySegment(segments);
        }
        sherpa::SherpaOnnxOfflineSpeakerDiarizationDestroyResult(result);
    }
    sherpa::SherpaOnnxDestroyOfflineSpeakerDiarization(diarization);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    restoreTerminationSignal();
    // Exceptions never leave the program: the library's (and ours, such as
    // running out of memory) end it with status 1 and their message.
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        fail({kExitFailed, "out of memory"});
    } catch (const std::exception& error) {
        fail({kExitFailed, std::string("the sherpa-onnx library failed: ") + error.what()});
    } catch (...) {
        fail({kExitFailed, "the sherpa-onnx library failed with an unknown exception"});
    }
}
