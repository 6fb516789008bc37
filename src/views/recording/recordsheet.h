#pragma once
// The sheet in which the user records a memo from the microphone: a level
// meter, the running time, the notice when the microphone cannot be used or
// the recording ended by itself, and two buttons. It binds to the model's
// Recorder (AppModel::recorder) and owns nothing: "Aufnahme starten" is
// AppModel::startMemo; "Stopp & Transkribieren" (also after an interruption)
// is AppModel::stopMemo, which closes the sheet and transcribes the file
// under "Aufnahme " and the date once it is finished; "Abbrechen" is
// AppModel::cancelMemo. While a recording runs (or is being finished) Escape
// and the window's close button are refused: only the two buttons end it.
// GUI thread only.

#include <QDialog>
#include <QString>

#include <memory>

class Recorder;

class AppModel;
class LevelMeter;
class QLabel;
class QPushButton;

class RecordSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 420;
    static constexpr int kHeight = 300;

    explicit RecordSheet(AppModel& model, QWidget* parent = nullptr);
    ~RecordSheet() override;

    Recorder& recorder() const;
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

    AppModel& model_;
    QLabel* title_ = nullptr;
    LevelMeter* meter_ = nullptr;
    QLabel* time_ = nullptr;
    QLabel* notice_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* action_ = nullptr;
    bool startFailed_ = false; // the last start found no microphone to record from
};
