#pragma once
// The one way child processes run: posix_spawn with pipes, the child's pid
// registered with the run's cancellation token (TaskControl::onCancel) so that
// a cancellation from the GUI thread terminates it, and reaped only after it
// was detached, so that a reused pid is never signalled. Any thread.

#include "backgroundtask.h"
#include "engineerror.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

namespace Engine {

using Failure = std::function<EngineError(const QString& message)>;

// Runs program with arguments (no shell), registers the child with the control,
// reads its standard error to the end and waits for it. A non-zero exit throws
// EngineError::cancelled() when the control was cancelled, else failure(message)
// with the trimmed standard error. Standard output goes to /dev/null.
void runProcess(const QString& program, const QStringList& arguments, const TaskControlPtr& control,
                const Failure& failure);

// Bounds of one captured run. Past timeLimit, or once standard output would
// grow beyond maxOutputBytes, the child gets SIGTERM, and SIGKILL when it is
// still there killGrace later; a cancelled control escalates the same way.
struct CaptureLimits {
    std::chrono::milliseconds timeLimit{std::chrono::hours(24)};
    std::chrono::milliseconds killGrace{std::chrono::seconds(5)};
    qsizetype maxOutputBytes = qsizetype(16) << 20;
};

struct CaptureOutcome {
    enum class End {
        Exited, // ended by itself (or by a signal from elsewhere, or a cancellation)
        TimedOut, // terminated because the time limit passed
        OutputTooLarge, // terminated because standard output passed its cap
    };
    QString launchError; // non-empty when the program could not be started; nothing else is set then
    End end = End::Exited;
    bool signalled = false; // status is then the signal number
    int status = 0; // the exit status
    QByteArray output; // standard output; empty unless end is Exited

    bool succeeded() const { return launchError.isEmpty() && end == End::Exited && !signalled && status == 0; }
};

// Standard error as it arrives, in pieces of any size; nothing of it is kept.
using ErrorChunk = std::function<void(QByteArrayView chunk)>;

// Runs program with arguments (no shell) with standard input from /dev/null,
// reads standard output and standard error together (so neither pipe can fill
// and stall the child), registers the child with the control while it runs and
// returns only after it ended. onError runs on the calling thread.
CaptureOutcome runCapturing(const QString& program, const QStringList& arguments, const TaskControlPtr& control,
                            const CaptureLimits& limits, const ErrorChunk& onError);

} // namespace Engine
