// Path files: the group entries, saving and loading with the job's curves through the file
// chooser, the join of the loaded groups, and the refusals that leave the job as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/card/PathFiles.h"
#include "base/LangTable.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/PathTestSupport.h"
#include "tests/machine/MachineTestSupport.h"
#include "tests/support/TestSupport.h"

using namespace app_test;
using namespace path_test;

namespace {

// Reads in binary mode, so the tests compare line ends and bytes exactly as they lie on disk. A
// file that cannot be opened gives an empty string, not an error.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces whatever the file held and writes by the string's length, so zero bytes inside a case
// reach the disk. The stream closes on return, which puts the bytes in the file before a loader
// opens it.
void WriteAll(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// A group with a value other than the default in every field.
PathGroup FullGroup(int seed) {
    PathGroup g;
    // Seeds 0, 1 and 2 give types 1, 2 and 3; seed 3 is back at 1.
    g.m_tool.m_iType = 1 + seed % 3;
    g.m_tool.m_strName.Format("Flat end %d", seed);
    g.m_tool.m_dPara1 = 6.0 + seed;
    g.m_tool.m_dPara2 = 40.5 + seed;
    g.m_tool.m_dPara3 = 1.25;
    g.m_tool.m_dPara4 = -2.5;
    g.m_tool.m_dPara5 = 3.75;
    g.m_iPathType = 1 + seed % 2;  // 2: a type that generates nothing, still kept
    g.m_dTotalDepth = 5.5 + seed;
    g.m_dStepDepth = 1.5;
    g.m_dLastDepth = 0.25;
    g.m_iCurrentContourProcess = 2;
    g.m_bReverseDir = 1;
    g.m_dInfillInclination = 45.0 + seed;
    g.m_iContourLaps = 3 + seed;
    g.m_iContourType = 2;
    g.m_iScanType = 1;
    g.m_iOverlapRate = 30 + seed;
    g.m_bLimitTimes = 1;
    g.m_dLastDepthDis = 0.35;
    g.m_dToolSpeed = 12.5;
    g.m_dCompensation = 0.125;
    return g;
}

// Leaves out the input curves, the ID text and the results, because those differ between a saved
// group and a freshly read one. The doubles are compared almost bit for bit, so a test value must
// survive being written as text: 0.35 comes back from "0.350000" as the same double.
void ExpectSameFields(const PathGroup& a, const PathGroup& b) {
    EXPECT_EQ(a.m_tool.m_iType, b.m_tool.m_iType);
    EXPECT_EQ(a.m_tool.m_strName, b.m_tool.m_strName);
    EXPECT_DOUBLE_EQ(a.m_tool.m_dPara1, b.m_tool.m_dPara1);
    EXPECT_DOUBLE_EQ(a.m_tool.m_dPara2, b.m_tool.m_dPara2);
    EXPECT_DOUBLE_EQ(a.m_tool.m_dPara3, b.m_tool.m_dPara3);
    EXPECT_DOUBLE_EQ(a.m_tool.m_dPara4, b.m_tool.m_dPara4);
    EXPECT_DOUBLE_EQ(a.m_tool.m_dPara5, b.m_tool.m_dPara5);
    EXPECT_EQ(a.m_iPathType, b.m_iPathType);
    EXPECT_DOUBLE_EQ(a.m_dTotalDepth, b.m_dTotalDepth);
    EXPECT_DOUBLE_EQ(a.m_dStepDepth, b.m_dStepDepth);
    EXPECT_DOUBLE_EQ(a.m_dLastDepth, b.m_dLastDepth);
    EXPECT_EQ(a.m_iCurrentContourProcess, b.m_iCurrentContourProcess);
    EXPECT_EQ(a.m_bReverseDir, b.m_bReverseDir);
    EXPECT_DOUBLE_EQ(a.m_dInfillInclination, b.m_dInfillInclination);
    EXPECT_EQ(a.m_iContourLaps, b.m_iContourLaps);
    EXPECT_EQ(a.m_iContourType, b.m_iContourType);
    EXPECT_EQ(a.m_iScanType, b.m_iScanType);
    EXPECT_EQ(a.m_iOverlapRate, b.m_iOverlapRate);
    EXPECT_EQ(a.m_bLimitTimes, b.m_bLimitTimes);
    EXPECT_DOUBLE_EQ(a.m_dLastDepthDis, b.m_dLastDepthDis);
    EXPECT_DOUBLE_EQ(a.m_dToolSpeed, b.m_dToolSpeed);
    EXPECT_DOUBLE_EQ(a.m_dCompensation, b.m_dCompensation);
}

// Gives a temporary such as the result of GroupOf a name, so that it can be handed to Add as an
// ordinary variable.
void AddTo(CPathGroupArray& groups, PathGroup group) {
    groups.Add(group);
}

// Most tests save from m_doc and load into m_loadedDoc, so nothing left in the first document can
// pass for loaded data. The file dialogs are answered in advance through m_chooser, and m_messages
// holds the boxes, whose absence several tests check.
class PathFiles : public ::testing::Test {
protected:
    PathFiles() {
        m_folder = ruviri::test::ProgramFolder() / "paths";
        std::filesystem::create_directories(m_folder);
        m_doc.SetCard(&m_machine.m_card);
        m_loadedDoc.SetCard(&m_machine.m_card);
        // The dialogs' file types are language texts.
        MessageBoxRecorder quiet;
        // Must be loaded before a test opens a dialog: the save test compares the chooser's filter
        // with the language text.
        ruviri::LoadLanguageTexts(1);
    }
    // This runs before the members are destroyed, so the groups go while the curves they point to
    // and the card still exist.
    ~PathFiles() override { ClearGroups(); }

    // Ten 20 x 10 rectangles side by side, each with its own name.
    void MakeJob() {
        // The first coordinate runs 30, 70, up to 390. With a width of 20 each step of 40 leaves a
        // gap of 20, so no two rectangles touch.
        for (int i = 0; i < 10; ++i) {
            m_doc.AddRectangleShape(30.0 + 40.0 * i, 100.0, 20.0, 10.0);
        }
        ASSERT_EQ(m_doc.m_arrCurves.GetSize(), 10);
        for (INT_PTR i = 0; i < m_doc.m_arrCurves.GetSize(); ++i) {
            // These names differ from the plain index numbers a path file uses as IDs, so a save
            // that left its own IDs in the live curves would be noticed.
            m_doc.m_arrCurves[i]->m_strLayer.Format("part-%d", static_cast<int>(i));
        }
    }

    // A group that can really be generated: the type and depths of FullGroup are replaced by type
    // 0 and one step of 2.0 down to a total of 2.0. The indices refer to m_doc, so MakeJob has to
    // run first, and their order is kept in the group.
    PathGroup GroupOf(std::initializer_list<int> curves, int seed) {
        PathGroup g = FullGroup(seed);
        g.m_iPathType = 0;
        g.m_iCurrentContourProcess = 1;
        g.m_dTotalDepth = 2.0;
        g.m_dStepDepth = 2.0;
        g.m_dLastDepth = 0.0;
        for (int index : curves) {
            g.m_vecInputCurves.push_back(m_doc.m_arrCurves[index]);
        }
        return g;
    }

    std::string PathOf(const char* name) const { return (m_folder / name).string(); }

    void ClearGroups() {
        m_doc.ClearPathGroups();
        m_loadedDoc.ClearPathGroups();
    }

    // The input curves of a document group as the indices of the document's curves.
    static std::vector<int> CurveIndices(const CRuviRIDoc& doc, const PathGroup& group) {
        // Curves are matched by pointer, not by name, and the result follows the group's order. A
        // curve that belongs to another document is left out, so a group joined to the wrong
        // document gives a shorter list and fails the comparison.
        std::vector<int> indices;
        for (const CCompoundCurve* curve : group.m_vecInputCurves) {
            for (INT_PTR i = 0; i < doc.m_arrCurves.GetSize(); ++i) {
                if (doc.m_arrCurves[i] == curve) {
                    indices.push_back(static_cast<int>(i));
                }
            }
        }
        return indices;
    }

    // Declared before the documents, so it is destroyed after them: both hold a pointer to its
    // card.
    PathMachine m_machine;
    ScriptedChooser m_chooser;
    MessageBoxRecorder m_messages;
    std::filesystem::path m_folder;
    CRuviRIDoc m_doc;
    CRuviRIDoc m_loadedDoc;
};

TEST_F(PathFiles, EntriesWriteAndReadBackEveryField) {
    const std::filesystem::path path = m_folder / "entries.txt";
    // Seeds 0 to 2 cover tool types 1 to 3 and path types 1 and 2.
    std::vector<PathGroup> written{FullGroup(0), FullGroup(1), FullGroup(2)};
    // A line break inside the name would split the entry's line in two. The writer turns it into a
    // space, which is why the expected name is changed before the reading below.
    written[1].m_tool.m_strName = "two\nlines";
    {
        // The inner scope ends the writing file, so its text is complete on disk before ReadAll
        // looks at it.
        CStdioFile file;
        ASSERT_TRUE(file.Open(path.string().c_str(), CFile::modeCreate | CFile::modeWrite));
        ruviri::WriteLibraryStart(file);
        for (const PathGroup& g : written) {
            EXPECT_EQ(WritePathGroup(g, file), 1);
        }
        ruviri::WriteLibraryEnd(file);
    }
    const std::string text = ReadAll(path);
    // Entries follow each other directly, with no blank line between them.
    EXPECT_NE(text.find("PATHINFOEND\nPATHINFOBEGIN\n"), std::string::npos);
    EXPECT_EQ(text.find("PATHINFOEND\n\n"), std::string::npos);
    // Numbers are followed by a space before the line end. This line comes from seed 1, whose tool
    // type is 1 + 1 % 3 = 2; the 6.000000 below is seed 0's 6.0 + 0.
    EXPECT_NE(text.find("m_iType:2 \n"), std::string::npos);
    EXPECT_NE(text.find("m_dPara1:6.000000 \n"), std::string::npos);
    // The ID line is written even for a group without curves, with nothing after the colon, and it
    // is the last line of an entry.
    EXPECT_NE(text.find("m_dLastDepthDis:0.350000 \nstrinputCurvesIDs:\nPATHINFOEND\n"), std::string::npos);
    EXPECT_NE(text.find("Name:two lines\n"), std::string::npos);

    CStdioFile file;
    ASSERT_TRUE(file.Open(path.string().c_str(), CFile::modeRead));
    written[1].m_tool.m_strName = "two lines";
    for (const PathGroup& expected : written) {
        // A new group for each entry starts from the defaults. As FullGroup differs from them
        // everywhere, a field that was not written or not read shows up as a difference.
        PathGroup read;
        ASSERT_EQ(ReadPathGroup(read, file), 1);
        ExpectSameFields(expected, read);
        EXPECT_EQ(read.strinputCurvesIDs, "");
        EXPECT_TRUE(read.m_vecInputCurves.empty());
    }
    // After the last entry the reader answers 0, which is how a caller's loop knows that it is
    // done.
    PathGroup after;
    EXPECT_EQ(ReadPathGroup(after, file), 0);
}

TEST_F(PathFiles, GroupReaderStopsAtTheFirstFileEnd) {
    const std::filesystem::path path = m_folder / "two-sections.lip";
    // The second entry is complete, but it stands behind FILEEND, so the reader must answer 0 for
    // it.
    WriteAll(
        path,
        "FILESTART\nPATHINFOBEGIN\nName:a\nm_iPathType:1 \nstrinputCurvesIDs:4,7,\nPATHINFOEND\nFILEEND\n"
        "PATHINFOBEGIN\nName:b\nPATHINFOEND\n");
    CStdioFile file;
    ASSERT_TRUE(file.Open(path.string().c_str(), CFile::modeRead));
    PathGroup first;
    first.m_dTotalDepth = 9.0;  // not named by the entry: kept
    ASSERT_EQ(ReadPathGroup(first, file), 1);
    EXPECT_EQ(first.m_tool.m_strName, "a");
    EXPECT_EQ(first.m_iPathType, 1);
    EXPECT_DOUBLE_EQ(first.m_dTotalDepth, 9.0);
    // The entry has no line for this field, so it still has the value a new PathGroup starts with.
    EXPECT_DOUBLE_EQ(first.m_tool.m_dPara1, 3.175);
    // The reader keeps the ID text as it stands, with its last comma. Splitting it and finding the
    // curves is left to the join.
    EXPECT_EQ(first.strinputCurvesIDs, "4,7,");
    PathGroup second;
    EXPECT_EQ(ReadPathGroup(second, file), 0);
}

TEST_F(PathFiles, AnEntryCutOffByTheEndOfTheFileIsDropped) {
    const std::filesystem::path path = m_folder / "cut.lip";
    // The entry has no PATHINFOEND, so its fields do not count, although each line present is well
    // formed.
    WriteAll(path, "FILESTART\nPATHINFOBEGIN\nName:a\nm_iPathType:1 \n");
    CStdioFile file;
    ASSERT_TRUE(file.Open(path.string().c_str(), CFile::modeRead));
    PathGroup group;
    EXPECT_EQ(ReadPathGroup(group, file), 0);
}

TEST_F(PathFiles, SavedGroupsLoadIntoAFreshDocumentAndJoinTheirCurves) {
    MakeJob();
    CPathGroupArray groups;
    PathGroup a = GroupOf({0, 1, 2}, 0);
    PathGroup b = GroupOf({5}, 1);
    PathGroup c = GroupOf({}, 2);
    groups.Add(a);
    groups.Add(b);
    groups.Add(c);
    // Chosen without an extension; the file checked below is job.lip.
    m_chooser.Answer(PathOf("job"));
    ASSERT_TRUE(SavePathFile(m_doc, groups));
    ASSERT_EQ(m_chooser.Requests().size(), 1u);
    EXPECT_EQ(m_chooser.Requests()[0].mode, FileChooserMode::Save);
    EXPECT_EQ(m_chooser.Requests()[0].filter, "Path Files (*.lip)|*.lip||");
    // A save may name a new file, so the chooser must not insist that it exists. The load further
    // down asks for exactly that.
    EXPECT_EQ(m_chooser.Requests()[0].options & OFN_FILEMUSTEXIST, 0u);
    EXPECT_TRUE(std::filesystem::exists(PathOf("job.lip")));
    const std::string text = ReadAll(PathOf("job.lip"));
    EXPECT_NE(text.find("strinputCurvesIDs:0,1,2,\n"), std::string::npos);
    EXPECT_NE(text.find("strinputCurvesIDs:5,\n"), std::string::npos);
    EXPECT_NE(text.find("strinputCurvesIDs:\n"), std::string::npos);
    // The group section comes first and the curve section follows right after FILEEND. The loader
    // depends on both being there.
    EXPECT_NE(text.find("FILEEND\nKRV_Cutting_Curves_File\nCOMPOUNDCURVE_START\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 4), "End\n");

    // The live job keeps its own ID texts.
    for (INT_PTR i = 0; i < m_doc.m_arrCurves.GetSize(); ++i) {
        // The file names the curves 0, 1, 2 and so on, while the document in memory still has
        // part-0, part-1 and the rest.
        CString expected;
        expected.Format("part-%d", static_cast<int>(i));
        EXPECT_EQ(m_doc.m_arrCurves[i]->m_strLayer, expected);
    }

    m_chooser.Answer(PathOf("job.lip"));
    CPathGroupArray loaded;
    ASSERT_EQ(LoadPathFile(m_loadedDoc, loaded), 1);
    EXPECT_EQ(m_chooser.Requests()[1].mode, FileChooserMode::Open);
    EXPECT_NE(m_chooser.Requests()[1].options & OFN_FILEMUSTEXIST, 0u);
    ASSERT_EQ(m_loadedDoc.m_arrCurves.GetSize(), 10);
    ASSERT_EQ(loaded.GetSize(), 3);
    for (int i = 0; i < 3; ++i) {
        ExpectSameFields(groups[i], loaded[i]);
        // Loading gives only the ID texts. The pointers to the curves appear when
        // AdoptLoadedPathGroups joins the groups with the document.
        EXPECT_TRUE(loaded[i].m_vecInputCurves.empty());
    }
    EXPECT_EQ(loaded[0].strinputCurvesIDs, "0,1,2,");
    EXPECT_EQ(loaded[2].strinputCurvesIDs, "");

    AdoptLoadedPathGroups(m_loadedDoc, loaded);
    ASSERT_EQ(m_loadedDoc.m_dequePathGroups.size(), 3u);
    EXPECT_EQ(CurveIndices(m_loadedDoc, m_loadedDoc.m_dequePathGroups[0]), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(CurveIndices(m_loadedDoc, m_loadedDoc.m_dequePathGroups[1]), (std::vector<int>{5}));
    EXPECT_TRUE(m_loadedDoc.m_dequePathGroups[2].m_vecInputCurves.empty());
    // The joined groups were generated again: on the line of the rectangles, 2 mm deep.
    EXPECT_EQ(m_loadedDoc.m_dequePathGroups[0].m_bGenerated, 1);
    EXPECT_FALSE(m_loadedDoc.m_dequePathGroups[0].m_vecResults.empty());
    // A group without curves is still adopted, but it has nothing to generate results from.
    EXPECT_TRUE(m_loadedDoc.m_dequePathGroups[2].m_vecResults.empty());
    EXPECT_TRUE(m_messages.Texts().empty());
}

TEST_F(PathFiles, JoinSkipsEmptyPiecesAndIdsWithoutACurve) {
    MakeJob();
    for (INT_PTR i = 0; i < m_doc.m_arrCurves.GetSize(); ++i) {
        // The join compares each ID with m_strLayer, so the curves get their index as name here,
        // in place of part-0 and so on.
        m_doc.m_arrCurves[i]->m_strLayer.Format("%d", static_cast<int>(i));
    }
    struct Case {
        const char* ids;
        std::vector<int> joined;
    };
    // In "3,,99,5" the empty piece is skipped and 99 matches no curve, which leaves 3 and 5. In
    // "7, 8," the second piece is " 8" with its space, which is not equal to "8".
    const Case cases[] = {
        {"3,4,5,", {3, 4, 5}}, {"3,,99,5", {3, 5}}, {",", {}}, {"", {}},
        {"7, 8,", {7}},  // pieces are compared as they are
    };
    for (const Case& c : cases) {
        PathGroup group;
        group.strinputCurvesIDs = c.ids;
        JoinPathGroupCurves(m_doc, group);
        EXPECT_EQ(CurveIndices(m_doc, group), c.joined) << c.ids;
    }
}

TEST_F(PathFiles, ChangesOfTheGroupsSurviveASecondRoundTrip) {
    MakeJob();
    CPathGroupArray groups;
    AddTo(groups, GroupOf({0}, 0));
    AddTo(groups, GroupOf({1, 2}, 1));
    AddTo(groups, GroupOf({3}, 2));
    m_chooser.Answer(PathOf("edit.lip"));
    ASSERT_TRUE(SavePathFile(m_doc, groups));

    m_chooser.Answer(PathOf("edit.lip"));
    CPathGroupArray loaded;
    ASSERT_EQ(LoadPathFile(m_loadedDoc, loaded), 1);
    AdoptLoadedPathGroups(m_loadedDoc, loaded);
    ASSERT_EQ(m_loadedDoc.m_dequePathGroups.size(), 3u);

    // Add one, change one, delete one, as the path list does under the lock.
    CPathGroupArray edited;
    {
        // The deque is changed and copied out under the lock, and the lock is released at the end
        // of this block, before the save.
        CSemaphoreLock lock(&g_csPathGroups);
        std::deque<PathGroup>& live = m_loadedDoc.m_dequePathGroups;
        // Index 1 is the group of curves 1 and 2. Once the front group is removed it moves to
        // index 0, where the third document is expected to show the depth 3.5.
        live[1].m_dTotalDepth = 3.5;
        live[1].m_tool.m_strName = "changed";
        live.front().ClearResults();
        live.pop_front();
        PathGroup added = GroupOf({9, 8}, 3);
        // GroupOf took its curves from m_doc. The group now belongs to m_loadedDoc, so it must
        // point to that document's curves 9 and 8.
        added.m_vecInputCurves = {m_loadedDoc.m_arrCurves[9], m_loadedDoc.m_arrCurves[8]};
        live.push_back(added);
        for (const PathGroup& g : live) {
            edited.Add(const_cast<PathGroup&>(g));
        }
    }
    m_chooser.Answer(PathOf("edit.lip"));
    ASSERT_TRUE(SavePathFile(m_loadedDoc, edited));

    CRuviRIDoc third;
    third.SetCard(&m_machine.m_card);
    m_chooser.Answer(PathOf("edit.lip"));
    CPathGroupArray reloaded;
    ASSERT_EQ(LoadPathFile(third, reloaded), 1);
    AdoptLoadedPathGroups(third, reloaded);
    ASSERT_EQ(third.m_dequePathGroups.size(), 3u);
    EXPECT_EQ(CurveIndices(third, third.m_dequePathGroups[0]), (std::vector<int>{1, 2}));
    EXPECT_EQ(CurveIndices(third, third.m_dequePathGroups[1]), (std::vector<int>{3}));
    EXPECT_DOUBLE_EQ(third.m_dequePathGroups[0].m_dTotalDepth, 3.5);
    EXPECT_EQ(third.m_dequePathGroups[0].m_tool.m_strName, "changed");
    EXPECT_DOUBLE_EQ(third.m_dequePathGroups[1].m_dTotalDepth, 2.0);
    // The order 9, 8 comes back unsorted, so the order of the IDs in the file decides the order of
    // the curves.
    EXPECT_EQ(CurveIndices(third, third.m_dequePathGroups[2]), (std::vector<int>{9, 8}));
    // This document is local to the test, so the fixture's ClearGroups does not reach it.
    third.ClearPathGroups();
}

TEST_F(PathFiles, TheExtensionIsAppendedOnlyWhenMissing) {
    MakeJob();
    CPathGroupArray groups;
    AddTo(groups, GroupOf({0}, 0));
    const struct {
        const char* chosen;
        const char* written;
    } cases[] = {{"job.lip", "job.lip"},
                 {"plan", "plan.lip"},
                 {"UPPER.LIP", "UPPER.LIP"},
                 {"a.lip.txt", "a.lip.txt.lip"}};
    // Only the end of the name counts, in either case: UPPER.LIP stays as it is, while a.lip.txt
    // ends in .txt and becomes a.lip.txt.lip.
    for (const auto& c : cases) {
        m_chooser.Answer(PathOf(c.chosen));
        EXPECT_TRUE(SavePathFile(m_doc, groups)) << c.chosen;
        EXPECT_TRUE(std::filesystem::exists(PathOf(c.written))) << c.written;
    }
    EXPECT_FALSE(std::filesystem::exists(PathOf("job.lip.lip")));
}

TEST_F(PathFiles, CancelledDialogsDoNothing) {
    MakeJob();
    CPathGroupArray groups;
    AddTo(groups, GroupOf({0}, 0));
    m_chooser.Cancel();
    EXPECT_FALSE(SavePathFile(m_doc, groups));
    m_chooser.Cancel();
    EXPECT_EQ(LoadPathFile(m_doc, groups), 0);
    // A cancelled load leaves the caller's array alone. This differs from a refused file, after
    // which the array is empty.
    EXPECT_EQ(groups.GetSize(), 1);
    EXPECT_EQ(m_doc.m_arrCurves.GetSize(), 10);
    EXPECT_TRUE(m_messages.Texts().empty());
}

TEST_F(PathFiles, FilesThatAreNotWholePathFilesAreRefusedAndTheJobStays) {
    MakeJob();
    const std::string group =
        "FILESTART\nPATHINFOBEGIN\nName:a\nstrinputCurvesIDs:0,\nPATHINFOEND\nFILEEND\n";
    std::string curveSection;
    {
        // The curve section of a real save, to cut it short.
        CPathGroupArray none;
        // Saving with no groups still writes the curve section, so a real one can be taken from
        // the file instead of being typed in here.
        m_chooser.Answer(PathOf("whole.lip"));
        ASSERT_TRUE(SavePathFile(m_doc, none));
        const std::string whole = ReadAll(PathOf("whole.lip"));
        curveSection = whole.substr(whole.find("KRV_Cutting_Curves_File"));
    }
    // A saved file ends in "End" and a line feed, four characters. Without them the curve section
    // has all its records but no closing line.
    const std::string cutOff = curveSection.substr(0, curveSection.size() - 4);
    // Each case lacks something different: all content, any readable text, the curve section, the
    // group section, or the closing line of the curves. The binary case is built with its length
    // of 18, as its zero bytes would otherwise end the string early.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty.lip", ""},
        {"binary.lip", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 18)},
        {"groups-only.lip", group},
        {"no-frame.lip", curveSection},
        {"cut-off.lip", group + cutOff},
    };
    // The job's own milling step, which a refused file must not take with it.
    {
        CSemaphoreLock lock(&g_csPathGroups);
        m_doc.m_dequePathGroups.push_back(GroupOf({3}, 0));
    }
    // The path list's load command: the groups are replaced only when the file was read.
    auto load = [this](const std::string& path) {
        m_chooser.Answer(path);
        CPathGroupArray loaded;
        // A group put in beforehand shows that the load empties the array even when it refuses the
        // file. The document's own groups are touched only by the adoption, which needs a result
        // of 1.
        AddTo(loaded, GroupOf({0}, 0));
        const int result = LoadPathFile(m_doc, loaded);
        EXPECT_EQ(loaded.GetSize(), 0);
        if (result == 1) {
            AdoptLoadedPathGroups(m_doc, loaded);
        }
        return result;
    };
    auto expectJobKept = [this](const char* name) {
        EXPECT_EQ(m_doc.m_arrCurves.GetSize(), 10) << name;
        EXPECT_EQ(m_doc.m_arrCurves[3]->m_strLayer, "part-3") << name;
        ASSERT_EQ(m_doc.m_dequePathGroups.size(), 1u) << name;
        // The group must still point to curve 3 of this document. Had the curves been replaced by
        // equal ones, the pointers would no longer match.
        EXPECT_EQ(CurveIndices(m_doc, m_doc.m_dequePathGroups[0]), (std::vector<int>{3})) << name;
    };
    for (const auto& c : cases) {
        WriteAll(m_folder / c.name, c.bytes);
        // Counting from here shows that each refusal brings exactly one box, whatever was recorded
        // earlier, and the box must name the file.
        const size_t before = m_messages.Texts().size();
        EXPECT_EQ(load(PathOf(c.name)), 0) << c.name;
        ASSERT_EQ(m_messages.Texts().size(), before + 1) << c.name;
        EXPECT_NE(m_messages.Texts().back().find(c.name), std::string::npos) << m_messages.Texts().back();
        expectJobKept(c.name);
    }
    // A file that cannot be opened.
    EXPECT_EQ(load(PathOf("missing.lip")), 0);
    EXPECT_NE(m_messages.Texts().back().find("missing.lip"), std::string::npos);
    expectJobKept("missing.lip");
}

TEST_F(PathFiles, TheCurvesLoadUnderAProgressWindow) {
    MakeJob();
    CPathGroupArray none;
    m_chooser.Answer(PathOf("progress.lip"));
    ASSERT_TRUE(SavePathFile(m_doc, none));
    // Created after the save, so the single window counted below belongs to the load.
    ProgressRecorder progress;
    m_chooser.Answer(PathOf("progress.lip"));
    CPathGroupArray loaded;
    ASSERT_EQ(LoadPathFile(m_loadedDoc, loaded), 1);
    ASSERT_EQ(progress.Windows().size(), 1u);
    EXPECT_EQ(progress.Windows()[0].caption, "Loading File data...");
    EXPECT_EQ(progress.Windows()[0].lower, 0);
    EXPECT_GT(progress.Windows()[0].upper, 0);
    EXPECT_TRUE(progress.Windows()[0].closed);
    EXPECT_EQ(m_loadedDoc.m_arrCurves.GetSize(), 10);
}

TEST_F(PathFiles, TheCurveReaderStartsAfterTheCurveSectionLine) {
    MakeJob();
    CPathGroupArray none;
    m_chooser.Answer(PathOf("base.lip"));
    ASSERT_TRUE(SavePathFile(m_doc, none));
    std::string text = ReadAll(PathOf("base.lip"));
    // A curve record inside the group section must not enter the job.
    const size_t section = text.find("KRV_Cutting_Curves_File");
    const size_t recordStart = text.find("COMPOUNDCURVE_START");
    // The end mark with its line feed is 10 characters long, so the record is cut out whole.
    // FILESTART with its line feed is also 10, which puts the copy directly behind that line.
    const size_t recordEnd = text.find("CUEVE_END\n") + 10;
    const std::string record = text.substr(recordStart, recordEnd - recordStart);
    text.insert(text.find("FILESTART\n") + 10, record);
    // The insertion moves the section line down by the record's length. The check confirms that
    // the first record now stands before that line, inside the group section.
    ASSERT_LT(text.find("COMPOUNDCURVE_START"), section + record.size());
    WriteAll(m_folder / "extra.lip", text);
    m_chooser.Answer(PathOf("extra.lip"));
    CPathGroupArray loaded;
    ASSERT_EQ(LoadPathFile(m_loadedDoc, loaded), 1);
    // Ten and not eleven: the copied record was passed over. It did not become a group either.
    EXPECT_EQ(m_loadedDoc.m_arrCurves.GetSize(), 10);
    EXPECT_EQ(loaded.GetSize(), 0);
}

TEST_F(PathFiles, AWriteThatFailsPartWayLeavesTheOldFileWhole) {
    MakeJob();
    CPathGroupArray groups;
    AddTo(groups, GroupOf({0, 1}, 0));
    m_chooser.Answer(PathOf("kept.lip"));
    ASSERT_TRUE(SavePathFile(m_doc, groups));
    const std::string before = ReadAll(PathOf("kept.lip"));
    // The file must be clearly longer than the limit of 512 bytes set below, so that the second
    // save, with one group more, breaks off part way instead of fitting.
    ASSERT_GT(before.size(), 600u);

    AddTo(groups, GroupOf({2, 3, 4}, 1));
    m_chooser.Answer(PathOf("kept.lip"));
    // Starts as true, so only a save that really ran and reported failure can turn it to false.
    bool saved = true;
    WithFileSizeLimit(512, [&] { saved = SavePathFile(m_doc, groups); });
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadAll(PathOf("kept.lip")), before);
    ASSERT_FALSE(m_messages.Texts().empty());
    EXPECT_NE(m_messages.Texts().back().find("kept.lip"), std::string::npos);
    // The curves must have their own names back after a failed save too, not only after a
    // successful one.
    EXPECT_EQ(m_doc.m_arrCurves[4]->m_strLayer, "part-4");
}

TEST_F(PathFiles, HandWrittenFilesLoadWithLfAndCrLf) {
    for (const char* name : {"saved.lip", "crlf.lip"}) {
        SCOPED_TRACE(name);
        // A new document for each file, so the counts of 2 curves and 3 groups cannot include
        // anything from the file before.
        CRuviRIDoc doc;
        doc.SetCard(&m_machine.m_card);
        m_chooser.Answer(std::string(RUVIRI_PATH_FILE_SEEDS) + "/" + name);
        CPathGroupArray loaded;
        ASSERT_EQ(LoadPathFile(doc, loaded), 1);
        ASSERT_EQ(doc.m_arrCurves.GetSize(), 2);
        ASSERT_EQ(loaded.GetSize(), 3);
        EXPECT_EQ(loaded[0].m_tool.m_strName, "flat 6");
        EXPECT_EQ(loaded[1].m_iPathType, 1);
        EXPECT_DOUBLE_EQ(loaded[1].m_dLastDepth, 0.5);
        AdoptLoadedPathGroups(doc, loaded);
        // The same expectations hold for both files, so a carriage return left at the end of a
        // line would show here as an ID or a name that does not match.
        EXPECT_EQ(CurveIndices(doc, doc.m_dequePathGroups[0]), (std::vector<int>{0, 1}));
        EXPECT_EQ(CurveIndices(doc, doc.m_dequePathGroups[1]), (std::vector<int>{1}));
        EXPECT_EQ(doc.m_dequePathGroups[0].m_bGenerated, 1);
        EXPECT_EQ(doc.m_dequePathGroups[1].m_bGenerated, 1);
        EXPECT_FALSE(doc.m_dequePathGroups[1].m_vecResults.empty());
    }
    // The text after the check is evaluated only when it fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(m_messages.Texts().empty()) << m_messages.Texts().front();
}

}  // namespace
