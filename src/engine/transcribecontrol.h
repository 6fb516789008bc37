#pragma once
// The cancellation object of one transcription or speaker detection, shared by
// every stage of that run. cancel() comes from the GUI thread; attach() and
// isCancelled() are called on the run's worker thread and on the recognizer's
// threads. The lock guards the registered child and the cancelled flag.
//
// The child-process runner registers the child's pid right after launch and
// detaches it before it reaps the child, so a terminate request sent under the
// lock never reaches a reused pid.

#include <memory>
#include <mutex>
#include <optional>

#include <sys/types.h>

class TranscribeControl {
public:
    TranscribeControl() = default;
    TranscribeControl(const TranscribeControl&) = delete;
    TranscribeControl& operator=(const TranscribeControl&) = delete;

    // Marks the run cancelled (final) and sends SIGTERM to the registered child.
    void cancel();
    bool isCancelled() const;
    // Registers the running child, or none; a child attached to a cancelled
    // control is terminated at once.
    void attach(std::optional<pid_t> process);

private:
    mutable std::mutex lock_;
    std::optional<pid_t> process_; // guarded by lock_
    bool cancelled_ = false; // guarded by lock_
};

using TranscribeControlPtr = std::shared_ptr<TranscribeControl>;
