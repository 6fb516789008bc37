#pragma once
// The history rows of the sidebar as a user and a screen reader meet them:
// what each row shows and is called, where it lies, and a click or a context
// menu on it. GUI thread.

#include "historylistmodel.h"
#include "sidebar.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>

struct SidebarRow {
    QString text; // the name shown
    QString symbol; // "waveform", or empty
    QString dateLine;
    QString accessibleName; // what a screen reader reads for the row
    QString toolTip;
    QRect rect; // on the list's viewport
};

inline QList<SidebarRow> sidebarRows(Sidebar& sidebar)
{
    HistoryListView* view = sidebar.historyView();
    const QAbstractItemModel* rows = view->model();
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view);
    QList<SidebarRow> found;
    for (int r = 0; r < rows->rowCount(); ++r) {
        const QModelIndex index = rows->index(r, 0);
        QAccessibleInterface* cell = list ? list->child(r) : nullptr;
        found.append({index.data().toString(), index.data(HistoryListModel::SymbolRole).toString(),
                      index.data(HistoryListModel::DateLineRole).toString(),
                      cell ? cell->text(QAccessible::Name) : QString(), index.data(Qt::ToolTipRole).toString(),
                      view->visualRect(index)});
    }
    return found;
}

inline void clickRow(Sidebar& sidebar, int row)
{
    HistoryListView* view = sidebar.historyView();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(row, 0)).center());
}

// The context menu a right click on the row opens, or null.
inline QMenu* openRowMenu(Sidebar& sidebar, int row)
{
    HistoryListView* view = sidebar.historyView();
    const QPoint pos = view->visualRect(view->model()->index(row, 0)).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, view->viewport()->mapToGlobal(pos));
    QApplication::sendEvent(view->viewport(), &event);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}
