// What the start-up finds of interviews a crash left: recordings with at
// least a second of audio get their header repaired and are handed out;
// shorter ones go; held ones (a running interview's) and other files stay.
#include "recordingrecovery.h"
#include "testfiles.h"
#include "wavfile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// A recording as a killed capture leaves it: the header of an empty file,
// then the samples (and perhaps half of one).
QString writeLeftover(const QString& path, qint64 dataBytes)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(WavFile::header(0, 16000));
    file.write(QByteArray(dataBytes, 9));
    return path;
}

} // namespace

TEST(RecordingRecovery, RepairsWhatHoldsASecondRemovesShorterOnesAndLeavesHeldAndOtherFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path();
    const QString longer = writeLeftover(folder + QStringLiteral("/interview-long.wav"), 64001);
    const QString second = writeLeftover(folder + QStringLiteral("/interview-second.wav"), 32000);
    const QString shorter = writeLeftover(folder + QStringLiteral("/interview-short.wav"), 31998);
    const QString held = writeLeftover(folder + QStringLiteral("/interview-held.wav"), 64000);
    const QString chunk = writeLeftover(folder + QStringLiteral("/chunk-a.wav"), 64000);
    const QString memo = writeLeftover(folder + QStringLiteral("/aufnahme-a.wav"), 64000);
    ASSERT_TRUE(QFile::link(chunk, folder + QStringLiteral("/interview-link.wav")));
    const int holder = ::open(QFile::encodeName(held).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    const QDateTime grew = QFileInfo(longer).lastModified();

    const QList<RecordingRecovery::Recovered> found = RecordingRecovery::collect(folder);
    ::close(holder);

    QStringList paths;
    for (const auto& recovered : found)
        paths << QFileInfo(recovered.path).fileName();
    paths.sort();
    EXPECT_EQ(paths, (QStringList{QStringLiteral("interview-long.wav"), QStringLiteral("interview-second.wav")}));
    for (const auto& recovered : found) {
        ASSERT_TRUE(recovered.hold && recovered.hold->valid()) << "handed out without its lock";
        const QByteArray wav = readAll(recovered.path);
        EXPECT_EQ(wav.left(44), WavFile::header(wav.size() - 44, 16000));
        if (recovered.path == longer) {
            EXPECT_EQ(wav.size(), 44 + 64000) << "whole samples only";
            EXPECT_EQ(recovered.durationMs, 2000);
            EXPECT_EQ(recovered.recordedAt.toSecsSinceEpoch(), grew.toSecsSinceEpoch());
        } else {
            EXPECT_EQ(recovered.durationMs, 1000);
        }
    }
    EXPECT_TRUE(QFileInfo::exists(second));
    EXPECT_FALSE(QFileInfo::exists(shorter)) << "less than a second stays";
    EXPECT_EQ(readAll(held).left(44), WavFile::header(0, 16000)) << "a running interview's file was touched";
    EXPECT_EQ(readAll(chunk).left(44), WavFile::header(0, 16000));
    EXPECT_EQ(readAll(memo).left(44), WavFile::header(0, 16000));
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/interview-link.wav")).isSymLink());
}
