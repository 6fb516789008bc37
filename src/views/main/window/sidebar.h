#pragma once
// The main window's left column: an entry that opens the models and settings
// sheet, and the history of stored transcripts, newest first. A click on a row
// makes that transcript current; a row's context menu deletes it at once. The
// sidebar marks no row and keeps no state: it always shows the model's history.
// GUI thread only.

#include "historyitem.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>

class AppModel;
class QLabel;
class QMenu;
class QVBoxLayout;

// One flat button of the sidebar: a symbol, a title and, for history rows, a
// date line below it. Paints a soft background while hovered or pressed.
class SidebarButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit SidebarButton(QWidget* parent = nullptr);

    void setSymbol(const QString& name); // empty: no symbol
    void setSubtitle(const QString& text); // empty: one line only
    QString subtitle() const { return subtitle_; }
    QString symbol() const { return symbol_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString symbol_;
    QString subtitle_;
    bool hovered_ = false;
};

class Sidebar : public QWidget {
    Q_OBJECT
public:
    explicit Sidebar(AppModel& model, QWidget* parent = nullptr);

    // The rows of the history, in the order shown (tests).
    QList<SidebarButton*> historyRows() const;
    SidebarButton* settingsButton() const { return settingsButton_; }
    bool isHistoryHeaderShown() const;

    // The context menu of the row at `index`, not yet shown; deleted when
    // closed. Null for an index outside the history.
    QMenu* makeRowMenu(int index);

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void retranslate();
    void rebuildRows();

    AppModel& model_;
    SidebarButton* settingsButton_ = nullptr;
    QLabel* historyHeader_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    QList<SidebarButton*> rows_;
    QList<HistoryItem> shown_; // the entry behind each row
};
