#pragma once
// Decoding of any audio or video file to 16 kHz mono, and the WAV header
// writer. Stateless; every operation is synchronous and meant for a worker
// thread, never the GUI thread.
//
// The platform decoder is FFmpeg's libraries (libavformat, libavcodec,
// libswresample): first audio stream, resampled and mixed down to 16 kHz mono
// signed 16-bit. The ffmpeg program is the fallback when that fails or yields
// no audio.

#include "engineerror.h"
#include "transcribecontrol.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace Engine {

// 16 kHz mono Float samples of the input (platform decoder, else ffmpeg).
// Throws EngineError (convertFailed, cancelled).
std::vector<float> decodeTo16kMonoFloats(const QString& input, const TranscribeControlPtr& control);

// Writes a new 16 kHz mono 16-bit WAV file into the private temporary folder and
// returns its path; the caller deletes it. Throws EngineError, and then leaves
// no file behind.
QString extractWav(const QString& input, const TranscribeControlPtr& control);

// Writes the input as a 16 kHz mono 16-bit WAV file to output. Throws EngineError.
void convertTo16kMonoWav(const QString& input, const QString& output, const TranscribeControlPtr& control);

// The platform decoder: signed 16-bit little-endian mono PCM at 16 kHz, polled for
// cancellation once per decoded buffer. Throws EngineError.
QByteArray platformDecodePCM16(const QString& input, const TranscribeControlPtr& control);

// Each little-endian 16-bit sample divided by 32768; a trailing odd byte is ignored.
std::vector<float> pcm16ToFloats(const QByteArray& pcm);

// The 44-byte RIFF/WAVE header for dataBytes of integer PCM.
QByteArray wavHeader(qint64 dataBytes, int sampleRate, int channels, int bitsPerSample);

// The first executable ffmpeg: the resources folder, then the fixed install
// folders ("/usr/local/bin", "/usr/bin"; on macOS "/opt/homebrew/bin" first).
// Empty when there is none. Looked up anew on every call.
QString ffmpegURL();

// Tests only: replaces the fixed install folders that ffmpegURL() searches after
// the resources folder (an empty list: none). Applies to the whole process.
void setFfmpegFallbackFoldersForTesting(const QStringList& folders);

} // namespace Engine
