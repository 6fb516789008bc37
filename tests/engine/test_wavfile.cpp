// The WAV unit: the header, the length from the size, copying a stretch of
// samples, patching the sizes of a grown file.
#include "apppaths.h"
#include "privatetempfolder.h"
#include "testfiles.h"
#include "wavfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

quint32 le32(const QByteArray& bytes, int offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

quint16 le16(const QByteArray& bytes, int offset)
{
    return qFromLittleEndian<quint16>(bytes.constData() + offset);
}

// A sample that tells its position apart from its neighbours'.
qint16 numberedSample(qint64 index)
{
    return qint16((index * 7919) % 65536 - 32768);
}

} // namespace

TEST(WavFile, HeaderOfOneSecondOf16kMono)
{
    const QByteArray header = WavFile::header(32000, 16000, 1, 16);
    const QByteArray expected = QByteArray::fromHex("52494646" // "RIFF"
                                                    "247d0000" // 32000 + 36
                                                    "57415645" // "WAVE"
                                                    "666d7420" // "fmt "
                                                    "10000000" // 16
                                                    "0100" // integer PCM
                                                    "0100" // one channel
                                                    "803e0000" // 16000
                                                    "007d0000" // 32000 bytes per second
                                                    "0200" // block align
                                                    "1000" // 16 bits
                                                    "64617461" // "data"
                                                    "007d0000"); // 32000
    EXPECT_EQ(header.toHex().toStdString(), expected.toHex().toStdString());
}

TEST(WavFile, DurationFromTheFileSize)
{
    QTemporaryDir dir;
    const struct {
        qint64 size;
        qint64 ms;
    } cases[] = {{0, 0}, {43, 0}, {44, 0}, {45, 0}, {46, 0}, {76, 1}, {32043, 999}, {32044, 1000}, {32045, 1000}};
    for (const auto& c : cases) {
        const QString path = dir.filePath(QStringLiteral("r%1.wav").arg(c.size));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(c.size));
        EXPECT_EQ(WavFile::durationMs(path, 16000), c.ms) << c.size << " bytes";
    }
    EXPECT_EQ(WavFile::durationMs(dir.filePath(QStringLiteral("missing.wav")), 16000), 0);
    // 64-bit positions: a recording past 2 GiB (about 18.6 hours).
    const QString big = dir.filePath(QStringLiteral("big.wav"));
    QFile file(big);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(44 + qint64(3) * 1024 * 1024 * 1024));
    EXPECT_EQ(WavFile::durationMs(big, 16000), qint64(3) * 1024 * 1024 * 1024 / 32);
}

TEST(WavFile, HeaderBytes)
{
    const QByteArray header = WavFile::header(160000, 16000);
    ASSERT_EQ(header.size(), 44);
    EXPECT_EQ(header.mid(0, 4), QByteArrayLiteral("RIFF"));
    EXPECT_EQ(le32(header, 4), 160036u);
    EXPECT_EQ(header.mid(8, 4), QByteArrayLiteral("WAVE"));
    EXPECT_EQ(header.mid(12, 4), QByteArrayLiteral("fmt "));
    EXPECT_EQ(le32(header, 16), 16u);
    EXPECT_EQ(le16(header, 20), 1u); // PCM
    EXPECT_EQ(le16(header, 22), 1u); // mono
    EXPECT_EQ(le32(header, 24), 16000u);
    EXPECT_EQ(le32(header, 28), 32000u);
    EXPECT_EQ(le16(header, 32), 2u);
    EXPECT_EQ(le16(header, 34), 16u);
    EXPECT_EQ(header.mid(36, 4), QByteArrayLiteral("data"));
    EXPECT_EQ(le32(header, 40), 160000u);

    // The 32-bit fields hold at most 2^32 - 1 - 36 sample bytes.
    const QByteArray largest = WavFile::header(qint64(1) << 33, 16000);
    EXPECT_EQ(le32(largest, 4), 0xFFFFFFFFu);
    EXPECT_EQ(le32(largest, 40), 0xFFFFFFFFu - 36);
}

TEST(WavFile, ExtractRangeCopiesTheSamplesOfTheRange)
{
    PrivateTempFolder temp;
    QTemporaryDir dir;
    // 12.5 s of numbered samples, and one odd byte of a sample being written.
    const qint64 samples = 200000;
    QByteArray data(samples * 2, Qt::Uninitialized);
    for (qint64 i = 0; i < samples; ++i)
        qToLittleEndian<qint16>(numberedSample(i), data.data() + 2 * i);
    const QString wav = dir.filePath(QStringLiteral("rec.wav"));
    {
        QFile file(wav);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(WavFile::header(0, 16000));
        file.write(data);
        file.write("\x7f", 1);
    }
    const struct {
        const char* name;
        qint64 fromMs, toMs;
        qint64 firstSample, sampleCount;
    } cases[] = {
        {"the range 5000 to 10000 ms is bytes 160044 to 320043", 5000, 10000, 80000, 80000},
        {"a range past the end holds what there is, whole samples only", 10000, 20000, 160000, 40000},
        {"a range that starts past the end holds nothing", 13000, 14000, 0, 0},
        {"a negative start counts from 0", -500, 1000, 0, 16000},
        {"an end before the start holds nothing", 3000, 2000, 0, 0},
        {"milliseconds cut to whole samples", 1, 3, 16, 32},
        {"the whole recording, copied in several blocks", 0, 100000, 0, samples},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        const QString chunk = WavFile::extractRange(wav, c.fromMs, c.toMs, 16000, &error);
        ASSERT_FALSE(chunk.isEmpty()) << error.toStdString();
        EXPECT_EQ(QFileInfo(chunk).absolutePath(), QDir(AppPaths::privateTempDir()).absolutePath());
        EXPECT_TRUE(QFileInfo(chunk).fileName().startsWith(QStringLiteral("chunk-")));
        const QByteArray bytes = readAll(chunk);
        QFile::remove(chunk);
        ASSERT_EQ(bytes.size(), 44 + 2 * c.sampleCount);
        EXPECT_EQ(bytes.left(44), WavFile::header(2 * c.sampleCount, 16000));
        EXPECT_TRUE(bytes.mid(44) == data.mid(2 * c.firstSample, 2 * c.sampleCount));
    }
}

TEST(WavFile, ExtractRangeOfAMissingRecordingFails)
{
    PrivateTempFolder temp;
    const int before = int(QDir(AppPaths::privateTempDir()).entryList(QDir::Files).size());
    QString error;
    EXPECT_TRUE(WavFile::extractRange(QStringLiteral("/nonexistent/rec.wav"), 0, 1000, 16000, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(QDir(AppPaths::privateTempDir()).entryList(QDir::Files).size(), before);
}

TEST(WavFile, PatchSizesDescribesTheWholeSamplesBehindTheHeader)
{
    QTemporaryDir dir;
    const struct {
        const char* name;
        qint64 written, kept;
    } cases[] = {
        {"whole samples stay", 4800, 4800},
        {"a half-written last sample is cut off", 2003, 2002},
        {"nothing behind the header", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".wav"));
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(WavFile::header(0, 16000));
            file.write(QByteArray(c.written, '\x11'));
        }
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        qint64 dataBytes = c.written;
        const FileOps::Result patched = WavFile::patchSizes(fd, dataBytes, 16000);
        ::close(fd);
        ASSERT_TRUE(patched.ok()) << patched.error.toStdString();
        EXPECT_EQ(dataBytes, c.kept);
        const QByteArray wav = readAll(path);
        ASSERT_EQ(wav.size(), 44 + c.kept);
        EXPECT_EQ(wav.left(44), WavFile::header(c.kept, 16000));
        EXPECT_EQ(WavFile::durationMs(path, 16000), c.kept / 32);
    }
}
