#pragma once
// The audio of one RIFF/WAVE file, read by sherpa-diarize itself: 16-bit PCM
// (format tag 1, or the extensible format with the PCM sub-format), one or two
// channels, 8 to 48 kHz. The chunks are walked one by one from the start of
// the file; every size is checked against the file's real size: a "fmt "
// chunk must come before "data" and hold at least its 16 bytes, any chunk
// before "data" must end inside the file, and the data chunk's size is cut to
// the bytes the file holds and then to whole frames (a writer that never
// finished its header leaves a size too large). Two channels are averaged.
// Plain functions; any thread.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace wav {

inline constexpr int32_t kMinSampleRate = 8000;
inline constexpr int32_t kMaxSampleRate = 48000;

struct Audio {
    int32_t sampleRate = 0;
    std::vector<float> samples; // mono, each 16-bit sample divided by 32768
};

// Why a file could not be read; what() is one line that names the fault.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the file at path, or throws Error.
Audio read(const std::string& path);

} // namespace wav
