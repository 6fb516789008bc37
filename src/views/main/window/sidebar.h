#pragma once
// The main window's left column: an entry that opens the models and settings
// sheet, and the history of stored transcripts, newest first, as a list view
// over the model's history. A click on a row makes that transcript current; a
// row's context menu deletes it at once. The list marks no row and keeps no
// state of its own: it always shows the model's history, and a change of one
// entry redraws that entry's row alone. GUI thread only.

#include <QAbstractButton>
#include <QListView>
#include <QMenu>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QWidget>

class AppModel;
class HistoryListModel;
class QLabel;

// The sidebar's settings entry: a flat button with a symbol and a title that
// paints a soft background while hovered, pressed or focused.
class SidebarButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit SidebarButton(QWidget* parent = nullptr);

    void setSymbol(const QString& name); // empty: no symbol
    QString symbol() const { return symbol_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString symbol_;
    bool hovered_ = false;
};

// The list of history rows. Rows act as buttons: a click, or Return, Enter or
// Space on the focused row, opens it; nothing is ever selected. Takes the
// keyboard focus by Tab only, so a click leaves no row marked.
class HistoryListView : public QListView {
    Q_OBJECT
public:
    explicit HistoryListView(QWidget* parent = nullptr);

    // The row under a pressed mouse button, or -1.
    int pressedRow() const;

signals:
    void rowOpened(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPersistentModelIndex pressed_;
};

class Sidebar : public QWidget {
    Q_OBJECT
public:
    explicit Sidebar(AppModel& model, QWidget* parent = nullptr);

    SidebarButton* settingsButton() const { return settingsButton_; }
    HistoryListView* historyView() const { return historyView_; }
    HistoryListModel* historyModel() const { return historyModel_; }
    bool isHistoryHeaderShown() const;

    // The context menu of the row, not yet shown; deleted when closed. Null
    // for a row outside the history.
    QMenu* makeRowMenu(int row);
    // The row menu made last, while it exists.
    QMenu* rowMenu() const { return rowMenu_; }

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void retranslate();
    void updateHeader();
    void openRow(int row);
    void showRowMenu(const QPoint& viewportPos);

    AppModel& model_;
    SidebarButton* settingsButton_ = nullptr;
    QLabel* historyHeader_ = nullptr;
    HistoryListModel* historyModel_ = nullptr;
    HistoryListView* historyView_ = nullptr;
    QPointer<QMenu> rowMenu_;
};
