#pragma once
// The row of playback controls above the transcript: play/pause, the elapsed
// time, a scrub slider that seeks while it is dragged, and the total time.
// Redraws on every change the player publishes; the two times are named for
// screen readers and carry the shown time as their description. GUI thread.

#include <QIcon>
#include <QWidget>

class AudioPlayer;
class QLabel;
class QSlider;
class QToolButton;

class PlayerBar final : public QWidget {
    Q_OBJECT
public:
    explicit PlayerBar(AudioPlayer* player, QWidget* parent = nullptr);

    QToolButton* playButton() const { return playButton_; }
    QSlider* slider() const { return slider_; }
    QLabel* elapsedLabel() const { return elapsed_; }
    QLabel* totalLabel() const { return total_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void updatePlaying();
    void updatePosition();
    void updateDuration();
    void onSliderValueChanged(int valueMs);
    void updateIcons();
    void retranslate();

    AudioPlayer* player_;
    QToolButton* playButton_;
    QLabel* elapsed_;
    QSlider* slider_;
    QLabel* total_;
    QIcon playIcon_;
    QIcon pauseIcon_;
};
