// The operator hooks under their lock: a hook that reaches the hooks, while it is called or while
// it goes, never waits for ever.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "machine/card/CardHooks.h"

namespace {

// Runs action on a thread of its own. One that has not ended within the time limit waits on the
// hooks' lock for ever, and so would every later test: the test program ends there.
void ExpectEndsInTime(const std::function<void()>& action, const char* what) {
    auto task = std::make_shared<std::packaged_task<void()>>(action);
    std::future<void> ended = task->get_future();
    std::thread([task] { (*task)(); }).detach();
    if (ended.wait_for(std::chrono::seconds(10)) == std::future_status::ready)
        return;
    ADD_FAILURE() << what << " waits on the hooks' lock for ever";
    std::fflush(stdout);
    std::_Exit(1);
}

// State of a hook that reads the repeat count hook when the last copy of the hook goes.
struct ReadsTheHooksWhenGone {
    explicit ReadsTheHooksWhenGone(int* seen) : seen(seen) {}
    ReadsTheHooksWhenGone(const ReadsTheHooksWhenGone&) = delete;
    ReadsTheHooksWhenGone& operator=(const ReadsTheHooksWhenGone&) = delete;
    ~ReadsTheHooksWhenGone() { *seen = ruviri::GetRepeatCount(); }
    int* seen;
};

TEST(CardOperatorHooksLock, AHookThatReachesTheHooksWhenCalledOrWhenReplacedDoesNotWaitForEver) {
    const ruviri::CardOperatorHooks before = ruviri::SetCardOperatorHooks({});
    const struct {
        const char* what;
        // Replaces the installed edit mode hook.
        std::function<void()> replace;
        int editModeAfter;
        int repeatCountSeen;  // by the replaced hook's state when it went
    } cases[] = {
        {"a change",
         [] {
             ruviri::ChangeCardOperatorHooks([](ruviri::CardOperatorHooks& h) { h.getEditMode = nullptr; });
         },
         0, 7},
        {"a merge",
         [] {
             ruviri::CardOperatorHooks given;
             given.getEditMode = [] { return 2; };
             ruviri::MergeCardOperatorHooks(std::move(given));
         },
         2, 7},
        // Every hook is replaced: the repeat count hook is gone too.
        {"a set", [] { ruviri::SetCardOperatorHooks({}); }, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int seen = 0;
        {
            ruviri::CardOperatorHooks hooks;
            hooks.getRepeatCount = [] { return 7; };
            auto state = std::make_shared<ReadsTheHooksWhenGone>(&seen);
            hooks.getEditMode = [state] { return 1; };
            ruviri::SetCardOperatorHooks(std::move(hooks));
        }
        ASSERT_EQ(ruviri::GetEditMode(), 1);
        ExpectEndsInTime(c.replace, c.what);
        EXPECT_EQ(ruviri::GetEditMode(), c.editModeAfter);
        EXPECT_EQ(seen, c.repeatCountSeen);
    }

    // A hook that changes the hooks while it is called: the call ends, and the change holds.
    ruviri::CardOperatorHooks hooks;
    hooks.showStatusLine = [](const std::string&) {
        ruviri::ChangeCardOperatorHooks(
            [](ruviri::CardOperatorHooks& h) { h.getSelectedPage = [] { return 4; }; });
    };
    ruviri::SetCardOperatorHooks(std::move(hooks));
    ExpectEndsInTime([] { ruviri::ShowStatusLine("x"); }, "a hook that changes the hooks");
    EXPECT_EQ(ruviri::GetSelectedPage(), 4);
    ruviri::SetCardOperatorHooks(before);
}

}  // namespace
