// The road of one file through the main window: opened from the toolbar,
// set up, transcribed with the processing screen on view, listed at the top
// of the history, and deleted again from the toolbar and from the sidebar.
#include "windowfixture.h"

#include "resultview.h"
#include "sidebarrows.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QSignalSpy>

namespace {

QAction* actionNamed(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

QAbstractButton* buttonWithText(QMessageBox* box, const QString& text)
{
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

class MainRoad : public WindowFixture {};

} // namespace

TEST_F(MainRoad, OpenedFileIsTranscribedListedAndDeleted)
{
    harness.installTestModel();
    harness.settings().setValue(QLatin1String(AppModel::kSelectedModelId), QStringLiteral("base-q5_1"));
    const QString older = storeTranscript(QStringLiteral("Älteres Gespräch"), QDateTime::currentDateTime().addDays(-3));
    open();
    ASSERT_EQ(model().history().size(), 1);
    ASSERT_EQ(pane().shown(), DetailPane::Shown::DropZone);

    // Toolbar "Datei öffnen" through the (scripted) open panel.
    const QString wav = harness.writeToneWav(QStringLiteral("Besprechung.wav"), 2.0);
    harness.openChooser.answer = wav;
    QAbstractButton* openButton = control(pane().toolBar(), QStringLiteral("Datei öffnen"));
    ASSERT_NE(openButton, nullptr);
    openButton->click();
    settle();
    EXPECT_EQ(harness.openChooser.calls, 1);
    ASSERT_EQ(pane().shown(), DetailPane::Shown::Setup);
    ASSERT_TRUE(model().pending());
    EXPECT_EQ(model().pending()->url, wav);

    // The setup card's start button runs it; the processing screen shows meanwhile.
    QAbstractButton* start = control(pane().shownView(), QStringLiteral("Transkription starten"));
    ASSERT_NE(start, nullptr);
    ASSERT_TRUE(start->isEnabled());
    QSignalSpy inserted(window->sidebar()->historyView()->model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy resets(window->sidebar()->historyView()->model(), &QAbstractItemModel::modelReset);
    start->click();
    ASSERT_TRUE(model().isBusy());
    settle();
    EXPECT_EQ(pane().shown(), DetailPane::Shown::Busy);
    for (QAction* action : {pane().newAction(), pane().deleteAction(), pane().interviewAction(), pane().recordAction(),
                            pane().openAction()})
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    EXPECT_TRUE(pane().settingsAction()->isEnabled());
    EXPECT_TRUE(pane().helpAction()->isEnabled());

    ASSERT_TRUE(QTest::qWaitFor([&] { return !model().isBusy(); }, 120000));
    settle();
    ASSERT_FALSE(model().errorMessage()) << model().errorMessage()->toStdString();
    ASSERT_EQ(model().history().size(), 2);
    EXPECT_EQ(pane().shown(), DetailPane::Shown::Result);
    EXPECT_EQ(window->errorAlert(), nullptr);

    // The new entry is at the top of the sidebar, with its audio symbol and
    // date, as one new row above the old one.
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 0);
    EXPECT_EQ(inserted.at(0).at(2).toInt(), 0);
    EXPECT_EQ(resets.count(), 0);
    const QList<SidebarRow> rows = sidebarRows(*window->sidebar());
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).text, QStringLiteral("Besprechung.wav"));
    EXPECT_EQ(rows.at(0).symbol, QStringLiteral("waveform"));
    EXPECT_EQ(rows.at(1).text, QStringLiteral("Älteres Gespräch"));
    EXPECT_TRUE(window->sidebar()->isHistoryHeaderShown());
    const QString fresh = *model().history().at(0).bundlePath;
    ASSERT_TRUE(QFileInfo(fresh).isDir());
    auto* result = qobject_cast<ResultView*>(pane().shownView());
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->item().id, model().history().at(0).id);

    // Toolbar delete: "Abbrechen" and Escape keep it, "Löschen" removes it from disk.
    ASSERT_TRUE(pane().deleteAction()->isEnabled());
    pane().deleteAction()->trigger();
    QMessageBox* confirm = pane().deleteConfirmation();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->windowTitle(), QStringLiteral("Transkription löschen?"));
    EXPECT_EQ(confirm->informativeText(), QStringLiteral("Aufnahme und Transkript werden dauerhaft entfernt."));
    buttonWithText(confirm, QStringLiteral("Abbrechen"))->click();
    settle();
    EXPECT_EQ(pane().deleteConfirmation(), nullptr);
    EXPECT_EQ(model().history().size(), 2);

    pane().deleteAction()->trigger();
    confirm = pane().deleteConfirmation();
    ASSERT_NE(confirm, nullptr);
    QTest::keyClick(confirm, Qt::Key_Escape);
    settle();
    EXPECT_EQ(pane().deleteConfirmation(), nullptr);
    EXPECT_EQ(model().history().size(), 2);
    EXPECT_TRUE(QFileInfo(fresh).isDir());

    pane().deleteAction()->trigger();
    confirm = pane().deleteConfirmation();
    ASSERT_NE(confirm, nullptr);
    buttonWithText(confirm, QStringLiteral("Löschen"))->click();
    settle();
    model().waitForWorkers(); // folders are removed off the GUI thread
    EXPECT_FALSE(QFileInfo::exists(fresh));
    ASSERT_EQ(model().history().size(), 1);
    EXPECT_FALSE(model().current());
    EXPECT_EQ(pane().shown(), DetailPane::Shown::DropZone);
    EXPECT_FALSE(pane().deleteAction()->isEnabled());
    EXPECT_FALSE(pane().newAction()->isEnabled());

    // A click on a row shows it; its context menu deletes it at once.
    clickRow(*window->sidebar(), 0);
    settle();
    ASSERT_TRUE(model().current());
    EXPECT_EQ(*model().current()->bundlePath, older);
    EXPECT_EQ(pane().shown(), DetailPane::Shown::Result);
    ASSERT_NE(qobject_cast<ResultView*>(pane().shownView()), nullptr);
    EXPECT_EQ(qobject_cast<ResultView*>(pane().shownView())->item().id, model().current()->id);

    QMenu* menu = openRowMenu(*window->sidebar(), 0);
    ASSERT_NE(menu, nullptr);
    QAction* remove = actionNamed(menu, QStringLiteral("Löschen"));
    ASSERT_NE(remove, nullptr);
    remove->trigger();
    menu->close();
    settle();
    model().waitForWorkers(); // folders are removed off the GUI thread
    EXPECT_FALSE(QFileInfo::exists(older));
    EXPECT_TRUE(model().history().isEmpty());
    EXPECT_TRUE(sidebarRows(*window->sidebar()).isEmpty());
    EXPECT_FALSE(window->sidebar()->isHistoryHeaderShown());
    EXPECT_EQ(pane().shown(), DetailPane::Shown::DropZone);
    EXPECT_TRUE(QDir(harness.bundleRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(MainRoad, ProcessingScreenCancelsTheRunSilently)
{
    harness.installTestModel();
    harness.settings().setValue(QLatin1String(AppModel::kSelectedModelId), QStringLiteral("base-q5_1"));
    open();
    // Long enough that the run is still at its start when the cancel arrives.
    model().stage(harness.writeToneWav(QStringLiteral("lang.wav"), 90.0));
    settle();
    QAbstractButton* start = control(pane().shownView(), QStringLiteral("Transkription starten"));
    ASSERT_NE(start, nullptr);
    start->click();
    settle();
    ASSERT_EQ(pane().shown(), DetailPane::Shown::Busy);
    QAbstractButton* cancel = control(pane().shownView(), QStringLiteral("Abbrechen"));
    ASSERT_NE(cancel, nullptr);
    cancel->click();

    ASSERT_TRUE(QTest::qWaitFor([&] { return !model().isBusy(); }, 120000));
    settle();
    EXPECT_FALSE(model().errorMessage());
    EXPECT_EQ(window->errorAlert(), nullptr);
    EXPECT_TRUE(model().history().isEmpty());
    EXPECT_EQ(pane().shown(), DetailPane::Shown::DropZone);
}

TEST_F(MainRoad, SidebarRowsKeepOutsideNamesAsTheyAre)
{
    // Entries of the same name are both listed; markup in a name stays text.
    const QDateTime now = QDateTime::currentDateTime();
    storeTranscript(QStringLiteral("<b>Gleich</b>"), now.addSecs(-60));
    storeTranscript(QStringLiteral("<b>Gleich</b>"), now.addSecs(-120));
    open();
    const QList<SidebarRow> rows = sidebarRows(*window->sidebar());
    ASSERT_EQ(rows.size(), 2);
    for (const SidebarRow& row : rows) {
        EXPECT_EQ(row.text, QStringLiteral("<b>Gleich</b>"));
        EXPECT_EQ(row.accessibleName, QStringLiteral("<b>Gleich</b>"));
        EXPECT_FALSE(row.toolTip.contains(QStringLiteral("<b>")));
        EXPECT_EQ(row.rect.height(), rows.at(0).rect.height());
    }
    EXPECT_NE(rows.at(0).dateLine, rows.at(1).dateLine);
}
