#pragma once
// The main window: the history sidebar (240 to 320 wide) beside the detail
// column in a split view, and the one place where the error alert and the
// three sheets are shown. Each is bound to a field of the AppModel both ways:
// it opens when its field turns true (or, for the alert, when a message is
// set), it closes when the field is cleared, and closing it by any means
// clears the field. Every sheet is made fresh for each showing. The first-run
// wizard cannot be closed by Escape or by the window's close button. While
// an interview records or is being finished the window does not close (it
// would end the program and leave the interview unstored): only the
// interview's own buttons end it. GUI thread only.

#include <QDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>

class AppModel;
class DetailPane;
class QSplitter;
class Sidebar;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kMinimumContentWidth = 820;
    static constexpr int kMinimumContentHeight = 560;
    static constexpr int kSidebarMinimumWidth = 240;
    static constexpr int kSidebarIdealWidth = 270;
    static constexpr int kSidebarMaximumWidth = 320;

    explicit MainWindow(AppModel& model, QWidget* parent = nullptr);
    ~MainWindow() override;

    Sidebar* sidebar() const { return sidebar_; }
    DetailPane* detailPane() const { return detailPane_; }
    QSplitter* splitter() const { return splitter_; }

    // What is shown now, or null.
    QMessageBox* errorAlert() const { return errorAlert_; }
    QDialog* settingsSheet() const { return settingsSheet_; }
    QDialog* recorderSheet() const { return recorderSheet_; }
    QDialog* onboardingSheet() const { return onboardingSheet_; }

signals:
    // The detail column's help command.
    void helpRequested();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void retranslate();
    void syncErrorAlert();
    void syncSettings();
    void syncRecorder();
    void syncOnboarding();

    AppModel& model_;
    QSplitter* splitter_ = nullptr;
    Sidebar* sidebar_ = nullptr;
    DetailPane* detailPane_ = nullptr;
    QPointer<QMessageBox> errorAlert_;
    QPointer<QDialog> settingsSheet_;
    QPointer<QDialog> recorderSheet_;
    QPointer<QDialog> onboardingSheet_;
};
