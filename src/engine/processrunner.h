#pragma once
// The one way child processes run: posix_spawn with pipes, the child's pid
// registered with the run's TranscribeControl so that a cancellation from the
// GUI thread terminates it, and reaped only after it was detached, so that a
// reused pid is never signalled. Any thread.

#include "engineerror.h"
#include "transcribecontrol.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace Engine {

using Failure = std::function<EngineError(const QString& message)>;

// Runs program with arguments (no shell), registers the child with the control,
// reads its standard error to the end and waits for it. A non-zero exit throws
// EngineError::cancelled() when the control was cancelled, else failure(message)
// with the trimmed standard error. Standard output goes to /dev/null.
void runProcess(const QString& program, const QStringList& arguments, const TranscribeControlPtr& control,
                const Failure& failure);

} // namespace Engine
