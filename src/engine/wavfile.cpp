#include "wavfile.h"

#include "apppaths.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/types.h>
#include <unistd.h>

namespace {

// A stretch is copied through a buffer of this size, never read whole.
constexpr qint64 kCopyBlockBytes = qint64(1) << 20;
constexpr qint64 kBytesPerSample = 2; // 16-bit mono

} // namespace

namespace WavFile {

QByteArray header(qint64 dataBytes, int sampleRate, int channels, int bitsPerSample)
{
    const auto data = quint32(std::clamp<qint64>(dataBytes, 0, kMaxDataBytes));
    QByteArray bytes(int(kHeaderBytes), '\0');
    char* at = bytes.data();
    std::memcpy(at, "RIFF", 4);
    qToLittleEndian<quint32>(data + 36, at + 4);
    std::memcpy(at + 8, "WAVE", 4);
    std::memcpy(at + 12, "fmt ", 4);
    qToLittleEndian<quint32>(16, at + 16);
    qToLittleEndian<quint16>(1, at + 20); // integer PCM
    qToLittleEndian<quint16>(quint16(channels), at + 22);
    qToLittleEndian<quint32>(quint32(sampleRate), at + 24);
    qToLittleEndian<quint32>(quint32(qint64(sampleRate) * channels * bitsPerSample / 8), at + 28);
    qToLittleEndian<quint16>(quint16(channels * bitsPerSample / 8), at + 32);
    qToLittleEndian<quint16>(quint16(bitsPerSample), at + 34);
    std::memcpy(at + 36, "data", 4);
    qToLittleEndian<quint32>(data, at + 40);
    return bytes;
}

qint64 durationMsOfBytes(qint64 fileBytes, int sampleRate)
{
    if (sampleRate <= 0 || fileBytes <= kHeaderBytes)
        return 0;
    return (fileBytes - kHeaderBytes) / kBytesPerSample * 1000 / sampleRate;
}

qint64 durationMs(const QString& path, int sampleRate)
{
    const QFileInfo info(path);
    if (!info.exists())
        return 0;
    return durationMsOfBytes(info.size(), sampleRate);
}

QString extractRange(const QString& wav, qint64 fromMs, qint64 toMs, int sampleRate, QString* error)
{
    const auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return QString();
    };
    QFile in(wav);
    if (!in.open(QIODevice::ReadOnly))
        return fail(in.errorString());
    const qint64 first = std::max<qint64>(0, fromMs * sampleRate / 1000);
    const qint64 last = toMs * sampleRate / 1000;
    const qint64 wanted
        = std::min(kBytesPerSample * std::max<qint64>(0, last - first), kMaxDataBytes & ~(kBytesPerSample - 1));

    const QString path = AppPaths::newTempFile(QStringLiteral("chunk-"), QStringLiteral("wav"));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return fail(out.errorString());
    const auto failOut = [&](const QString& reason) {
        out.close();
        QFile::remove(path);
        return fail(reason);
    };
    if (out.write(header(0, sampleRate)) != kHeaderBytes)
        return failOut(out.errorString());

    qint64 copied = 0;
    if (wanted > 0 && in.seek(kHeaderBytes + kBytesPerSample * first)) {
        while (copied < wanted) {
            const QByteArray block = in.read(std::min(kCopyBlockBytes, wanted - copied));
            if (block.isEmpty())
                break; // the recording ends here (or cannot be read further)
            if (out.write(block) != block.size())
                return failOut(out.errorString());
            copied += block.size();
        }
    }
    // Whole samples only: the device may be halfway through writing one.
    const qint64 dataBytes = copied & ~(kBytesPerSample - 1);
    if (dataBytes != copied && !out.resize(kHeaderBytes + dataBytes))
        return failOut(out.errorString());
    if (!out.seek(0) || out.write(header(dataBytes, sampleRate)) != kHeaderBytes || !out.flush())
        return failOut(out.errorString());
    out.close();
    if (out.error() != QFileDevice::NoError) {
        QFile::remove(path);
        return fail(out.errorString());
    }
    return path;
}

FileOps::Result patchSizes(int fd, qint64& dataBytes, int sampleRate)
{
    if (dataBytes % kBytesPerSample != 0) {
        if (::ftruncate(fd, off_t(kHeaderBytes + dataBytes - 1)) != 0)
            return FileOps::Result::failure(errno);
        --dataBytes;
    }
    const QByteArray bytes = header(dataBytes, sampleRate);
    qsizetype at = 0;
    while (at < bytes.size()) {
        const ssize_t written = ::pwrite(fd, bytes.constData() + at, size_t(bytes.size() - at), off_t(at));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return FileOps::Result::failure(written < 0 ? errno : EIO);
        at += written;
    }
    return FileOps::syncFile(fd);
}

} // namespace WavFile
