// The window lookup of a process on the X display: windows of this process, made with plain xcb
// and given _NET_WM_PID, stand in for an outside program's. A window of the test's own stands in
// for the root, so that a client list set on it disturbs no other program on the display.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/x11/WindowOfProcess.h"

namespace {

using ruviri::x11::FindWindowOfProcess;
using ruviri::x11::FindWindowOfProcessUnder;

class WindowOfProcess : public ::testing::Test {
protected:
    void SetUp() override {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection) != 0) {
            xcb_disconnect(m_connection);
            m_connection = nullptr;
            GTEST_SKIP() << "no X display (run under xvfb-run)";
        }
        m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_pid = static_cast<int>(getpid());
        m_fakeRoot = MakeWindow(m_screen->root, 0, true);
    }
    void TearDown() override {
        if (m_connection != nullptr) {
            xcb_destroy_window(m_connection, m_fakeRoot);
            Sync();
            xcb_disconnect(m_connection);
        }
    }

    xcb_atom_t Atom(const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t atom = reply->atom;
        std::free(reply);
        return atom;
    }
    void Set32(xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
               const std::vector<uint32_t>& values) {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, property, type, 32,
                            static_cast<uint32_t>(values.size()), values.data());
    }
    // A small window under the parent; pid 0 sets no _NET_WM_PID.
    xcb_window_t MakeWindow(xcb_window_t parent, int pid, bool mapped) {
        const xcb_window_t window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, parent, 0, 0, 40, 30, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, m_screen->root_visual, 0, nullptr);
        if (pid != 0) {
            Set32(window, Atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, {static_cast<uint32_t>(pid)});
        }
        if (mapped) {
            xcb_map_window(m_connection, window);
        }
        Sync();
        return window;
    }
    // A round trip: everything sent before has been done by the server.
    void Sync() {
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    uint32_t FindUnderFakeRoot(int pid) { return FindWindowOfProcessUnder(m_connection, m_fakeRoot, pid); }

    xcb_connection_t* m_connection = nullptr;
    xcb_screen_t* m_screen = nullptr;
    xcb_window_t m_fakeRoot = 0;
    int m_pid = 0;
};

TEST_F(WindowOfProcess, FindsTheMappedTopLevelWindowOfThisProcessOnTheDisplay) {
    // Without a window manager (Xvfb) the top-level windows are the root's children.
    const xcb_window_t window = MakeWindow(m_screen->root, m_pid, true);
    EXPECT_EQ(FindWindowOfProcess(m_pid), window);
    xcb_unmap_window(m_connection, window);
    Sync();
    EXPECT_EQ(FindWindowOfProcess(m_pid), 0u);
    xcb_destroy_window(m_connection, window);
    Sync();
}

// A child process opens a window of its own on its own connection, names its process id on it,
// reports the window through a pipe and waits until it is killed.
TEST_F(WindowOfProcess, FindsTheWindowOfAnotherProcessAndNothingOnceItEnded) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        const xcb_window_t window = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 10, 10, 60, 40, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        const char* name = "_NET_WM_PID";
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
        const uint32_t pid = static_cast<uint32_t>(getpid());
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom->atom, XCB_ATOM_CARDINAL, 32, 1,
                            &pid);
        xcb_map_window(connection, window);
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        const ssize_t written = write(fds[1], &window, sizeof window);
        close(fds[1]);
        if (written == sizeof window) {
            pause();
        }
        _exit(0);
    }
    close(fds[1]);
    xcb_window_t window = 0;
    const ssize_t got = read(fds[0], &window, sizeof window);
    close(fds[0]);
    ASSERT_EQ(got, static_cast<ssize_t>(sizeof window));
    EXPECT_EQ(FindWindowOfProcess(static_cast<int>(child)), window);
    EXPECT_EQ(FindWindowOfProcess(m_pid), 0u);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    // The server destroys the windows of a closed connection once it has seen it close.
    uint32_t after = window;
    for (int attempt = 0; attempt < 200 && after != 0; ++attempt) {
        usleep(10000);
        after = FindWindowOfProcess(static_cast<int>(child));
    }
    EXPECT_EQ(after, 0u);
}

TEST_F(WindowOfProcess, OnlyAVisibleWindowWithoutOwnerAndWithTheProcessIdCounts) {
    struct Case {
        const char* name;
        int pid;
        bool mapped;
        bool transient;
        bool found;
    };
    const Case cases[] = {
        {"mapped, own id", 1, true, false, true},
        {"not mapped", 1, false, false, false},
        {"a dialog of another window", 1, true, true, false},
        {"another process", 2, true, false, false},
        {"no process id", 0, true, false, false},
    };
    const int otherPid = m_pid + 100000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int pid = c.pid == 1 ? m_pid : c.pid == 2 ? otherPid : 0;
        const xcb_window_t window = MakeWindow(m_fakeRoot, pid, c.mapped);
        if (c.transient) {
            Set32(window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, {m_fakeRoot});
            Sync();
        }
        EXPECT_EQ(FindUnderFakeRoot(m_pid), c.found ? window : 0u);
        xcb_destroy_window(m_connection, window);
        Sync();
    }
}

TEST_F(WindowOfProcess, AWindowManagersClientListIsAskedInItsOrder) {
    const xcb_window_t notListed = MakeWindow(m_fakeRoot, m_pid, true);
    const xcb_window_t hidden = MakeWindow(m_fakeRoot, m_pid, false);
    const xcb_window_t first = MakeWindow(m_fakeRoot, m_pid, true);
    const xcb_window_t second = MakeWindow(m_fakeRoot, m_pid, true);
    const xcb_window_t gone = MakeWindow(m_fakeRoot, m_pid, true);
    xcb_destroy_window(m_connection, gone);
    const xcb_atom_t clientList = Atom("_NET_CLIENT_LIST");
    // A window that is gone and a hidden one are passed over without failing.
    Set32(m_fakeRoot, clientList, XCB_ATOM_WINDOW, {gone, hidden, second, first});
    Sync();
    EXPECT_EQ(FindUnderFakeRoot(m_pid), second);
    // A list without a window of the process: its other windows are not searched.
    Set32(m_fakeRoot, clientList, XCB_ATOM_WINDOW, {hidden});
    Sync();
    EXPECT_EQ(FindUnderFakeRoot(m_pid), 0u);
    // Without the list the children are searched, in stacking order from the bottom.
    xcb_delete_property(m_connection, m_fakeRoot, clientList);
    Sync();
    EXPECT_EQ(FindUnderFakeRoot(m_pid), notListed);
}

TEST_F(WindowOfProcess, NoProcessIdFindsNothing) {
    MakeWindow(m_screen->root, m_pid, true);
    MakeWindow(m_fakeRoot, m_pid, true);
    for (int pid : {0, -1}) {
        EXPECT_EQ(FindWindowOfProcess(pid), 0u);
        EXPECT_EQ(FindUnderFakeRoot(pid), 0u);
    }
}

// Needs no display: these must answer 0 without one too.
TEST(WindowOfProcessWithoutServer, ADisplayThatCannotBeOpenedFindsNothing) {
    EXPECT_EQ(FindWindowOfProcessUnder(nullptr, 1, static_cast<int>(getpid())), 0u);
    EXPECT_EQ(FindWindowOfProcess(static_cast<int>(getpid()), ":64999"), 0u);
    EXPECT_EQ(FindWindowOfProcess(static_cast<int>(getpid()), "not a display name"), 0u);
}

}  // namespace
