// Work run in a child process: what comes back for each way the child ends, and runs made on
// several threads at once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/isolation/IsolatedRun.h"

namespace {

using namespace std::chrono_literals;
using ruviri::isolation::ChildRun;
using ruviri::isolation::RunIsolated;
using Clock = std::chrono::steady_clock;

// No child process of the test is left, running or ended.
bool NoChildLeft() {
    int status = 0;
    return ::waitpid(-1, &status, WNOHANG) < 0 && errno == ECHILD;
}

TEST(IsolatedRun, EachWayTheChildEndsIsItsOutcome) {
    const struct {
        const char* what;
        std::string (*work)();
        ChildRun::Outcome outcome;
        bool succeeded;
        std::string reply;
        std::string end;  // DescribeEnd of a child that did not succeed
    } cases[] = {
        {"returns", [] { return std::string("a\0b", 3); }, ChildRun::Outcome::Finished, true,
         std::string("a\0b", 3), ""},
        {"throws", []() -> std::string { throw std::runtime_error("no"); }, ChildRun::Outcome::Finished,
         false, "", "failed with status 4"},
        {"crashes",
         []() -> std::string {
             std::abort();
             return "never";
         },
         ChildRun::Outcome::Finished, false, "", "ended on signal 6"},
        {"sends too much", [] { return std::string(4096, 'x'); }, ChildRun::Outcome::TooLong, false, "", ""},
        {"never ends",
         []() -> std::string {
             for (;;)
                 ::pause();
         },
         ChildRun::Outcome::TimedOut, false, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Clock::time_point start = Clock::now();
        const ChildRun run = RunIsolated(c.work, 500ms, 1024, 0);
        EXPECT_LT(Clock::now() - start, 5s);
        EXPECT_EQ(run.outcome, c.outcome);
        EXPECT_EQ(run.Succeeded(), c.succeeded);
        EXPECT_EQ(run.reply, c.reply);
        if (!c.end.empty()) {
            EXPECT_EQ(ruviri::isolation::DescribeEnd(run.status).rfind(c.end, 0), 0u)
                << ruviri::isolation::DescribeEnd(run.status);
        }
        EXPECT_TRUE(NoChildLeft());
    }
}

// The child holds no descriptor of the program: a pipe (or a link's socket, or another run's pipe
// made by another thread) that the program closes while a child runs is closed at once, not once
// the child ends.
TEST(IsolatedRun, TheChildHoldsNoDescriptorOfTheProgram) {
    int link[2];
    ASSERT_EQ(::pipe2(link, O_CLOEXEC), 0);
    ChildRun run;
    std::thread running([&] {
        run = RunIsolated(
            [] {
                std::this_thread::sleep_for(3s);
                return std::string("done");
            },
            20s, 1024, 0);
    });
    // The child is under way: the program closes its end of the pipe, and the other end is told.
    std::this_thread::sleep_for(500ms);
    ::close(link[1]);
    pollfd poller{link[0], POLLIN, 0};
    EXPECT_EQ(::poll(&poller, 1, 1000), 1);
    char byte = 0;
    EXPECT_EQ(::read(link[0], &byte, 1), 0) << "the pipe's end is closed";
    ::close(link[0]);
    running.join();
    EXPECT_TRUE(run.Succeeded());
    EXPECT_EQ(run.reply, "done");
    EXPECT_TRUE(NoChildLeft());
}

}  // namespace
