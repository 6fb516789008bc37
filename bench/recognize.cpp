// parlenta-bench-recognize: one WhisperEngine recognition as a program of its
// own, so that bench/run can time it against whisper.cpp's whisper-cli.
//
//   parlenta-bench-recognize threads      prints the recognizer's thread count
//   parlenta-bench-recognize MODEL WAV    one recognition of a 16 kHz mono WAV
//
// The program holds the recognizer and a WAV reader and nothing else: the
// application loads its libraries once at start, not for every recognition,
// so the decoder's libraries stay out of this figure (linked as needed).
// A recognition prints one line (segments, words, language, the time inside
// the recognizer) to standard output.

#include "engineerror.h"
#include "whisperengine.h"

#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>

namespace {

// The samples of a 16 kHz mono 16-bit PCM WAV file (any chunk layout), each
// little-endian sample divided by 32768.
std::vector<float> readWav(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot open " + path.toStdString());
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        throw std::runtime_error("not a WAV file");
    auto u32 = [&](qsizetype at) {
        quint32 v = 0;
        std::memcpy(&v, bytes.constData() + at, 4);
        return v;
    };
    auto u16 = [&](qsizetype at) {
        quint16 v = 0;
        std::memcpy(&v, bytes.constData() + at, 2);
        return v;
    };
    bool formatOk = false;
    for (qsizetype at = 12; at + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(at, 4);
        const qsizetype length = qsizetype(u32(at + 4));
        const qsizetype body = at + 8;
        if (id == "fmt " && body + 16 <= bytes.size())
            formatOk = u16(body) == 1 && u16(body + 2) == 1 && u32(body + 4) == 16000 && u16(body + 14) == 16;
        if (id == "data") {
            if (!formatOk)
                throw std::runtime_error("not 16 kHz mono 16-bit PCM");
            const qsizetype count = std::min(length, bytes.size() - body) / 2;
            std::vector<float> samples(static_cast<size_t>(count));
            for (qsizetype i = 0; i < count; ++i) {
                const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData() + body + 2 * i);
                samples[size_t(i)] = float(int16_t(uint16_t(p[0] | (p[1] << 8)))) / 32768.0f;
            }
            return samples;
        }
        at = body + length + (length & 1);
    }
    throw std::runtime_error("no data chunk");
}

} // namespace

int main(int argc, char** argv)
{
    try {
        if (argc == 2 && std::strcmp(argv[1], "threads") == 0) {
            std::printf("%d\n", WhisperEngine::threadCount());
        } else if (argc == 3) {
            const std::vector<float> samples = readWav(QFile::decodeName(argv[2]));
            const TranscriptionResult result
                = WhisperEngine::transcribe(samples, QFile::decodeName(argv[1]), QString(), nullptr);
            qsizetype words = 0;
            for (const TranscriptSegment& segment : result.segments)
                words += segment.words.size();
            std::printf("segments %lld words %lld language %s recognition %.3f s\n",
                        static_cast<long long>(result.segments.size()), static_cast<long long>(words),
                        result.language.toUtf8().constData(), result.processingSeconds);
        } else {
            std::fprintf(stderr, "usage: parlenta-bench-recognize threads | MODEL WAV\n");
            return 2;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "parlenta-bench-recognize: %s\n", error.what());
        return 1;
    }
    return 0;
}
