#pragma once
// Decoding of any audio or video file to 16 kHz mono, as samples or as a WAV
// file (its format in wavfile.h). Stateless; every operation is synchronous
// and meant for a worker thread, never the GUI thread.
//
// The platform decoder is FFmpeg's libraries (libavformat, libavcodec,
// libswresample): first audio stream, resampled and mixed down to 16 kHz mono
// signed 16-bit. The ffmpeg program is the fallback when that fails or yields
// no audio.

#include "backgroundtask.h"
#include "engineerror.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace Engine {

// 16 kHz mono Float samples of the input (platform decoder, else ffmpeg).
// Throws EngineError (convertFailed, cancelled).
std::vector<float> decodeTo16kMonoFloats(const QString& input, const TaskControlPtr& control);

// Writes a new 16 kHz mono 16-bit WAV file into the private temporary folder and
// returns its path; the caller deletes it. Throws EngineError, and then leaves
// no file behind.
QString extractWav(const QString& input, const TaskControlPtr& control);

// Writes the input as a 16 kHz mono 16-bit WAV file to output. Throws EngineError.
void convertTo16kMonoWav(const QString& input, const QString& output, const TaskControlPtr& control);

// Takes the platform decoder's output as it comes: signed 16-bit mono samples
// at 16 kHz (native byte order), block after block in order. Called on the
// thread that called platformDecodePCM16; a throwing write ends the decoding
// with that exception.
class Pcm16Sink {
public:
    virtual ~Pcm16Sink() = default;
    // Once, before the first block: about how many samples the file's header
    // promises (a little more, so that a genuine file's blocks fit), never more
    // than a file of its size could hold at a very low bit rate; 0 when the
    // header does not say. Only a hint for reserving room.
    virtual void expect(qint64 /*sampleCount*/) {}
    virtual void write(const int16_t* samples, qsizetype sampleCount) = 0;
};

// The platform decoder, streaming into sink. The file is read and decoded on a
// thread of its own while the calling thread resamples and hands the blocks to
// sink; that thread has ended whenever this returns or throws. Polls the
// control for cancellation once per decoded frame. Throws EngineError
// (convertFailed, cancelled), or what sink throws.
void platformDecodePCM16(const QString& input, const TaskControlPtr& control, Pcm16Sink& sink);

// The platform decoder's whole output as Float samples (each signed 16-bit
// sample divided by 32768). A long MP3 stream is decoded in chunks on
// several threads, each writing its part of the output; the result
// is checked to be sample for sample the one-thread decoding's, which runs
// instead wherever it cannot be (other codecs, format changes midway, damaged
// packets). Every thread has ended when this returns or throws. Throws
// EngineError (convertFailed, cancelled).
std::vector<float> platformDecodeFloats(const QString& input, const TaskControlPtr& control);

// The platform decoder's whole output as signed 16-bit little-endian bytes.
// Throws EngineError.
QByteArray platformDecodePCM16(const QString& input, const TaskControlPtr& control);

// Each little-endian 16-bit sample divided by 32768; a trailing odd byte is ignored.
std::vector<float> pcm16ToFloats(const QByteArray& pcm);

// The file name extensions (lowercase, without dot) of the audio and video
// formats the decoder reads: what the open panel offers and what a downloaded
// file may keep.
const QStringList& mediaFileExtensions();

// The first executable ffmpeg: the resources folder, then the fixed install
// folders ("/usr/local/bin", "/usr/bin"; on macOS "/opt/homebrew/bin" first).
// Empty when there is none. Looked up anew on every call.
QString ffmpegURL();

// Tests only: how many of this process's platformDecodeFloats calls were
// decoded in chunks (and passed the checks).
int chunkedDecodingsForTesting();

// Tests only: replaces the fixed install folders that ffmpegURL() searches after
// the resources folder (an empty list: none). Applies to the whole process
// until it is reset to the fixed folders.
void setFfmpegFallbackFoldersForTesting(const QStringList& folders);
void resetFfmpegFallbackFoldersForTesting();

} // namespace Engine
