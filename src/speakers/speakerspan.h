#pragma once
// One row of a diarization result: a stretch of the audio and the cluster the
// diarization program put it in. A plain value; any thread.

#include <QHashFunctions>
#include <QtGlobal>

struct SpeakerSpan {
    double start = 0.0; // seconds from the beginning of the audio
    double end = 0.0; // seconds; not checked against start
    qint64 speaker = 0; // the program's cluster number, unchanged: a key, not an index (gaps and any start)

    friend bool operator==(const SpeakerSpan&, const SpeakerSpan&) = default;
};

inline size_t qHash(const SpeakerSpan& span, size_t seed = 0) noexcept
{
    return qHashMulti(seed, span.start, span.end, span.speaker);
}
