#include "platform/isolation/IsolatedRun.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#define RUVIRI_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RUVIRI_ADDRESS_SANITIZER 1
#endif
#endif

// Present when the program runs under a sanitizer: a fuzzing engine's death hook of the parent must
// not run in the child, whose failure is the parent's to report.
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

namespace ruviri::isolation {
namespace {

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The child's address space bound: what the program has at the fork plus the limit, worked out
// before the fork, because the child of a threaded program may make only async-signal-safe calls
// before its work (a stream's locale or a lock another thread held stays locked in it).
struct MemoryBound {
    bool set = false;
    rlimit limit{};
};

MemoryBound ChildMemoryBound(unsigned long long memoryLimit) {
    MemoryBound bound;
#if defined(RUVIRI_ADDRESS_SANITIZER)
    (void)memoryLimit;
#else
    if (memoryLimit == 0)
        return bound;
    std::ifstream statm("/proc/self/statm");
    unsigned long long pages = 0;
    if (!(statm >> pages))
        return bound;
    const unsigned long long now = pages * static_cast<unsigned long long>(::sysconf(_SC_PAGESIZE));
    if (::getrlimit(RLIMIT_AS, &bound.limit) != 0)
        return bound;
    const rlim_t wanted = static_cast<rlim_t>(now + memoryLimit);
    if (bound.limit.rlim_max == RLIM_INFINITY || wanted < bound.limit.rlim_max) {
        bound.limit.rlim_cur = wanted;
        bound.set = true;
    }
#endif
    return bound;
}

// Closes every descriptor above standard error but keep. Another thread may make a run of its own
// meanwhile: a child that kept the write end of that run's pipe would keep that run from seeing
// its child end until this child ends.
void CloseDescriptorsBut(int keep) {
    if (keep > STDERR_FILENO + 1)
        ::close_range(STDERR_FILENO + 1, static_cast<unsigned>(keep - 1), 0);
    if (::close_range(static_cast<unsigned>(keep + 1), ~0u, 0) == 0)
        return;
    rlimit open{};
    const rlim_t last =
        ::getrlimit(RLIMIT_NOFILE, &open) == 0 && open.rlim_cur != RLIM_INFINITY ? open.rlim_cur : 1024;
    for (rlim_t other = STDERR_FILENO + 1; other < last; ++other)
        if (static_cast<int>(other) != keep)
            ::close(static_cast<int>(other));
}

[[noreturn]] void RunChild(int fd, const std::function<std::string()>& work, const MemoryBound& memory) {
    if (__sanitizer_set_death_callback != nullptr)
        __sanitizer_set_death_callback(nullptr);
    const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (devNull >= 0)
        ::dup2(devNull, STDERR_FILENO);
    CloseDescriptorsBut(fd);
    if (memory.set)
        ::setrlimit(RLIMIT_AS, &memory.limit);
    int status = 0;
    try {
        if (!WriteAll(fd, work()))
            status = 3;
    } catch (...) {
        status = 4;
    }
    ::_exit(status);
}

}  // namespace

bool ChildRun::Succeeded() const {
    return outcome == Outcome::Finished && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

ChildRun RunIsolated(const std::function<std::string()>& work, std::chrono::milliseconds timeLimit,
                     std::size_t replyLimit, unsigned long long memoryLimit) {
    using Clock = std::chrono::steady_clock;
    ChildRun run;
    const MemoryBound memory = ChildMemoryBound(memoryLimit);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        run.error = std::string("no pipe: ") + std::strerror(errno);
        return run;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        run.error = std::string("no child process: ") + std::strerror(errno);
        ::close(fds[0]);
        ::close(fds[1]);
        return run;
    }
    if (child == 0) {
        ::close(fds[0]);
        RunChild(fds[1], work, memory);
    }
    ::close(fds[1]);

    const Clock::time_point deadline = Clock::now() + timeLimit;
    auto remaining = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    };
    run.outcome = ChildRun::Outcome::Finished;
    for (;;) {
        const long long left = remaining();
        if (left <= 0) {
            run.outcome = ChildRun::Outcome::TimedOut;
            break;
        }
        pollfd poller{fds[0], POLLIN, 0};
        const int ready = ::poll(&poller, 1, static_cast<int>(std::min<long long>(left, 1000)));
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        char buffer[65536];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;  // the child closed the pipe: it has ended or is ending
        if (run.reply.size() + static_cast<std::size_t>(n) > replyLimit) {
            run.outcome = ChildRun::Outcome::TooLong;
            break;
        }
        run.reply.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);

    // The pipe is closed once the child ends, but reap it within the same limit all the same.
    bool reaped = false;
    while (run.outcome == ChildRun::Outcome::Finished) {
        const pid_t done = ::waitpid(child, &run.status, WNOHANG);
        if (done == child || (done < 0 && errno != EINTR)) {
            reaped = done == child;
            break;
        }
        if (remaining() <= 0) {
            run.outcome = ChildRun::Outcome::TimedOut;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!reaped) {
        ::kill(child, SIGKILL);
        while (::waitpid(child, &run.status, 0) < 0 && errno == EINTR) {
        }
    }
    if (run.outcome != ChildRun::Outcome::Finished)
        run.reply.clear();
    return run;
}

std::string DescribeEnd(int status) {
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        const char* name = ::strsignal(signal);
        return "ended on signal " + std::to_string(signal) + (name ? std::string(" (") + name + ")" : "");
    }
    return "failed with status " + std::to_string(WEXITSTATUS(status));
}

}  // namespace ruviri::isolation
