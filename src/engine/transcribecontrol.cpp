#include "transcribecontrol.h"

#include <csignal>

void TranscribeControl::cancel()
{
    std::lock_guard guard(lock_);
    cancelled_ = true;
    if (process_)
        ::kill(*process_, SIGTERM);
}

bool TranscribeControl::isCancelled() const
{
    std::lock_guard guard(lock_);
    return cancelled_;
}

void TranscribeControl::attach(std::optional<pid_t> process)
{
    std::lock_guard guard(lock_);
    process_ = process;
    if (cancelled_ && process_)
        ::kill(*process_, SIGTERM);
}
