/* A stand-in for libsherpa-onnx-c-api.so that reports another version, so that
   tests see sherpa-diarize refuse a library it was not written for. Everything
   but the version is never to be called. */
#include <stdlib.h>

const char* SherpaOnnxGetVersionStr(void) { return "1.12.0"; }

#define NEVER(name) \
  void name(void); \
  void name(void) { abort(); }

NEVER(SherpaOnnxCreateSpeakerEmbeddingExtractor)
NEVER(SherpaOnnxDestroySpeakerEmbeddingExtractor)
NEVER(SherpaOnnxSpeakerEmbeddingExtractorDim)
NEVER(SherpaOnnxCreateOfflineSpeakerDiarization)
NEVER(SherpaOnnxDestroyOfflineSpeakerDiarization)
NEVER(SherpaOnnxOfflineSpeakerDiarizationGetSampleRate)
NEVER(SherpaOnnxOfflineSpeakerDiarizationProcessWithCallback)
NEVER(SherpaOnnxOfflineSpeakerDiarizationDestroyResult)
NEVER(SherpaOnnxOfflineSpeakerDiarizationResultGetNumSpeakers)
NEVER(SherpaOnnxOfflineSpeakerDiarizationResultGetNumSegments)
NEVER(SherpaOnnxOfflineSpeakerDiarizationResultSortByStartTime)
NEVER(SherpaOnnxOfflineSpeakerDiarizationDestroySegment)
