// Real playback through QMediaPlayer into the test audio server's sink: the
// position advances, the end of playback returns the player to the start, and
// what is asked for before the media back end is loaded is done once it is.
// Skipped where there is no audio output.
#include "audioplayer.h"
#include "wavfile.h"

#include <gtest/gtest.h>

#include <QAudioDevice>
#include <QDataStream>
#include <QFile>
#include <QMediaDevices>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

// A 16 kHz mono 16-bit WAV file with a quiet 440 Hz tone.
bool writeTone(const QString& path, double seconds)
{
    const int rate = 16000;
    const auto frames = quint32(seconds * rate);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    const QByteArray header = WavFile::header(qint64(frames) * 2, rate);
    out.writeRawData(header.constData(), int(header.size()));
    for (quint32 i = 0; i < frames; ++i)
        out << qint16(3000.0 * std::sin(2.0 * M_PI * 440.0 * i / rate));
    return out.status() == QDataStream::Ok;
}

constexpr int kWaitMs = 15000;

} // namespace

// Each test's tone files in a folder of its own.
class MediaPlayback : public testing::Test {
protected:
    // A tone of that many seconds; an empty URL when it cannot be written.
    QUrl tone(double seconds)
    {
        const QString path = dir_.filePath(QStringLiteral("tone.wav"));
        return dir_.isValid() && writeTone(path, seconds) ? QUrl::fromLocalFile(path) : QUrl();
    }

private:
    QTemporaryDir dir_;
};

TEST_F(MediaPlayback, PlaysToTheEndAndReturnsToTheStart)
{
    if (QMediaDevices::audioOutputs().isEmpty())
        GTEST_SKIP() << "no audio output";
    const QUrl file = tone(1.0);
    ASSERT_FALSE(file.isEmpty());

    AudioPlayer player;
    player.load(file);
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.duration() > 0.0; }, kWaitMs)) << "no duration";
    EXPECT_NEAR(player.duration(), 1.0, 0.05);

    player.togglePlay();
    ASSERT_TRUE(player.isPlaying());
    EXPECT_TRUE(QTest::qWaitFor([&] { return player.currentTime() > 0.2; }, kWaitMs)) << "position did not advance";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !player.isPlaying(); }, kWaitMs)) << "playback did not end";
    EXPECT_EQ(player.currentTime(), 0.0);

    // Again from a precise position near the end: it plays on from there and
    // ends once more.
    player.seek(0.7);
    EXPECT_EQ(player.currentTime(), 0.7);
    player.togglePlay();
    EXPECT_TRUE(QTest::qWaitFor([&] { return player.currentTime() > 0.75; }, kWaitMs)) << "did not resume at 0.7 s";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !player.isPlaying(); }, kWaitMs)) << "second run did not end";
    EXPECT_EQ(player.currentTime(), 0.0);
}

// The media back end loads on a worker thread, so a player may be asked to
// seek and play before its device has made the media player: both are kept
// and carried out once it is there.
TEST_F(MediaPlayback, SeekAndPlayBeforeTheBackEndIsLoadedAreKept)
{
    const QUrl file = tone(2.0);
    ASSERT_FALSE(file.isEmpty());

    // Nothing of the loading is delivered before the event loop runs.
    AudioPlayer player;
    player.load(file);
    player.seek(1.5);
    player.togglePlay();
    EXPECT_EQ(player.currentTime(), 1.5);
    if (QMediaDevices::audioOutputs().isEmpty())
        GTEST_SKIP() << "no audio output";

    EXPECT_TRUE(QTest::qWaitFor([&] { return player.currentTime() > 1.6; }, kWaitMs)) << "did not play on from 1.5 s";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !player.isPlaying(); }, kWaitMs)) << "playback did not end";
    EXPECT_NEAR(player.duration(), 2.0, 0.05);
    EXPECT_EQ(player.currentTime(), 0.0);
}
