// The recording sheet: its time and meter, the microphone notice on a
// scripted refusal, and, on the PulseAudio microphone of the test services,
// that only its own buttons end a running recording.
#include "appharness.h"
#include "levelmeter.h"
#include "recorder.h"
#include "recordsheet.h"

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

constexpr int kWaitMs = 10000;

const QString kLinuxNotice = QStringLiteral(
    "Kein Mikrofon-Zugriff. Bitte prüfen, ob ein Mikrofon angeschlossen und in den Audio-Einstellungen des Systems freigegeben ist.");

class RecordSheetTest : public ::testing::Test {
protected:
    void SetUp() override { harness.settings().setValue(QLatin1String(AppModel::kAppLanguage), QStringLiteral("de")); }

    void TearDown() override
    {
        delete sheet.data();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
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

    AppHarness harness;
    QPointer<RecordSheet> sheet;
};

} // namespace

TEST(RecordSheetTime, WholeSecondsAsTwoDigitMinutesAndSeconds)
{
    const struct {
        double seconds;
        const char* shown;
    } rows[] = {
        {0, "00:00"},
        {59.9, "00:59"},
        {61, "01:01"},
        {3600, "60:00"},
        {6000, "100:00"},
        {-1, "00:00"},
        {std::numeric_limits<double>::quiet_NaN(), "00:00"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(RecordSheet::timeString(row.seconds), QString::fromLatin1(row.shown)) << row.seconds;
}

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

    // Escape closes a sheet that records nothing.
    QSignalSpy finished(&shown, &QDialog::finished);
    QTest::keyClick(&shown, Qt::Key_Escape);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(harness.tempLeftovers().isEmpty()) << harness.tempLeftovers().join(u' ').toStdString();
}
