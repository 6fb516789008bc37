// The main window's frame: the error alert and the three sheets bound to the
// model both ways, the wizard that only its own buttons end, and the limits of
// the split view, and a window that stays open while an interview records.
#include "windowfixture.h"

#include "interviewsession.h"
#include "interviewview.h"
#include "onboardingwizard.h"
#include "settingssheet.h"
#include "sidebar.h"

#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QWindow>

namespace {

class MainWindowTest : public WindowFixture {};

QAbstractButton* onlyButton(QMessageBox* box)
{
    return box->buttons().size() == 1 ? box->buttons().constFirst() : nullptr;
}

} // namespace

TEST_F(MainWindowTest, AlertShowsEveryMessageAndAnyDismissalClearsIt)
{
    open();
    EXPECT_EQ(window->errorAlert(), nullptr);

    // An empty message is a message; "OK" clears it.
    model().setErrorMessage(QString());
    settle();
    QMessageBox* alert = window->errorAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(alert->windowTitle(), QStringLiteral("Fehler"));
    EXPECT_TRUE(alert->text().isEmpty());
    QAbstractButton* ok = onlyButton(alert);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    ok->click();
    settle();
    EXPECT_FALSE(model().errorMessage());
    EXPECT_EQ(window->errorAlert(), nullptr);

    // A later message replaces the shown one in place; text from outside is plain.
    model().setErrorMessage(QStringLiteral("Erste Meldung"));
    settle();
    alert = window->errorAlert();
    ASSERT_NE(alert, nullptr);
    model().setErrorMessage(QStringLiteral("<b>datei.mp3</b> fehlt"));
    settle();
    EXPECT_EQ(window->errorAlert(), alert);
    EXPECT_EQ(alert->text(), QStringLiteral("<b>datei.mp3</b> fehlt"));
    EXPECT_EQ(alert->textFormat(), Qt::PlainText);

    // Escape clears it exactly as "OK" does.
    QTest::keyClick(alert, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(model().errorMessage());
    EXPECT_EQ(window->errorAlert(), nullptr);

    // Cleared by the model (a new staging): the alert goes.
    model().setErrorMessage(QStringLiteral("Noch eine"));
    settle();
    ASSERT_NE(window->errorAlert(), nullptr);
    model().stageRecording();
    settle();
    EXPECT_EQ(window->errorAlert(), nullptr);
}

TEST_F(MainWindowTest, AlertOverAnOpenSheetComesBackWhenTheSheetCloses)
{
    open();
    model().setShowSettings(true);
    settle();
    ASSERT_NE(window->settingsSheet(), nullptr);
    model().setErrorMessage(QStringLiteral("Der Schlüssel ist leer."));
    settle();
    ASSERT_NE(window->errorAlert(), nullptr);
    EXPECT_EQ(window->errorAlert()->parentWidget(), window->settingsSheet());

    model().setShowSettings(false);
    settle();
    // The message is still set, so it is shown again over the window.
    ASSERT_NE(window->errorAlert(), nullptr);
    EXPECT_EQ(window->errorAlert()->parentWidget(), window.get());
    EXPECT_EQ(window->errorAlert()->text(), QStringLiteral("Der Schlüssel ist leer."));
}

TEST_F(MainWindowTest, SheetsFollowTheirFlagsBothWays)
{
    open();
    // Settings: Escape closes it and clears the flag; each showing is a new sheet.
    model().setShowSettings(true);
    settle();
    QPointer<QDialog> first = window->settingsSheet();
    ASSERT_TRUE(first);
    EXPECT_NE(qobject_cast<SettingsSheet*>(first.data()), nullptr);
    EXPECT_TRUE(first->isVisible());
    QTest::keyClick(first, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(model().showSettings());
    EXPECT_FALSE(first); // deleted once closed
    model().setShowSettings(true);
    settle();
    ASSERT_NE(window->settingsSheet(), nullptr);
    model().setShowSettings(false);
    settle();
    EXPECT_EQ(window->settingsSheet(), nullptr);

    // The recording sheet: titled, its own size, closes and clears.
    model().setShowRecorder(true);
    settle();
    QDialog* recorder = window->recorderSheet();
    ASSERT_NE(recorder, nullptr);
    EXPECT_EQ(recorder->windowTitle(), QStringLiteral("Aufnahme"));
    EXPECT_EQ(recorder->size(), QSize(420, 300));
    QAbstractButton* cancel = control(recorder, QStringLiteral("Abbrechen"));
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    settle();
    EXPECT_FALSE(model().showRecorder());
    EXPECT_EQ(window->recorderSheet(), nullptr);

    // Starting a pending recording opens it.
    model().stageRecording();
    model().startPending();
    settle();
    ASSERT_NE(window->recorderSheet(), nullptr);
    QTest::keyClick(window->recorderSheet(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(model().showRecorder());
}

TEST_F(MainWindowTest, ClosingWaitsUntilTheRunningInterviewIsEnded)
{
    harness.interview.timer = false;
    open();
    model().stageInterview();
    model().startPending();
    settle();
    auto* view = pane().findChild<InterviewView*>();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->session()->isRecording());
    harness.capture.appendPattern(2000);
    const QString recording = harness.capture.path();

    // Neither the close button nor "Beenden" (which closes the window) ends
    // the program under a running interview: it would be lost unstored.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(view->session()->isRecording());
    EXPECT_TRUE(QFileInfo::exists(recording));

    // Once its own buttons ended it, the window closes.
    view->cancelButton()->click();
    settle();
    EXPECT_TRUE(window->close());
}

TEST_F(MainWindowTest, FirstRunWizardShowsAtStartAndOnlyItsOwnButtonsEndIt)
{
    harness.settings().setValue(QLatin1String(AppModel::kOnboardingDone), false);
    open(); // no model installed
    ASSERT_TRUE(model().showOnboarding());
    settle();
    QPointer<QDialog> wizard = window->onboardingSheet();
    ASSERT_TRUE(wizard);
    EXPECT_NE(qobject_cast<OnboardingWizard*>(wizard.data()), nullptr);
    EXPECT_TRUE(wizard->isVisible());

    QTest::keyClick(wizard, Qt::Key_Escape);
    settle();
    ASSERT_TRUE(wizard);
    EXPECT_TRUE(wizard->isVisible());
    EXPECT_TRUE(model().showOnboarding());

    // The window's close button (a close through the window system).
    ASSERT_NE(wizard->windowHandle(), nullptr);
    wizard->windowHandle()->close();
    settle();
    ASSERT_TRUE(wizard);
    EXPECT_TRUE(wizard->isVisible());
    EXPECT_TRUE(model().showOnboarding());

    // Finishing (what its last button does) ends it.
    model().finishOnboarding();
    settle();
    EXPECT_FALSE(wizard);
    EXPECT_EQ(window->onboardingSheet(), nullptr);
}

TEST_F(MainWindowTest, NoWizardWhenAModelIsInstalledOrItWasDone)
{
    harness.settings().setValue(QLatin1String(AppModel::kOnboardingDone), false);
    harness.installFakeModel(QStringLiteral("base-q5_1"));
    open();
    EXPECT_EQ(window->onboardingSheet(), nullptr);
}

TEST_F(MainWindowTest, SplitViewKeepsTheSidebarBetweenItsLimits)
{
    open();
    QSplitter* splitter = window->splitter();
    EXPECT_EQ(window->sidebar()->width(), MainWindow::kSidebarIdealWidth);
    const int total = splitter->width();
    splitter->setSizes({100, total - 100});
    EXPECT_EQ(window->sidebar()->width(), 240);
    splitter->setSizes({600, total - 600});
    EXPECT_EQ(window->sidebar()->width(), 320);

    // The content never gets smaller than 820 x 560.
    window->resize(400, 300);
    settle();
    EXPECT_GE(window->centralWidget()->width(), 820);
    EXPECT_GE(window->centralWidget()->height(), 560);
}

TEST_F(MainWindowTest, SidebarSettingsEntryOpensTheSheet)
{
    open();
    EXPECT_FALSE(window->sidebar()->isHistoryHeaderShown());
    QAbstractButton* entry = control(window->sidebar(), QStringLiteral("Modelle & Einstellungen"));
    ASSERT_NE(entry, nullptr);
    QTest::mouseClick(entry, Qt::LeftButton);
    settle();
    EXPECT_TRUE(model().showSettings());
    EXPECT_NE(window->settingsSheet(), nullptr);
}
