// Plotter and task file import: groups by pen, the chooser, units, the task-file table rule and
// guard, the backups, and bad files through the whole import.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>

#include "app/document/RuviRIDoc.h"
#include "io/PolyLineCore/BinaryPolyLineList.h"
#include "io/PolyLineCore/PolyLineX.h"
#include "io/import/ImportGroupChooser.h"
#include "machine/card/NewMotionCard.h"
#include "tests/app/AppTestSupport.h"
#include "tests/io/BadInputHarness.h"
#include "tests/support/ProgramCardScope.h"

using app_test::MakeRectangle;
using app_test::MessageBoxRecorder;

namespace {

// Runs small HPGL texts through the document's plotter and task-file imports and checks the
// curves, pen groups, messages and backups that result. A test writes its bytes into a temporary
// folder, may install a chooser that records or edits the offered groups, calls LoadPlotterFile or
// ImportTaskFile, and then reads m_arrCurves. A seeded rectangle stands for existing work, so a
// refused import can be shown to leave it alone. The chooser, the card pointer and RUVIRI_HOME are
// process-wide, so the fixture sets them around its own members and resets them when it ends.
class PlotterImport : public ::testing::Test {
protected:
    PlotterImport() {
        m_card.m_Para.m_bDonotChangeOriginalPos = 1;
        m_card.m_Para.m_dTableSizeX = 1000.0;
        m_card.m_Para.m_dTableSizeY = 1000.0;
        g_pMotionCard = &m_card;
        m_doc.SetCard(&m_card);
        // The old value is copied before setenv, because the pointer from getenv may no longer be
        // valid once the environment changes.
        m_oldHome = std::getenv("RUVIRI_HOME") != nullptr ? std::getenv("RUVIRI_HOME") : "";
        setenv("RUVIRI_HOME", m_dir.path().toStdString().c_str(), 1);
    }
    ~PlotterImport() override {
        // The chooser from Choose captures this fixture, so it must be gone before the fixture is.
        SetImportGroupChooser({});
        g_pMotionCard = nullptr;
        if (m_oldHome.empty()) {
            unsetenv("RUVIRI_HOME");
        } else {
            setenv("RUVIRI_HOME", m_oldHome.c_str(), 1);
        }
    }

    // Returns the full path. The temporary stream closes at the end of its statement, so the bytes
    // are on disk before an import opens the file, and binary mode keeps them unchanged.
    CString Write(const char* name, const std::string& bytes) const {
        const std::string path = m_dir.filePath(name).toStdString();
        std::ofstream(path, std::ios::binary) << bytes;
        return CString(path.c_str());
    }

    // The job's known content: one rectangle.
    CCompoundCurve* Seed() {
        CCompoundCurve* rect = MakeRectangle(500, 500, 510, 510);
        rect->m_iIndex = m_doc.AppendCurve(rect);
        m_doc.RebuildPages();
        return rect;
    }

    // Records the groups the chooser is offered and answers with `confirm`.
    void Choose(bool confirm) {
        SetImportGroupChooser(
            [this, confirm](std::vector<ImportGroup>& groups, ImportOptions&, MachineParameters* para) {
                // A copy, taken before the answer, so the groups can be checked after the import
                // has ended and also after a cancel.
                m_offered = groups;
                m_offeredPara = para;
                return confirm;
            });
    }

    QTemporaryDir m_dir;
    std::string m_oldHome;
    // Declared before m_doc, which holds a pointer to it: members are destroyed in reverse order,
    // so the card outlives the document.
    CNewMotionCard m_card;
    CRuviRIDoc m_doc;
    std::vector<ImportGroup> m_offered;
    MachineParameters* m_offeredPara = nullptr;
    MessageBoxRecorder m_boxes;
};

// Three strokes in the pen order 1, 2, 1. Pen 1 is used first and last, which tells grouping by
// last use from grouping by first use: pen 2 comes first with one stroke, then pen 1 with two.
const char* const kThreePens =
    "IN;SP1;PU0,0;PD400,0;PU;SP2;PU0,4000;PD400,4000;PU;SP1;PU0,8000;PD400,8000,400,8400;PU;";

TEST_F(PlotterImport, PensGroupWithTheLastUsedLast) {
    // The program-wide card is another one with the same parameters: the chooser must be handed
    // the document's own.
    ruviri::test::OtherProgramCard programCard;
    programCard.Card().m_Para = m_card.m_Para;
    Choose(true);
    ASSERT_TRUE(m_doc.LoadPlotterFile(Write("pens.plt", kThreePens), false));
    ASSERT_EQ(m_offered.size(), 2u);
    EXPECT_EQ(m_offered[0].m_nPen, 2);
    EXPECT_EQ(m_offered[0].m_polylines.size(), 1u);
    EXPECT_EQ(m_offered[1].m_nPen, 1);
    EXPECT_EQ(m_offered[1].m_polylines.size(), 2u);
    EXPECT_EQ(m_offeredPara, &m_card.m_Para) << "the chooser works on the document's card";
    EXPECT_EQ(m_doc.m_arrCurves.GetSize(), 3);
    EXPECT_TRUE(m_boxes.Texts().empty());
}

TEST_F(PlotterImport, TheChooserPicksGroupsAndHeads) {
    SetImportGroupChooser([](std::vector<ImportGroup>& groups, ImportOptions&, MachineParameters*) {
        // Group 0 is pen 2 with its single stroke and group 1 is pen 1 with two, so two curves
        // remain and they take head 3 as their layer.
        groups[0].m_bImport = false;
        groups[1].m_nHead = 3;
        return true;
    });
    ASSERT_TRUE(m_doc.LoadPlotterFile(Write("pens.plt", kThreePens), false));
    ASSERT_EQ(m_doc.m_arrCurves.GetSize(), 2);
    EXPECT_EQ(m_doc.m_arrCurves[0]->m_nLayer, 3);
}

TEST_F(PlotterImport, MarksOnlyOfferTheMarkGroup) {
    Choose(true);
    ASSERT_TRUE(
        m_doc.LoadPlotterFile(Write("marks.plt", "IN;SP1;PU1000,1000;CI40;PU3000,1000;CI40;"), false));
    // SP1 is selected but draws nothing except circles, so no group for pen 1 is offered beside
    // the marks.
    ASSERT_EQ(m_offered.size(), 1u);
    EXPECT_STREQ(m_offered[0].m_strName.GetString(), "Mark");
    EXPECT_EQ(m_offered[0].m_nKind, 3);
    EXPECT_EQ(m_offered[0].m_nPen, 100);
    EXPECT_EQ(m_offered[0].m_polylines.size(), 2u);
}

// The file's marks become the job's mark curves, which the top camera looks for; the cut lines
// do not, in either order mode.
TEST_F(PlotterImport, MarkPolylinesBecomeMarkCurves) {
    for (const bool keepOrder : {false, true}) {
        SCOPED_TRACE(keepOrder);
        Choose(true);
        // Without this the second round would also count the curves of the first.
        m_doc.DeleteContents();
        ASSERT_TRUE(m_doc.LoadPlotterFile(
            Write("job.plt", "IN;SP1;PU1000,1000;CI40;PU0,0;PD4000,0,4000,4000;PU3000,1000;CI40;"),
            keepOrder));
        int marks = 0;
        int cuts = 0;
        for (INT_PTR i = 0; i < m_doc.m_arrCurves.GetSize(); ++i) {
            CCompoundCurve* curve = m_doc.m_arrCurves[i];
            const CBox3D box = curve->GetBoundingRect(false);
            const bool small = box.m_dMaxX - box.m_dMinX < 10;
            (curve->m_bMark != 0 ? marks : cuts) += 1;
            EXPECT_EQ(curve->m_bMark != 0, small) << i;
        }
        EXPECT_EQ(marks, 2);
        EXPECT_EQ(cuts, 1);
    }
}

TEST_F(PlotterImport, InchUnits) {
    m_doc.m_nUnitMode = 1;
    ASSERT_TRUE(m_doc.LoadPlotterFile(Write("inch.plt", "IN;SP1;PU0,0;PD40,0;PU;"), true));
    ASSERT_EQ(m_doc.m_arrCurves.GetSize(), 1);
    // In this unit mode 40 units come out as one inch. The tolerance is tighter than the tail of
    // the expected value, so a plain 25.4 would fail here.
    EXPECT_NEAR(m_doc.m_arrCurves[0]->GetBoundingRect(true).m_dMaxX, 25.400000000102, 1e-12);
}

TEST_F(PlotterImport, CancelUnreadableAndRefusedLeaveTheJob) {
    CCompoundCurve* rect = Seed();
    Choose(false);
    EXPECT_FALSE(m_doc.LoadPlotterFile(Write("pens.plt", kThreePens), false));
    EXPECT_FALSE(m_doc.LoadPlotterFile(CString(m_dir.filePath("missing.plt").toStdString().c_str()), false));
    EXPECT_FALSE(m_doc.LoadPlotterFile(Write("text.plt", "this is no plotter file at all"), false));
    // Valid commands, but the pen stays up throughout, so there is no line to import.
    EXPECT_FALSE(m_doc.LoadPlotterFile(Write("empty.plt", "IN;SP1;PU0,0;PU100,100;"), false));
    ASSERT_EQ(m_doc.m_arrCurves.GetSize(), 1);
    EXPECT_EQ(m_doc.m_arrCurves[0], rect);
    EXPECT_NEAR(rect->GetBoundingRect(true).m_dMinX, 500.0, 1e-9);
    // The cancel says nothing; the other three say why.
    EXPECT_EQ(m_boxes.Texts().size(), 3u);
}

TEST_F(PlotterImport, TaskFileCurveOffTheTableIsKeptDeleted) {
    m_card.m_Para.m_iCurrentTool[0] = 0;
    int guard = 0;
    Seed();
    // Task coordinates are finer than plotter ones: -5000 arrives as -5.0 mm, left of the table's
    // edge at 0. The guard goes in as 0, which clears the seeded job, and comes back as 1.
    ASSERT_TRUE(m_doc.ImportTaskFile(Write("a.tsk", "IN;SP1;PU-5000,0;PD5000,0,5000,5000;PU;"), -100, guard));
    EXPECT_EQ(guard, 1);
    // The guard cleared the job first.
    ASSERT_EQ(m_doc.m_arrCurves.GetSize(), 1);
    CCompoundCurve* curve = m_doc.m_arrCurves[0];
    EXPECT_EQ(curve->m_bUsed, 1);
    EXPECT_EQ(curve->m_nLayer, -1);
    EXPECT_NEAR(curve->GetBoundingRect(true).m_dMinX, -5.0, 1e-9);
}

TEST_F(PlotterImport, TaskFileGuardClearsOnlyAReadableFile) {
    m_card.m_Para.m_iCurrentTool[0] = 0;
    CCompoundCurve* rect = Seed();
    int guard = 0;
    EXPECT_FALSE(
        m_doc.ImportTaskFile(CString(m_dir.filePath("missing.tsk").toStdString().c_str()), -100, guard));
    ASSERT_EQ(m_doc.m_arrCurves.GetSize(), 1);
    EXPECT_EQ(m_doc.m_arrCurves[0], rect);
    // With -1000 the guard does not clear the job, so the new line joins the rectangle and the
    // count is 2.
    guard = -1000;
    ASSERT_TRUE(m_doc.ImportTaskFile(Write("b.tsk", "IN;SP1;PU1000,1000;PD2000,1000;PU;"), -100, guard));
    EXPECT_EQ(m_doc.m_arrCurves.GetSize(), 2);
    EXPECT_EQ(m_doc.m_arrCurves[1]->m_nLayer, 0);
}

TEST_F(PlotterImport, TaskFileWithoutAHeadAddsNothing) {
    for (int& tool : m_card.m_Para.m_iCurrentTool) {
        tool = -1;
    }
    CCompoundCurve* rect = Seed();
    // A guard of 0 clears the job when an import succeeds, yet the rectangle must survive here
    // because no head has a tool.
    int guard = 0;
    EXPECT_FALSE(m_doc.ImportTaskFile(Write("c.tsk", "IN;SP1;PU1000,1000;PD2000,1000;PU;"), 0, guard));
    ASSERT_EQ(m_doc.m_arrCurves.GetSize(), 1);
    EXPECT_EQ(m_doc.m_arrCurves[0], rect);
    EXPECT_EQ(m_boxes.Texts().size(), 1u);
}

TEST_F(PlotterImport, TheFiveHundredAndFirstBackupDropsTheOldest) {
    m_card.m_Para.m_iCurrentTool[1] = 0;
    const QString folder = m_dir.filePath("Pelorin Files");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Created newest first, so that only the names tell the age.
    for (int i = 499; i >= 0; --i) {
        // The number is padded to ten digits, giving names from 20000000000000 to 20000000000499
        // whose alphabetical order is their age order.
        QFile file(folder + QString("/2000%1.tsk").arg(i, 10, 10, QChar('0')));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    int guard = -1000;
    ASSERT_TRUE(m_doc.ImportTaskFile(Write("d.tsk", "IN;SP1;PU1000,1000;PD2000,1000;PU;"), 1, guard));
    const QStringList entries = QDir(folder).entryList(QDir::Files, QDir::Name);
    // 500 old files and the new backup make 501, and dropping the lowest name brings the folder
    // back to 500.
    EXPECT_EQ(entries.size(), 500);
    EXPECT_FALSE(entries.contains("20000000000000.tsk"));
    EXPECT_TRUE(entries.contains("20000000000001.tsk"));
    // None of the prepared names, which all start with 2000, can match, so a match has to be the
    // backup just written.
    EXPECT_FALSE(entries.filter(QRegularExpression("^20[2-9]")).isEmpty());
    EXPECT_EQ(m_doc.m_arrCurves[0]->m_nLayer, 1);
}

// The polylines of two points or more that the tolerant reader gives for the bytes.
int ReaderPolylines(const std::string& bytes) {
    CBinaryPolyLineList list;
    // The length is passed explicitly so that zero bytes inside damaged input do not cut the text
    // short.
    if (list.ParseHPGLText(CString(bytes.data(), static_cast<int>(bytes.size()))) == 0) {
        return 0;
    }
    int count = 0;
    for (OL_Object* node = list.GetHead(); node != nullptr; node = list.GetNext(node)) {
        // The cast gives null for other kinds of object in the list, and those count as 0.
        const auto* polyline = dynamic_cast<const CPolyLineX*>(node);
        count += polyline != nullptr && polyline->GetPointCount() >= 2 ? 1 : 0;
    }
    return count;
}

// Holds plain values taken right after an import, so the checks don't depend on the document,
// which the next input refills.
struct ImportAnswer {
    bool imported = false;
    INT_PTR curves = 0;
    bool seedFirst = false;
};

TEST_F(PlotterImport, BadFilesThroughTheWholeImport) {
    // Head 0 needs a tool, or task files would be refused for want of a head whatever their bytes
    // were.
    m_card.m_Para.m_iCurrentTool[0] = 0;
    const std::string sample = std::string(kThreePens) + "PU100,100;CI40;PD500,500,900,100;PU;";
    for (const bool task : {false, true}) {
        SCOPED_TRACE(task ? "task file" : "plotter file");
        auto read = [&](const std::string& bytes) {
            m_doc.DeleteContents();
            CCompoundCurve* rect = Seed();
            const CString path = Write(task ? "bad.tsk" : "bad.plt", bytes);
            // Keeps the seeded rectangle in place for task files too, so both kinds of import can
            // share the same checks.
            int guard = -1000;
            ImportAnswer answer;
            answer.imported =
                task ? m_doc.ImportTaskFile(path, -100, guard) : m_doc.LoadPlotterFile(path, false);
            answer.curves = m_doc.m_arrCurves.GetSize();
            // The count is tested first so that an empty job is not indexed.
            answer.seedFirst = answer.curves > 0 && m_doc.m_arrCurves[0] == rect;
            return answer;
        };
        auto expect = [&](const std::string& bytes, const ImportAnswer& answer) {
            EXPECT_TRUE(answer.seedFirst);
            // The reader's own count is the upper limit. If it finds no polylines, a successful
            // import would need more than 1 and at most 1 curves, so such input has to be refused.
            const int given = ReaderPolylines(bytes);
            if (!answer.imported) {
                EXPECT_EQ(answer.curves, 1);
            } else {
                // All of the import or nothing; repeated polylines may fall to the duplicate rule.
                EXPECT_GT(answer.curves, 1);
                EXPECT_LE(answer.curves, 1 + given);
            }
        };
        auto cases = ruviri::test::StandardBadInputs<ImportAnswer>(sample, "PD1,1,2,2,", expect);
        // A coordinate of 200,000 digits, far beyond the range of a double.
        cases.push_back({"huge count", "IN;SP1;PU0,0;PD" + std::string(200000, '9') + ",1;PU;", {}});
        ruviri::test::RunBadInputs<ImportAnswer>(cases, read);
    }
}

}  // namespace
