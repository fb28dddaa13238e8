/*
 * Gives each document command test a prepared document, card and view, and the means to stand in
 * for the operator. A case adds entities, marks a selection, sends a command with Run, and
 * compares Selection or Snapshot before and after; PromptScript supplies the input for commands
 * that ask. The constructor points the global g_pMotionCard at the fixture's own card and loads
 * the language table, and the destructor clears both, so two of these fixtures must not be alive
 * at once.
 */
#pragma once
// The fixture of the document command tests: a document with a view link and a motion card, small
// jobs built from point lists, the selection set by hand, commands run by number, and a text
// snapshot of the job so a case can say "nothing changed" or compare before and after an undo.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/document/BasicViewLink.h"
#include "app/document/DocCommands.h"
#include "app/document/RuviRIDoc.h"
#include "app/operator/Prompt.h"
#include "base/LangTable.h"
#include "machine/card/NewMotionCard.h"
#include "tests/app/AppTestSupport.h"

namespace app_test {

// Answers the prompts from a script, in order; a missing answer cancels. Records what was asked.
class PromptScript {
public:
    // The installed handler captures this, so the script must stay at its address until the
    // destructor puts the previous handler back; a copy would restore it twice. Nested scripts
    // have to end in reverse order.
    explicit PromptScript(std::vector<PromptAnswer> answers) : m_answers(std::move(answers)) {
        m_previous = SetPromptHandler([this](const CString& prompt, bool masked) {
            // The question is recorded before the answers are checked, so unanswered prompts count
            // too: with one answer and two prompts, the first gets it, the second is cancelled,
            // and Count() is 2.
            m_asked.push_back({prompt.GetString(), PromptInitialText().GetString(), masked});
            if (m_next >= m_answers.size()) {
                return PromptAnswer{};
            }
            return m_answers[m_next++];
        });
    }
    ~PromptScript() { SetPromptHandler(m_previous); }
    PromptScript(const PromptScript&) = delete;
    PromptScript& operator=(const PromptScript&) = delete;

    struct Asked {
        std::string prompt;
        std::string initial;
        bool masked;
    };
    const std::vector<Asked>& Asked_() const { return m_asked; }
    std::size_t Count() const { return m_asked.size(); }

private:
    PromptHandler m_previous;
    std::vector<PromptAnswer> m_answers;
    std::size_t m_next = 0;
    std::vector<Asked> m_asked;
};

// The true marks the prompt as confirmed, so even an empty text differs from the cancelling
// PromptAnswer{}.
inline PromptAnswer Typed(const char* text) {
    return PromptAnswer{true, CString(text)};
}

class DocCommandTest : public ::testing::Test {
public:
    DocCommandTest() : m_view([] { return CSize(1000, 1000); }) {
        m_card.m_Para.m_dTableSizeX = 2000.0;
        m_card.m_Para.m_dTableSizeY = 1500.0;
        m_card.m_Para.m_dMaterialThickness = 2.0;
        for (bool& active : m_card.m_Para.m_bActive) {
            active = true;
        }
        g_pMotionCard = &m_card;
        m_doc.SetCard(&m_card);
        // Real texts, so a case can tell one message number from another.
        {
            MessageBoxRecorder quiet;
            ruviri::LoadLanguageTexts(1);
        }
        m_doc.AddView(&m_view);
        // Globals outlive a case, so values left by an earlier one are reset here.
        g_nEditKind = 0;
        g_bShowPreview = 0;
        g_bKeepSelCopy = 0;
    }
    ~DocCommandTest() override {
        // The contents go while the card, the view and the texts are still in place. The view must
        // be detached here because it is destroyed ahead of m_doc.
        m_doc.DeleteContents();
        m_doc.RemoveView(&m_view);
        g_pMotionCard = nullptr;
        g_LangTable.Clear();
    }

    // Enters the curve into the curve list and the one page.
    CCompoundCurve* Add(CCompoundCurve* curve, int cutter = -1, const char* name = "") {
        curve->m_iIndex = static_cast<int>(m_doc.m_arrCurves.GetSize());
        curve->m_pDoc = &m_doc;
        curve->m_nLayer = cutter;
        curve->m_strLayer = name;
        m_doc.m_arrCurves.Add(curve);
        // The first curve creates the page and makes it current; later ones join the current page.
        if (m_doc.m_arrPages.empty()) {
            m_doc.m_arrPages.push_back(new CCurveGroup);
            m_doc.m_pCurPage = m_doc.m_arrPages.front();
        }
        m_doc.m_pCurPage->m_curves.Add(curve);
        return curve;
    }
    CLine* AddLine(double x1, double y1, double x2, double y2, int cutter = -1) {
        auto* line = new CLine(x1, y1, x2, y2);
        line->m_iIndex = static_cast<int>(m_doc.m_arrLines.Add(line));
        line->m_nLayer = cutter;
        line->BuildPointArray();
        return line;
    }
    // The kind and index are recorded even when no entity matches, and a repeated pick is entered
    // twice. A curve carries two selection flags, and both are set.
    void Select(int kind, int index) {
        if (CEntity* entity = m_doc.GetEntityByKind(kind, index)) {
            entity->m_bSelected = 1;
            if (auto* curve = dynamic_cast<CCompoundCurve*>(entity)) {
                curve->m_bCurveSelected = 1;
            }
        }
        m_doc.m_arrSelKind.Add(kind);
        m_doc.m_arrSelIndex.Add(index);
    }
    void SelectCurve(int index) { Select(ENTITY_COMPOUND_CURVE, index); }
    // Deleted curves are selected too, since m_bUsed is not looked at.
    void SelectAllCurves() {
        for (INT_PTR i = 0; i < m_doc.m_arrCurves.GetSize(); ++i) {
            SelectCurve(static_cast<int>(i));
        }
    }
    void Run(UINT id) { ASSERT_TRUE(m_doc.OnCmdMsg(id)) << "command " << id << " is not bound"; }

    std::vector<std::pair<int, int>> Selection() const {
        std::vector<std::pair<int, int>> result;
        for (INT_PTR i = 0; i < m_doc.m_arrSelKind.GetSize(); ++i) {
            result.emplace_back(m_doc.m_arrSelKind[i], m_doc.m_arrSelIndex[i]);
        }
        return result;
    }

    // Everything the commands of these suites may change, one line per entity.
    std::string Snapshot() const {
        // The m_dSpeed fields print as depth and m_dCutterValue as speed. Vertices enter as a
        // count, so moving one leaves the text unchanged. Selection lines follow the order of
        // picking: choosing 0 then 1 differs from 1 then 0.
        std::string text;
        char buffer[512];
        for (INT_PTR i = 0; i < m_doc.m_arrCurves.GetSize(); ++i) {
            const CCompoundCurve* c = m_doc.m_arrCurves[i];
            std::snprintf(buffer, sizeof buffer,
                          "curve %d: n%d layer%d used%d sel%d/%d outer%d incl%d crease%d depth%.3f/%.3f/%.3f "
                          "speed%.3f aux%d li%d name'%s' group%d\n",
                          c->m_iIndex, static_cast<int>(c->m_aVertices.GetSize()), c->m_nLayer, c->m_bUsed,
                          c->m_bSelected, c->m_bCurveSelected, c->m_bOuter, c->m_bInclined, c->m_nCreaseMode,
                          c->m_dSpeed1, c->m_dSpeed2, c->m_dSpeed3, c->m_dCutterValue, c->m_iAuxA,
                          c->m_iLayer, c->m_strLayer.GetString(), static_cast<int>(c->m_aiBoxLock.GetSize()));
            text += buffer;
        }
        for (INT_PTR i = 0; i < m_doc.m_arrLines.GetSize(); ++i) {
            const CLine* l = m_doc.m_arrLines[i];
            std::snprintf(buffer, sizeof buffer, "line %d: layer%d used%d sel%d\n", l->m_iIndex, l->m_nLayer,
                          l->m_bUsed, l->m_bSelected);
            text += buffer;
        }
        for (auto [kind, index] : Selection()) {
            text += "selected " + std::to_string(kind) + ":" + std::to_string(index) + "\n";
        }
        return text;
    }

    // Declared before m_doc, so it is destroyed after the document that was given its address
    // through SetCard.
    CNewMotionCard m_card;
    CRuviRIDoc m_doc;
    CBasicViewLink m_view;
    MessageBoxRecorder m_boxes;
};

}  // namespace app_test
