// The memo recorder without a device: its meter curve, and what it does
// before any recording began.
#include "apppaths.h"
#include "privatetempfolder.h"
#include "recorder.h"
#include "scriptedmicrophoneaccess.h"

#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// QDir sorts by name by default, so two listings of an unchanged folder compare equal.
QStringList memoFiles()
{
    return QDir(AppPaths::privateTempDir()).entryList({QStringLiteral("aufnahme-*.m4a")}, QDir::Files);
}

} // namespace

// The expected levels follow 1.6 * 10^(dB / 20), capped at 1: -20 dB gives 1.6 * 0.1 = 0.16, and
// -6 dB gives about 0.80. Not-a-number must come out as silence, not spread into the meter.
TEST(RecorderLevel, FollowsTheAveragePower)
{
    const float infinity = std::numeric_limits<float>::infinity();
    const struct {
        float decibels;
        float level;
    } cases[] = {
        {0.0f, 1.0f}, // full from about -4.08 dB, never 1.6
        {6.0f, 1.0f},          {-4.0f, 1.0f},     {-6.0f, 0.8018f},  {-10.0f, 0.5060f},
        {-20.0f, 0.16f},       {-60.0f, 0.0016f}, {-infinity, 0.0f}, // silence
        {std::nanf(""), 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(Recorder::levelForPower(c.decibels), c.level, 1e-4) << c.decibels << " dB";
}

TEST(RecorderWithoutRecording, StopAndCancelHandOverNothing)
{
    PrivateTempFolder temp; // the memo files counted are this case's
    ScriptedMicrophoneAccess microphone;
    Recorder recorder(microphone);
    const QStringList before = memoFiles();

    bool called = false;
    // Starts with a value the callback should not deliver, so the comparison below shows that the
    // callback really set it.
    QString file = QStringLiteral("unset");
    recorder.stop([&](const QString& made) {
        called = true;
        file = made;
    });
    EXPECT_FALSE(called) << "never from inside stop()";
    // The answer comes through the event loop, also when there is nothing to hand over.
    ASSERT_TRUE(QTest::qWaitFor([&] { return called; }, 5000));
    EXPECT_EQ(file, QString());
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(recorder.level(), 0.0f);

    recorder.cancel();
    EXPECT_EQ(recorder.elapsed(), 0.0);
    EXPECT_EQ(memoFiles(), before);
}

// Denied and Restricted must be reported by the time start() returns. NotDetermined first asks,
// and holdRequests() keeps that question open until answerPending() gives the refusal.
TEST(RecorderWithoutRecording, RefusedAccess)
{
    using Status = MicrophoneAccess::Status;
    for (const Status status : {Status::Denied, Status::Restricted, Status::NotDetermined}) {
        ScriptedMicrophoneAccess microphone(status);
        microphone.holdRequests();
        Recorder recorder(microphone);
        int changes = 0;
        QObject::connect(&recorder, &Recorder::changed, [&changes] { ++changes; });
        recorder.start();
        if (status == Status::NotDetermined) {
            // Nothing is published before the user's answer.
            ASSERT_EQ(microphone.pendingCount(), 1);
            EXPECT_EQ(changes, 0);
            EXPECT_FALSE(recorder.permissionDenied());
            microphone.answerPending(false);
        }
        EXPECT_TRUE(recorder.permissionDenied());
        EXPECT_FALSE(recorder.isRecording());
    }
}

// A late yes must neither start a recording nor leave a memo file, because cancel() has already
// given up the request it answers. The cancelled request does not count as a refusal either.
TEST(RecorderWithoutRecording, AnAnswerAfterCancelStartsNothing)
{
    ScriptedMicrophoneAccess microphone(MicrophoneAccess::Status::NotDetermined);
    microphone.holdRequests();
    Recorder recorder(microphone);
    const QStringList before = memoFiles();
    recorder.start();
    recorder.start(); // the question is open already
    // The second start() joins the open question instead of asking again.
    EXPECT_EQ(microphone.requestCount(), 1);
    recorder.cancel();
    microphone.answerPending(true);
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_FALSE(recorder.permissionDenied());
    EXPECT_EQ(memoFiles(), before);
}
