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
// and on failure one line with the reason. Exit status 0 on success, 1 when the
// run fails, 2 for a wrong command line. Numbers are read and written in the C
// locale's form whatever the environment says.

#include "sherpaapi.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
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

[[noreturn]] void fail(const Failure& failure)
{
    std::string line = "sherpa-diarize: " + failure.reason + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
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

// Linear interpolation after a moving-average low-pass when the rate goes down;
// speech features above the new Nyquist rate are then damped instead of folded.
std::vector<float> resample(const float* samples, int32_t count, int32_t fromRate, int32_t toRate)
{
    std::vector<float> input(samples, samples + count);
    if (fromRate == toRate || count == 0) {
        return input;
    }
    if (toRate < fromRate) {
        const int width = std::max(1, static_cast<int>(std::lround(static_cast<double>(fromRate) / toRate)));
        if (width > 1) {
            std::vector<float> smoothed(input.size());
            double sum = 0;
            for (size_t i = 0; i < input.size(); ++i) {
                sum += input[i];
                if (i >= static_cast<size_t>(width)) {
                    sum -= input[i - static_cast<size_t>(width)];
                }
                const auto span = std::min(i + 1, static_cast<size_t>(width));
                smoothed[i] = static_cast<float>(sum / static_cast<double>(span));
            }
            input.swap(smoothed);
        }
    }
    const double step = static_cast<double>(fromRate) / toRate;
    const auto outputCount = static_cast<size_t>(std::floor((count - 1) / step)) + 1;
    std::vector<float> output(outputCount);
    for (size_t i = 0; i < outputCount; ++i) {
        const double position = static_cast<double>(i) * step;
        const auto index = static_cast<size_t>(position);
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

} // namespace

int main(int argc, char** argv)
{
    restoreTerminationSignal();

    const char* version = sherpa::SherpaOnnxGetVersionStr();
    if (version == nullptr || std::strcmp(version, sherpa::kVersion) != 0) {
        fail({kExitFailed,
              std::string("sherpa-onnx library version ") + (version ? version : "(none)")
                  + " does not match the expected " + sherpa::kVersion});
    }

    const Options options = parseArguments(argc, argv);

    const sherpa::Wave* wave = sherpa::SherpaOnnxReadWave(options.wav.c_str());
    if (wave == nullptr) {
        fail({kExitFailed, "cannot read the WAV file " + options.wav});
    }
    if (wave->sample_rate <= 0 || wave->num_samples < 0) {
        fail({kExitFailed, "the WAV file " + options.wav + " has no usable audio"});
    }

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

    const auto* diarization = sherpa::SherpaOnnxCreateOfflineSpeakerDiarization(&config);
    if (diarization == nullptr) {
        fail({kExitFailed, "cannot load the models (missing, unreadable or of the wrong kind)"});
    }

    const int32_t rate = sherpa::SherpaOnnxOfflineSpeakerDiarizationGetSampleRate(diarization);
    if (rate <= 0) {
        fail({kExitFailed, "the segmentation model has no sample rate"});
    }
    const std::vector<float> samples = resample(wave->samples, wave->num_samples, wave->sample_rate, rate);
    sherpa::SherpaOnnxFreeWave(wave);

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
    sherpa::SherpaOnnxDestroyOfflineSpeakerDiarization(diarization);
    return 0;
}
