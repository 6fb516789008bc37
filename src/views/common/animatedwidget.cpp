#include "animatedwidget.h"

#include "frameclock.h"

#include <QEvent>

AnimatedWidget::AnimatedWidget(QWidget* parent)
    : QWidget(parent)
    , clock_(new FrameClock(this))
{
    connect(clock_, &FrameClock::tick, this, [this](double phase) {
        phase_ = phase;
        update();
    });
}

bool AnimatedWidget::isClockRunning() const
{
    return clock_->isRunning();
}

void AnimatedWidget::setPhase(double phase)
{
    phase_ = phase;
    update();
}

void AnimatedWidget::setAnimated(bool animated)
{
    animated_ = animated;
    updateClock();
}

void AnimatedWidget::setDefaultAccessibleName(QString (*lookup)())
{
    defaultName_ = lookup;
    shownDefaultName_ = lookup();
    setAccessibleName(shownDefaultName_);
}

void AnimatedWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    updateClock();
}

void AnimatedWidget::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    updateClock();
}

void AnimatedWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A name the owner gave stays; the default one follows the app language.
    if (event->type() == QEvent::LanguageChange && defaultName_ && accessibleName() == shownDefaultName_) {
        shownDefaultName_ = defaultName_();
        setAccessibleName(shownDefaultName_);
    }
}

void AnimatedWidget::updateClock()
{
    clock_->setRunning(animated_ && isVisible());
}
