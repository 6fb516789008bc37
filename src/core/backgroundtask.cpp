#include "backgroundtask.h"

#include <QMetaObject>

TaskControl::Hook::~Hook()
{
    if (!control_)
        return;
    std::lock_guard guard(control_->lock_);
    control_->hooks_.erase(entry_);
}

void TaskControl::cancel()
{
    std::lock_guard guard(lock_);
    if (cancelled_.exchange(true, std::memory_order_acq_rel))
        return;
    for (const std::function<void()>& hook : hooks_)
        hook();
}

TaskControl::Hook TaskControl::onCancel(std::function<void()> hook)
{
    std::lock_guard guard(lock_);
    if (cancelled_.load(std::memory_order_acquire)) {
        hook();
        return {};
    }
    hooks_.push_back(std::move(hook));
    return Hook(this, std::prev(hooks_.end()));
}

void TaskHandle::cancel() const
{
    if (state_ && !state_->delivered)
        state_->control.cancel();
}

bool TaskHandle::isActive() const
{
    return state_ && !state_->delivered;
}

TaskRunner::TaskRunner(int maxThreads)
{
    pool_.setMaxThreadCount(qMax(1, maxThreads));
}

TaskRunner::~TaskRunner()
{
    cancelAll();
    pool_.waitForDone();
    // What the jobs posted meanwhile goes with receiver_, undelivered.
}

void TaskRunner::cancelAll()
{
    // A copy: a hook never reaches back here, but the list may change when a
    // caller cancels from inside a delivery.
    const std::list<StatePtr> active = active_;
    for (const StatePtr& state : active)
        state->control.cancel();
}

void TaskRunner::waitForDone()
{
    pool_.waitForDone();
}

void TaskRunner::post(std::function<void()> step)
{
    QMetaObject::invokeMethod(&receiver_, std::move(step), Qt::QueuedConnection);
}

void TaskRunner::finish(const StatePtr& state)
{
    state->delivered = true;
    active_.remove(state);
}
