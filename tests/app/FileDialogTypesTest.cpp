// The file dialogs of the job name their file types in the operator's language.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/document/RuviRIDoc.h"
#include "base/LangTable.h"
#include "machine/card/NewMotionCard.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/PathTestSupport.h"

namespace {

using app_test::MessageBoxRecorder;
using path_test::ScriptedChooser;

struct DialogCase {
    const char* name;
    std::function<void(CRuviRIDoc&)> open;
    std::vector<const char*> types;  // in the filter's order
};

TEST(FileDialogTypes, EveryDialogOfTheJobNamesItsTypesWithLanguageTexts) {
    CNewMotionCard card;
    g_pMotionCard = &card;
    const DialogCase cases[] = {
        {"open", [](CRuviRIDoc& doc) { doc.OnFileOpen(); }, {"All supported files"}},
        {"save", [](CRuviRIDoc& doc) { doc.OnFileSave(); }, {"DXF files", "KRV files", "PLT files"}},
        {"plotter", [](CRuviRIDoc& doc) { doc.OnOpenPlotFile(); }, {"PLT files", "HPG files", "All files"}},
        {"cutting curves", [](CRuviRIDoc& doc) { doc.OnOpenCuttingCurveFile(); }, {"KRV files"}},
    };
    {
        MessageBoxRecorder quiet;
        ruviri::LoadLanguageTexts(1);
    }
    for (const DialogCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedChooser chooser;
        chooser.Cancel();
        CRuviRIDoc doc;
        c.open(doc);
        ASSERT_EQ(chooser.Requests().size(), 1u);
        const std::string filter = chooser.Requests()[0].filter.GetString();
        size_t at = 0;
        for (const char* type : c.types) {
            const size_t found = filter.find(type, at);
            EXPECT_NE(found, std::string::npos) << type << " in " << filter;
            at = found == std::string::npos ? at : found;
        }
        for (const unsigned char byte : filter)
            EXPECT_LT(byte, 0x80u) << "an English filter is ASCII: " << filter;
    }
    // The second language's names come from its texts.
    std::vector<CString> texts;
    for (int i = 0; i < g_LangTable.GetCount(); ++i)
        texts.push_back(g_LangTable.GetLangText(i));
    texts[2855] = "dxf文件";
    g_LangTable.SetTexts(texts);
    ScriptedChooser chooser;
    chooser.Cancel();
    CRuviRIDoc doc;
    doc.OnFileSave();
    ASSERT_EQ(chooser.Requests().size(), 1u);
    EXPECT_EQ(std::string(chooser.Requests()[0].filter.GetString()).rfind("dxf文件 (*.dxf)", 0), 0u);
    g_LangTable.Clear();
    g_pMotionCard = nullptr;
}

}  // namespace
