// parlenta-bench: the engine's decoding as a program, so that bench/run can
// time it against the ffmpeg program.
//
//   parlenta-bench decode MEDIA [PCM]      decodes a file to 16 kHz mono samples
//
// It prints one line about what it did (the sample count) to standard output;
// with PCM it also writes the samples there as signed 16-bit little-endian
// numbers (each float times 32768), so that they can be compared byte for
// byte with what the ffmpeg program makes.

#include "decoder.h"
#include "engine.h"
#include "engineerror.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: parlenta-bench decode MEDIA [PCM]\n");
    return 2;
}

// The samples as 16-bit little-endian PCM.
bool writePcm(const QString& path, const std::vector<float>& samples)
{
    QByteArray bytes(qsizetype(samples.size()) * 2, Qt::Uninitialized);
    for (size_t i = 0; i < samples.size(); ++i) {
        const auto value = uint16_t(int16_t(std::lround(samples[i] * 32768.0f)));
        bytes[qsizetype(2 * i)] = char(value & 0xff);
        bytes[qsizetype(2 * i + 1)] = char(value >> 8);
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    try {
        if ((args.size() == 3 || args.size() == 4) && args[1] == QStringLiteral("decode")) {
            const std::vector<float> samples = Engine::decodeTo16kMonoFloats(args[2], nullptr);
            std::printf("samples %zu\n", samples.size());
            if (args.size() == 4 && !writePcm(args[3], samples)) {
                std::fprintf(stderr, "parlenta-bench: cannot write %s\n", qPrintable(args[3]));
                return 1;
            }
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
