#pragma once
// The AI refinement control of the result view's action bar. While a
// refinement of the entry runs it shows a spinner and "Stufe n…" (a run
// cannot be cancelled); otherwise the menu button "KI-Überarbeitung" with one
// entry per level, a checkmark on a level the entry holds and sparkles on one
// it does not. Without a usable API key the menu is disabled, and its tooltip
// says where the key goes. The control draws what it is given and reports the
// level chosen; the result view decides what that does. GUI thread.

#include "runningrow.h"
#include <QList>

#include <QWidget>

#include <optional>

class MenuButton;
class QAction;
class QLabel;

class QMenu;

class RefinementControl final : public QWidget {
    Q_OBJECT
public:
    explicit RefinementControl(QWidget* parent = nullptr);

    // The level being refined (none when idle), the levels the entry holds,
    // and whether a key of the active provider is there to send.
    void setState(std::optional<qint64> runningLevel, const QList<qint64>& storedLevels, bool hasKey);

    QWidget* runningRow() const { return running_; }
    QLabel* runningLabel() const { return running_->label(); }
    MenuButton* menuButton() const { return button_; }
    QMenu* menu() const { return menu_; }
    // The menu's entries, level 1 first.
    QList<QAction*> levelActions() const { return actions_; }

signals:
    void levelChosen(qint64 level);

protected:
    void changeEvent(QEvent* event) override;

private:
    void redraw();

    std::optional<qint64> runningLevel_;
    QList<qint64> storedLevels_;
    bool hasKey_ = false;

    RunningRow* running_ = nullptr;
    MenuButton* button_ = nullptr;
    QMenu* menu_ = nullptr;
    QList<QAction*> actions_;
};
