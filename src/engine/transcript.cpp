#include "transcript.h"

#include <QHashFunctions>

size_t qHash(const TranscriptWord& word, size_t seed) noexcept
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, word.text);
    seed = combine(seed, word.startMs);
    seed = combine(seed, word.endMs);
    return seed;
}

size_t qHash(const TranscriptSegment& segment, size_t seed) noexcept
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, segment.id);
    seed = combine(seed, segment.startMs);
    seed = combine(seed, segment.endMs);
    seed = combine(seed, segment.text);
    seed = combine(seed, segment.words.size());
    for (const TranscriptWord& word : segment.words)
        seed = combine(seed, word);
    return seed;
}
