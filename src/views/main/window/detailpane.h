#pragma once
// The main window's right column: the toolbar with its seven commands and,
// below it, exactly one workflow view, chosen from the AppModel in this order:
// the live interview, the processing screen while a transcription runs, the
// setup card for a pending item, the current transcript, else the drop zone.
// A view is made fresh whenever another one is chosen (the setup card for each
// new pending item, the transcript view for each new current entry); the
// transcript view follows the changes of its entry itself. Asks before the current
// transcript is deleted. GUI thread only.

#include <QString>
#include <QWidget>

class AppModel;
class QAction;
class QLabel;
class QMessageBox;
class QPushButton;
class QToolBar;
class QVBoxLayout;

class DetailPane : public QWidget {
    Q_OBJECT
public:
    // Which workflow view the column shows.
    enum class Shown { Nothing, Interview, Busy, Setup, Result, DropZone };

    explicit DetailPane(AppModel& model, QWidget* parent = nullptr);

    Shown shown() const { return shown_; }
    QWidget* shownView() const { return view_; }
    QToolBar* toolBar() const { return toolBar_; }
    // The shown delete confirmation, or null.
    QMessageBox* deleteConfirmation() const { return deleteConfirm_; }

    QAction* newAction() const { return newAction_; }
    QAction* deleteAction() const { return deleteAction_; }
    QAction* interviewAction() const { return interviewAction_; }
    QAction* recordAction() const { return recordAction_; }
    QAction* openAction() const { return openAction_; }
    QAction* settingsAction() const { return settingsAction_; }
    QAction* helpAction() const { return helpAction_; }

signals:
    // The toolbar's help command: the application shows its help window.
    void helpRequested();

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void retranslate();
    void scheduleChoice();
    void chooseView();
    void updateActions();
    void confirmDelete();

    AppModel& model_;
    QToolBar* toolBar_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
    QAction* newAction_ = nullptr;
    QAction* deleteAction_ = nullptr;
    QAction* interviewAction_ = nullptr;
    QAction* recordAction_ = nullptr;
    QAction* openAction_ = nullptr;
    QAction* settingsAction_ = nullptr;
    QAction* helpAction_ = nullptr;

    Shown shown_ = Shown::Nothing;
    QString shownKey_; // the pending item's or the entry's id
    QWidget* view_ = nullptr;
    bool choiceScheduled_ = false;
    QMessageBox* deleteConfirm_ = nullptr;
};
