// The recording sheet: its time and meter, the microphone notice on a
// scripted refusal, and, on the PulseAudio microphone of the test services,
// that only its own buttons end a running recording.
#include "appharness.h"
#include "decoder.h"
#include "fakepcmcapture.h"
#include "interviewsession.h"
#include "levelmeter.h"
#include "recorder.h"
#include "recordsheet.h"
#include "testfiles.h"
#include "wavfile.h"
#include "workflowfixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QAudioDevice>
#include <QFileInfo>
#include <QLabel>
#include <QMediaDevices>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <limits>

namespace {

constexpr int kWaitMs = 30000; // the test microphone wakes up slowly on a busy machine

const QString kLinuxNotice = QStringLiteral(
    "Kein Mikrofon-Zugriff. Bitte prüfen, ob ein Mikrofon angeschlossen und in den Audio-Einstellungen des Systems freigegeben ist.");

class RecordSheetTest : public WorkflowTest {
protected:
    void SetUp() override
    {
        WorkflowTest::SetUp();
        harness.settings().setValue(QLatin1String(AppModel::kAppLanguage), QStringLiteral("de"));
    }

    void TearDown() override
    {
        // A closed sheet is on its way out already.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete sheet.data();
    }

    RecordSheet& open()
    {
        AppModel& model = harness.start();
        model.setShowRecorder(true);
        sheet = new RecordSheet(model);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet.data()));
        return *sheet;
    }

    // Far more than the memo holds: the PCM copy is what is kept.
    static constexpr qint64 kCopyMs = 60000;

    // Opens the sheet, records, and ends the PCM copy by itself with an end
    // that cannot write the sizes (lasting: a second try fails too).
    RecordSheet& interruptCopy(FakePcmCapture& copy, bool lasting)
    {
        harness.memoCapture = copy.factory();
        RecordSheet& shown = open();
        QTest::mouseClick(shown.actionButton(), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown.recorder().isRecording(); }, kWaitMs));
        copy.appendPattern(kCopyMs);
        copy.failEnding(lasting);
        copy.interrupt(QStringLiteral("Mikrofon getrennt"));
        return shown;
    }

    QPointer<RecordSheet> sheet;
};

} // namespace

TEST(RecordSheetMeter, BarFollowsTheLevel)
{
    EXPECT_EQ(LevelMeter::barWidth(320, 0.5f), 160);
    EXPECT_EQ(LevelMeter::barWidth(320, 0.0f), 0);
    EXPECT_EQ(LevelMeter::barWidth(320, 1.6f), 320); // never past the track
    EXPECT_EQ(LevelMeter::barWidth(320, std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST_F(RecordSheetTest, ReadyStateAndCancelBeforeRecording)
{
    RecordSheet& shown = open();
    EXPECT_EQ(shown.size(), QSize(RecordSheet::kWidth, RecordSheet::kHeight));
    EXPECT_EQ(shown.timeLabel()->text(), u"00:00");
    EXPECT_FALSE(shown.notice()->isVisible());
    EXPECT_EQ(shown.actionButton()->accessibleName(), u"Aufnahme starten");
    EXPECT_TRUE(shown.actionButton()->isDefault());
    EXPECT_EQ(shown.cancelButton()->accessibleName(), u"Abbrechen");
    EXPECT_FALSE(shown.meter()->accessibleName().isEmpty());
    EXPECT_EQ(shown.meter()->maximumWidth(), LevelMeter::kMaximumWidth);
    expectNamedControls(&shown);

    // Escape closes a sheet that records nothing.
    QSignalSpy finished(&shown, &QDialog::finished);
    QTest::keyClick(&shown, Qt::Key_Escape);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(harness.tempLeftovers().isEmpty()) << harness.tempLeftovers().join(u' ').toStdString();
}

TEST_F(RecordSheetTest, ARefusedMicrophoneShowsTheNoticeAndStartAsksAgain)
{
    harness.microphone.setStatus(MicrophoneAccess::Status::NotDetermined);
    harness.microphone.holdRequests();
    RecordSheet& shown = open();
    QTest::mouseClick(shown.actionButton(), Qt::LeftButton);
    ASSERT_EQ(harness.microphone.pendingCount(), 1);
    EXPECT_FALSE(shown.notice()->isVisible()); // nothing before the answer

    harness.microphone.answerPending(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.recorder().permissionDenied(); }, kWaitMs));
    EXPECT_TRUE(shown.notice()->isVisible());
    EXPECT_EQ(shown.notice()->text(), kLinuxNotice);
    EXPECT_EQ(shown.actionButton()->text(), u"Aufnahme starten");
    EXPECT_TRUE(shown.actionButton()->isEnabled());

    // Granted in the meantime: the same button starts a recording.
    if (QMediaDevices::audioInputs().isEmpty())
        GTEST_SKIP() << "no audio input";
    harness.microphone.setStatus(MicrophoneAccess::Status::Authorized);
    QTest::mouseClick(shown.actionButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.recorder().isRecording(); }, kWaitMs));
    EXPECT_TRUE(shown.recorder().permissionDenied()); // the notice stays until the sheet closes
    QTest::mouseClick(shown.cancelButton(), Qt::LeftButton);
}

TEST_F(RecordSheetTest, OnlyItsButtonsEndARunningRecording)
{
    if (QMediaDevices::audioInputs().isEmpty())
        GTEST_SKIP() << "no audio input";
    RecordSheet& shown = open();
    QTest::mouseClick(shown.actionButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.recorder().isRecording(); }, kWaitMs));
    EXPECT_EQ(shown.actionButton()->text(), u"Stopp && Transkribieren"); // a plain "&", no shortcut mark
    EXPECT_EQ(shown.actionButton()->accessibleName(), u"Stopp & Transkribieren");
    EXPECT_TRUE(shown.meter()->recording());
    expectNamedControls(&shown);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.timeLabel()->text() == u"00:01"; }, kWaitMs));

    QTest::keyClick(&shown, Qt::Key_Escape);
    ASSERT_NE(shown.windowHandle(), nullptr);
    shown.windowHandle()->close(); // the window's close button
    // Whatever the refusals queued has run.
    QApplication::sendPostedEvents();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(shown.isVisible());
    EXPECT_TRUE(shown.recorder().isRecording());
    EXPECT_TRUE(harness.model().showRecorder());

    // "Abbrechen" ends it and deletes the recording; nothing is transcribed.
    QSignalSpy finished(&shown, &QDialog::finished);
    QTest::mouseClick(shown.cancelButton(), Qt::LeftButton);
    EXPECT_EQ(finished.count(), 1);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(sheet);
    EXPECT_TRUE(QTest::qWaitFor([&] { return harness.tempLeftovers().isEmpty(); }, kWaitMs))
        << harness.tempLeftovers().join(u' ').toStdString();
    EXPECT_FALSE(harness.model().isBusy());
}

// The memo's microphone goes while it records: the sheet says so, keeps the
// time where it stopped, and "Stopp & Transkribieren" hands over what was
// recorded.
TEST_F(RecordSheetTest, AnInterruptedMemoIsHandedOverWithItsNotice)
{
    if (QMediaDevices::audioInputs().isEmpty())
        GTEST_SKIP() << "no audio input";
    FakePcmCapture copy; // the PCM copy beside the memo, ended by the test
    harness.memoCapture = copy.factory();
    RecordSheet& shown = open();
    QTest::mouseClick(shown.actionButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.recorder().isRecording(); }, kWaitMs));
    EXPECT_EQ(shown.timeLabel()->accessibleName(), u"Aufnahmedauer 00:00") << "screen readers hear no time";
    copy.appendPattern(2000); // what the copy holds when the encoder cannot finish

    copy.interrupt(QStringLiteral("Mikrofon getrennt"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.recorder().isRecording(); }, kWaitMs));
    EXPECT_TRUE(shown.notice()->isVisible());
    EXPECT_EQ(shown.notice()->text(), u"Die Aufnahme wurde unterbrochen: Mikrofon getrennt");
    EXPECT_EQ(shown.actionButton()->accessibleName(), u"Stopp & Transkribieren");
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.actionButton()->isEnabled(); }, kWaitMs));

    // Handed over as after a stop: the sheet closes and the transcription
    // is asked for (here without an installed model, which it says).
    QSignalSpy finished(&shown, &QDialog::finished);
    QTest::mouseClick(shown.actionButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !harness.model().showRecorder(); }, kWaitMs));
    EXPECT_EQ(finished.count(), 1);
    ASSERT_TRUE(harness.model().errorMessage());
    EXPECT_TRUE(harness.model().errorMessage()->startsWith(QStringLiteral("Modell "))) << harness.model().errorMessage()->toStdString();
    // One file stays for the transcription, the memo or its PCM copy, and
    // it decodes.
    const QStringList left = harness.tempLeftovers();
    ASSERT_EQ(left.size(), 1) << left.join(u' ').toStdString();
    const std::vector<float> samples
        = Engine::decodeTo16kMonoFloats(harness.tempDir() + u'/' + left.first(), {});
    EXPECT_FALSE(samples.empty());
}

// An interrupted memo is still held: neither Escape nor the window's close
// button drop it, the main window counts it as running, and "Abbrechen"
// deletes it and leaves no notice for the next recording.
TEST_F(RecordSheetTest, AnInterruptedMemoIsHeldUntilItsButtonsEndIt)
{
    if (QMediaDevices::audioInputs().isEmpty())
        GTEST_SKIP() << "no audio input";
    FakePcmCapture copy;
    harness.memoCapture = copy.factory();
    RecordSheet& shown = open();
    QTest::mouseClick(shown.actionButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.recorder().isRecording(); }, kWaitMs));
    copy.appendPattern(2000);
    copy.interrupt(QStringLiteral("Mikrofon getrennt"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.recorder().isRecording(); }, kWaitMs));
    EXPECT_TRUE(harness.model().recordingRunning());

    QTest::keyClick(&shown, Qt::Key_Escape);
    ASSERT_NE(shown.windowHandle(), nullptr);
    shown.windowHandle()->close();
    QApplication::sendPostedEvents();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(shown.isVisible());
    EXPECT_TRUE(harness.model().showRecorder());

    QTest::mouseClick(shown.cancelButton(), Qt::LeftButton);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(sheet);
    EXPECT_FALSE(harness.model().recordingRunning());
    EXPECT_FALSE(harness.model().recorder().interruption()) << "the next sheet would show the old notice";
    EXPECT_TRUE(QTest::qWaitFor([&] { return harness.tempLeftovers().isEmpty(); }, kWaitMs))
        << harness.tempLeftovers().join(u' ').toStdString();
}

// The memo's encoder could not finish its file, so the PCM copy is what
// remains, and the copy's end could not write its sizes. A second try on the
// held copy mends it and the copy is handed over; where that fails too the
// copy would not decode as the recording: it goes, and the sheet says so.
TEST_F(RecordSheetTest, APcmCopyWhoseSizesAreMendedIsHandedOver)
{
    if (QMediaDevices::audioInputs().isEmpty())
        GTEST_SKIP() << "no audio input";
    FakePcmCapture copy;
    RecordSheet& shown = interruptCopy(copy, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.actionButton()->isEnabled(); }, kWaitMs));
    QTest::mouseClick(shown.actionButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !harness.model().showRecorder(); }, kWaitMs));
    const QStringList left = harness.tempLeftovers();
    ASSERT_EQ(left.size(), 1) << left.join(u' ').toStdString();
    const QString kept = harness.tempDir() + u'/' + left.first();
    EXPECT_TRUE(kept.endsWith(u".wav"));
    EXPECT_EQ(readAll(kept).left(44), WavFile::header(kCopyMs * 32, 16000));
}

TEST_F(RecordSheetTest, APcmCopyWhoseSizesCannotBeWrittenIsNotHandedOver)
{
    if (QMediaDevices::audioInputs().isEmpty())
        GTEST_SKIP() << "no audio input";
    FakePcmCapture copy;
    RecordSheet& shown = interruptCopy(copy, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.recorder().lost(); }, kWaitMs));
    EXPECT_EQ(shown.notice()->text(), u"Die Aufnahme konnte nicht gesichert werden.");
    EXPECT_TRUE(QTest::qWaitFor([&] { return harness.tempLeftovers().isEmpty(); }, kWaitMs))
        << harness.tempLeftovers().join(u' ').toStdString();
    QTest::mouseClick(shown.cancelButton(), Qt::LeftButton);
}
