#pragma once
// Decoding of any audio or video file to 16 kHz mono, the child-process runner,
// the WAV header writer, and the composed transcription. Stateless; every
// operation is synchronous and meant for a worker thread, never the GUI thread.
//
// The platform decoder is FFmpeg's libraries (libavformat, libavcodec,
// libswresample): first audio stream, resampled and mixed down to 16 kHz mono
// signed 16-bit. The ffmpeg program is the fallback when that fails or yields
// no audio.

#include "engineerror.h"
#include "transcribecontrol.h"
#include "transcript.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace Engine {

using Progress = std::function<void(double)>;
using Failure = std::function<EngineError(const QString& message)>;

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

// Runs program with arguments (no shell), registers the child with the control,
// reads its standard error to the end and waits for it. A non-zero exit throws
// EngineError::cancelled() when the control was cancelled, else failure(message)
// with the trimmed standard error. Standard output goes to /dev/null.
void runProcess(const QString& program, const QStringList& arguments, const TranscribeControlPtr& control,
                const Failure& failure);

// The first executable ffmpeg: the resources folder, then the fixed install
// folders ("/usr/local/bin", "/usr/bin"; on macOS "/opt/homebrew/bin" first).
// Empty when there is none. Looked up anew on every call.
QString ffmpegURL();

// Tests only: replaces the fixed install folders that ffmpegURL() searches after
// the resources folder (an empty list: none). Applies to the whole process.
void setFfmpegFallbackFoldersForTesting(const QStringList& folders);

// The model check, decoding and recognition in one call, on the calling thread.
// language "" or "auto" lets the recognizer detect it. Throws EngineError.
TranscriptionResult transcribe(const QString& input, const QString& model, const QString& language,
                               const TranscribeControlPtr& control, const Progress& progress = {});

} // namespace Engine
