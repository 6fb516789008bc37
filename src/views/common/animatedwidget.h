#pragma once
// The base of the animated pictures (the processing visualizer, the liquid
// jar, the flow dots): a widget drawn from an animation time, its phase. While
// it is animated and visible it follows its own frame clock; a still one
// (previews, tests) is given its phase. Subclasses paint from phase().
// GUI thread only.

#include <QString>
#include <QWidget>

class FrameClock;

class AnimatedWidget : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double phase READ phase WRITE setPhase)
    Q_PROPERTY(bool animated READ isAnimated WRITE setAnimated)
public:
    double phase() const { return phase_; }
    bool isAnimated() const { return animated_; }
    bool isClockRunning() const;

public slots:
    // Sets the animation time; meant for a picture that is not animated.
    void setPhase(double phase);
    // While animated and visible the picture follows the frame clock (default on).
    void setAnimated(bool animated);

protected:
    explicit AnimatedWidget(QWidget* parent = nullptr);

    // Gives the widget an accessible name that follows the app language (the
    // looked-up text of `lookup`) for as long as its owner does not set another.
    void setDefaultAccessibleName(QString (*lookup)());

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateClock();

    double phase_ = 0;
    bool animated_ = true;
    FrameClock* clock_;
    QString (*defaultName_)() = nullptr;
    QString shownDefaultName_;
};
