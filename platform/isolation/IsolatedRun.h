#pragma once
// Runs a piece of work in a child process (fork) and brings back the bytes it returns through a
// pipe, within a time limit. For libraries that read the operator's files and can crash, loop or
// ask for gigabytes on a damaged one: such a fault ends only the child and becomes an outcome for
// the caller. The child also has a process state of its own (environment, working folder), so
// what the work sets there never reaches the program.
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace ruviri::isolation {

struct ChildRun {
    enum class Outcome {
        Finished,  // the child ended by itself: see status and reply
        TimedOut,  // the child did not end within the time limit and was killed
        TooLong,   // the child sent more than the reply limit and was killed
        NoChild,   // no pipe or child process could be made: see error
    };
    Outcome outcome = Outcome::NoChild;
    int status = 0;     // the child's wait status when it finished
    std::string reply;  // what the child sent
    std::string error;  // why no child could be made
    // True when the child finished and exited with status 0 (its work returned and was sent).
    bool Succeeded() const;
};

// Runs work in a child and returns what it sent. In the child, standard error goes to /dev/null (a
// dying library's report does not reach the operator's terminal), no descriptor of the program
// but the standard ones stays open (runs on several threads at once do not hold each other's
// pipes), the address space may grow by memoryLimit at most (0: no bound; builds with
// AddressSanitizer, whose shadow memory makes such a bound meaningless, set none), and the child
// exits with status 0 once the bytes work returned are written, or with a failure status when work
// throws or the write fails. A child that has not ended within timeLimit is killed; no child is
// ever left behind.
ChildRun RunIsolated(const std::function<std::string()>& work, std::chrono::milliseconds timeLimit,
                     std::size_t replyLimit, unsigned long long memoryLimit);

// How a child that did not succeed ended, after "the <what> ": "ended on signal 11
// (Segmentation fault)" or "failed with status 3".
std::string DescribeEnd(int status);

}  // namespace ruviri::isolation
