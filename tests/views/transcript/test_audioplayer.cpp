// The player's rules over a fake device with a clock the test moves, and the
// player bar on top of it.
#include "audioplayer.h"
#include "fakeplaybackdevice.h"
#include "playerbar.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <limits>

namespace {

const QUrl kFirst = QUrl::fromLocalFile(QStringLiteral("/tmp/first.m4a"));
const QUrl kSecond = QUrl::fromLocalFile(QStringLiteral("/tmp/second.wav"));
constexpr int kWaitMs = 5000;

struct PlayerFixture : ::testing::Test {
    PlayerFixture()
    {
        auto owned = std::make_unique<FakePlaybackDevice>();
        device = owned.get();
        player = std::make_unique<AudioPlayer>(std::move(owned));
    }

    void loadWithDuration(const QUrl& url, double seconds)
    {
        player->load(url);
        device->announceDuration(seconds);
    }

    FakePlaybackDevice* device = nullptr;
    std::unique_ptr<AudioPlayer> player;
};

} // namespace

TEST_F(PlayerFixture, NothingHappensBeforeAFileIsLoaded)
{
    player->togglePlay();
    player->seek(12.0);
    player->pause();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->currentTime(), 0.0);
    EXPECT_TRUE(device->seeks.isEmpty());
    EXPECT_FALSE(device->playing);
    device->announceDuration(30.0); // a report without a file is ignored
    EXPECT_EQ(player->duration(), 0.0);
}

TEST_F(PlayerFixture, PositionFollowsTheDeviceWhilePlayingOnly)
{
    loadWithDuration(kFirst, 60.0);
    EXPECT_EQ(player->duration(), 60.0);
    player->togglePlay();
    EXPECT_TRUE(player->isPlaying());
    EXPECT_TRUE(device->playing);

    device->advanceTo(1.25);
    EXPECT_TRUE(QTest::qWaitFor([&] { return player->currentTime() == 1.25; }, kWaitMs));
    device->advanceTo(2.5);
    EXPECT_TRUE(QTest::qWaitFor([&] { return player->currentTime() == 2.5; }, kWaitMs));

    player->pause();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FALSE(device->playing);
    device->advanceTo(7.0);
    QTest::qWait(5 * AudioPlayer::kPositionIntervalMs);
    EXPECT_EQ(player->currentTime(), 2.5);
}

TEST_F(PlayerFixture, LoadingTheSameFileKeepsEverything)
{
    loadWithDuration(kFirst, 60.0);
    player->togglePlay();
    player->seek(5.0);
    player->load(kFirst);
    EXPECT_EQ(device->openedFiles.size(), 1);
    EXPECT_EQ(player->currentTime(), 5.0);
    EXPECT_EQ(player->duration(), 60.0);
    EXPECT_TRUE(player->isPlaying());
}

TEST_F(PlayerFixture, LoadingAnotherFileStartsAfresh)
{
    loadWithDuration(kFirst, 60.0);
    player->togglePlay();
    player->seek(5.0);
    player->load(kSecond);
    EXPECT_EQ(device->closeCount, 1);
    EXPECT_EQ(device->openedFiles, QList<QUrl>({kFirst, kSecond}));
    EXPECT_EQ(player->loadedUrl(), kSecond);
    EXPECT_EQ(player->currentTime(), 0.0);
    EXPECT_EQ(player->duration(), 0.0);
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(PlayerFixture, SeekIsClampedToTheAudio)
{
    player->load(kFirst);
    player->seek(90.0); // the duration is not known yet: only the lower bound applies
    EXPECT_EQ(player->currentTime(), 90.0);
    device->announceDuration(60.0);

    const QList<std::pair<double, double>> cases
        = {{90.0, 60.0}, {-3.0, 0.0}, {30.5, 30.5}, {std::numeric_limits<double>::infinity(), 60.0}};
    for (const auto& [requested, expected] : cases) {
        player->seek(requested);
        EXPECT_EQ(player->currentTime(), expected) << requested;
        EXPECT_EQ(device->clock, expected) << requested;
    }
    player->seek(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(player->currentTime(), 60.0); // a position that is no number is ignored
}

TEST_F(PlayerFixture, InvalidDurationsAreIgnored)
{
    player->load(kFirst);
    for (double d : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        device->announceDuration(d);
    EXPECT_EQ(player->duration(), 0.0);
}

TEST_F(PlayerFixture, EndOfPlaybackPausesAtTheStartAndPlaysAgainFromThere)
{
    loadWithDuration(kFirst, 60.0);
    player->seek(12.0);
    player->togglePlay();
    device->advanceTo(59.99);
    device->finish(); // the device now sits at 60 s
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->currentTime(), 0.0);
    EXPECT_EQ(device->clock, 0.0); // the player moved the device back

    player->togglePlay();
    EXPECT_TRUE(player->isPlaying());
    EXPECT_TRUE(device->playing);
    EXPECT_EQ(device->playedFrom, (QList<double>{12.0, 0.0}));
}

TEST_F(PlayerFixture, PositionIsReadEveryThirtyMillisecondsWhilePlaying)
{
    const auto* timer = player->findChild<QTimer*>();
    ASSERT_NE(timer, nullptr);
    loadWithDuration(kFirst, 60.0);
    EXPECT_FALSE(timer->isActive());
    player->togglePlay();
    EXPECT_TRUE(timer->isActive());
    EXPECT_FALSE(timer->isSingleShot());
    EXPECT_EQ(timer->interval(), 30);

    // Every tick reads the device's clock and publishes what it says.
    QSignalSpy ticks(timer, &QTimer::timeout);
    QSignalSpy positions(player.get(), &AudioPlayer::currentTimeChanged);
    for (int step = 1; step <= 3; ++step) {
        const int reads = device->positionReads;
        device->advanceTo(step * 0.03);
        ASSERT_TRUE(QTest::qWaitFor([&] { return device->positionReads > reads; }, kWaitMs));
        EXPECT_EQ(player->currentTime(), step * 0.03);
    }
    EXPECT_EQ(positions.size(), 3);
    EXPECT_EQ(device->positionReads, ticks.size());

    player->pause();
    EXPECT_FALSE(timer->isActive());
}

TEST_F(PlayerFixture, SeekThatLandsEarlyShowsThePlaceAskedFor)
{
    loadWithDuration(kFirst, 60.0);
    device->landsEarlierBy = 0.12;
    player->togglePlay();
    player->seek(21.61);
    EXPECT_NEAR(device->clock, 21.49, 1e-9);

    // The device reports 21.49 s; the player stays at 21.61 s.
    const int reads = device->positionReads;
    ASSERT_TRUE(QTest::qWaitFor([&] { return device->positionReads >= reads + 3; }, kWaitMs));
    EXPECT_EQ(player->currentTime(), 21.61);

    // Once playback gets there the device's clock counts again.
    device->advanceTo(21.7);
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->currentTime() == 21.7; }, kWaitMs));

    // Paused, then played again: still the place asked for, not the landing.
    player->pause();
    player->seek(30.0);
    player->togglePlay();
    const int again = device->positionReads;
    ASSERT_TRUE(QTest::qWaitFor([&] { return device->positionReads >= again + 3; }, kWaitMs));
    EXPECT_EQ(player->currentTime(), 30.0);

    // A device that lands far away is believed.
    device->landsEarlierBy = 5.0;
    player->seek(40.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->currentTime() == 35.0; }, kWaitMs));
}

TEST_F(PlayerFixture, UnloadReleasesTheFile)
{
    loadWithDuration(kFirst, 60.0);
    player->togglePlay();
    player->seek(5.0);
    player->unload();
    EXPECT_FALSE(device->isOpen);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->currentTime(), 0.0);
    EXPECT_EQ(player->duration(), 0.0);
    EXPECT_EQ(player->loadedUrl(), QUrl());
    player->togglePlay(); // nothing loaded: nothing plays
    EXPECT_FALSE(player->isPlaying());
    player->load(kFirst);
    EXPECT_EQ(device->openedFiles, QList<QUrl>({kFirst, kFirst}));
}

TEST_F(PlayerFixture, PlayingFromTheLastTwentiethOfASecondStartsOver)
{
    loadWithDuration(kFirst, 60.0);
    player->seek(59.96);
    player->togglePlay();
    EXPECT_EQ(player->currentTime(), 0.0);
    EXPECT_EQ(device->clock, 0.0);

    player->togglePlay();
    player->seek(59.9);
    player->togglePlay();
    EXPECT_EQ(player->currentTime(), 59.9);
    EXPECT_EQ(device->clock, 59.9);
}

TEST_F(PlayerFixture, BarShowsAndDrivesThePlayer)
{
    PlayerBar bar(player.get());
    bar.resize(480, 40);
    bar.show();

    for (QWidget* control :
         std::initializer_list<QWidget*>{&bar, bar.playButton(), bar.slider(), bar.elapsedLabel(), bar.totalLabel()})
        EXPECT_FALSE(control->accessibleName().isEmpty()) << control->metaObject()->className();

    // Nothing known yet: the slider spans 0 to 0.1 s.
    player->load(kFirst);
    EXPECT_EQ(bar.slider()->maximum(), 100);
    EXPECT_EQ(bar.totalLabel()->text(), QStringLiteral("0:00"));
    EXPECT_EQ(bar.playButton()->toolTip(), QStringLiteral("Abspielen"));

    device->announceDuration(75.0);
    EXPECT_EQ(bar.slider()->maximum(), 75000);
    EXPECT_EQ(bar.totalLabel()->text(), QStringLiteral("1:15"));

    QTest::mouseClick(bar.playButton(), Qt::LeftButton);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(bar.playButton()->toolTip(), QStringLiteral("Pause"));
    EXPECT_EQ(bar.playButton()->accessibleName(), QStringLiteral("Pause"));

    device->advanceTo(61.5);
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar.elapsedLabel()->text() == QStringLiteral("1:01"); }, kWaitMs));
    EXPECT_EQ(bar.slider()->value(), 61500);

    // Moving the slider seeks (as dragging or the keyboard would).
    bar.slider()->setFocus();
    QTest::keyClick(bar.slider(), Qt::Key_PageDown);
    EXPECT_EQ(device->seeks.last(), 51.5);
    EXPECT_EQ(player->currentTime(), 51.5);

    // A click on the groove goes there at once.
    const QRect groove = bar.slider()->rect();
    QTest::mouseClick(bar.slider(), Qt::LeftButton, {},
                      QPoint(groove.left() + groove.width() * 3 / 4, groove.center().y()));
    EXPECT_NEAR(player->currentTime(), 56.25, 4.0);

    QTest::mouseClick(bar.playButton(), Qt::LeftButton);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(bar.playButton()->toolTip(), QStringLiteral("Abspielen"));

    device->finish();
    EXPECT_EQ(bar.elapsedLabel()->text(), QStringLiteral("0:00"));
    EXPECT_EQ(bar.slider()->value(), 0);
}
