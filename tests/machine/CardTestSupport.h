#pragma once
// A fresh card object on a fresh virtual-time simulated card, with recorded message boxes,
// numbered language texts ("T<n>") and the log read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/LangTable.h"
#include "base/Log.h"
#include "machine/card/NewMotionCard.h"
#include "platform/gts/Gts.h"
#include "platform/gts/SimCard.h"
#include "platform/mfc/MessageBox.h"
#include "tests/support/TestSupport.h"

namespace card_test {

// The language text of number n in these tests.
inline std::string Text(int n) {
    return "T" + std::to_string(n);
}

// The numbered texts "T0" to "T<count - 1>". The fixture's 1800 leave the library-file notes
// above them to their built-in English; the run tests take the card's run messages up to 2810.
constexpr int kRunTextCount = 2810;
inline std::vector<CString> NumberedTexts(int count = 1800) {
    std::vector<CString> texts;
    for (int n = 0; n < count; ++n)
        texts.emplace_back(Text(n).c_str());
    return texts;
}

struct Box {
    std::string text;
    unsigned flags = 0;
};

class CardFixture : public ::testing::Test {
protected:
    CardFixture() = default;
    // A simulated card made with the options given (its trajectory's sampling interval, say).
    explicit CardFixture(const ruviri::gts::SimCardOptions& options) : sim(options) {}

    void SetUp() override {
        g_LangTable.SetTexts(NumberedTexts());
        ruviri::SetMessageBoxHandler([this](const char* text, UINT flags, UINT) {
            boxes.push_back({text, flags});
            return answers.empty() ? IDOK : TakeAnswer();
        });
        std::filesystem::remove(ruviri::LogFilePath());
        if (openCard) {
            GT_SetCardNo(0);
            GT_Open(0, 1);
        }
        sim.ClearJournal();
    }
    void TearDown() override { ruviri::SetMessageBoxHandler(nullptr); }

    int TakeAnswer() {
        const int answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }

    // Log lines that hold the text.
    static int LogCount(const std::string& text) {
        const std::filesystem::path path = ruviri::LogFilePath();
        if (!std::filesystem::exists(path))
            return 0;
        const std::string log = ruviri::test::ReadFileBytes(path);
        int count = 0;
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++count;
        return count;
    }

    // The calls of one kind in the journal, each as its argument list.
    std::vector<std::vector<double>> Calls(ruviri::gts::GtsCall call) const {
        std::vector<std::vector<double>> found;
        for (const auto& record : sim.JournalCopy().calls)
            if (record.call == call)
                found.emplace_back(record.arguments.begin(), record.arguments.begin() + record.argumentCount);
        return found;
    }
    // The general output words written, in order.
    std::vector<long> GeneralOutputWords() const {
        std::vector<long> words;
        for (const auto& event : sim.JournalCopy().outputs)
            if (event.kind == ruviri::gts::OutputKind::General)
                words.push_back(event.after);
        return words;
    }

    bool openCard = true;
    ruviri::gts::SimCard sim;
    CNewMotionCard card;
    std::vector<Box> boxes;
    std::vector<int> answers;
};

}  // namespace card_test
