// The player's rules over a fake device with a clock the test moves, and the
// player bar on top of it.
#include "audioplayer.h"
#include "fakeplaybackdevice.h"
#include "playerbar.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QSlider>
#include <QTest>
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

    const QList<std::pair<double, double>> cases = {
        {90.0, 60.0}, {-3.0, 0.0}, {30.5, 30.5}, {std::numeric_limits<double>::infinity(), 60.0}};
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
    player->togglePlay();
    device->advanceTo(59.99);
    device->finish();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->currentTime(), 0.0);
    EXPECT_EQ(device->seeks.last(), 0.0);

    player->togglePlay();
    EXPECT_TRUE(player->isPlaying());
    EXPECT_TRUE(device->playing);
    EXPECT_EQ(device->clock, 0.0);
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

TEST(PlayerBarTime, Text)
{
    const QList<std::pair<double, QString>> cases = {
        {0.0, QStringLiteral("0:00")},     {59.9996, QStringLiteral("0:59")},
        {60.0, QStringLiteral("1:00")},    {3725.5, QStringLiteral("62:05")},
        {-2.0, QStringLiteral("0:00")},    {std::numeric_limits<double>::quiet_NaN(), QStringLiteral("0:00")},
        {10800.0, QStringLiteral("180:00")},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(PlayerBar::timeText(seconds), text) << seconds;
}

TEST_F(PlayerFixture, BarShowsAndDrivesThePlayer)
{
    PlayerBar bar(player.get());
    bar.resize(480, 40);
    bar.show();

    for (QWidget* control : std::initializer_list<QWidget*>{&bar, bar.playButton(), bar.slider(), bar.elapsedLabel(),
                                                            bar.totalLabel()})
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
    QTest::mouseClick(bar.slider(), Qt::LeftButton, {}, QPoint(groove.left() + groove.width() * 3 / 4, groove.center().y()));
    EXPECT_NEAR(player->currentTime(), 56.25, 4.0);

    QTest::mouseClick(bar.playButton(), Qt::LeftButton);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(bar.playButton()->toolTip(), QStringLiteral("Abspielen"));

    device->finish();
    EXPECT_EQ(bar.elapsedLabel()->text(), QStringLiteral("0:00"));
    EXPECT_EQ(bar.slider()->value(), 0);
}
