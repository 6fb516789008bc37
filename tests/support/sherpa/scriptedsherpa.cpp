// A stand-in for libsherpa-onnx-c-api.so of the version sherpa-diarize was
// written for, whose behaviour a test chooses, so that the program's own part
// (reading the WAV file, resampling, writing results and progress, turning the
// library's failures into statuses) is seen exactly. The environment says
// what it does:
//   PARLENTA_SCRIPTED_SHERPA          the fault to play, else none:
//       embedding-null | embedding-throw | embedding-exit | embedding-crash
//       segmentation-null | segmentation-throw | segmentation-exit | segmentation-crash
//       process-null | process-throw | process-crash | rate-huge
//   PARLENTA_SCRIPTED_SHERPA_SAMPLES  a file that gets the samples handed to
//                                     the run, as native 32-bit floats
// Without a fault a run reports progress 1/3, 2/3, 3/3 and gives three
// segments: 0.318–6.865 speaker 0, 7.25–9.5 speaker 2, 10–12.125 speaker 11.
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {

struct Segment {
    float start;
    float end;
    int32_t speaker;
    float confidence;
};

const Segment kSegments[] = {{0.318F, 6.865F, 0, 1.0F}, {7.25F, 9.5F, 2, 1.0F}, {10.0F, 12.125F, 11, 1.0F}};

int handle = 0; // what the create functions hand out

bool plays(const char* fault)
{
    const char* chosen = std::getenv("PARLENTA_SCRIPTED_SHERPA");
    return chosen != nullptr && std::strcmp(chosen, fault) == 0;
}

// Plays the load fault for one model kind, if chosen: null, exception, the
// library's own end of the process, or a crash.
bool loadFails(const std::string& kind)
{
    if (plays((kind + "-throw").c_str()))
        throw std::runtime_error("Load model from " + kind + ".onnx failed:\nProtobuf parsing failed.");
    if (plays((kind + "-exit").c_str()))
        std::_Exit(-1);
    if (plays((kind + "-crash").c_str()))
        std::raise(SIGSEGV);
    return plays((kind + "-null").c_str());
}

} // namespace

extern "C" {

using ProgressCallback = int32_t (*)(int32_t, int32_t, void*);

const char* SherpaOnnxGetVersionStr()
{
    return "2.0.3";
}

const void* SherpaOnnxCreateSpeakerEmbeddingExtractor(const void*)
{
    return loadFails("embedding") ? nullptr : &handle;
}

void SherpaOnnxDestroySpeakerEmbeddingExtractor(const void*) {}

int32_t SherpaOnnxSpeakerEmbeddingExtractorDim(const void*)
{
    return 192;
}

const void* SherpaOnnxCreateOfflineSpeakerDiarization(const void*)
{
    return loadFails("segmentation") ? nullptr : &handle;
}

void SherpaOnnxDestroyOfflineSpeakerDiarization(const void*) {}

int32_t SherpaOnnxOfflineSpeakerDiarizationGetSampleRate(const void*)
{
    return plays("rate-huge") ? 2000000000 : 16000;
}

const void* SherpaOnnxOfflineSpeakerDiarizationProcessWithCallback(const void*, const float* samples, int32_t n,
                                                                   ProgressCallback callback, void* arg)
{
    if (const char* path = std::getenv("PARLENTA_SCRIPTED_SHERPA_SAMPLES")) {
        if (std::FILE* file = std::fopen(path, "wb")) {
            std::fwrite(samples, sizeof(float), size_t(n), file);
            std::fclose(file);
        }
    }
    if (plays("process-throw"))
        throw std::runtime_error("Ort failure:\nshape mismatch");
    if (plays("process-crash"))
        std::raise(SIGSEGV);
    if (plays("process-null"))
        return nullptr;
    for (int32_t done = 1; done <= 3; ++done)
        callback(done, 3, arg);
    return &handle;
}

void SherpaOnnxOfflineSpeakerDiarizationDestroyResult(const void*) {}

int32_t SherpaOnnxOfflineSpeakerDiarizationResultGetNumSpeakers(const void*)
{
    return 3;
}

int32_t SherpaOnnxOfflineSpeakerDiarizationResultGetNumSegments(const void*)
{
    return int32_t(sizeof(kSegments) / sizeof(kSegments[0]));
}

const void* SherpaOnnxOfflineSpeakerDiarizationResultSortByStartTime(const void*)
{
    return kSegments;
}

void SherpaOnnxOfflineSpeakerDiarizationDestroySegment(const void*) {}

} // extern "C"
