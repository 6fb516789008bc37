// The detail column: which view the model's state chooses, the identity of
// the transcript view, and which toolbar commands are enabled.
#include "windowfixture.h"

#include "busyview.h"
#include "dropzone.h"
#include "resultview.h"
#include "transcribesetupview.h"

#include <QPointer>
#include <QSignalSpy>
#include <QToolBar>

namespace {

HistoryItem entry(const QString& name, const QString& text)
{
    TranscriptionResult result;
    result.fullText = text;
    return HistoryItem::unsaved(name, QDateTime::currentDateTime(), result);
}

PendingItem pendingFile(const QString& path)
{
    PendingItem item;
    item.kind = PendingItem::Kind::File;
    item.url = path;
    item.name = QStringLiteral("wartet.wav");
    return item;
}

struct StateCase {
    bool interview;
    bool pending;
    bool current;
    DetailPane::Shown idle; // the view while no transcription runs
};

// Interview > busy > pending > current > drop zone.
const StateCase stateCases[] = {
    {false, false, false, DetailPane::Shown::DropZone}, {false, false, true, DetailPane::Shown::Result},
    {false, true, false, DetailPane::Shown::Setup},     {false, true, true, DetailPane::Shown::Setup},
    {true, false, false, DetailPane::Shown::Interview}, {true, false, true, DetailPane::Shown::Interview},
    {true, true, false, DetailPane::Shown::Interview},  {true, true, true, DetailPane::Shown::Interview},
};

class DetailPaneTest : public WindowFixture {
protected:
    void apply(const StateCase& c)
    {
        // An interview records from its start (on the harness's capture), so
        // it is started as the user would and ended with its cancel; while a
        // transcription runs none can be started, and the mode alone shows.
        if (c.interview && !model().interviewActive()) {
            if (model().mayStage()) {
                model().stageInterview();
                model().startPending();
            } else {
                model().setInterviewActive(true);
            }
        } else if (!c.interview) {
            model().cancelInterview();
        }
        model().setPending(c.pending ? std::optional(pendingFile(QStringLiteral("/tmp/x.wav"))) : std::nullopt);
        model().setCurrent(c.current ? std::optional(entry(QStringLiteral("a"), QStringLiteral("Text")))
                                     : std::nullopt);
        settle();
    }

    void expectToolbar(bool busy, const StateCase& c, const std::string& where)
    {
        EXPECT_EQ(pane().newAction()->isEnabled(), !busy && (c.pending || c.current)) << where;
        EXPECT_EQ(pane().deleteAction()->isEnabled(), !busy && c.current) << where;
        // The interview view records (on the harness's capture): nothing is
        // staged over it.
        for (QAction* action : {pane().interviewAction(), pane().recordAction(), pane().openAction()})
            EXPECT_EQ(action->isEnabled(), !busy && !c.interview) << where << " " << action->text().toStdString();
        EXPECT_TRUE(pane().settingsAction()->isEnabled()) << where;
        EXPECT_TRUE(pane().helpAction()->isEnabled()) << where;
    }

    static std::string describe(const StateCase& c, bool busy)
    {
        return std::string("interview=") + (c.interview ? "1" : "0") + " busy=" + (busy ? "1" : "0")
            + " pending=" + (c.pending ? "1" : "0") + " current=" + (c.current ? "1" : "0");
    }
};

} // namespace

TEST_F(DetailPaneTest, ChoiceOrderAndToolbarStatesIdle)
{
    open();
    for (const StateCase& c : stateCases) {
        apply(c);
        const std::string where = describe(c, false);
        EXPECT_EQ(pane().shown(), c.idle) << where;
        expectToolbar(false, c, where);
    }
    // The views are the real ones.
    apply(stateCases[0]);
    EXPECT_NE(qobject_cast<DropZone*>(pane().shownView()), nullptr);
    apply(stateCases[2]);
    EXPECT_NE(qobject_cast<TranscribeSetupView*>(pane().shownView()), nullptr);
}

TEST_F(DetailPaneTest, ChoiceOrderAndToolbarStatesWhileBusy)
{
    harness.installTestModel();
    harness.settings().setValue(QLatin1String(AppModel::kSelectedModelId), QStringLiteral("base-q5_1"));
    open();
    model().transcribe(harness.writeToneWav(QStringLiteral("lang.wav"), 90.0));
    ASSERT_TRUE(model().isBusy());
    for (const StateCase& c : stateCases) {
        apply(c);
        const std::string where = describe(c, true);
        ASSERT_TRUE(model().isBusy()) << "the run ended before every case was seen: " << where;
        EXPECT_EQ(pane().shown(), c.interview ? DetailPane::Shown::Interview : DetailPane::Shown::Busy) << where;
        expectToolbar(true, c, where);
    }
    apply(stateCases[0]);
    EXPECT_NE(qobject_cast<BusyView*>(pane().shownView()), nullptr);
    model().cancelTranscription();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model().isBusy(); }, 120000));
}

TEST_F(DetailPaneTest, TranscriptViewIsKeptForTheSameEntryAndRenewedForAnother)
{
    open();
    HistoryItem first = entry(QStringLiteral("eins"), QStringLiteral("Erster Text"));
    model().setCurrent(first);
    settle();
    QPointer<ResultView> shown = qobject_cast<ResultView*>(pane().shownView());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->item().id, first.id);

    // The same entry, changed: the same view shows the new value.
    first.speakerText = QStringLiteral("Sprecher 1: Erster Text");
    model().setCurrent(first);
    settle();
    EXPECT_EQ(pane().shownView(), shown.data());
    EXPECT_EQ(shown->item().speakerText, first.speakerText);

    // Another entry: a new view, the old one goes.
    const HistoryItem second = entry(QStringLiteral("zwei"), QStringLiteral("Zweiter Text"));
    model().setCurrent(second);
    settle();
    auto* next = qobject_cast<ResultView*>(pane().shownView());
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(shown);
    EXPECT_EQ(next->item().id, second.id);
}

TEST_F(DetailPaneTest, NewClearsCurrentAndPendingOnly)
{
    open();
    model().setCurrent(entry(QStringLiteral("eins"), QStringLiteral("Text")));
    model().setPending(pendingFile(QStringLiteral("/tmp/a.wav")));
    model().setInterviewActive(true);
    model().setErrorMessage(QStringLiteral("bleibt"));
    settle();
    pane().newAction()->trigger();
    settle();
    EXPECT_FALSE(model().current());
    EXPECT_FALSE(model().pending());
    EXPECT_TRUE(model().interviewActive());
    EXPECT_EQ(model().errorMessage(), QStringLiteral("bleibt"));
    EXPECT_EQ(pane().shown(), DetailPane::Shown::Interview);

    // The interview view's "Abbrechen" ends the interview; the drop zone follows.
    model().setErrorMessage(std::nullopt);
    settle();
    QAbstractButton* end = control(pane().shownView(), QStringLiteral("Abbrechen"));
    ASSERT_NE(end, nullptr);
    end->click();
    settle();
    EXPECT_FALSE(model().interviewActive());
    EXPECT_EQ(pane().shown(), DetailPane::Shown::DropZone);
}

TEST_F(DetailPaneTest, ToolbarCommandsReachTheModel)
{
    open();
    QSignalSpy help(window.get(), &MainWindow::helpRequested);
    control(pane().toolBar(), QStringLiteral("Hilfe"))->click();
    EXPECT_EQ(help.count(), 1);

    control(pane().toolBar(), QStringLiteral("Interview"))->click();
    ASSERT_TRUE(model().pending());
    EXPECT_EQ(model().pending()->kind, PendingItem::Kind::Interview);

    control(pane().toolBar(), QStringLiteral("Aufnehmen"))->click();
    ASSERT_TRUE(model().pending());
    EXPECT_EQ(model().pending()->kind, PendingItem::Kind::Recording);

    control(pane().toolBar(), QStringLiteral("Einstellungen"))->click();
    EXPECT_TRUE(model().showSettings());

    // Every toolbar button is named, and the two navigation buttons explain themselves.
    for (QAction* action : pane().toolBar()->actions()) {
        QWidget* button = pane().toolBar()->widgetForAction(action);
        if (!qobject_cast<QAbstractButton*>(button))
            continue;
        EXPECT_FALSE(button->accessibleName().isEmpty());
    }
    EXPECT_EQ(pane().newAction()->toolTip(), QStringLiteral("Neue Transkription"));
    EXPECT_EQ(pane().deleteAction()->toolTip(), QStringLiteral("Diese Transkription löschen"));
}
