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
#include <sys/wait.h>
#include <unistd.h>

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

bool hasExited(pid_t pid)
{
    siginfo_t info{};
    int rc;
    do {
        rc = ::waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT);
    } while (rc < 0 && errno == EINTR);
    return rc == 0 && info.si_pid == pid;
}

// Reads the pipe to its end. Should the child exit while a descendant still
// holds the pipe open, reading stops once nothing more is ready.
QByteArray readToEnd(int fd, pid_t pid)
{
    QByteArray kept;
    char buffer[4096];
    bool exited = false;
    for (;;) {
        pollfd entry{fd, POLLIN, 0};
        const int ready = ::poll(&entry, 1, exited ? 0 : 100);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (ready == 0) {
            if (exited)
                break;
            exited = hasExited(pid);
            continue;
        }
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            break;
        }
        if (got == 0)
            break;
        if (kept.size() < kMaxErrorBytes)
            kept.append(buffer, qMin<qsizetype>(got, kMaxErrorBytes - kept.size()));
    }
    return kept;
}

} // namespace

namespace Engine {

void runProcess(const QString& program, const QStringList& arguments, const TranscribeControlPtr& control,
                const Failure& failure)
{
    const QByteArray path = QFile::encodeName(program);
    std::vector<QByteArray> argumentBytes;
    argumentBytes.reserve(size_t(arguments.size()) + 1);
    argumentBytes.push_back(path);
    for (const QString& argument : arguments)
        argumentBytes.push_back(QFile::encodeName(argument));
    std::vector<char*> argv;
    argv.reserve(argumentBytes.size() + 1);
    for (QByteArray& bytes : argumentBytes)
        argv.push_back(bytes.data());
    argv.push_back(nullptr);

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

    // The child starts with default signal handling and nothing blocked,
    // whatever this thread has set up.
    SpawnAttributes attributes;
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    ::posix_spawnattr_setsigmask(attributes.get(), &none);
    ::posix_spawnattr_setsigdefault(attributes.get(), &all);
    ::posix_spawnattr_setflags(attributes.get(), POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    if (const int rc = ::posix_spawn(&pid, path.constData(), actions.get(), attributes.get(), argv.data(), environ);
        rc != 0)
        throw failure(QString::fromLocal8Bit(std::strerror(rc)));
    writeEnd.reset();

    if (control)
        control->attach(pid);

    const QByteArray errorBytes = readToEnd(readEnd.get(), pid);

    // Wait for the exit without reaping, so that the pid stays ours while the
    // control can still signal it; detach, then reap.
    siginfo_t info{};
    while (::waitid(P_PID, pid, &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
    if (control)
        control->attach(std::nullopt);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }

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

} // namespace Engine
