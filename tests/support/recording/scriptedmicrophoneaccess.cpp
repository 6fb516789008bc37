#include "scriptedmicrophoneaccess.h"

#include <QTimer>

void ScriptedMicrophoneAccess::request(std::function<void(bool granted)> answer)
{
    ++requestCount_;
    if (hold_) {
        pending_.push_back(std::move(answer));
        return;
    }
    const bool granted = granted_;
    QTimer::singleShot(0, [this, alive = alive_, answer = std::move(answer), granted] {
        if (*alive)
            deliver(answer, granted);
    });
}

void ScriptedMicrophoneAccess::answerRequestsWith(bool granted)
{
    hold_ = false;
    granted_ = granted;
}

void ScriptedMicrophoneAccess::holdRequests()
{
    hold_ = true;
}

void ScriptedMicrophoneAccess::answerPending(bool granted)
{
    auto waiting = std::move(pending_);
    pending_.clear();
    for (const auto& answer : waiting)
        deliver(answer, granted);
}

void ScriptedMicrophoneAccess::deliver(const std::function<void(bool)>& answer, bool granted)
{
    status_ = granted ? Status::Authorized : Status::Denied;
    answer(granted);
}
