// Float and WAV decoding with the ffmpeg fallback, the float conversion, the
// WAV header and the ffmpeg lookup.

#include "decoder.h"
#include "processrunner.h"

#include "apppaths.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <cstdint>
#include <cstring>
#include <limits>

namespace {

constexpr int kRate = 16000;
constexpr int kChannels = 1;
constexpr int kBits = 16;
// The most PCM bytes whose sizes fit the header's 32-bit fields.
constexpr qint64 kMaxWavDataBytes = qint64(std::numeric_limits<quint32>::max()) - 36;

QMutex fallbackLock;
bool fallbackOverridden = false;
QStringList fallbackOverride;

QStringList ffmpegFallbackFolders()
{
    {
        QMutexLocker guard(&fallbackLock);
        if (fallbackOverridden)
            return fallbackOverride;
    }
    return {
#ifdef Q_OS_MACOS
        QStringLiteral("/opt/homebrew/bin"),
#endif
        QStringLiteral("/usr/local/bin"),
        QStringLiteral("/usr/bin"),
    };
}

QString unsupportedFormatText()
{
#ifdef Q_OS_MACOS
    return QStringLiteral("Dieses Format kann macOS nicht direkt dekodieren (z. B. Opus aus WhatsApp/Telegram). "
                          "Bitte die Datei vorher in ein gängiges Format wie m4a oder mp3 umwandeln.");
#else
    return QStringLiteral("Dieses Format kann Linux nicht direkt dekodieren (z. B. Opus aus WhatsApp/Telegram). "
                          "Bitte die Datei vorher in ein gängiges Format wie m4a oder mp3 umwandeln.");
#endif
}

// The ffmpeg program for a fallback; none throws the unsupported-format text.
QString requireFfmpeg()
{
    const QString ffmpeg = Engine::ffmpegURL();
    if (ffmpeg.isEmpty())
        throw EngineError::convertFailed(unsupportedFormatText());
    return ffmpeg;
}

QStringList ffmpegArguments(const QString& input, const QString& output)
{
    return {QStringLiteral("-hide_banner"),
            QStringLiteral("-loglevel"),
            QStringLiteral("error"),
            QStringLiteral("-y"),
            QStringLiteral("-i"),
            input,
            QStringLiteral("-vn"),
            QStringLiteral("-ac"),
            QStringLiteral("1"),
            QStringLiteral("-ar"),
            QStringLiteral("16000"),
            QStringLiteral("-c:a"),
            QStringLiteral("pcm_s16le"),
            output};
}

// Deletes a file when the scope ends, however it ends.
class RemoveOnExit {
public:
    explicit RemoveOnExit(QString path)
        : path_(std::move(path))
    {
    }
    ~RemoveOnExit() { QFile::remove(path_); }
    RemoveOnExit(const RemoveOnExit&) = delete;
    RemoveOnExit& operator=(const RemoveOnExit&) = delete;

private:
    QString path_;
};

void putU32(char* at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = char((value >> (8 * i)) & 0xff);
}

void putU16(char* at, quint16 value)
{
    at[0] = char(value & 0xff);
    at[1] = char((value >> 8) & 0xff);
}

quint32 saturatedU32(qint64 value)
{
    if (value < 0)
        return 0;
    return value > qint64(std::numeric_limits<quint32>::max()) ? std::numeric_limits<quint32>::max() : quint32(value);
}

// The platform decoding written as a WAV file; throws on any failure, an empty
// audio track included.
void writeWavWithPlatformDecoder(const QString& input, const QString& output, const TranscribeControlPtr& control)
{
    const QByteArray pcm = Engine::platformDecodePCM16(input, control);
    if (pcm.isEmpty())
        throw EngineError::convertFailed(QStringLiteral("leere Tonspur"));
    // Longer audio than the header can describe goes the ffmpeg way.
    if (pcm.size() > kMaxWavDataBytes)
        throw EngineError::convertFailed(QStringLiteral("zu lang für eine WAV-Datei"));
    QFile file(output);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EngineError::convertFailed(file.errorString());
    const QByteArray header = Engine::wavHeader(pcm.size(), kRate, kChannels, kBits);
    if (file.write(header) != header.size() || file.write(pcm) != pcm.size() || !file.flush())
        throw EngineError::convertFailed(file.errorString());
    file.close();
    if (file.error() != QFileDevice::NoError)
        throw EngineError::convertFailed(file.errorString());
}

} // namespace

namespace Engine {

std::vector<float> decodeTo16kMonoFloats(const QString& input, const TranscribeControlPtr& control)
{
    try {
        const QByteArray pcm = platformDecodePCM16(input, control);
        if (!pcm.isEmpty())
            return pcm16ToFloats(pcm);
    } catch (const EngineError& error) {
        if (error.isCancelled())
            throw;
        // Any other failure of the platform decoder: try ffmpeg.
    }

    const QString ffmpeg = requireFfmpeg();
    const QString temporary = AppPaths::newTempFile(QString(), QStringLiteral("wav"));
    const RemoveOnExit removeTemporary(temporary);
    runProcess(ffmpeg, ffmpegArguments(input, temporary), control, &EngineError::convertFailed);
    return pcm16ToFloats(platformDecodePCM16(temporary, control));
}

QString extractWav(const QString& input, const TranscribeControlPtr& control)
{
    const QString output = AppPaths::newTempFile(QString(), QStringLiteral("wav"));
    try {
        convertTo16kMonoWav(input, output, control);
    } catch (...) {
        // The caller gets the file only on success; what a failed or cancelled
        // conversion left at the path goes here.
        QFile::remove(output);
        throw;
    }
    return output;
}

void convertTo16kMonoWav(const QString& input, const QString& output, const TranscribeControlPtr& control)
{
    try {
        writeWavWithPlatformDecoder(input, output, control);
        return;
    } catch (const EngineError& error) {
        if (error.isCancelled())
            throw;
        // Any other failure: try ffmpeg.
    }
    const QString ffmpeg = requireFfmpeg();
    QFile::remove(output);
    runProcess(ffmpeg, ffmpegArguments(input, output), control, &EngineError::convertFailed);
}

std::vector<float> pcm16ToFloats(const QByteArray& pcm)
{
    const qsizetype count = pcm.size() / 2;
    std::vector<float> samples;
    samples.reserve(size_t(count));
    const auto* bytes = reinterpret_cast<const unsigned char*>(pcm.constData());
    for (qsizetype i = 0; i < count; ++i) {
        const auto value = int16_t(uint16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
        samples.push_back(float(value) / 32768.0f);
    }
    return samples;
}

QByteArray wavHeader(qint64 dataBytes, int sampleRate, int channels, int bitsPerSample)
{
    QByteArray header(44, '\0');
    char* at = header.data();
    std::memcpy(at, "RIFF", 4);
    putU32(at + 4, saturatedU32(dataBytes + 36));
    std::memcpy(at + 8, "WAVE", 4);
    std::memcpy(at + 12, "fmt ", 4);
    putU32(at + 16, 16);
    putU16(at + 20, 1);
    putU16(at + 22, quint16(channels));
    putU32(at + 24, quint32(sampleRate));
    putU32(at + 28, quint32(qint64(sampleRate) * channels * bitsPerSample / 8));
    putU16(at + 32, quint16(channels * bitsPerSample / 8));
    putU16(at + 34, quint16(bitsPerSample));
    std::memcpy(at + 36, "data", 4);
    putU32(at + 40, saturatedU32(dataBytes));
    return header;
}

QString ffmpegURL()
{
    QStringList candidates;
    if (const QString resources = AppPaths::resourcesDir(); !resources.isEmpty())
        candidates << resources + QStringLiteral("/ffmpeg");
    for (const QString& folder : ffmpegFallbackFolders())
        candidates << folder + QStringLiteral("/ffmpeg");
    for (const QString& candidate : candidates) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable())
            return info.absoluteFilePath();
    }
    return {};
}

void setFfmpegFallbackFoldersForTesting(const QStringList& folders)
{
    QMutexLocker guard(&fallbackLock);
    fallbackOverride = folders;
    fallbackOverridden = true;
}

} // namespace Engine
