// parlenta-bench: the engine's decoding as a program, so that bench/run can
// time it against the ffmpeg program.
//
//   parlenta-bench decode MEDIA            decodes a file to 16 kHz mono samples
//
// It prints one line about what it did (the sample count) to standard output.

#include "decoder.h"
#include "engine.h"
#include "engineerror.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: parlenta-bench decode MEDIA\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    try {
        if (args.size() == 3 && args[1] == QStringLiteral("decode")) {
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
