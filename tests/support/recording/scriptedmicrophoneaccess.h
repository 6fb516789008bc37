#pragma once
// A microphone access whose answers a test decides: a fixed status, and a
// request answered on the next turn of the event loop, or held until the test
// answers it. A granted answer makes the status Authorized, a refusal Denied,
// as the desktop's question would. GUI thread.

#include "microphoneaccess.h"

#include <functional>
#include <memory>
#include <vector>

class ScriptedMicrophoneAccess final : public MicrophoneAccess {
public:
    explicit ScriptedMicrophoneAccess(Status status = Status::Authorized)
        : status_(status)
    {
    }
    ~ScriptedMicrophoneAccess() override { *alive_ = false; }

    Status status() const override { return status_; }
    void request(std::function<void(bool granted)> answer) override;

    void setStatus(Status status) { status_ = status; }
    // Later requests are answered with granted on the next loop turn (the
    // default, granted true).
    void answerRequestsWith(bool granted);
    // Later requests wait until answerPending().
    void holdRequests();
    // Answers every waiting request, oldest first.
    void answerPending(bool granted);
    int pendingCount() const { return int(pending_.size()); }
    int requestCount() const { return requestCount_; }

private:
    void deliver(const std::function<void(bool)>& answer, bool granted);

    Status status_;
    bool hold_ = false;
    bool granted_ = true;
    int requestCount_ = 0;
    std::vector<std::function<void(bool)>> pending_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true); // an answer on its way after this is gone drops
};
