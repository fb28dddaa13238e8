#pragma once
// A pair of linked pseudo-terminals made by socat, standing in for a serial cable between two
// ports: what is written on one end arrives on the other. Also the waits the link tests share:
// on a loaded machine nothing is timed, every test waits for its condition with a generous limit.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "tests/support/TestSupport.h"

namespace link_test {

// Runs the event loop until the condition holds; false when the limit passed first.
inline bool WaitFor(const std::function<bool()>& condition,
                    std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class SocatPair {
public:
    // Starts socat with its two links in a fresh folder of the test program folder.
    explicit SocatPair(const std::string& name) {
        m_folder = ruviri::test::ProgramFolder() / ("pty-" + name);
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        m_end0 = (m_folder / "ttyV0").string();
        m_end1 = (m_folder / "ttyV1").string();
        const std::string first = "pty,raw,echo=0,link=" + m_end0;
        const std::string second = "pty,raw,echo=0,link=" + m_end1;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::execlp("socat", "socat", "-d", "-d", first.c_str(), second.c_str(),
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!(std::filesystem::exists(m_end0) && std::filesystem::exists(m_end1))) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                break;
            }
            if (std::chrono::steady_clock::now() >= deadline)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    ~SocatPair() { Kill(); }

    bool Running() const {
        return m_pid > 0 && std::filesystem::exists(m_end0) && std::filesystem::exists(m_end1);
    }
    // Ends socat as an unplugged cable would: both terminals close.
    void Kill() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }
    const std::string& End0() const { return m_end0; }
    const std::string& End1() const { return m_end1; }
    const std::filesystem::path& Folder() const { return m_folder; }

private:
    pid_t m_pid = -1;
    std::filesystem::path m_folder;
    std::string m_end0;
    std::string m_end1;
};

// Fails the test when socat is not there (scripts/install-deps.sh installs it).
#define REQUIRE_SOCAT(pair)                                                                         \
    ASSERT_TRUE((pair).Running()) << "socat did not make its pseudo-terminals; is socat installed " \
                                     "(scripts/install-deps.sh)?"

}  // namespace link_test
