// Float and WAV decoding with the ffmpeg fallback, the float conversion and
// the ffmpeg lookup.

#include "decoder.h"
#include "processrunner.h"
#include "wavfile.h"

#include "apppaths.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>

#include <cstdint>
#include <new>
#include <stdexcept>

namespace {

constexpr int kRate = 16000;
constexpr int kChannels = 1;
constexpr int kBits = 16;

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

// Writes the blocks as the data of a WAV file whose header comes last, when
// the size is known; a file longer than the header can describe fails.
class WavDataSink final : public Engine::Pcm16Sink {
public:
    explicit WavDataSink(QFileDevice& file)
        : file_(file)
    {
    }

    void write(const int16_t* block, qsizetype sampleCount) override
    {
        const qint64 bytes = qint64(sampleCount) * 2;
        // Longer audio than the header can describe goes the ffmpeg way.
        if (dataBytes_ + bytes > WavFile::kMaxDataBytes)
            throw EngineError::convertFailed(QStringLiteral("zu lang für eine WAV-Datei"));
        if (file_.write(reinterpret_cast<const char*>(block), bytes) != bytes)
            throw EngineError::convertFailed(file_.errorString());
        dataBytes_ += bytes;
    }

    qint64 dataBytes() const { return dataBytes_; }

private:
    QFileDevice& file_;
    qint64 dataBytes_ = 0;
};

// The platform decoding written as a WAV file as the samples come; throws on
// any failure, an empty audio track included, and then leaves the file at
// output as it was.
void writeWavWithPlatformDecoder(const QString& input, const QString& output, const TaskControlPtr& control)
{
    QSaveFile file(output);
    if (!file.open(QIODevice::WriteOnly))
        throw EngineError::convertFailed(file.errorString());
    // Room for the header first; it is written when the data's size is known.
    const QByteArray placeholder = WavFile::header(0, kRate, kChannels, kBits);
    if (file.write(placeholder) != placeholder.size())
        throw EngineError::convertFailed(file.errorString());
    WavDataSink sink(file);
    Engine::platformDecodePCM16(input, control, sink);
    if (sink.dataBytes() == 0)
        throw EngineError::convertFailed(QStringLiteral("leere Tonspur"));
    const QByteArray header = WavFile::header(sink.dataBytes(), kRate, kChannels, kBits);
    if (!file.seek(0) || file.write(header) != header.size() || !file.flush() || !file.commit())
        throw EngineError::convertFailed(file.errorString());
}

} // namespace

namespace Engine {

std::vector<float> decodeTo16kMonoFloats(const QString& input, const TaskControlPtr& control)
{
    try {
        std::vector<float> samples = platformDecodeFloats(input, control);
        if (!samples.empty())
            return samples;
    } catch (const EngineError& error) {
        if (error.isCancelled())
            throw;
        // Any other failure of the platform decoder: try ffmpeg.
    }

    const QString ffmpeg = requireFfmpeg();
    const QString temporary = AppPaths::newTempFile(QString(), QStringLiteral("wav"));
    const RemoveOnExit removeTemporary(temporary);
    runProcess(ffmpeg, ffmpegArguments(input, temporary), control, &EngineError::convertFailed);
    return platformDecodeFloats(temporary, control);
}

QString extractWav(const QString& input, const TaskControlPtr& control)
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

void convertTo16kMonoWav(const QString& input, const QString& output, const TaskControlPtr& control)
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

const QStringList& mediaFileExtensions()
{
    static const QStringList extensions = {
        QStringLiteral("m4a"),  QStringLiteral("mp3"),  QStringLiteral("wav"),  QStringLiteral("aac"),
        QStringLiteral("aiff"), QStringLiteral("flac"), QStringLiteral("ogg"),  QStringLiteral("opus"),
        QStringLiteral("amr"),  QStringLiteral("caf"),  QStringLiteral("mp4"),  QStringLiteral("m4v"),
        QStringLiteral("mov"),  QStringLiteral("mkv"),  QStringLiteral("webm"), QStringLiteral("avi"),
        QStringLiteral("wmv"),  QStringLiteral("flv"),  QStringLiteral("mpg"),  QStringLiteral("mpeg"),
        QStringLiteral("3gp"),
    };
    return extensions;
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

void resetFfmpegFallbackFoldersForTesting()
{
    QMutexLocker guard(&fallbackLock);
    fallbackOverride.clear();
    fallbackOverridden = false;
}

} // namespace Engine
