/*
 * Makes media files for tests by running espeak-ng and ffmpeg, and compares decoded samples. The
 * makers share one folder and treat an existing file as done, so a later call for the same name
 * starts no program. run() records a test failure but still returns, so its callers go on after an
 * error.
 */
#include "mediafixtures.h"

#include "decoder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <memory>

namespace MediaFixtures {

QString folder()
{
    // Set up on the first call only, so the temporary path is read once: a test that changes
    // TMPDIR must call folder() before that to keep fixtures in the shared place.
    static const std::unique_ptr<QTemporaryDir> dir = [] {
        auto made = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/parlenta-media-XXXXXX"));
        if (!made->isValid())
            ADD_FAILURE() << "cannot make the fixture folder";
        return made;
    }();
    return dir->path();
}

QByteArray run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    const bool finished = process.waitForFinished(120000);
    const QByteArray out = process.readAllStandardOutput();
    // waitForFinished() is false for a program that did not start or ran past 120 s. The exit code
    // means something only after a normal exit, so it is tested last.
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " " << arguments.join(u' ').toStdString()
                      << " failed: " << process.readAllStandardError().toStdString();
    }
    return out;
}

QString speechWav()
{
    const QString path = folder() + QStringLiteral("/speech.wav");
    if (!QFileInfo::exists(path)) {
        run(QStringLiteral("/usr/bin/espeak-ng"),
            {QStringLiteral("-v"), QStringLiteral("de"), QStringLiteral("-w"), path,
             QStringLiteral("Guten Tag. Dies ist eine kurze Aufnahme für den Test der Dekodierung.")});
    }
    return path;
}

QString make(const QString& name, const QStringList& ffmpegArguments)
{
    const QString path = folder() + u'/' + name;
    // The name alone is the key: a second call with the same name and other arguments gets the
    // first file back.
    if (!QFileInfo::exists(path)) {
        QStringList arguments{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                              QStringLiteral("-nostdin"), QStringLiteral("-y")};
        arguments << ffmpegArguments << path;
        run(QStringLiteral("/usr/bin/ffmpeg"), arguments);
    }
    return path;
}

std::vector<float> referenceSamples(const QString& path, const QString& streamSpec)
{
    // Raw s16le on standard output has no header, so the bytes can go straight to pcm16ToFloats().
    const QByteArray pcm = run(QStringLiteral("/usr/bin/ffmpeg"),
                               {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                                QStringLiteral("-nostdin"), QStringLiteral("-i"), path, QStringLiteral("-map"),
                                streamSpec, QStringLiteral("-ac"), QStringLiteral("1"), QStringLiteral("-ar"),
                                QStringLiteral("16000"), QStringLiteral("-c:a"), QStringLiteral("pcm_s16le"),
                                QStringLiteral("-f"), QStringLiteral("s16le"), QStringLiteral("-")});
    return Engine::pcm16ToFloats(pcm);
}

double similarity(const std::vector<float>& a, const std::vector<float>& b, long maxLag)
{
    const long n = long(std::min(a.size(), b.size()));
    // Also the result when no lag has signal on both sides, as with empty or silent input.
    double best = -1;
    for (long lag = -maxLag; lag <= maxLag; ++lag) {
        double ab = 0, aa = 0, bb = 0;
        // Keeps both indexes in range: lag -3 starts at i = 3, pairing a[3] with b[0]; lag 3 ends
        // at i = n - 4, paired with b[n - 1].
        for (long i = std::max(0L, -lag); i < n && i + lag < n; ++i) {
            const double x = a[size_t(i)];
            const double y = b[size_t(i + lag)];
            ab += x * y;
            aa += x * x;
            bb += y * y;
        }
        // Dividing by both energies takes out loudness: for b = 2a at lag 0, ab = 2aa and bb =
        // 4aa, which gives 1.
        if (aa > 0 && bb > 0)
            best = std::max(best, ab / std::sqrt(aa * bb));
    }
    return best;
}

QString writeFakeFfmpeg(const QString& dir, const QString& body)
{
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("/ffmpeg");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ADD_FAILURE() << "cannot write " << path.toStdString();
        return path;
    }
    file.write("#!/bin/sh\n");
    file.write(body.toUtf8());
    file.write("\n");
    // Closing flushes the buffered text, so the script is complete before its path is returned.
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

} // namespace MediaFixtures
