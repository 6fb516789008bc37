// The interview view on a scripted microphone, capture and recognizer: the
// session's one-second step is called by the test.
#include "appharness.h"
#include "interviewsession.h"
#include "interviewview.h"
#include "localized.h"
#include "scriptedrecognizer.h"
#include "toggleswitch.h"
#include "workflowfixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <atomic>
#include <memory>

namespace {

constexpr int kWaitMs = 10000;

const QString kLinuxNotice = QStringLiteral(
    "Kein Mikrofon-Zugriff. Bitte prüfen, ob ein Mikrofon angeschlossen und in den Audio-Einstellungen des Systems freigegeben ist.");

class InterviewViewTest : public WorkflowTest {
protected:
    void SetUp() override
    {
        WorkflowTest::SetUp();
        harness.settings().setValue(QLatin1String(AppModel::kAppLanguage), QStringLiteral("de"));
        harness.interview.recognize = recognizer.function();
        harness.interview.timer = false; // the test calls tick()
    }

    void TearDown() override
    {
        view.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The view of a started interview, on screen.
    InterviewView& open()
    {
        AppModel& model = harness.start();
        model.setLanguage(QStringLiteral("en"));
        model.stageInterview();
        model.startPending();
        view = std::make_unique<InterviewView>(model);
        view->resize(640, 360);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        view->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(view.get()));
        return *view;
    }

    // Appends audio and runs the one-second step until the chunk it starts
    // is recognised and the list holds `rows` rows.
    void recordAndTranscribe(qint64 ms, int rows)
    {
        const int calls = recognizer.finishedCount() + 1;
        harness.capture.appendPattern(ms);
        view->session()->tick();
        ASSERT_TRUE(QTest::qWaitFor([&] { return recognizer.finishedCount() >= calls; }, kWaitMs));
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->rowCount() >= rows; }, kWaitMs));
    }

    ScriptedRecognizer recognizer; // outlives the view and its session
    std::atomic<bool> prepared{false}; // the speaker models were asked for
    std::unique_ptr<InterviewView> view;
};

} // namespace

TEST_F(InterviewViewTest, ShowsTheGrowingTranscriptAndFollowsItsEnd)
{
    InterviewView& shown = open();
    EXPECT_EQ(harness.capture.createdCount(), 1);
    EXPECT_TRUE(shown.session()->isRecording());
    EXPECT_TRUE(harness.model().interviewRecording());
    EXPECT_TRUE(shown.dot()->property("lit").toBool());
    EXPECT_TRUE(shown.stopButton()->isEnabled());
    EXPECT_EQ(shown.stopButton()->accessibleName(), u"Stopp & Speichern");
    EXPECT_EQ(shown.stopButton()->text(), u"Stopp && Speichern"); // a plain "&", no shortcut mark
    EXPECT_TRUE(shown.cancelButton()->isEnabled());
    EXPECT_TRUE(shown.placeholder()->isVisible());
    EXPECT_EQ(shown.placeholder()->text(), u"Warte auf die ersten Wörter…");
    EXPECT_FALSE(shown.segmentList()->isVisible());
    EXPECT_FALSE(shown.notice()->isVisible());
    EXPECT_FALSE(shown.startFailure()->isVisible());
    EXPECT_FALSE(shown.finishingRow()->isVisible());
    EXPECT_FALSE(shown.speakerSwitch()->isVisible()); // no speaker text yet
    EXPECT_EQ(shown.timeText()->text(), u"0:00");
    expectNamedControls(&shown);

    // Each chunk answers with many short segments, more than the area shows.
    recognizer.setAnswer([](const ScriptedRecognizer::Call& call, int index) {
        TranscriptionResult result;
        for (int i = 0; i < 30; ++i) {
            TranscriptSegment segment;
            segment.id = QUuid::createUuid();
            segment.startMs = i * 160;
            segment.endMs = i * 160 + 160;
            segment.text = QStringLiteral("Satz %1.%2").arg(index).arg(i);
            result.segments.append(segment);
        }
        result.language = call.language;
        return result;
    });
    recordAndTranscribe(5000, 30);
    EXPECT_EQ(recognizer.calls().first().language, u"en"); // the model's language at the start
    EXPECT_EQ(shown.timeText()->text(), u"0:05");
    EXPECT_FALSE(shown.placeholder()->isVisible());
    EXPECT_TRUE(shown.segmentList()->isVisible());
    ASSERT_EQ(shown.rowCount(), 30);
    EXPECT_EQ(shown.rowTime(0), u"0:00");
    EXPECT_EQ(shown.rowText(0), u"Satz 0.0");
    EXPECT_EQ(shown.rowTime(29), u"0:04");
    QScrollBar* bar = shown.scrollArea()->verticalScrollBar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > 0 && bar->value() == bar->maximum(); }, kWaitMs))
        << bar->value() << " of " << bar->maximum();

    // The user scrolls up; new rows bring the end back into view.
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    ASSERT_EQ(bar->value(), 0);
    recordAndTranscribe(60000, 60);
    ASSERT_EQ(shown.rowCount(), 60);
    EXPECT_EQ(shown.rowTime(30), u"0:05"); // shifted by the chunk's start
    EXPECT_EQ(shown.rowText(59), u"Satz 1.29");
    EXPECT_EQ(shown.timeText()->text(), u"1:05");
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() == bar->maximum(); }, kWaitMs));
}

TEST_F(InterviewViewTest, StopDisablesBothButtonsUntilTheInterviewIsStored)
{
    InterviewView& shown = open();
    recordAndTranscribe(5000, 1);

    // A chunk is still being recognised when the user stops.
    recognizer.hold();
    harness.capture.appendPattern(6000);
    shown.session()->tick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return recognizer.callCount() == 2; }, kWaitMs));
    QTest::keyClick(&shown, Qt::Key_Return); // the default action
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.session()->isFinalizing(); }, kWaitMs));
    EXPECT_TRUE(shown.finishingRow()->isVisible());
    EXPECT_EQ(shown.finishingStatus()->text(), u"Aufnahme wird abgeschlossen… noch 0:06"); // how much is left
    EXPECT_EQ(shown.stopButton()->text(), u"Wird abgeschlossen…");
    EXPECT_FALSE(shown.stopButton()->isEnabled());
    EXPECT_FALSE(shown.cancelButton()->isEnabled());
    EXPECT_FALSE(shown.dot()->property("lit").toBool());
    EXPECT_FALSE(shown.startFailure()->isVisible()); // the finishing notice is no start failure
    EXPECT_TRUE(harness.model().interviewRecording()); // nothing is staged over it
    EXPECT_TRUE(harness.model().interviewActive());

    recognizer.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !harness.model().interviewActive(); }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return harness.model().history().size() == 1; }, kWaitMs));
    const std::optional<HistoryItem> stored = harness.model().current();
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->fileName.startsWith(QStringLiteral("Interview ")));
    EXPECT_EQ(stored->result.fullText, u"chunk 0 chunk 1");
    EXPECT_FALSE(QFileInfo::exists(harness.capture.path())); // the bundle holds the recording now
    EXPECT_FALSE(harness.model().interviewRecording());
}

TEST_F(InterviewViewTest, SpeakerSwitchShowsTheSpeakerTextInPlaceOfTheList)
{
    harness.settings().setValue(QLatin1String(AppModel::kInterviewLiveSpeakers), true);
    harness.speakers.ensureModels
        = [this](const std::function<void(const QString&)>&, const TaskControlPtr&, const DiarizationModels::Config&) {
              prepared = true;
              return DiarizationModels::Outcome{
                  DiarizationModels::Files{QStringLiteral("seg.onnx"), QStringLiteral("emb.onnx")}, std::nullopt};
          };
    // Two voices, one for each half of the first 15 seconds.
    harness.speakers.diarize = [](const QString&, const DiarizationModels::Files&, double, int, const TaskControlPtr&,
                                  const Diarizer::Progress&) {
        return QList<SpeakerSpan>{{0.0, 7.5, 0}, {7.5, 15.0, 1}};
    };
    recognizer.setAnswer([](const ScriptedRecognizer::Call& call, int) {
        TranscriptionResult result;
        for (const auto& [start, text] : {std::pair(1000, "Erste Frage?"), std::pair(9000, "Erste Antwort.")}) {
            TranscriptSegment segment;
            segment.id = QUuid::createUuid();
            segment.startMs = start;
            segment.endMs = start + 3000;
            segment.text = QString::fromUtf8(text);
            result.segments.append(segment);
        }
        result.language = call.language;
        return result;
    });
    InterviewView& shown = open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return prepared.load(); }, kWaitMs));
    recordAndTranscribe(15000, 2); // two segments from the one chunk
    // 15 s since the last separation: a tick separates once the prepared
    // models have reached the session.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            shown.session()->tick();
            return shown.session()->speakerText().has_value();
        },
        kWaitMs));

    ToggleSwitch* toggle = shown.speakerSwitch();
    ASSERT_TRUE(toggle->isVisible());
    expectNamedControls(&shown);
    EXPECT_EQ(toggle->accessibleName(), u"Sprecher");
    EXPECT_TRUE(shown.segmentList()->isVisible()); // the list until the user switches
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(shown.speakerTextLabel()->isVisible());
    EXPECT_FALSE(shown.segmentList()->isVisible());
    EXPECT_EQ(shown.speakerTextLabel()->text(), u"Sprecher 1: Erste Frage?\nSprecher 2: Erste Antwort.");
    EXPECT_EQ(shown.speakerTextLabel()->textFormat(), Qt::PlainText);
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_FALSE(shown.speakerTextLabel()->isVisible());
    EXPECT_TRUE(shown.segmentList()->isVisible());
}

TEST_F(InterviewViewTest, WithoutTheMicrophoneOnlyCancelLeads)
{
    harness.microphone.setStatus(MicrophoneAccess::Status::Denied);
    InterviewView& shown = open();
    EXPECT_EQ(harness.capture.createdCount(), 0);
    EXPECT_TRUE(shown.notice()->isVisible());
    const QLabel* notice = shown.notice()->findChildren<QLabel*>().last();
    EXPECT_EQ(notice->text(), kLinuxNotice);
    EXPECT_FALSE(shown.stopButton()->isEnabled());
    EXPECT_TRUE(shown.cancelButton()->isEnabled());
    EXPECT_FALSE(harness.model().interviewRecording()); // another item may be staged
    QTest::mouseClick(shown.cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(harness.model().interviewActive());
}

TEST_F(InterviewViewTest, AFailedStartShowsItsStatusLine)
{
    harness.capture.failCreation(QStringLiteral("Kein Eingabegerät gefunden."));
    InterviewView& shown = open();
    EXPECT_FALSE(shown.session()->isRecording());
    ASSERT_TRUE(shown.startFailure()->isVisible());
    EXPECT_EQ(shown.startFailure()->text(), u"Kein Eingabegerät gefunden.");
    EXPECT_EQ(shown.startFailure()->textFormat(), Qt::PlainText);
    EXPECT_FALSE(shown.notice()->isVisible());
    EXPECT_FALSE(shown.finishingRow()->isVisible());
    EXPECT_FALSE(shown.stopButton()->isEnabled());
    EXPECT_FALSE(shown.dot()->property("lit").toBool());
    EXPECT_FALSE(harness.model().interviewRecording());
}

TEST_F(InterviewViewTest, CancelDeletesTheRecordingAndAViewShownAgainStartsNothing)
{
    InterviewView& shown = open();
    shown.hide();
    shown.show();
    EXPECT_EQ(harness.capture.createdCount(), 1);
    harness.capture.appendPattern(2000);
    const QString recording = harness.capture.path();
    ASSERT_TRUE(QFileInfo::exists(recording));

    QTest::mouseClick(shown.cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(QFileInfo::exists(recording));
    EXPECT_FALSE(harness.model().interviewActive());
    EXPECT_FALSE(harness.model().interviewRecording());
    EXPECT_TRUE(harness.model().history().isEmpty());
}

// The microphone goes 15 s in: the notice says so, the clock and the dot
// stop, the text stays, and "Stopp & Speichern" stores what was recorded.
TEST_F(InterviewViewTest, AnInterruptedRecordingSaysSoAndIsStoredByStop)
{
    InterviewView& shown = open();
    recordAndTranscribe(15000, 1);
    EXPECT_EQ(shown.timeText()->text(), u"0:15");
    EXPECT_EQ(shown.timeText()->accessibleName(), u"Aufnahmedauer 0:15") << "screen readers hear no time";
    EXPECT_FALSE(shown.interruptionNotice()->isVisible());
    harness.capture.appendPattern(800);

    harness.capture.interrupt(QStringLiteral("Mikrofon getrennt"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.session()->isRecording(); }, kWaitMs));
    ASSERT_TRUE(shown.interruptionNotice()->isVisible());
    EXPECT_EQ(shown.interruptionNotice()->text(), u"Die Aufnahme wurde unterbrochen: Mikrofon getrennt");
    EXPECT_EQ(shown.interruptionNotice()->textFormat(), Qt::PlainText);
    EXPECT_FALSE(shown.dot()->property("lit").toBool());
    EXPECT_EQ(shown.timeText()->text(), u"0:15");
    EXPECT_EQ(shown.rowCount(), 1) << "the text so far stays";
    EXPECT_FALSE(shown.startFailure()->isVisible());
    EXPECT_TRUE(shown.stopButton()->isEnabled());
    EXPECT_TRUE(harness.model().interviewRecording()) << "nothing may be staged over what was recorded";
    shown.session()->tick();
    EXPECT_EQ(shown.timeText()->text(), u"0:15");

    QTest::mouseClick(shown.stopButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return harness.model().history().size() == 1; }, kWaitMs));
    const std::optional<HistoryItem> stored = harness.model().current();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->result.fullText, u"chunk 0 chunk 1"); // the rest transcribed
    ASSERT_TRUE(stored->audioPath);
    EXPECT_EQ(QFileInfo(*stored->audioPath).size(), 44 + 15800 * 32);
}

// The model owns the interview: a view that goes and a new one leave the
// recording running, and the new one shows it.
TEST_F(InterviewViewTest, ANewViewShowsTheRunningInterview)
{
    open();
    recordAndTranscribe(5000, 1);
    InterviewSession* session = view->session();
    view.reset();
    EXPECT_TRUE(session->isRecording());
    EXPECT_TRUE(harness.capture.isRecording());

    view = std::make_unique<InterviewView>(harness.model());
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    EXPECT_EQ(view->session(), session);
    EXPECT_EQ(view->rowCount(), 1);
    EXPECT_TRUE(view->stopButton()->isEnabled());
    EXPECT_TRUE(view->dot()->property("lit").toBool());
    EXPECT_EQ(harness.capture.createdCount(), 1);
    QTest::mouseClick(view->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(harness.model().interviewActive());
    EXPECT_FALSE(QFileInfo::exists(harness.capture.path()));
}
