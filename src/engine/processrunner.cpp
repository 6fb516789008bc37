// The child-process runner: posix_spawn with an explicit path and argument list
// (no shell), standard error read through a pipe, the child registered with the
// run's control while it runs.

#include "processrunner.h"

#include "fileops.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <vector>

extern char** environ;

namespace {

// Kept of a child's standard error; the rest is read and dropped.
constexpr qsizetype kMaxErrorBytes = 1 << 20;

class SpawnActions {
public:
    SpawnActions() { ::posix_spawn_file_actions_init(&actions_); }
    ~SpawnActions() { ::posix_spawn_file_actions_destroy(&actions_); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

class SpawnAttributes {
public:
    SpawnAttributes() { ::posix_spawnattr_init(&attributes_); }
    ~SpawnAttributes() { ::posix_spawnattr_destroy(&attributes_); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    posix_spawnattr_t* get() { return &attributes_; }

private:
    posix_spawnattr_t attributes_;
};

// The program path and arguments as the NULL-terminated vector exec wants;
// the bytes live as long as this object.
class ArgumentVector {
public:
    ArgumentVector(const QByteArray& path, const QStringList& arguments)
    {
        bytes_.reserve(size_t(arguments.size()) + 1);
        bytes_.push_back(path);
        for (const QString& argument : arguments)
            bytes_.push_back(QFile::encodeName(argument));
        pointers_.reserve(bytes_.size() + 1);
        for (QByteArray& bytes : bytes_)
            pointers_.push_back(bytes.data());
        pointers_.push_back(nullptr);
    }
    char* const* get() { return pointers_.data(); }

private:
    std::vector<QByteArray> bytes_;
    std::vector<char*> pointers_;
};

// The child starts with default signal handling and nothing blocked, whatever
// the spawning thread has set up.
void resetSignals(SpawnAttributes& attributes)
{
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    ::posix_spawnattr_setsigmask(attributes.get(), &none);
    ::posix_spawnattr_setsigdefault(attributes.get(), &all);
    ::posix_spawnattr_setflags(attributes.get(), POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
}

bool hasExited(pid_t pid)
{
    siginfo_t info{};
    int rc;
    do {
        rc = ::waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT);
    } while (rc < 0 && errno == EINTR);
    return rc == 0 && info.si_pid == pid;
}

// Bytes waiting in the pipe. Once the child has exited, everything it wrote is
// among them (a write completes into the pipe before the writer can go on).
qsizetype pendingBytes(int fd)
{
    int count = 0;
    return ::ioctl(fd, FIONREAD, &count) == 0 ? qsizetype(count) : 0;
}

// Reads what was waiting in the pipe when the child's exit was seen, and no
// more: a descendant that still holds the pipe, even one that keeps writing,
// does not keep the caller.
template <typename Sink> void drainPending(int fd, Sink&& sink)
{
    char buffer[65536];
    for (qsizetype left = pendingBytes(fd); left > 0;) {
        const ssize_t got = ::read(fd, buffer, size_t(std::min<qsizetype>(left, qsizetype(sizeof buffer))));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return;
        sink(buffer, got);
        left -= got;
    }
}

// Reads the pipe until it ends or the child has exited, then what the child
// left in it.
QByteArray readToEnd(int fd, pid_t pid)
{
    QByteArray kept;
    auto keep = [&kept](const char* data, qsizetype size) {
        if (kept.size() < kMaxErrorBytes)
            kept.append(data, qMin<qsizetype>(size, kMaxErrorBytes - kept.size()));
    };
    char buffer[4096];
    while (!hasExited(pid)) {
        pollfd entry{fd, POLLIN, 0};
        const int ready = ::poll(&entry, 1, 100);
        if (ready < 0 && errno != EINTR)
            return kept;
        if (ready <= 0)
            continue;
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return kept;
        }
        if (got == 0)
            return kept;
        keep(buffer, got);
    }
    drainPending(fd, keep);
    return kept;
}

// The running child, registered with the run's cancellation token: a
// cancellation sends it SIGTERM under the token's lock (at once when the token
// was cancelled already). detach() takes the same lock, so after it no signal
// can reach the pid.
class ChildRegistration {
public:
    ChildRegistration(const TaskControlPtr& control, pid_t pid)
    {
        if (control)
            hook_.emplace(control->onCancel([pid] { ::kill(pid, SIGTERM); }));
    }
    void detach() { hook_.reset(); }

private:
    std::optional<TaskControl::Hook> hook_;
};

// Waits for the exit without reaping, so that the pid stays ours while the
// token can still signal it; detaches, then reaps. Returns the wait status.
int detachAndReap(pid_t pid, ChildRegistration& registration)
{
    siginfo_t info{};
    while (::waitid(P_PID, pid, &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
    registration.detach();
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

} // namespace

namespace Engine {

void runProcess(const QString& program, const QStringList& arguments, const TaskControlPtr& control,
                const Failure& failure)
{
    const QByteArray path = QFile::encodeName(program);
    ArgumentVector argv(path, arguments);

    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        throw failure(QString::fromLocal8Bit(std::strerror(errno)));
    FileOps::UniqueFd readEnd(pipeEnds[0]);
    FileOps::UniqueFd writeEnd(pipeEnds[1]);

    // Standard input and output are /dev/null, standard error is the pipe. The
    // pipe's own descriptors close on exec, so no other child inherits them.
    SpawnActions actions;
    ::posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_adddup2(actions.get(), writeEnd.get(), STDERR_FILENO);

    SpawnAttributes attributes;
    resetSignals(attributes);

    pid_t pid = 0;
    if (const int rc = ::posix_spawn(&pid, path.constData(), actions.get(), attributes.get(), argv.get(), environ);
        rc != 0)
        throw failure(QString::fromLocal8Bit(std::strerror(rc)));
    writeEnd.reset();

    ChildRegistration registration(control, pid);

    const QByteArray errorBytes = readToEnd(readEnd.get(), pid);

    const int status = detachAndReap(pid, registration);

    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return;
    if (control && control->isCancelled())
        throw EngineError::cancelled();

    const int exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? WTERMSIG(status) : -1;
    // Valid UTF-8 survives the round trip unchanged; anything else does not.
    QString message = QString::fromUtf8(errorBytes);
    if (message.toUtf8() != errorBytes)
        message = QStringLiteral("Exit %1").arg(exitCode);
    throw failure(message.trimmed());
}

CaptureOutcome runCapturing(const QString& program, const QStringList& arguments, const TaskControlPtr& control,
                            const CaptureLimits& limits, const ErrorChunk& onError)
{
    using Clock = std::chrono::steady_clock;
    CaptureOutcome outcome;
    const QByteArray path = QFile::encodeName(program);
    ArgumentVector argv(path, arguments);

    int outputEnds[2];
    if (::pipe2(outputEnds, O_CLOEXEC) != 0) {
        outcome.launchError = QString::fromLocal8Bit(std::strerror(errno));
        return outcome;
    }
    FileOps::UniqueFd outputRead(outputEnds[0]);
    FileOps::UniqueFd outputWrite(outputEnds[1]);
    int errorEnds[2];
    if (::pipe2(errorEnds, O_CLOEXEC) != 0) {
        outcome.launchError = QString::fromLocal8Bit(std::strerror(errno));
        return outcome;
    }
    FileOps::UniqueFd errorRead(errorEnds[0]);
    FileOps::UniqueFd errorWrite(errorEnds[1]);

    SpawnActions actions;
    ::posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2(actions.get(), outputWrite.get(), STDOUT_FILENO);
    ::posix_spawn_file_actions_adddup2(actions.get(), errorWrite.get(), STDERR_FILENO);
    SpawnAttributes attributes;
    resetSignals(attributes);

    pid_t pid = 0;
    if (const int rc = ::posix_spawn(&pid, path.constData(), actions.get(), attributes.get(), argv.get(), environ);
        rc != 0) {
        outcome.launchError = QString::fromLocal8Bit(std::strerror(rc));
        return outcome;
    }
    outputWrite.reset();
    errorWrite.reset();

    ChildRegistration registration(control, pid);

    // The child is not reaped before detachAndReap, so signalling pid below
    // always reaches our own child (or its zombie).
    const Clock::time_point deadline = Clock::now() + limits.timeLimit;
    std::optional<Clock::time_point> killAt;
    bool killed = false;
    auto terminate = [&](CaptureOutcome::End why) {
        if (outcome.end == CaptureOutcome::End::Exited)
            outcome.end = why;
        if (!killAt) {
            ::kill(pid, SIGTERM);
            killAt = Clock::now() + limits.killGrace;
        }
    };

    // Past a limit the rest of standard output is read and dropped, so the
    // child never stalls on a full pipe.
    auto take = [&](bool isOutput, const char* data, qsizetype size) {
        if (!isOutput) {
            if (onError)
                onError(QByteArrayView(data, size));
        } else if (outcome.end == CaptureOutcome::End::Exited) {
            if (outcome.output.size() + size > limits.maxOutputBytes) {
                outcome.output.clear();
                terminate(CaptureOutcome::End::OutputTooLarge);
            } else {
                outcome.output.append(data, size);
            }
        }
    };

    char buffer[65536];
    bool outputOpen = true;
    bool errorOpen = true;
    while (!hasExited(pid)) {
        const Clock::time_point now = Clock::now();
        if (now >= deadline)
            terminate(CaptureOutcome::End::TimedOut);
        if (!killAt && control && control->isCancelled()) // the token has sent SIGTERM itself
            killAt = now + limits.killGrace;
        if (killAt && !killed && now >= *killAt) {
            ::kill(pid, SIGKILL);
            killed = true;
        }

        // Wake at least every 100 ms for the exit, the limits and the control.
        auto wait = std::chrono::milliseconds(100);
        for (const Clock::time_point event : {deadline, killAt.value_or(Clock::time_point::max())})
            if (event > now)
                wait = std::min(wait, std::chrono::ceil<std::chrono::milliseconds>(event - now));

        pollfd entries[2];
        nfds_t count = 0;
        if (outputOpen)
            entries[count++] = {outputRead.get(), POLLIN, 0};
        if (errorOpen)
            entries[count++] = {errorRead.get(), POLLIN, 0};
        if (count == 0) {
            // Both pipes closed: the child is ending; wait for its exit.
            ::poll(nullptr, 0, int(std::min<std::chrono::milliseconds::rep>(wait.count(), 10)));
            continue;
        }
        const int ready = ::poll(entries, count, int(wait.count()));
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        for (nfds_t i = 0; i < count; ++i) {
            if (entries[i].revents == 0)
                continue;
            const bool isOutput = entries[i].fd == outputRead.get();
            const ssize_t got = ::read(entries[i].fd, buffer, sizeof buffer);
            if (got < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (got <= 0)
                (isOutput ? outputOpen : errorOpen) = false;
            else
                take(isOutput, buffer, got);
        }
    }
    // The child is gone: take its last words from both pipes. A descendant
    // that still holds them is not waited for.
    if (outputOpen)
        drainPending(outputRead.get(), [&](const char* data, qsizetype size) { take(true, data, size); });
    if (errorOpen)
        drainPending(errorRead.get(), [&](const char* data, qsizetype size) { take(false, data, size); });
    outputRead.reset();
    errorRead.reset();

    const int status = detachAndReap(pid, registration);
    outcome.signalled = WIFSIGNALED(status);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? WTERMSIG(status) : -1;
    if (outcome.end != CaptureOutcome::End::Exited)
        outcome.output.clear();
    return outcome;
}

} // namespace Engine
