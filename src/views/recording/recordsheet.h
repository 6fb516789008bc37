#pragma once
// The sheet in which the user records a memo from the microphone: a level
// meter, the running time, the notice when the microphone cannot be used, and
// two buttons. "Aufnahme starten" starts the sheet's own Recorder;
// "Stopp & Transkribieren" stops it and, once Qt has finished the file,
// closes the sheet and hands the file to AppModel::transcribe under
// "Aufnahme " and the date; "Abbrechen" discards the recording and closes the
// sheet. While a recording runs (or is being finished) Escape and the
// window's close button are refused: only the two buttons end it.
// GUI thread only.

#include <QDialog>
#include <QString>

#include <memory>

class AppModel;
class LevelMeter;
class QLabel;
class QPushButton;
class Recorder;

class RecordSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 420;
    static constexpr int kHeight = 300;

    explicit RecordSheet(AppModel& model, QWidget* parent = nullptr);
    ~RecordSheet() override;

    // "%02d:%02d" of the whole seconds: minutes (at least two digits, never
    // carried into hours) and seconds. A negative time, or one that is no
    // number, shows 00:00.
    static QString timeString(double seconds);

    Recorder& recorder() const { return *recorder_; }
    LevelMeter* meter() const { return meter_; }
    QLabel* timeLabel() const { return time_; }
    QLabel* notice() const { return notice_; }
    QPushButton* cancelButton() const { return cancel_; }
    // "Aufnahme starten", or "Stopp & Transkribieren" while recording.
    QPushButton* actionButton() const { return action_; }

public slots:
    // Closes the sheet, unless a recording runs or is being handed over.
    void reject() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void refresh();
    void startOrStop();
    void discard();
    void handOver(const QString& file);

    AppModel& model_;
    std::unique_ptr<Recorder> recorder_;
    QLabel* title_ = nullptr;
    LevelMeter* meter_ = nullptr;
    QLabel* time_ = nullptr;
    QLabel* notice_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* action_ = nullptr;
    bool handingOver_ = false; // stopped, waiting for the finished file
    bool startFailed_ = false; // the last start found no microphone to record from
};
