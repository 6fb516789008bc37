#pragma once
// The WAV files we write and read ourselves: integer PCM behind the plain
// 44-byte RIFF/WAVE header, never any other chunk. Builds the header, tells
// the length of such a file from its size, copies a stretch of its samples
// into a new file and patches the sizes of a file that grew behind its
// header. Used by the decoder's WAV output, the interview's recording and its
// chunks, and the repair of a recording a crash left behind. Stateless; any
// thread (copying and patching touch the disk, so not the GUI thread for long
// files).

#include "fileops.h"

#include <QByteArray>
#include <QString>

namespace WavFile {

inline constexpr qint64 kHeaderBytes = 44;
// The most sample bytes whose sizes still fit the header's 32-bit fields (the
// RIFF size is 36 + n).
inline constexpr qint64 kMaxDataBytes = qint64(0xFFFFFFFF) - 36;

// The header for dataBytes of integer PCM, clamped to 0 to kMaxDataBytes.
QByteArray header(qint64 dataBytes, int sampleRate, int channels = 1, int bitsPerSample = 16);

// Milliseconds of 16-bit mono samples in a file of fileBytes (header
// included), truncated; 0 for a file no longer than its header or a sample
// rate below 1.
qint64 durationMsOfBytes(qint64 fileBytes, int sampleRate);
// The same for the file at path; 0 when its size cannot be read.
qint64 durationMs(const QString& path, int sampleRate);

// Copies [fromMs, toMs) of the 16-bit mono file wav into a new file
// "chunk-<uuid>.wav" in the private temporary folder, with a header for what
// it holds, and returns its path. A stretch past the end holds what there is,
// in whole samples (the last one may be half written); a negative start
// counts from 0. The file is read in blocks, never whole. Empty, with the
// reason in error and no file left behind, when wav cannot be read or the
// copy cannot be written.
QString extractRange(const QString& wav, qint64 fromMs, qint64 toMs, int sampleRate, QString* error = nullptr);

// Ends the 16-bit mono file open at fd with dataBytes of samples behind its
// header: an odd last byte is cut off (dataBytes becomes the whole samples),
// the header is written over the first 44 bytes with checked writes and the
// file synced. Shrinking and overwriting take no new room on a full disk.
FileOps::Result patchSizes(int fd, qint64& dataBytes, int sampleRate);

} // namespace WavFile
