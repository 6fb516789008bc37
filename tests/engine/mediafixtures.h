#pragma once
// Media files for the decoding tests, made at test time with espeak-ng and the
// ffmpeg program into one folder per test process, each made once on first use.
// Also the ffmpeg program's own 16 kHz mono decoding as a reference, signal
// comparison, and fake ffmpeg scripts. Test thread only.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace MediaFixtures {

// The folder all fixtures live in (made on first call, removed at exit).
QString folder();

// About 4.4 s of German speech, 22.05 kHz mono WAV (espeak-ng).
QString speechWav();

// A fixture made once by running the ffmpeg program with ffmpegArguments followed
// by the output path; name is the output file's name inside folder().
QString make(const QString& name, const QStringList& ffmpegArguments);

// Runs a program to its end; fails the current test when it does not exit 0.
QByteArray run(const QString& program, const QStringList& arguments);

// What the ffmpeg program makes of one audio stream ("0:a:0", "0:a:1") of the
// file with "-ac 1 -ar 16000 -c:a pcm_s16le", as floats scaled like ours.
std::vector<float> referenceSamples(const QString& path, const QString& streamSpec = QStringLiteral("0:a:0"));

// Normalized cross-correlation of the common part of two signals (1 = same
// shape), searched over lags up to maxLag samples so that a few samples of
// delay between two resamplers do not count.
double similarity(const std::vector<float>& a, const std::vector<float>& b, long maxLag = 64);

// An executable shell script named "ffmpeg" in folder with the given body;
// returns its path.
QString writeFakeFfmpeg(const QString& folder, const QString& body);

} // namespace MediaFixtures
