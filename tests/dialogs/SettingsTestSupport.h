#pragma once
// Helpers of the settings dialog tests: recorded message boxes, a card object whose parameter
// file lies in the test program folder, a recording panel-services implementation, and typing
// into controls found by their identifiers.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <filesystem>
#include <string>
#include <vector>

#include "base/LangTable.h"
#include "dialogs/settings/PanelServices.h"
#include "dialogs/settings/SettingsDialog.h"
#include "machine/card/NewMotionCard.h"
#include "machine/parameters/GlobalFunctions.h"
#include "machine/parameters/MachineParameters.h"
#include "platform/mfc/MessageBox.h"
#include "tests/support/TestSupport.h"

namespace settings_test {

// Language text n reads "T<n>" in these tests, so a message names its number.
inline std::string Text(int n) {
    return "T" + std::to_string(n);
}

inline void LoadNumberedTexts() {
    std::vector<CString> texts;
    for (int n = 0; n < 3000; ++n) {
        texts.emplace_back(Text(n).c_str());
    }
    g_LangTable.SetTexts(std::move(texts));
}

class RecordingPanels : public CPanelServices {
public:
    void LoadFromParameters() override { calls.push_back("LoadFromParameters"); }
    void RefreshHeadList() override { calls.push_back("RefreshHeadList"); }
    void RefreshHeadButtons() override { calls.push_back("RefreshHeadButtons"); }
    int GetCurrentHead() const override { return currentHead; }
    int GetSelectedHead() const override { return currentHead; }
    void ShowSpindleSpeed(int rpm) override {
        calls.push_back("ShowSpindleSpeed");
        spindleSpeed = rpm;
    }
    std::vector<std::string> calls;
    int currentHead = 0;
    int spindleSpeed = -1;
};

// Messages shown, numbered texts, mm, a card object without a card, its parameter file in the
// test program folder, the panels recorded.
class SettingsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        LoadNumberedTexts();
        ruviri::SetMessageBoxHandler([this](const char* text, UINT, UINT) {
            boxes.emplace_back(text);
            return IDOK;
        });
        g_iDisplayUnit = 0;
        // Table tests run SetUp again per case: keep the registration found before the first.
        CPanelServices* previous = SetPanelServices(&panels);
        if (previous != &panels) {
            previousPanels = previous;
        }
        std::filesystem::create_directories(ruviri::test::ProgramFolder() / "KRVParameters");
        std::filesystem::remove(ParameterFile());
        std::filesystem::remove(ToolInfoFilePath());
    }
    void TearDown() override {
        SetPanelServices(previousPanels);
        ruviri::SetMessageBoxHandler(nullptr);
        g_iDisplayUnit = 0;
        g_LangTable.Clear();
    }

    std::string ParameterFile() { return card.GetParameterFilePath().GetString(); }
    // The parameter set as a fresh load of the file finds it.
    MachineParameters LoadedFromDisk() {
        MachineParameters fresh;
        fresh.Load(card.GetParameterFilePath());
        return fresh;
    }
    std::string FileBytes() { return ruviri::test::ReadFileBytes(ParameterFile()); }

    std::vector<std::string> boxes;
    RecordingPanels panels;
    CPanelServices* previousPanels = nullptr;
    CNewMotionCard card;
};

template <class T>
T* Item(QWidget& dialog, int id) {
    T* item = dialog.findChild<T*>(ControlName(id));
    EXPECT_NE(item, nullptr) << "control " << id;
    return item;
}

inline void Type(QWidget& dialog, int id, const QString& text) {
    if (auto* edit = Item<QLineEdit>(dialog, id)) {
        edit->setText(text);
    }
}

inline QString Shown(QWidget& dialog, int id) {
    auto* edit = Item<QLineEdit>(dialog, id);
    return edit != nullptr ? edit->text() : QString();
}

inline void Click(QWidget& dialog, int id) {
    if (auto* button = Item<QAbstractButton>(dialog, id)) {
        button->click();
    }
}

inline void Choose(QWidget& dialog, int id, int index) {
    if (auto* combo = Item<QComboBox>(dialog, id)) {
        combo->setCurrentIndex(index);
    }
}

}  // namespace settings_test
