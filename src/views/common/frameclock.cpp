#include "frameclock.h"

#include <QDateTime>
#include <QTimer>

namespace {

// 1 January 2001 00:00:00 UTC in Unix seconds.
constexpr double kReferenceDateUnixSeconds = 978307200.0;

} // namespace

FrameClock::FrameClock(QObject* parent)
    : QObject(parent)
    , timer_(new QTimer(this))
{
    timer_->setTimerType(Qt::PreciseTimer);
    timer_->setInterval(kFrameIntervalMs);
    connect(timer_, &QTimer::timeout, this, [this] { emit tick(now()); });
}

double FrameClock::now()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - kReferenceDateUnixSeconds;
}

void FrameClock::start()
{
    timer_->start();
}

void FrameClock::stop()
{
    timer_->stop();
}

bool FrameClock::isRunning() const
{
    return timer_->isActive();
}

void FrameClock::setRunning(bool running)
{
    if (running) {
        emit tick(now());
        start();
    } else {
        stop();
    }
}
