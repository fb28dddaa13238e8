#pragma once
// Helpers of the path group tests: a card with a table and material, the language lines the
// path messages use, a scripted file chooser and a job of rectangles.
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "app/FileChooser.h"
#include "app/RuviRIDoc.h"
#include "base/LangTable.h"
#include "machine/GeometrySettingsLink.h"
#include "machine/NewMotionCard.h"

namespace path_test {

constexpr const char* kOffTableText = "OFF-TABLE";
constexpr const char* kTooDeepText = "TOO-DEEP";
constexpr const char* kRingLimitText = "RING-LIMIT";

// The machine the tests cut on: a 1000 x 800 table, 20 mm material, and the texts of lines 419,
// 664 and 2225 as markers.
class PathMachine {
public:
    PathMachine() {
        m_card.m_Para.m_dTableSizeX = 1000.0;
        m_card.m_Para.m_dTableSizeY = 800.0;
        m_card.m_Para.m_dMaterialThickness = 20.0;
        g_pMotionCard = &m_card;
        LinkGeometrySettings(&m_card);
        std::vector<CString> texts(2300);
        texts[419] = kTooDeepText;
        texts[664] = kOffTableText;
        texts[2225] = kRingLimitText;
        g_LangTable.SetTexts(texts);
    }
    ~PathMachine() {
        g_LangTable.Clear();
        LinkGeometrySettings(nullptr);
        g_pMotionCard = nullptr;
    }
    PathMachine(const PathMachine&) = delete;
    PathMachine& operator=(const PathMachine&) = delete;

    CNewMotionCard m_card;
};

// Answers the file dialogs from a queue (nothing = cancel) and keeps every request.
class ScriptedChooser {
public:
    ScriptedChooser() {
        m_previous = SetFileChooser([this](const FileChooserRequest& request) -> std::optional<CString> {
            m_requests.push_back(request);
            if (m_answers.empty()) {
                return std::nullopt;
            }
            std::optional<CString> answer = m_answers.front();
            m_answers.pop_front();
            return answer;
        });
    }
    ~ScriptedChooser() { SetFileChooser(m_previous); }
    ScriptedChooser(const ScriptedChooser&) = delete;
    ScriptedChooser& operator=(const ScriptedChooser&) = delete;

    void Answer(const std::string& path) { m_answers.emplace_back(CString(path.c_str())); }
    void Cancel() { m_answers.emplace_back(std::nullopt); }
    const std::vector<FileChooserRequest>& Requests() const { return m_requests; }

private:
    FileChooser m_previous;
    std::deque<std::optional<CString>> m_answers;
    std::vector<FileChooserRequest> m_requests;
};

}  // namespace path_test
