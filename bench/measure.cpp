// parlenta-bench-measure: runs one command and prints its wall time, the
// peak resident memory of that process and the processor time it used, as
// bench/run compares them:
//
//   parlenta-bench-measure [--stdout FILE] -- COMMAND [ARGUMENT...]
//
// prints "SECONDS PEAK_KB CPU_SECONDS" on standard output; CPU_SECONDS is the
// user and system time of the command and of the children it waited for
// (from wait4), so that a run on a busy machine still shows the work done.
// The command's standard output goes to FILE (else nowhere); its standard
// error is passed through. The exit status is the command's (127 when it could
// not be started, 128 + the signal when a signal ended it).

#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace {

double now()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

int usage()
{
    std::fprintf(stderr, "usage: parlenta-bench-measure [--stdout FILE] -- COMMAND [ARGUMENT...]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    const char* output = "/dev/null";
    int at = 1;
    if (at + 1 < argc && std::strcmp(argv[at], "--stdout") == 0) {
        output = argv[at + 1];
        at += 2;
    }
    if (at >= argc || std::strcmp(argv[at], "--") != 0 || at + 1 >= argc)
        return usage();
    char** command = argv + at + 1;

    const int out = open(output, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) {
        std::fprintf(stderr, "parlenta-bench-measure: %s: %s\n", output, std::strerror(errno));
        return 2;
    }
    std::fflush(nullptr);
    const double started = now();
    const pid_t child = fork();
    if (child < 0) {
        std::fprintf(stderr, "parlenta-bench-measure: fork: %s\n", std::strerror(errno));
        return 2;
    }
    if (child == 0) {
        dup2(out, STDOUT_FILENO);
        execvp(command[0], command);
        std::fprintf(stderr, "parlenta-bench-measure: %s: %s\n", command[0], std::strerror(errno));
        _exit(127);
    }
    close(out);

    int status = 0;
    rusage usage{};
    pid_t done = 0;
    do {
        done = wait4(child, &status, 0, &usage);
    } while (done < 0 && errno == EINTR);
    const double finished = now();
    if (done < 0) {
        std::fprintf(stderr, "parlenta-bench-measure: wait: %s\n", std::strerror(errno));
        return 2;
    }
#ifdef __APPLE__
    const long peakKb = long(usage.ru_maxrss / 1024); // bytes there
#else
    const long peakKb = long(usage.ru_maxrss); // kilobytes
#endif
    const auto seconds = [](const timeval& tv) { return double(tv.tv_sec) + double(tv.tv_usec) / 1e6; };
    const double cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    std::printf("%.4f %ld %.4f\n", finished - started, peakKb, cpuSeconds);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
