#pragma once
// The screen of a running live interview, shown in the detail column while
// AppModel::interviewActive is set. Owns one InterviewSession for its whole
// life, made from AppModel::interviewDependencies and started once, when the
// view is first shown, with the selected model's file, the transcription
// language and the live-speaker setting. Shows what the session publishes:
// the header (recording dot, title, time, the "Sprecher" switch once speaker
// text exists, "Abbrechen", "Stopp & Speichern"), the microphone notice, a
// failed start's status line, the note, and the transcript so far (segments
// with their start times, following the bottom as rows arrive, or the speaker
// text), then the finishing row while the session finishes.
//
// "Abbrechen" deletes the recording and leaves the interview; "Stopp &
// Speichern" (also the Return key) finishes it and hands the result to
// AppModel::finishInterview. While the session records or finishes, the view
// tells the model (interviewRecording), so that nothing else is staged over
// it. GUI thread only.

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

    // "%d:%02d" of a time in milliseconds: minutes not carried into hours,
    // the seconds truncated; a negative time shows 0:00.
    static QString timeLabel(qint64 ms);
    // The label of a time in seconds (the elapsed time), cut to whole
    // milliseconds; a value that is no number shows 0:00.
    static QString timeLabel(double seconds);

    InterviewSession& session() const { return *session_; }
    QWidget* dot() const { return dot_; }
    QLabel* timeText() const { return time_; }
    ToggleSwitch* speakerSwitch() const { return speakerSwitch_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* stopButton() const { return stop_; }
    QWidget* notice() const { return notice_; }
    QLabel* startFailure() const { return startFailure_; }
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
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Row {
        QString id;
        QLabel* time = nullptr;
        QLabel* text = nullptr;
    };
    void retranslate();
    void refresh();
    void refreshSegments();
    void chooseContent();
    void stopAndSave();
    void cancelInterview();

    AppModel& model_;
    std::unique_ptr<InterviewSession> session_;
    bool started_ = false;
    bool showSpeaker_ = false;
    bool stopRequested_ = false;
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
