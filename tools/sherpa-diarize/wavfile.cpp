/*
 * Turns a 16-bit PCM WAV file into mono float samples plus its sample rate, and throws Error with
 * a readable reason for anything it does not accept. The entry point checks the RIFF header, then
 * walks the chunks in file order. The fmt chunk must be parsed before the data chunk is reached,
 * because its block size decides how the audio bytes are split into frames. The walk stops at the
 * first data chunk, so whatever follows it is not looked at. File reads go through one small
 * wrapper that takes absolute offsets, so no read depends on an earlier one.
 */
#include "wavfile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wav {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr uint32_t kPcmFormatBytes = 16;
constexpr uint32_t kExtensibleFormatBytes = 40;
// The extensible format's sub-format GUID for PCM after its first two bytes
// (which hold the format tag 1).
constexpr std::array<unsigned char, 14> kPcmGuidTail
    = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
// Audio is read and converted in pieces of this many bytes (whole frames).
constexpr size_t kReadBytes = size_t(1) << 16;

// Owns the descriptor for its lifetime. The size is taken once at opening, so a file that shrinks
// later shows up as an Error from readAt.
class File {
public:
    explicit File(const std::string& path)
        : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
    {
        if (fd_ < 0)
            throw Error("cannot open the WAV file " + path + ": " + std::strerror(errno));
        struct stat info {};
        if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode))
            throw Error("the WAV file " + path + " is not a regular file");
        size_ = uint64_t(info.st_size);
    }
    // A copy would close the same descriptor a second time.
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File() { ::close(fd_); }

    uint64_t size() const { return size_; }

    // Exactly count bytes at offset, else Error.
    void readAt(uint64_t offset, unsigned char* into, size_t count) const
    {
        while (count > 0) {
            // pread may deliver fewer bytes than asked, so the loop advances by what arrived. It
            // leaves the file position alone, and a result of 0 means the end of the file.
            const ssize_t got = ::pread(fd_, into, count, off_t(offset));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                throw Error(got < 0 ? std::string("reading the WAV file failed: ") + std::strerror(errno)
                                    : std::string("the WAV file ended while it was read"));
            into += got;
            offset += uint64_t(got);
            count -= size_t(got);
        }
    }

private:
    int fd_;
    uint64_t size_ = 0;
};

uint16_t u16(const unsigned char* at)
{
    return uint16_t(at[0] | (at[1] << 8));
}

uint32_t u32(const unsigned char* at)
{
    // The casts come before the shifts because a byte of 0x80 or more shifted by 24 would not fit
    // a signed int.
    return uint32_t(at[0]) | (uint32_t(at[1]) << 8) | (uint32_t(at[2]) << 16) | (uint32_t(at[3]) << 24);
}

// A chunk id for a message: printable ASCII, anything else as "?".
std::string printable(const unsigned char* id)
{
    std::string text;
    for (int i = 0; i < 4; ++i)
        text += id[i] >= 0x20 && id[i] < 0x7F ? char(id[i]) : '?';
    return "\"" + text + "\"";
}

// After parseFormat, blockAlign is 2 or 4. The default of 0 must never reach the divisions in read
// and readSamples.
struct Format {
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint16_t blockAlign = 0;
};

Format parseFormat(const File& file, uint64_t offset, uint32_t size)
{
    if (size < kPcmFormatBytes)
        throw Error("the fmt chunk holds " + std::to_string(size) + " bytes, fewer than 16");
    std::array<unsigned char, kExtensibleFormatBytes> bytes{};
    // Bytes beyond the first 40 are ignored, and those a shorter chunk lacks stay zero.
    file.readAt(offset, bytes.data(), std::min<size_t>(size, bytes.size()));
    uint16_t tag = u16(&bytes[0]);
    const uint16_t bits = u16(&bytes[14]);
    if (tag == kFormatExtensible) {
        // Bytes 16 and 17 count the extension bytes that follow them: 40 - 18 = 22 are needed.
        if (size < kExtensibleFormatBytes || u16(&bytes[16]) < kExtensibleFormatBytes - 18)
            throw Error("the extensible fmt chunk is too short");
        // Zero valid bits is accepted as unspecified. 12 valid bits in a 16-bit container are
        // refused here, while 24 in 24 pass and fail at the bits check below.
        const uint16_t validBits = u16(&bytes[18]);
        if (validBits != 0 && validBits != bits)
            throw Error("only 16-bit PCM is supported, the samples have " + std::to_string(validBits)
                        + " valid bits");
        if (!std::equal(kPcmGuidTail.begin(), kPcmGuidTail.end(), bytes.begin() + 26))
            throw Error("the extensible format's sub-format is not PCM");
        // The sub-format's first two bytes take the tag's place, so both header forms go through
        // the same checks below.
        tag = u16(&bytes[24]);
    }
    if (tag != kFormatPcm)
        throw Error("only PCM is supported, the format tag is " + std::to_string(tag));
    if (bits != 16)
        throw Error("only 16-bit PCM is supported, the samples have " + std::to_string(bits) + " bits");
    Format format;
    format.channels = u16(&bytes[2]);
    format.sampleRate = u32(&bytes[4]);
    format.blockAlign = u16(&bytes[12]);
    if (format.channels < 1 || format.channels > 2)
        throw Error("only one or two channels are supported, the file has " + std::to_string(format.channels));
    if (format.sampleRate < uint32_t(kMinSampleRate) || format.sampleRate > uint32_t(kMaxSampleRate))
        throw Error("the sample rate " + std::to_string(format.sampleRate) + " Hz lies outside 8000 to 48000 Hz");
    if (format.blockAlign != format.channels * 2)
        throw Error("the block size " + std::to_string(format.blockAlign) + " does not fit "
                    + std::to_string(format.channels) + " channels of 16 bits");
    return format;
}

std::vector<float> readSamples(const File& file, uint64_t offset, uint64_t frames, const Format& format)
{
    std::vector<float> samples;
    // The caller limits frames to what the file really holds, so a false size in the header cannot
    // inflate this allocation.
    samples.reserve(size_t(frames));
    const size_t frameBytes = format.blockAlign;
    std::vector<unsigned char> buffer(kReadBytes - kReadBytes % frameBytes);
    uint64_t left = frames;
    while (left > 0) {
        const uint64_t count = std::min<uint64_t>(left, buffer.size() / frameBytes);
        file.readAt(offset, buffer.data(), size_t(count * frameBytes));
        const unsigned char* at = buffer.data();
        for (uint64_t i = 0; i < count; ++i, at += frameBytes) {
            if (format.channels == 1) {
                samples.push_back(float(int16_t(u16(at))) / 32768.0F);
            } else {
                // Stereo is averaged and scaled in one division: left 16384 and right 0 give 16384
                // / 65536 = 0.25. The sum is formed in int, since two 16-bit values can exceed 16
                // bits.
                const int sum = int(int16_t(u16(at))) + int(int16_t(u16(at + 2)));
                samples.push_back(float(sum) / 65536.0F);
            }
        }
        offset += count * frameBytes;
        left -= count;
    }
    return samples;
}

} // namespace

// An empty data chunk is no error and yields no samples.
Audio read(const std::string& path)
{
    const File file(path);
    const uint64_t end = file.size();
    if (end < 12)
        throw Error("the WAV file is shorter than its RIFF header");
    std::array<unsigned char, 12> riff{};
    file.readAt(0, riff.data(), riff.size());
    if (std::memcmp(riff.data(), "RIFF", 4) != 0 || std::memcmp(riff.data() + 8, "WAVE", 4) != 0)
        throw Error("the file is not a RIFF/WAVE file");

    Format format;
    bool haveFormat = false;
    uint64_t at = riff.size();
    // The first test guards the unsigned subtraction: an odd-sized last chunk without its pad byte
    // puts at one past end, and end - at would wrap to a huge number.
    while (at <= end && end - at >= 8) {
        std::array<unsigned char, 8> header{};
        file.readAt(at, header.data(), header.size());
        const uint32_t size = u32(&header[4]);
        const uint64_t body = at + 8;
        const uint64_t available = end - body;
        if (std::memcmp(header.data(), "data", 4) == 0) {
            if (!haveFormat)
                throw Error("the data chunk comes before the fmt chunk");
            // Unlike other chunks, data may claim more than the file holds and is cut to what is
            // there. A trailing partial frame is dropped: 10 bytes at 4 per frame give 2 frames.
            const uint64_t frames = std::min<uint64_t>(size, available) / format.blockAlign;
            return {int32_t(format.sampleRate), readSamples(file, body, frames, format)};
        }
        if (size > available)
            throw Error("the chunk " + printable(header.data()) + " of " + std::to_string(size)
                        + " bytes runs past the end of the file");
        if (std::memcmp(header.data(), "fmt ", 4) == 0) {
            if (haveFormat)
                throw Error("the file has two fmt chunks");
            format = parseFormat(file, body, size);
            haveFormat = true;
        }
        // With a chunk at 12 and size 5, body is 20 and the next chunk starts at 26. The 64-bit
        // sum cannot wrap for a 32-bit size.
        at = body + size + (size & 1U); // chunks are padded to an even size
    }
    throw Error(haveFormat ? "the file has no data chunk" : "the file has no fmt chunk");
}

} // namespace wav
