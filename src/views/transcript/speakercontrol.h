#pragma once
// The speaker detection control of the result view's action bar. While a
// detection of the entry runs it shows a spinner, the run's status line (or
// "Sprecher werden erkannt…" until there is one) and a cancel icon; otherwise
// the button "Sprecher erkennen", or "Neu erkennen" when the entry has speaker
// text. The button works with the audio copy alone (voices only) or with a key
// alone (the AI splits the text), and is disabled with neither; its tooltip
// says what a key adds, also while disabled. The control draws what it is
// given and reports the clicks; the result view decides what they do. GUI
// thread.

#include "runningrow.h"

#include <QWidget>

#include <optional>

class QLabel;

class QPushButton;
class QToolButton;

class SpeakerControl final : public QWidget {
    Q_OBJECT
public:
    explicit SpeakerControl(QWidget* parent = nullptr);

    // Whether a run of the entry is going and its status line; whether the
    // entry has speaker text and audio; whether a usable key is stored.
    void setState(bool running, const std::optional<QString>& status, bool hasSpeakerText, bool hasAudio, bool hasKey);

    QWidget* runningRow() const { return running_; }
    QLabel* statusLabel() const { return running_->label(); }
    QToolButton* cancelButton() const { return cancel_; }
    QPushButton* button() const { return button_; }

signals:
    void detectRequested();
    void cancelRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void redraw();

    bool isRunning_ = false;
    std::optional<QString> statusText_;
    bool hasSpeakerText_ = false;
    bool hasAudio_ = false;
    bool hasKey_ = false;

    RunningRow* running_ = nullptr;
    QToolButton* cancel_ = nullptr;
    QPushButton* button_ = nullptr;
};
