#include "microphonefeed.h"

#include "voices.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QTest>

#include <gtest/gtest.h>

bool testMicrophoneAvailable()
{
    return !QMediaDevices::defaultAudioInput().isNull();
}

void writeSpeechClip(const QString& path, const QString& text)
{
    runTool(QStringLiteral("espeak-ng"),
            {QStringLiteral("-v"), QStringLiteral("de"), QStringLiteral("-w"), path, text});
}

MicrophoneFeed::MicrophoneFeed() = default;

MicrophoneFeed::~MicrophoneFeed()
{
    if (player_ && player_->state() != QProcess::NotRunning) {
        player_->kill();
        player_->waitForFinished(5000);
    }
}

void MicrophoneFeed::play(const QString& wavPath)
{
    player_ = std::make_unique<QProcess>();
    player_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    player_->start(QStringLiteral("paplay"), {QStringLiteral("--device=out"), wavPath});
    ASSERT_TRUE(player_->waitForStarted(10000)) << "paplay: " << player_->errorString().toStdString();
}

bool MicrophoneFeed::isPlaying() const
{
    return player_ && player_->state() != QProcess::NotRunning;
}

void MicrophoneFeed::waitForEnd(int timeoutMs)
{
    ASSERT_TRUE(player_);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !isPlaying(); }, timeoutMs)) << "paplay did not end";
    EXPECT_EQ(player_->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(player_->exitCode(), 0) << "paplay failed";
}
