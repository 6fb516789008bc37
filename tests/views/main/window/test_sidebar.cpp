// The history sidebar over stored transcripts: rows open their entry and mark
// nothing, one change of an entry redraws only what shows it, a deletion
// removes its own row, the row menu is named and reachable by a screen
// reader, and rows read no document.
#include "windowfixture.h"

#include "fileops.h"
#include "resultview.h"
#include "sidebarrows.h"

#include <QAccessible>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>

namespace {

class SidebarTest : public WindowFixture {
protected:
    // Two stored transcripts, "Neu" above "Alt", and the window over them.
    void openWithTwo()
    {
        const QDateTime now = QDateTime::currentDateTime();
        storeTranscript(QStringLiteral("Alt"), now.addDays(-1));
        storeTranscript(QStringLiteral("Neu"), now);
        open();
        ASSERT_EQ(sidebarRows(sidebar()).size(), 2);
    }

    Sidebar& sidebar() { return *window->sidebar(); }
    QAbstractItemModel& rows() { return *sidebar().historyView()->model(); }
};

} // namespace

TEST_F(SidebarTest, RowsOpenTheirEntryByClickAndKeyAndMarkNothing)
{
    openWithTwo();
    // While something is pending a click changes the current entry only.
    model().stage(harness.writeToneWav(QStringLiteral("wartet.wav"), 0.2));
    settle();
    clickRow(sidebar(), 1);
    settle();
    ASSERT_TRUE(model().current());
    EXPECT_EQ(model().current()->fileName, QStringLiteral("Alt"));
    EXPECT_TRUE(model().pending());
    EXPECT_EQ(pane().shown(), DetailPane::Shown::Setup);
    HistoryListView* view = sidebar().historyView();
    EXPECT_TRUE(view->selectionModel()->selectedIndexes().isEmpty());
    EXPECT_FALSE(view->hasFocus()); // a click leaves no row marked as focused

    // From the keyboard: Return on the focused row.
    model().setPending(std::nullopt);
    view->setFocus(Qt::TabFocusReason);
    view->setCurrentIndex(rows().index(0, 0));
    QTest::keyClick(view, Qt::Key_Return);
    settle();
    ASSERT_TRUE(model().current());
    EXPECT_EQ(model().current()->fileName, QStringLiteral("Neu"));
    EXPECT_EQ(pane().shown(), DetailPane::Shown::Result);
    EXPECT_TRUE(view->selectionModel()->selectedIndexes().isEmpty());
}

TEST_F(SidebarTest, OneCorrectionRedrawsTheResultOnceAndOnlyItsRow)
{
    openWithTwo();
    clickRow(sidebar(), 1);
    settle();
    QPointer<ResultView> result = qobject_cast<ResultView*>(pane().shownView());
    ASSERT_TRUE(result);
    ASSERT_EQ(result->item().fileName, QStringLiteral("Alt"));

    QSignalSpy refreshes(result.data(), &ResultView::refreshed);
    QSignalSpy changedRows(&rows(), &QAbstractItemModel::dataChanged);
    QSignalSpy resets(&rows(), &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&rows(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&rows(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy relaid(&rows(), &QAbstractItemModel::layoutChanged);
    Correction rule;
    rule.from = QStringLiteral("Haushalt");
    rule.to = QStringLiteral("Etat");
    model().addCorrection(*model().current(), rule);
    settle();

    EXPECT_EQ(pane().shownView(), result.data());
    EXPECT_EQ(refreshes.count(), 1);
    EXPECT_EQ(result->chips().size(), 1);
    ASSERT_EQ(changedRows.count(), 1);
    EXPECT_EQ(changedRows.at(0).at(0).value<QModelIndex>().row(), 1);
    EXPECT_EQ(changedRows.at(0).at(1).value<QModelIndex>().row(), 1);
    EXPECT_EQ(resets.count() + inserted.count() + removed.count() + relaid.count(), 0);
    model().waitForWorkers();
}

TEST_F(SidebarTest, DeletingAnEntryRemovesItsRowAlone)
{
    openWithTwo();
    const QPersistentModelIndex kept = rows().index(0, 0);
    QSignalSpy removed(&rows(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy resets(&rows(), &QAbstractItemModel::modelReset);
    QMenu* menu = openRowMenu(sidebar(), 1);
    ASSERT_NE(menu, nullptr);
    QAction* remove = menu->actions().value(0);
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->text(), QStringLiteral("Löschen"));
    remove->trigger();
    menu->close();
    settle();
    model().waitForWorkers();

    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(1).toInt(), 1);
    EXPECT_EQ(removed.at(0).at(2).toInt(), 1);
    EXPECT_EQ(resets.count(), 0);
    ASSERT_TRUE(kept.isValid());
    EXPECT_EQ(kept.data().toString(), QStringLiteral("Neu"));
    EXPECT_TRUE(sidebar().isHistoryHeaderShown());
    const QList<SidebarRow> left = sidebarRows(sidebar());
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left.at(0).text, QStringLiteral("Neu"));
}

TEST_F(SidebarTest, RowMenuIsNamedAndInTheScreenReaderTree)
{
    openWithTwo();
    QPointer<QMenu> menu = openRowMenu(sidebar(), 1);
    ASSERT_TRUE(menu);
    QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(menu.data());
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(shown->isValid());
    EXPECT_EQ(shown->role(), QAccessible::PopupMenu);
    EXPECT_EQ(shown->text(QAccessible::Name), QStringLiteral("Alt"));
    EXPECT_FALSE(shown->state().invisible);
    ASSERT_EQ(shown->childCount(), 1);
    EXPECT_EQ(shown->child(0)->role(), QAccessible::MenuItem);
    EXPECT_EQ(shown->child(0)->text(QAccessible::Name), QStringLiteral("Löschen"));

    // Walking the window down from the sidebar reaches the open menu.
    QAccessibleInterface* owner = QAccessible::queryAccessibleInterface(&sidebar());
    ASSERT_NE(owner, nullptr);
    const int index = owner->indexOfChild(shown);
    ASSERT_GE(index, 0);
    ASSERT_LT(index, owner->childCount());
    EXPECT_EQ(owner->child(index), shown);

    menu->close();
    settle();
    EXPECT_FALSE(menu);
    for (int i = 0; i < owner->childCount(); ++i)
        EXPECT_NE(owner->child(i)->role(), QAccessible::PopupMenu);
}

TEST_F(SidebarTest, RowsReadNoDocumentAndAnUnreadableOneCanStillBeDeleted)
{
    openWithTwo();
    // Drawn and offered in the row menu: the entries stay as listed.
    sidebar().historyView()->viewport()->repaint();
    QPointer<QMenu> menu = openRowMenu(sidebar(), 0);
    ASSERT_TRUE(menu);
    for (const HistoryItem& entry : model().history())
        EXPECT_FALSE(entry.isRead()) << entry.fileName.toStdString();

    // Opening a row reads that entry alone.
    menu->close();
    settle();
    clickRow(sidebar(), 1);
    settle();
    ASSERT_TRUE(model().current());
    EXPECT_EQ(model().current()->fileName, QStringLiteral("Alt"));
    EXPECT_TRUE(model().history().at(1).isRead());
    EXPECT_FALSE(model().history().at(0).isRead());

    // A document broken since the start: its row is deleted all the same.
    const QString folder = *model().history().at(0).bundlePath;
    ASSERT_TRUE(FileOps::writeAtomically(folder + QStringLiteral("/parlenta.json"), QByteArray("{")).ok());
    menu = openRowMenu(sidebar(), 0);
    ASSERT_TRUE(menu);
    menu->actions().value(0)->trigger();
    menu->close();
    settle();
    model().waitForWorkers();
    const QList<SidebarRow> left = sidebarRows(sidebar());
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left.at(0).text, QStringLiteral("Alt"));
    EXPECT_FALSE(QFile::exists(folder));
    EXPECT_FALSE(model().errorMessage());
}
