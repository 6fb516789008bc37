// parlenta-bench: the engine's recognition and decoding as one program each,
// so that bench/run can time them against whisper.cpp's whisper-cli and the
// ffmpeg program.
//
//   parlenta-bench threads                 prints the recognizer's thread count
//   parlenta-bench recognize MODEL WAV     one recognition of a 16 kHz mono WAV
//   parlenta-bench decode MEDIA            decodes a file to 16 kHz mono samples
//
// Each prints one line about what it did (segments, samples) to standard output.

#include "decoder.h"
#include "engine.h"
#include "engineerror.h"
#include "whisperengine.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>

namespace {

// The samples of a 16 kHz mono 16-bit PCM WAV file (any chunk layout).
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
            return Engine::pcm16ToFloats(bytes.mid(body, std::min(length, bytes.size() - body)));
        }
        at = body + length + (length & 1);
    }
    throw std::runtime_error("no data chunk");
}

int usage()
{
    std::fprintf(stderr, "usage: parlenta-bench threads | recognize MODEL WAV | decode MEDIA\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    try {
        if (args.size() == 2 && args[1] == QStringLiteral("threads")) {
            std::printf("%d\n", WhisperEngine::threadCount());
        } else if (args.size() == 4 && args[1] == QStringLiteral("recognize")) {
            const std::vector<float> samples = readWav(args[3]);
            const TranscriptionResult result = WhisperEngine::transcribe(samples, args[2], QString(), nullptr);
            qsizetype words = 0;
            for (const TranscriptSegment& segment : result.segments)
                words += segment.words.size();
            std::printf("segments %lld words %lld language %s recognition %.3f s\n",
                        static_cast<long long>(result.segments.size()), static_cast<long long>(words),
                        result.language.toUtf8().constData(), result.processingSeconds);
        } else if (args.size() == 3 && args[1] == QStringLiteral("decode")) {
            const std::vector<float> samples = Engine::decodeTo16kMonoFloats(args[2], nullptr);
            std::printf("samples %zu\n", samples.size());
        } else {
            return usage();
        }
    } catch (const EngineError& error) {
        std::fprintf(stderr, "parlenta-bench: %s\n", error.what());
        return 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "parlenta-bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
