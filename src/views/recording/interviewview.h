#pragma once
// The screen of a running live interview, shown in the detail column while
// AppModel::interviewActive is set. Binds to the model's InterviewSession
// (AppModel::interviewSession, which the model made and started) and draws
// what it publishes: the header (recording dot, title, time, the "Sprecher"
// switch once speaker text exists, "Abbrechen", "Stopp & Speichern"), the
// microphone notice, the notice of a recording that ended by itself, a
// failed start's status line, the note, and the transcript so far (segments
// with their start times, following the bottom as rows arrive, or the
// speaker text), then the finishing row (with how much is left) while the
// session finishes.
//
// "Abbrechen" (AppModel::cancelInterview) deletes the recording and leaves
// the interview; "Stopp & Speichern" (also the Return key,
// AppModel::stopInterview) finishes it, also after an interruption. The view
// owns nothing: closing or re-creating it leaves the recording running.
// GUI thread only.

#include <QList>
#include <QString>
#include <QWidget>

#include <memory>

class AppModel;
class InterviewSession;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class ToggleSwitch;

class InterviewView : public QWidget {
    Q_OBJECT
public:
    explicit InterviewView(AppModel& model, QWidget* parent = nullptr);
    ~InterviewView() override;

    // The bound session; null while the model has none.
    InterviewSession* session() const { return session_; }
    QWidget* dot() const { return dot_; }
    QLabel* timeText() const { return time_; }
    ToggleSwitch* speakerSwitch() const { return speakerSwitch_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* stopButton() const { return stop_; }
    QWidget* notice() const { return notice_; }
    QLabel* startFailure() const { return startFailure_; }
    QLabel* interruptionNotice() const { return interruption_; }
    QLabel* placeholder() const { return placeholder_; }
    QLabel* speakerTextLabel() const { return speakerText_; }
    QWidget* segmentList() const { return list_; }
    QWidget* finishingRow() const { return finishing_; }
    QLabel* finishingStatus() const { return finishingStatus_; }
    QScrollArea* scrollArea() const { return scroll_; }
    // The rows of the segment list, in order: the time label and the text.
    int rowCount() const { return int(rows_.size()); }
    QString rowTime(int row) const;
    QString rowText(int row) const;

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Row {
        QString id;
        QLabel* time = nullptr;
        QLabel* text = nullptr;
    };
    void bind();
    void retranslate();
    void refresh();
    void refreshSegments();
    void chooseContent();
    void stopAndSave();
    void cancelInterview();

    AppModel& model_;
    InterviewSession* session_ = nullptr; // the model's
    bool showSpeaker_ = false;
    bool followBottom_ = false; // keep the end in view as new rows are laid out, until the user scrolls

    QWidget* dot_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* time_ = nullptr;
    QLabel* speakerCaption_ = nullptr;
    ToggleSwitch* speakerSwitch_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* stop_ = nullptr;
    QWidget* notice_ = nullptr;
    QLabel* noticeText_ = nullptr;
    QLabel* startFailure_ = nullptr;
    QLabel* interruption_ = nullptr;
    QLabel* note_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QLabel* speakerText_ = nullptr;
    QLabel* placeholder_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* listLayout_ = nullptr;
    QWidget* finishing_ = nullptr;
    QLabel* finishingStatus_ = nullptr;
    QList<Row> rows_;
};
