#pragma once
// The part of the sherpa-onnx C API that sherpa-diarize uses, declared by us for
// the library we ship (2.0.3, from the npm package sherpa-onnx-linux-x64). The
// package has no headers, and its structs differ from the public 1.x headers
// (three fields were added), so every size and offset is pinned below and the
// program refuses to run against a library of another version.

#include <cstddef>
#include <cstdint>

namespace sherpa {

// The library version these declarations were written for.
inline constexpr const char* kVersion = "2.0.3";

extern "C" {

struct PyannoteSegmentationModelConfig {
    const char* model;
    float window_shift_ratio; // <= 0: 0.1
};

struct SegmentationModelConfig {
    PyannoteSegmentationModelConfig pyannote;
    int32_t num_threads;
    int32_t debug;
    const char* provider;
};

struct SpeakerEmbeddingExtractorConfig {
    const char* model;
    int32_t num_threads;
    int32_t debug;
    const char* provider;
};

struct FastClusteringConfig {
    int32_t num_clusters; // > 0: that many clusters; otherwise the threshold decides
    float threshold; // 0: 0.5
    int32_t compute_confidence;
};

struct OfflineSpeakerDiarizationConfig {
    SegmentationModelConfig segmentation;
    SpeakerEmbeddingExtractorConfig embedding;
    FastClusteringConfig clustering;
    float min_duration_on; // seconds; 0: 0.3
    float min_duration_off; // seconds; 0: 0.5
};

struct OfflineSpeakerDiarizationSegment {
    float start; // seconds
    float end; // seconds
    int32_t speaker; // from 0
    float confidence;
};

struct OfflineSpeakerDiarization;
struct OfflineSpeakerDiarizationResult;
struct SpeakerEmbeddingExtractor;

// Called during the embedding phase only; its return value does not stop the run.
using ProgressCallback = int32_t (*)(int32_t numProcessedChunks, int32_t numTotalChunks, void* arg);

const char* SherpaOnnxGetVersionStr();

// The embedding model alone, loaded once before the whole pipeline so that a
// model that does not load is known by name.
const SpeakerEmbeddingExtractor* SherpaOnnxCreateSpeakerEmbeddingExtractor(const SpeakerEmbeddingExtractorConfig* config);
void SherpaOnnxDestroySpeakerEmbeddingExtractor(const SpeakerEmbeddingExtractor* extractor);
int32_t SherpaOnnxSpeakerEmbeddingExtractorDim(const SpeakerEmbeddingExtractor* extractor);

const OfflineSpeakerDiarization*
SherpaOnnxCreateOfflineSpeakerDiarization(const OfflineSpeakerDiarizationConfig* config);
void SherpaOnnxDestroyOfflineSpeakerDiarization(const OfflineSpeakerDiarization* sd);
int32_t SherpaOnnxOfflineSpeakerDiarizationGetSampleRate(const OfflineSpeakerDiarization* sd);
const OfflineSpeakerDiarizationResult*
SherpaOnnxOfflineSpeakerDiarizationProcessWithCallback(const OfflineSpeakerDiarization* sd, const float* samples,
                                                       int32_t n, ProgressCallback callback, void* arg);
void SherpaOnnxOfflineSpeakerDiarizationDestroyResult(const OfflineSpeakerDiarizationResult* r);
int32_t SherpaOnnxOfflineSpeakerDiarizationResultGetNumSpeakers(const OfflineSpeakerDiarizationResult* r);
int32_t SherpaOnnxOfflineSpeakerDiarizationResultGetNumSegments(const OfflineSpeakerDiarizationResult* r);
const OfflineSpeakerDiarizationSegment*
SherpaOnnxOfflineSpeakerDiarizationResultSortByStartTime(const OfflineSpeakerDiarizationResult* r);
void SherpaOnnxOfflineSpeakerDiarizationDestroySegment(const OfflineSpeakerDiarizationSegment* s);

} // extern "C"

static_assert(sizeof(void*) == 8, "declared for LP64 platforms");

static_assert(sizeof(PyannoteSegmentationModelConfig) == 16);
static_assert(offsetof(PyannoteSegmentationModelConfig, model) == 0);
static_assert(offsetof(PyannoteSegmentationModelConfig, window_shift_ratio) == 8);

static_assert(sizeof(SegmentationModelConfig) == 32);
static_assert(offsetof(SegmentationModelConfig, pyannote) == 0);
static_assert(offsetof(SegmentationModelConfig, num_threads) == 16);
static_assert(offsetof(SegmentationModelConfig, debug) == 20);
static_assert(offsetof(SegmentationModelConfig, provider) == 24);

static_assert(sizeof(SpeakerEmbeddingExtractorConfig) == 24);
static_assert(offsetof(SpeakerEmbeddingExtractorConfig, model) == 0);
static_assert(offsetof(SpeakerEmbeddingExtractorConfig, num_threads) == 8);
static_assert(offsetof(SpeakerEmbeddingExtractorConfig, debug) == 12);
static_assert(offsetof(SpeakerEmbeddingExtractorConfig, provider) == 16);

static_assert(sizeof(FastClusteringConfig) == 12);
static_assert(offsetof(FastClusteringConfig, num_clusters) == 0);
static_assert(offsetof(FastClusteringConfig, threshold) == 4);
static_assert(offsetof(FastClusteringConfig, compute_confidence) == 8);

static_assert(sizeof(OfflineSpeakerDiarizationConfig) == 80);
static_assert(offsetof(OfflineSpeakerDiarizationConfig, segmentation) == 0);
static_assert(offsetof(OfflineSpeakerDiarizationConfig, embedding) == 32);
static_assert(offsetof(OfflineSpeakerDiarizationConfig, clustering) == 56);
static_assert(offsetof(OfflineSpeakerDiarizationConfig, min_duration_on) == 68);
static_assert(offsetof(OfflineSpeakerDiarizationConfig, min_duration_off) == 72);

static_assert(sizeof(OfflineSpeakerDiarizationSegment) == 16);
static_assert(offsetof(OfflineSpeakerDiarizationSegment, start) == 0);
static_assert(offsetof(OfflineSpeakerDiarizationSegment, end) == 4);
static_assert(offsetof(OfflineSpeakerDiarizationSegment, speaker) == 8);
static_assert(offsetof(OfflineSpeakerDiarizationSegment, confidence) == 12);

} // namespace sherpa
