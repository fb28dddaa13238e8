#pragma once
// Helpers of the seal part library dialog tests: library files of the test's own in a fresh
// "SealPartLib" folder, scripted prompts and message boxes, and finding tree items by their texts.
#include <gtest/gtest.h>

#include <QTreeWidgetItem>
#include <deque>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/operator/Prompt.h"
#include "controls/TreeCtrlEx.h"
#include "dialogs/SealPartLibrary.h"
#include "machine/parameters/LibraryFileNotes.h"
#include "platform/mfc/MessageBox.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/support/TestSupport.h"

namespace seal_lib_test {

namespace fs = std::filesystem;

inline std::string Lines(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

struct Sizes {
    const char* d1;
    const char* d2;
    const char* n;
    const char* l;
    const char* k;
    const char* t;
};

inline std::string Entry(const std::string& name, Sizes sizes = {"10", "40", "4", "6", "25", "2"},
                         const std::string& last = "_END") {
    return Lines({"_START", name, sizes.d1, sizes.d2, sizes.n, sizes.l, sizes.k, sizes.t, last});
}

inline std::string Group(const std::string& name, const std::string& entries, bool closed = true) {
    return Lines({"CLASS_NAME", name}) + entries + (closed ? Lines({"CLASS_END"}) : "");
}

// Groups and entry names as "A[P1,P2]|B[]".
inline std::string Describe(const CSealLib& library) {
    std::string out;
    for (const CSealLibGroup& group : library) {
        if (!out.empty())
            out += "|";
        out += std::string(group.m_strName.GetString()) + "[";
        for (std::size_t i = 0; i < group.m_entries.size(); ++i)
            out += (i > 0 ? "," : "") + std::string(group.m_entries[i].m_strPartName.GetString());
        out += "]";
    }
    return out;
}

// The children of an item as "P1,P2".
inline std::string Children(QTreeWidgetItem* item) {
    std::string out;
    for (int i = 0; item != nullptr && i < item->childCount(); ++i)
        out += (i > 0 ? "," : "") + item->child(i)->text(0).toStdString();
    return out;
}

// The item reached from the top level by the texts, or null.
inline QTreeWidgetItem* Find(CTreeCtrlEx* tree, const std::vector<const char*>& path) {
    QTreeWidgetItem* item = nullptr;
    for (const char* text : path) {
        QTreeWidgetItem* next = nullptr;
        const int count = item != nullptr ? item->childCount() : tree->topLevelItemCount();
        for (int i = 0; i < count && next == nullptr; ++i) {
            QTreeWidgetItem* candidate = item != nullptr ? item->child(i) : tree->topLevelItem(i);
            if (candidate->text(0) == QString::fromUtf8(text))
                next = candidate;
        }
        if (next == nullptr)
            return nullptr;
        item = next;
    }
    return item;
}

// Makes the item visible and the tree's focus item, selected.
inline void Select(CTreeCtrlEx* tree, QTreeWidgetItem* item) {
    ASSERT_NE(item, nullptr);
    for (QTreeWidgetItem* up = item->parent(); up != nullptr; up = up->parent())
        up->setExpanded(true);
    tree->SelectItem(item);
    ASSERT_EQ(tree->GetFirstSelectedItem(), item);
}

// A fresh library folder with empty standard files, the English language file, and prompts and boxes answered
// as scripted.
class SealLibFixture : public ::testing::Test {
protected:
    void SetUp() override {
        dialog_test::LoadLanguage(dialog_test::kLanguages[0]);
        ruviri::ResetLibraryFileNotes();
        ResetSealLibNotes();
        folder = fs::path(SealLibFolder());
        fs::remove_all(folder);
        fs::create_directories(folder);
        // Standard files without groups, so that only a test about missing files meets one.
        WriteLib(SealLibKind::PartNumber, "PN_LIB_END");
        WriteLib(SealLibKind::Class, "CLASS_LIB_END");
        m_previousBox = ruviri::SetMessageBoxHandler([this](const char* text, UINT flags, UINT) {
            boxes.push_back(text);
            if ((flags & MB_TYPEMASK) == MB_YESNO) {
                const int answer = yesNo.empty() ? IDNO : yesNo.front();
                if (!yesNo.empty())
                    yesNo.pop_front();
                return answer;
            }
            return IDOK;
        });
        m_previousPrompt = SetPromptHandler([this](const CString& prompt, bool) {
            prompts.push_back(prompt.GetString());
            PromptAnswer answer;
            if (!answers.empty()) {
                answer.accepted = answers.front().accepted;
                answer.text = answers.front().text.c_str();
                answers.pop_front();
            }
            return answer;
        });
    }
    void TearDown() override {
        ruviri::SetMessageBoxHandler(m_previousBox);
        SetPromptHandler(m_previousPrompt);
    }

    void WriteLib(SealLibKind kind, const std::string& text) {
        ruviri::test::WriteFileBytes(folder / (SealLibFileName(kind) + 1), text);
    }
    std::string UserFile() const { return (folder / "USER_LIB.txt").string(); }
    // The user library as a fresh reading of the file finds it.
    std::string UserFileAsRead() const {
        CSealLib library;
        ReadSealLibFile(SealLibKind::User, UserFile(), library);
        return Describe(library);
    }

    struct Answer {
        bool accepted;
        std::string text;
    };
    fs::path folder;
    std::vector<std::string> boxes;
    std::vector<std::string> prompts;
    std::deque<int> yesNo;
    std::deque<Answer> answers;

private:
    ruviri::MessageBoxHandler m_previousBox;
    PromptHandler m_previousPrompt;
};

}  // namespace seal_lib_test
