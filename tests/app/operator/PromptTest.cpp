/*
 * Checks that a text prompt without a handler comes back cancelled and empty, and that an
 * installed handler sees the prompt and mask flag and answers a worker thread too.
 */
#include <gtest/gtest.h>

#include <thread>

#include "app/operator/Prompt.h"

TEST(Prompt, WithoutAHandlerEveryPromptIsCancelled) {
    SetPromptHandler(nullptr);
    const PromptAnswer answer = PromptForText("Scale");
    EXPECT_FALSE(answer.accepted);
    EXPECT_TRUE(answer.text.IsEmpty());
}

TEST(Prompt, TheInstalledHandlerAnswersFromAnyThread) {
    CString seenPrompt;
    bool seenMasked = false;
    PromptHandler previous = SetPromptHandler([&](const CString& prompt, bool masked) {
        seenPrompt = prompt;
        seenMasked = masked;
        return PromptAnswer{true, "2.5"};
    });
    PromptAnswer answer;
    std::thread worker([&] { answer = PromptForText("Scale", true); });
    worker.join();
    EXPECT_TRUE(answer.accepted);
    EXPECT_STREQ(answer.text, "2.5");
    EXPECT_STREQ(seenPrompt, "Scale");
    EXPECT_TRUE(seenMasked);
    // The handler refers to this test's locals, so it must be replaced before they go.
    SetPromptHandler(previous);
}
