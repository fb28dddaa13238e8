#include "platform/excel/IsolatedWorkbookReader.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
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

namespace {

constexpr char kReplyOk = 'O';
constexpr char kReplyError = 'E';
// Far above any workbook of texts; a longer reply is a broken child.
constexpr std::size_t kReplyLimit = std::size_t{256} << 20;

void PutU32(std::string& out, std::size_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

bool GetU32(const std::string& in, std::size_t& pos, std::size_t& value) {
    if (in.size() - pos < 4)
        return false;
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[pos + i])) << (8 * i);
    pos += 4;
    value = v;
    return true;
}

std::string EncodeTexts(const WorkbookTexts& texts) {
    std::string out(1, kReplyOk);
    PutU32(out, texts.size());
    for (const auto& list : texts) {
        PutU32(out, list.size());
        for (const std::string& text : list) {
            PutU32(out, text.size());
            out += text;
        }
    }
    return out;
}

bool DecodeTexts(const std::string& in, WorkbookTexts& texts) {
    std::size_t pos = 1;
    std::size_t lists = 0;
    if (!GetU32(in, pos, lists))
        return false;
    for (std::size_t l = 0; l < lists; ++l) {
        std::size_t count = 0;
        if (!GetU32(in, pos, count))
            return false;
        std::vector<std::string> list;
        for (std::size_t i = 0; i < count; ++i) {
            std::size_t length = 0;
            if (!GetU32(in, pos, length) || in.size() - pos < length)
                return false;
            list.push_back(in.substr(pos, length));
            pos += length;
        }
        texts.push_back(std::move(list));
    }
    return pos == in.size();
}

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

// The child's address space bound: what it has now plus the limit.
void LimitChildMemory() {
#if !defined(RUVIRI_ADDRESS_SANITIZER)
    std::ifstream statm("/proc/self/statm");
    unsigned long long pages = 0;
    if (!(statm >> pages))
        return;
    const unsigned long long now = pages * static_cast<unsigned long long>(::sysconf(_SC_PAGESIZE));
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0)
        return;
    const rlim_t wanted = static_cast<rlim_t>(now + kWorkbookReadMemoryLimit);
    if (limit.rlim_max == RLIM_INFINITY || wanted < limit.rlim_max) {
        limit.rlim_cur = wanted;
        ::setrlimit(RLIMIT_AS, &limit);
    }
#endif
}

[[noreturn]] void RunChild(int fd, const std::string& fileName,
                           const std::function<WorkbookTexts(CExcelOperation&)>& read) {
    if (__sanitizer_set_death_callback != nullptr)
        __sanitizer_set_death_callback(nullptr);
    const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (devNull >= 0)
        ::dup2(devNull, STDERR_FILENO);
    LimitChildMemory();
    std::string reply;
    try {
        CExcelOperation excel;
        excel.OpenXls(fileName);
        reply = EncodeTexts(read(excel));
        // The library's own close may fail on a damaged file: the texts are gathered already, and
        // the child's memory goes with it.
    } catch (const std::exception& error) {
        reply.assign(1, kReplyError);
        reply += error.what();
    }
    const bool written = WriteAll(fd, reply);
    ::_exit(written ? 0 : 3);
}

std::string Describe(int status) {
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        const char* name = ::strsignal(signal);
        return "the workbook reader ended on signal " + std::to_string(signal) +
               (name ? std::string(" (") + name + ")" : "");
    }
    return "the workbook reader failed with status " + std::to_string(WEXITSTATUS(status));
}

}  // namespace

WorkbookTexts ReadWorkbookIsolated(const std::string& fileName,
                                   const std::function<WorkbookTexts(CExcelOperation& excel)>& read,
                                   std::chrono::milliseconds timeLimit) {
    using Clock = std::chrono::steady_clock;
    using Reason = CWorkbookReadError::Reason;
    const std::string what = "Cannot read the workbook " + fileName + ": ";
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw CWorkbookReadError(Reason::NoChild, what + "no pipe: " + std::strerror(errno));
    const pid_t child = ::fork();
    if (child < 0) {
        const int error = errno;
        ::close(fds[0]);
        ::close(fds[1]);
        throw CWorkbookReadError(Reason::NoChild, what + "no child process: " + std::strerror(error));
    }
    if (child == 0) {
        ::close(fds[0]);
        RunChild(fds[1], fileName, read);
    }
    ::close(fds[1]);

    const Clock::time_point deadline = Clock::now() + timeLimit;
    auto remaining = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    };
    std::string reply;
    bool timedOut = false;
    bool tooLong = false;
    for (;;) {
        const long long left = remaining();
        if (left <= 0) {
            timedOut = true;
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
        if (reply.size() + static_cast<std::size_t>(n) > kReplyLimit) {
            tooLong = true;
            break;
        }
        reply.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);

    // The pipe is closed once the child ends, but reap it within the same limit all the same.
    int status = 0;
    bool reaped = false;
    while (!timedOut && !tooLong) {
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child || (done < 0 && errno != EINTR)) {
            reaped = done == child;
            break;
        }
        if (remaining() <= 0) {
            timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!reaped) {
        ::kill(child, SIGKILL);
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (timedOut) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%g", static_cast<double>(timeLimit.count()) / 1000.0);
        throw CWorkbookReadError(Reason::TimedOut,
                                 what + "the workbook reader did not finish within " + seconds + " s");
    }
    if (tooLong)
        throw CWorkbookReadError(Reason::Crashed, what + "the workbook reader sent too much");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw CWorkbookReadError(Reason::Crashed, what + Describe(status));
    if (!reply.empty() && reply[0] == kReplyError)
        throw CWorkbookReadError(Reason::CannotOpen, reply.substr(1));
    WorkbookTexts texts;
    if (reply.empty() || reply[0] != kReplyOk || !DecodeTexts(reply, texts))
        throw CWorkbookReadError(Reason::Crashed, what + "the workbook reader sent a broken reply");
    return texts;
}
