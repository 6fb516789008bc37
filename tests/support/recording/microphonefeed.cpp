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

namespace {

QString pactl(const QStringList& arguments, bool* ok = nullptr)
{
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    const bool ran = process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit
                     && process.exitCode() == 0;
    if (ok)
        *ok = ran;
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

namespace {

void unplug(bool& unplugged)
{
    // The module that remaps the sink's monitor as "mic".
    QString module;
    for (const QString& line : pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("modules")})
                                   .split(u'\n')) {
        if (line.contains(QStringLiteral("module-remap-source")) && line.contains(QStringLiteral("source_name=mic")))
            module = line.section(u'\t', 0, 0);
    }
    ASSERT_FALSE(module.isEmpty()) << "no remapped microphone to unplug";
    bool ok = false;
    pactl({QStringLiteral("unload-module"), module}, &ok);
    ASSERT_TRUE(ok) << "pactl unload-module " << module.toStdString();
    unplugged = true;
}

} // namespace

UnpluggedMicrophone::UnpluggedMicrophone()
{
    unplug(unplugged_);
}

UnpluggedMicrophone::~UnpluggedMicrophone()
{
    plugBack();
}

void UnpluggedMicrophone::plugBack()
{
    if (!unplugged_)
        return;
    unplugged_ = false;
    bool ok = false;
    pactl({QStringLiteral("load-module"), QStringLiteral("module-remap-source"), QStringLiteral("master=out.monitor"),
           QStringLiteral("source_name=mic")},
          &ok);
    EXPECT_TRUE(ok) << "the microphone could not be put back";
    pactl({QStringLiteral("set-default-source"), QStringLiteral("mic")}, &ok);
    EXPECT_TRUE(ok) << "the microphone is not the default source again";
    // Qt learns of the source again before the next test records.
    EXPECT_TRUE(QTest::qWaitFor([] { return testMicrophoneAvailable(); }, 10000));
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
