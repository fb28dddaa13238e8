/*
 * Gives the job panel tests a shared setting: a fixture that holds a simulated card and a motion
 * card object, and free helpers that write job files and drive panel widgets. SetUp loads the
 * English texts and routes message boxes and prompts into the fixture, so a test queues its prompt
 * answers first, acts on a panel, then reads the recorded boxes or the card's journal. Widgets are
 * found by their numeric id used as the Qt object name. Language table, display unit and both
 * handlers are global state.
 */
#pragma once
// A fresh card object on a simulated card, the shipped language files, recorded message boxes
// and prompts, and the program folder's job folders for the window tests of the job panels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/document/RuviRIDoc.h"
#include "app/operator/Prompt.h"
#include "base/LangTable.h"
#include "machine/card/NewMotionCard.h"
#include "machine/parameters/GlobalFunctions.h"
#include "platform/gts/Gts.h"
#include "platform/gts/SimCard.h"
#include "platform/mfc/MessageBox.h"
#include "tests/support/TestSupport.h"

namespace panel_test {

namespace fs = std::filesystem;

inline fs::path LangFile(const char* name) {
    return fs::path(RUVIRI_LANG_DIR) / name;
}

inline void LoadEnglish() {
    LoadLangFile(g_LangTable, LangFile("ENGLISH.txt").string().c_str());
}

inline void LoadChinese() {
    LoadLangFile(g_LangTable, LangFile("OTHER.txt").string().c_str());
}

// Looks the text up in the table loaded at the time of the call, so an expected text follows a
// language switch.
inline std::string Text(int number) {
    return GetLangText(number).GetString();
}

inline QString QText(int number) {
    return QString::fromUtf8(GetLangText(number).GetString());
}

// A file whose last write was age ago.
inline void WriteAged(const fs::path& path, std::chrono::seconds age, const std::string& bytes = "x") {
    ruviri::test::WriteFileBytes(path, bytes);
    // Set after the write, which would itself renew the time. The system time is converted because
    // the file clock can have another epoch.
    fs::last_write_time(path, std::chrono::file_clock::from_sys(std::chrono::system_clock::now() - age));
}

// A cutting-curve file of count squares side by side.
inline void WriteJobFile(const fs::path& path, int count) {
    CRuviRIDoc doc;
    for (int i = 0; i < count; ++i) {
        // Squares are 10 wide with a gap of 10: a count of 3 starts them at x = 0, 20 and 40.
        const double x = 20.0 * i;
        std::vector<CEntity*> lines = {new CLine(x, 0, x + 10, 0), new CLine(x + 10, 0, x + 10, 10),
                                       new CLine(x + 10, 10, x, 10), new CLine(x, 10, x, 0)};
        doc.AddCompoundCurve(std::move(lines), -1, 0.0, false, 0.0);
    }
    fs::create_directories(path.parent_path());
    // A failed assertion returns from this helper only; the calling test runs on.
    ASSERT_TRUE(doc.WriteCuttingCurves(CString(path.string().c_str()), true));
}

// A plotter file of one 10 mm square.
inline void WritePlotFile(const fs::path& path) {
    // At 40 plotter units per millimetre, 400 units make the 10 mm side; the last pair returns to
    // 0,0 and closes the square.
    ruviri::test::WriteFileBytes(path, "IN;SP1;PU0,0;PD400,0,400,400,0,400,0,0;PU;\n");
}

// The live compound curves of the document.
inline int LiveCurves(const CRuviRIDoc& doc) {
    // A curve counts when its m_bUsed is 0, so the result can be below the array's size.
    int count = 0;
    for (INT_PTR i = 0; i < doc.m_arrCurves.GetSize(); ++i)
        count += doc.m_arrCurves[i]->m_bUsed == 0 ? 1 : 0;
    return count;
}

inline std::string SaveScreenshot(QWidget& widget, const std::string& name) {
    const fs::path folder = fs::path(RUVIRI_SCREENSHOT_DIR);
    fs::create_directories(folder);
    const fs::path path = folder / (name + ".png");
    widget.grab().toImage().save(QString::fromStdString(path.string()));
    return path.string();
}

class PanelFixture : public ::testing::Test {
protected:
    void SetUp() override {
        LoadEnglish();
        g_iDisplayUnit = 0;
        fs::create_directories(ruviri::test::ProgramFolder() / "KRVParameters");
        ruviri::SetMessageBoxHandler([this](const char* text, UINT, UINT) {
            boxes.emplace_back(text);
            // Every box is answered with OK, questions included.
            return IDOK;
        });
        SetPromptHandler([this](const CString&, bool) {
            PromptAnswer answer;
            // Answers are used up in queue order; with none left, the prompt gets a
            // default-constructed answer.
            if (!prompts.empty()) {
                answer.accepted = true;
                answer.text = prompts.front().c_str();
                prompts.erase(prompts.begin());
            }
            return answer;
        });
        GT_SetCardNo(0);
        GT_Open(0, 1);
        // Calls made while opening the card stay out of what a test reads from the journal.
        sim.ClearJournal();
        for (int type = 0; type < kMaterialListCount; ++type) {
            MaterialInfo closing = MakeClosingMaterial(type);
            card.m_arrMaterialInfo[type].Add(closing);
        }
        for (int type = 0; type < kCutterListCount; ++type) {
            CutterInfo cutter;
            cutter.m_strName.Format("cutter %d", type);
            cutter.m_dToolIndex = type;
            cutter.m_dToolHeight = 1.0;
            card.m_arrCutterInfo[type].Add(cutter);
        }
    }
    void TearDown() override {
        // Both handlers capture this fixture and must not outlive it.
        ruviri::SetMessageBoxHandler(nullptr);
        SetPromptHandler(nullptr);
    }

    // Inserts a real material before the closing entry of the type's list.
    MaterialInfo& AddMaterial(int type, const char* name, double thickness, double speed) {
        MaterialInfo m;
        m.m_strName = name;
        m.m_dToolIndex = type;
        m.m_dMaterialThick = thickness;
        m.m_dCuttingSpeed = speed;
        MaterialInfoList& list = card.m_arrMaterialInfo[type];
        // Relies on the closing entry from SetUp. With only that entry, the material goes in at 0,
        // the size becomes 2, and index 2 - 2 = 0 is returned.
        list.InsertAt(list.GetSize() - 1, m);
        return list[list.GetSize() - 2];
    }

    // The DAC words written to a channel, in order.
    std::vector<long> DacWords(int channel) const {
        std::vector<long> words;
        for (const auto& record : sim.JournalCopy().calls)
            if (record.call == ruviri::gts::GtsCall::SetDac &&
                static_cast<int>(record.arguments[0]) == channel)
                words.push_back(static_cast<long>(record.arguments[1]));
        return words;
    }

    // Matches the whole text in the current language; a box with anything added to the text does
    // not count.
    bool BoxShown(int textNumber) const {
        for (const std::string& box : boxes)
            if (box == Text(textNumber))
                return true;
        return false;
    }

    // Declared before the card, so it is built first and destroyed after it.
    ruviri::gts::SimCard sim;
    CNewMotionCard card;
    std::vector<std::string> boxes;
    std::vector<std::string> prompts;
};

// Types a text into an edit as the operator would leave it.
inline void SetEdit(QWidget* panel, int id, const QString& text) {
    auto* edit = panel->findChild<QLineEdit*>(QString::number(id));
    ASSERT_NE(edit, nullptr) << id;
    // This emits textChanged but not editingFinished.
    edit->setText(text);
}

inline QString EditText(QWidget* panel, int id) {
    auto* edit = panel->findChild<QLineEdit*>(QString::number(id));
    // Tells a missing edit from an empty one.
    return edit != nullptr ? edit->text() : QString("<none>");
}

// Chooses a combo box entry as the operator would.
inline void Choose(QWidget* panel, int id, int index) {
    auto* combo = panel->findChild<QComboBox*>(QString::number(id));
    ASSERT_NE(combo, nullptr) << id;
    combo->setCurrentIndex(index);
    // Qt emits activated only on user interaction, so setting the index alone would not reach its
    // handlers.
    emit combo->activated(index);
}

}  // namespace panel_test
