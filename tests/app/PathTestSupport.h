#pragma once
// Helpers of the path group tests: a card with a table and material, the language lines the
// path messages use, a scripted file chooser and a recorder of progress windows.
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/document/RuviRIDoc.h"
#include "app/operator/FileChooser.h"
#include "base/LangTable.h"
#include "base/Progress.h"
#include "machine/GeometrySettingsLink.h"
#include "machine/card/NewMotionCard.h"

namespace path_test {

constexpr const char* kOffTableText = "OFF-TABLE";
constexpr const char* kTooDeepText = "TOO-DEEP";
constexpr const char* kRingLimitText = "RING-LIMIT";
constexpr const char* kGeneratingText = "GENERATING";

// The machine the tests cut on: a 1000 x 800 table, 20 mm material, and the texts of lines 419,
// 664, 2225 and 2226 as markers.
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
        texts[2226] = kGeneratingText;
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

// Records the progress windows opened while it lives: their captions, ranges and positions.
class ProgressRecorder {
public:
    struct Window {
        std::string caption;
        int lower = -1;
        int upper = -1;
        std::vector<int> positions;
        bool closed = false;
    };

    ProgressRecorder() {
        Log() = &m_windows;
        ruviri::SetProgressFactory(&Make);
    }
    ~ProgressRecorder() {
        ruviri::SetProgressFactory(nullptr);
        Log() = nullptr;
    }
    ProgressRecorder(const ProgressRecorder&) = delete;
    ProgressRecorder& operator=(const ProgressRecorder&) = delete;

    const std::deque<Window>& Windows() const { return m_windows; }

private:
    class Sink final : public ruviri::IProgressSink {
    public:
        explicit Sink(Window& window) : m_window(window) {}
        ~Sink() override { m_window.closed = true; }
        void SetWindowText(const char* text) override { m_window.caption = text; }
        void SetRange(int lower, int upper) override {
            m_window.lower = lower;
            m_window.upper = upper;
        }
        int SetPos(int position) override {
            m_window.positions.push_back(position);
            return 0;
        }
        bool CheckCancelButton() override { return false; }

    private:
        Window& m_window;
    };

    static std::deque<Window>*& Log() {
        static std::deque<Window>* log = nullptr;
        return log;
    }
    static std::unique_ptr<ruviri::IProgressSink> Make(void*) {
        Log()->emplace_back();
        return std::make_unique<Sink>(Log()->back());
    }

    // A deque: a window's record stays where it is while later windows are added.
    std::deque<Window> m_windows;
};

}  // namespace path_test
