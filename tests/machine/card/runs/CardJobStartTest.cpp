// The operator's start of a job: the resume of a paused job, the refusals and what they leave
// alone, the axes a start needs homed, the end of the manual cutting order, the top-camera
// location, the head raise, the job snapshot and the cutting thread it starts.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/CommandNumbers.h"
#include "machine/card/CardCalls.h"
#include "machine/card/CuttingJobDescription.h"
#include "platform/win/TimeSource.h"
#include "tests/machine/CardRunSupport.h"

namespace {

using card_test::Text;

constexpr int kNoMarkCurve = 456;
constexpr int kNotHomed = 652;
constexpr int kThreadExists = 653;
constexpr int kNoCurves = 665;
constexpr int kXYMoving = 878;
constexpr int kOutsideTable = 664;
constexpr int kBlocked = 1247;
constexpr int kStartLogged = 1304;
constexpr int kNoTopCameraDialog = 2720;

class JobStart : public run_test::RunFixture {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        g_LangTable.SetTexts(card_test::NumberedTexts(2800));
        ruviri::CardOperatorHooks hooks = panels.Hooks();
        hooks.getEditMode = [this] { return editMode; };
        hooks.setEditMode = [this](int mode) {
            editMode = mode;
            modesSet.push_back(mode);
        };
        hooks.isGCodeJobLoaded = [this] { return gcodeLoaded; };
        hooks.showTopCameraDialog = [this] { ++dialogsShown; };
        ruviri::SetCardOperatorHooks(hooks);
        // No automatic snapshot unless a test asks for it: each one runs on its own worker.
        card.m_Para.m_bNotSaveMachineFile = 1;
    }
    void TearDown() override {
        card.WaitForCuttingThread();
        card.WaitForJobSnapshot();
        card.m_hCuttingThread = 0;
        g_vecEncoderTrace.clear();
        g_vecProfileTrace.clear();
        RunFixture::TearDown();
    }

    // The whole job on its machine, its outputs and its heads homed.
    void SetUpWholeJob() {
        run_test::SetUpWholeJobMachine(card, sim);
        run_test::SetUpWholeJobOutputs(card.m_Para);
        AddWholeJob();
        sim.ClearJournal();
    }

    static bool ThreadStarted() { return g_hCutThread[0].Joinable(); }
    // The messages waiting in this test's queue (the resume is posted to the cutting thread's id).
    static std::vector<unsigned> TakeMessages() {
        std::vector<unsigned> messages;
        ruviri::win::ThreadMessage message;
        while (ruviri::win::PeekThreadMessage(message))
            messages.push_back(message.message);
        return messages;
    }
    // The start refused with the text: answer 0, no thread, the text shown once system-modal and
    // logged once after "error - ".
    void ExpectRefused(int answer, int text) {
        EXPECT_EQ(answer, 0);
        EXPECT_FALSE(ThreadStarted());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, Text(text));
        EXPECT_EQ(boxes[0].flags, static_cast<unsigned>(MB_SYSTEMMODAL));
        EXPECT_EQ(LogCount("error - " + Text(text)), 1);
        EXPECT_EQ(LogCount(Text(kStartLogged)), 1);
    }
    // Nothing of the job reached the machine: no segment of the job's stream, no output switched
    // on, and no profile move but those of the head raise.
    void ExpectMachineLeftAlone(bool raised) const {
        const ruviri::gts::Journal journal = sim.JournalCopy();
        EXPECT_TRUE(Fifo0Segments().empty());
        // Outputs are active low: a bit that goes from 1 to 0 switches an output on.
        for (const auto& output : journal.outputs) {
            if (output.kind == ruviri::gts::OutputKind::General) {
                EXPECT_EQ(output.before & ~output.after, 0L) << "an output was switched on";
            }
        }
        for (const auto& move : journal.moves) {
            EXPECT_TRUE(raised) << "profile " << move.profile;
            EXPECT_NEAR(move.target, 0.0, 0.5) << "profile " << move.profile << " moved elsewhere";
        }
    }
    // A machine of type 2 with tools on heads 1 and 2 and none on head 3, whose lift axes 3, 5 and
    // 7 stand 4 mm down: a start raises each of them (the second raise for head 1 still raises its
    // lift axis though head 3 has no tool).
    void LowerTheLiftAxes() {
        MachineParameters& p = card.m_Para;
        p.m_iMachineType = 2;
        card.BuildProfileMap();
        card.RefreshWorkingTables();
        card.EnableAxes(1);
        p.m_iCurrentTool[0] = 0;
        p.m_iCurrentTool[1] = 0;
        p.m_iCurrentTool[2] = -1;
        for (const int axis : {7, 5, 3})
            EXPECT_EQ(card.MoveAxisTo(1, axis, 4.0), 1) << axis;
    }
    void ResetRecords() {
        boxes.clear();
        std::filesystem::remove(ruviri::LogFilePath());
        sim.ClearJournal();
    }

    int editMode = 0;
    std::vector<int> modesSet;
    bool gcodeLoaded = false;
    int dialogsShown = 0;
};

TEST_F(JobStart, ARunningJobIsLeftAloneAndAPausedOneIsToldToResume) {
    // Whatever the machine: the checks do not run for a job that runs.
    for (int& homed : card.m_bAxisHomed)
        homed = 0;
    g_dwCutThreadId[0] = thread;
    card.m_hCuttingThread = 1;
    g_bCardRunning[0] = 1;
    EXPECT_EQ(card.StartCutting(), 1);
    EXPECT_TRUE(TakeMessages().empty());
    g_bCardPaused[0] = 1;
    EXPECT_EQ(card.StartCutting(), 1);
    EXPECT_EQ(TakeMessages(), std::vector<unsigned>{kMsgResume});
    EXPECT_FALSE(ThreadStarted());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(LogCount(Text(kStartLogged)), 2);
    EXPECT_TRUE(sim.JournalCopy().moves.empty());
}

TEST_F(JobStart, TheSecondBeamResumesThroughItsOwnMessage) {
    card.m_Para.m_iMachineType = 3;
    card.m_Para.m_iContourType = 3;
    card.m_bCardPair[0] = 0;
    card.m_bCardPair[1] = 1;
    g_dwCutThreadId[1] = thread;
    g_bCardRunning[1] = 1;
    g_bCardPaused[1] = 1;
    EXPECT_EQ(card.StartCutting(), 1);
    EXPECT_EQ(TakeMessages(), std::vector<unsigned>{kMsgResumeCard2});
    EXPECT_FALSE(ThreadStarted());
}

TEST_F(JobStart, ACuttingThreadThatNoLongerRunsTheJobRefuses) {
    struct Case {
        const char* name;
        int machineType;
        int contourType;
    };
    // Contour type 3 off the dual-beam machine checks neither system, yet makes no second thread.
    const Case cases[] = {{"one beam", 0, 0}, {"both beams off the dual-beam machine", 0, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetRecords();
        card.m_Para.m_iMachineType = c.machineType;
        card.m_Para.m_iContourType = c.contourType;
        card.m_hCuttingThread = 1;
        ExpectRefused(card.StartCutting(), kThreadExists);
        ExpectMachineLeftAlone(false);
        card.m_hCuttingThread = 0;
    }
}

TEST_F(JobStart, MovingXOrYRefuses) {
    for (const int axis : {1, 2}) {
        SCOPED_TRACE(axis);
        ResetRecords();
        card.StartAxisPulses(1, axis, 50'000);
        ASSERT_FALSE(IsXYIdle(1));
        ExpectRefused(card.StartCutting(), kXYMoving);
        EXPECT_TRUE(Fifo0Segments().empty());
        while (!IsXYIdle(1))
            Sleep(10);
    }
}

TEST_F(JobStart, TheAxesAStartNeedsHomedFollowTheHeadsTools) {
    struct Case {
        const char* name;
        int tool1;
        int tool2;
        std::vector<int> unhomed;
        bool starts;
    };
    const Case cases[] = {
        {"no tool on head 1: its lift and rotary axes are not needed", -1, -1, {3, 4}, true},
        {"a router needs its lift", 7, -1, {3}, false},
        {"a router has no rotary axis", 7, -1, {4}, true},
        {"a knife needs its rotary axis", 0, -1, {4}, false},
        {"head 2 without a tool", 0, -1, {5, 6}, true},
        {"a pen on head 2 needs its lift only", 0, 11, {6}, true},
        {"a pen on head 2 needs its lift", 0, 11, {5}, false},
        {"X", -1, -1, {1}, false},
        {"Y", -1, -1, {2}, false},
        {"several axes: one message", 0, 0, {1, 2, 3, 4, 5, 6, 7}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetRecords();
        NewDocument();
        card.m_Para.m_iCurrentTool[0] = c.tool1;
        card.m_Para.m_iCurrentTool[1] = c.tool2;
        for (int& homed : card.m_bAxisHomed)
            homed = 1;
        for (const int axis : c.unhomed)
            card.m_bAxisHomed[axis - 1] = 0;
        const int answer = card.StartCutting();
        if (c.starts) {
            EXPECT_EQ(answer, 1);
            EXPECT_TRUE(ThreadStarted());
            card.WaitForCuttingThread();
        } else {
            ExpectRefused(answer, kNotHomed);
        }
    }
}

TEST_F(JobStart, AxisSevenIsNeededOnEveryMachine) {
    for (const int type : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(type);
        ResetRecords();
        card.m_Para.m_iMachineType = type;
        card.m_Para.m_iCurrentTool[0] = card.m_Para.m_iCurrentTool[1] = -1;
        card.m_bAxisHomed[6] = 0;
        ExpectRefused(card.StartCutting(), kNotHomed);
    }
}

TEST_F(JobStart, TheManualOrderEndsAtTheEndOfThePageAlsoWhenTheStartIsRefused) {
    CCompoundCurve* first = AddSquare(100, 100, 10);
    const job_test::Points line = {{0, 0}, {10, 0}};
    std::vector<CCompoundCurve*> ordered;
    for (int i = 0; i < 3; ++i) {
        auto curve = job_test::MakeCurve(line, false);
        ordered.push_back(curve.get());
        doc.curves.push_back(std::move(curve));
    }
    doc.manualOrder = ordered;
    editMode = 8;
    card.m_bAxisHomed[6] = 0;
    ExpectRefused(card.StartCutting(), kNotHomed);
    EXPECT_EQ(doc.manualOrderEnds, 1);
    EXPECT_EQ(modesSet, std::vector<int>{0});
    ASSERT_EQ(doc.group.GetCount(), 4);
    EXPECT_EQ(doc.group.GetAt(0), first);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(doc.group.GetAt(i + 1), ordered[static_cast<std::size_t>(i)]);
    // Outside the manual order the lists are left as they are.
    ResetRecords();
    card.StartCutting();
    EXPECT_EQ(doc.manualOrderEnds, 1);
    EXPECT_EQ(modesSet.size(), 1u);
}

TEST_F(JobStart, TheSnapshotIsAskedForUnlessTheMachineFileIsNotSavedOrTheCutContinues) {
    struct Case {
        const char* name;
        int notSave;
        int continueCut;
        int snapshots;
    };
    const Case cases[] = {{"both clear", 0, 0, 1}, {"not saved", 1, 0, 0}, {"continued", 0, 1, 0}};
    card.m_bAxisHomed[0] = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetRecords();
        doc.snapshots = 0;
        card.m_Para.m_bNotSaveMachineFile = c.notSave;
        card.m_Para.m_bContinue2Cut = c.continueCut;
        // Refused, and still written.
        ExpectRefused(card.StartCutting(), kNotHomed);
        card.WaitForJobSnapshot();
        EXPECT_EQ(doc.snapshots.load(), c.snapshots);
    }
}

TEST_F(JobStart, TheTopCameraLocationTakesTheMarkCurvesOfThePage) {
    card.m_Para.m_bStartTopCameraLocation = 1;
    // No page: nothing to locate, and nothing said.
    doc.hasGroup = false;
    EXPECT_EQ(card.StartCutting(), 0);
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(ThreadStarted());
    doc.hasGroup = true;

    AddSquare(100, 100, 10);
    ResetRecords();
    ExpectRefused(card.StartCutting(), kNoMarkCurve);
    EXPECT_TRUE(doc.markPoints.empty());
    EXPECT_EQ(dialogsShown, 0);

    // Two marks around an unmarked curve: their centres in page order, and the dialog takes over.
    AddSquare(300, 200, 20)->m_bMark = 1;
    AddSquare(50, 50, 10);
    AddSquare(10, 400, 40)->m_bMark = 1;
    ResetRecords();
    EXPECT_EQ(card.StartCutting(), 0);
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(ThreadStarted());
    EXPECT_EQ(dialogsShown, 1);
    ASSERT_EQ(doc.markPoints.size(), 2u);
    EXPECT_DOUBLE_EQ(doc.markPoints[0].m_dX, 310.0);
    EXPECT_DOUBLE_EQ(doc.markPoints[0].m_dY, 210.0);
    EXPECT_DOUBLE_EQ(doc.markPoints[1].m_dX, 30.0);
    EXPECT_DOUBLE_EQ(doc.markPoints[1].m_dY, 420.0);
    EXPECT_DOUBLE_EQ(doc.markPoints[1].m_dZ, 0.0);

    // Without the dialog the start is refused, not started unlocated.
    ruviri::CardOperatorHooks hooks = panels.Hooks();
    ruviri::SetCardOperatorHooks(hooks);
    ResetRecords();
    ExpectRefused(card.StartCutting(), kNoTopCameraDialog);

    // Once located, the job starts.
    NewDocument();
    card.m_bTopCameraLocated = 1;
    ResetRecords();
    EXPECT_EQ(card.StartCutting(), 1);
    EXPECT_TRUE(ThreadStarted());
}

TEST_F(JobStart, TheHeadsAreRaisedInOrderAndTheTracesEmptiedBeforeTheLocation) {
    MachineParameters& p = card.m_Para;
    LowerTheLiftAxes();
    g_vecEncoderTrace.resize(3);
    g_vecProfileTrace.resize(2);
    p.m_bStartTopCameraLocation = 1;
    AddSquare(100, 100, 10);
    ResetRecords();
    ExpectRefused(card.StartCutting(), kNoMarkCurve);
    std::vector<short> raised;
    for (const auto& move : sim.JournalCopy().moves) {
        EXPECT_NEAR(move.endPosition, 0.0, 0.5) << move.profile;
        raised.push_back(move.profile);
    }
    EXPECT_EQ(raised, (std::vector<short>{3, 5, 7}));
    EXPECT_TRUE(g_vecEncoderTrace.empty());
    EXPECT_TRUE(g_vecProfileTrace.empty());
    ExpectMachineLeftAlone(true);
}

TEST_F(JobStart, TheStartedThreadRunsTheG_codeRunForAG_codeJob) {
    NewDocument();
    for (const bool gcode : {true, false}) {
        SCOPED_TRACE(gcode);
        gcodeLoaded = gcode;
        g_bStoppedByNo = 1;
        card.m_bCrdStarted[0] = 1;
        EXPECT_EQ(card.StartCutting(), 1);
        EXPECT_EQ(g_bBufferedIoRun.load(), gcode ? 1 : 0);
        EXPECT_EQ(g_bStoppedByNo.load(), 0);
        EXPECT_EQ(card.m_bCrdStarted[0], 0);
        card.WaitForCuttingThread();
    }
}

TEST_F(JobStart, TheThreadPublishesItsIdAndAnEndedThreadGivesWayToTheNext) {
    NewDocument();
    ASSERT_EQ(card.StartCutting(), 1);
    const ruviri::win::ThreadId first = g_hCutThread[0].Id();
    EXPECT_NE(first, 0u);
    EXPECT_EQ(g_dwCutThreadId[0].load(), first);
    EXPECT_TRUE(card.HasCuttingThread(1));
    while (!g_hCutThread[0].Finished())
        Sleep(10);
    // Ended: the slot and the id are given back, and the next start joins it and makes a new one.
    EXPECT_FALSE(card.HasCuttingThread(1));
    EXPECT_EQ(g_dwCutThreadId[0].load(), 0u);
    EXPECT_EQ(g_bCardRunning[0].load(), 0);
    ASSERT_EQ(card.StartCutting(), 1);
    EXPECT_NE(g_hCutThread[0].Id(), first);
    EXPECT_EQ(LogCount("error - " + Text(kThreadExists)), 0);
}

// A page run holds card 1 from its press until it returns. A start beside it, while the run waits
// between its pages (a pause flag may be left from its last page), or one that the run claimed the
// card from while the start was checking, is refused and changes nothing: no head raised, no trace
// emptied, the buffered run's flag kept, no resume posted to the run's thread.
TEST_F(JobStart, AStartBesideAPageRunIsRefusedBeforeItChangesAnything) {
    class ClaimingDocument : public job_test::JobDocument {
    public:
        std::function<void()> whileChecking;
        int GetPartCount() override {
            if (whileChecking)
                std::exchange(whileChecking, nullptr)();
            return JobDocument::GetPartCount();
        }
    } claiming;
    claiming.AddToPage(0, job_test::MakeSquare(100, 100, 10));
    card.m_pDoc = &claiming;
    MachineParameters& p = card.m_Para;
    LowerTheLiftAxes();
    struct Case {
        const char* name;
        bool claimedBefore;
        int pauseLeft;
        int snapshots;
    };
    const Case cases[] = {
        {"waiting between its pages", true, 0, 0},
        {"a pause flag left from its last page", true, 1, 0},
        // The start had begun its snapshot before the run claimed the card.
        {"claimed while the start checks", false, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetRecords();
        claiming.snapshots = 0;
        p.m_bNotSaveMachineFile = 0;
        g_vecEncoderTrace.resize(3);
        g_vecProfileTrace.resize(2);
        g_bBufferedIoRun = 1;
        g_bCardPaused[0] = c.pauseLeft;
        if (c.claimedBefore) {
            ++card.m_iPageRunClaims;
            g_dwCutThreadId[0] = thread;
        } else {
            claiming.whileChecking = [this] { ++card.m_iPageRunClaims; };
        }
        ExpectRefused(card.StartCutting(), kThreadExists);
        card.WaitForJobSnapshot();
        EXPECT_EQ(claiming.snapshots.load(), c.snapshots);
        EXPECT_TRUE(TakeMessages().empty());
        EXPECT_TRUE(sim.JournalCopy().moves.empty()) << "a head was raised";
        EXPECT_EQ(g_vecEncoderTrace.size(), 3u);
        EXPECT_EQ(g_vecProfileTrace.size(), 2u);
        EXPECT_EQ(g_bBufferedIoRun.load(), 1);
        EXPECT_EQ(card.m_hCuttingThread.load(), 0u);
        card.m_iPageRunClaims = 0;
        g_dwCutThreadId[0] = 0;
        g_bCardPaused[0] = 0;
    }
    p.m_bNotSaveMachineFile = 1;
    g_bBufferedIoRun = 0;
    card.m_pDoc = &doc;
}

// On the whole job: every refusal of the start, and the refusals of the run that it starts, leave
// the machine as it was.
TEST_F(JobStart, RefusalsLeaveTheMachineAlone) {
    SetUpWholeJob();
    struct Case {
        const char* name;
        std::function<void()> set;
        int text;
        bool beforeThread;
    };
    const Case cases[] = {
        {"thread still exists", [this] { card.m_hCuttingThread = 1; }, kThreadExists, true},
        {"X moving", [this] { card.StartAxisPulses(1, 1, 50'000); }, kXYMoving, true},
        {"Y moving", [this] { card.StartAxisPulses(1, 2, 50'000); }, kXYMoving, true},
        {"X unhomed", [this] { card.m_bAxisHomed[0] = 0; }, kNotHomed, true},
        {"Y unhomed", [this] { card.m_bAxisHomed[1] = 0; }, kNotHomed, true},
        {"knife lift unhomed", [this] { card.m_bAxisHomed[2] = 0; }, kNotHomed, true},
        {"knife rotary unhomed", [this] { card.m_bAxisHomed[3] = 0; }, kNotHomed, true},
        {"punch lift unhomed", [this] { card.m_bAxisHomed[4] = 0; }, kNotHomed, true},
        {"punch rotary unhomed", [this] { card.m_bAxisHomed[5] = 0; }, kNotHomed, true},
        {"axis 7 unhomed", [this] { card.m_bAxisHomed[6] = 0; }, kNotHomed, true},
        {"no marked curve", [this] { card.m_Para.m_bStartTopCameraLocation = 1; }, kNoMarkCurve, true},
        {"no page to locate on",
         [this] {
             card.m_Para.m_bStartTopCameraLocation = 1;
             doc.hasGroup = false;
         },
         0, true},
        {"a page with marks",
         [this] {
             card.m_Para.m_bActive[3] = true;
             doc.Add(job_test::MakeSquare(300, 100, 10, 3));
         },
         660, false},
        {"a blocking flag", [this] { card.m_bToolSettingBusy = 1; }, kBlocked, true},
        {"homing", [] { g_bHomingAll = 1; }, kBlocked, true},
        {"the job outside the table", [this] { AddSquare(2450, 100, 100); }, kOutsideTable, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewDocument();
        AddWholeJob();
        card.m_Para.m_bStartTopCameraLocation = 0;
        doc.hasGroup = true;
        card.m_Para.m_bActive[3] = false;
        card.m_bToolSettingBusy = 0;
        g_bHomingAll = 0;
        for (int& homed : card.m_bAxisHomed)
            homed = 1;
        ResetRecords();
        c.set();
        const int answer = card.StartCutting();
        if (c.text == 0) {
            EXPECT_EQ(answer, 0);
            EXPECT_FALSE(ThreadStarted());
            EXPECT_TRUE(boxes.empty());
        } else if (c.text == kOutsideTable) {
            // The run's own message: the job's extents, then the text.
            EXPECT_EQ(answer, 0);
            EXPECT_FALSE(ThreadStarted());
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_NE(boxes[0].text.find("x_max:2550.000"), std::string::npos) << boxes[0].text;
            EXPECT_TRUE(boxes[0].text.ends_with(Text(c.text))) << boxes[0].text;
        } else if (c.beforeThread) {
            ExpectRefused(answer, c.text);
        } else {
            EXPECT_EQ(answer, 1);
            card.WaitForCuttingThread();
            ASSERT_GE(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, Text(c.text));
            EXPECT_EQ(boxes[0].flags, static_cast<unsigned>(MB_SYSTEMMODAL));
            EXPECT_EQ(LogCount("error - " + Text(c.text)), 1);
        }
        // The moving axes were set going by the case itself.
        while (!IsXYIdle(1))
            Sleep(10);
        if (std::string(c.name).find("moving") == std::string::npos)
            ExpectMachineLeftAlone(c.text == kNoMarkCurve || c.text == 0);
        else
            EXPECT_TRUE(Fifo0Segments().empty());
        card.m_hCuttingThread = 0;
    }
}

// The start of a job as described, with no window hook installed: the run cuts the pages the
// description names, and a refused start says why in its result.
class JobStartFromADescription : public JobStart {
protected:
    void SetUp() override {
        JobStart::SetUp();
        ruviri::SetCardOperatorHooks({});
        run_test::SetUpWholeJobMachine(card, sim);
        run_test::SetUpWholeJobOutputs(card.m_Para);
        card.m_Para.m_bOnlycutOnepage = 0;
    }
    // How often the knife went round the square of side 50 at (x, y): the segments that end at its
    // far corner.
    int SquareCuts(double x, double y) const {
        int cuts = 0;
        for (const auto& s : Fifo0Segments())
            if (std::abs(s.end[0] / 1000.0 - (x + 50)) < 0.5 && std::abs(s.end[1] / 1000.0 - (y + 50)) < 0.5)
                ++cuts;
        return cuts;
    }
    bool SquareCut(double x, double y) const { return SquareCuts(x, y) > 0; }
};

TEST_F(JobStartFromADescription, TheRunCutsThePagesItWasHanded) {
    struct Case {
        const char* name;
        int pageCount;
        int currentPage;
        int fromCurrentPage;
        std::vector<bool> cut;
    };
    // The document holds three pages throughout; the description says how many the job had.
    const Case cases[] = {
        {"every page", 3, 0, 0, {true, true, true}},
        {"from the current page", 3, 1, 1, {false, true, true}},
        {"the pages there were at the start", 2, 0, 0, {true, true, false}},
        {"the current page without cutting from it", 3, 2, 0, {true, true, true}},
    };
    const double squareX[] = {100, 300, 500};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewDocument();
        for (int page = 0; page < 3; ++page)
            AddSquare(squareX[page], 100, 50, 0, page);
        doc.currentPage = c.currentPage;
        card.m_Para.m_bCutFromCurrentPage = c.fromCurrentPage;
        ResetRecords();
        CuttingJobDescription job;
        job.pageCount = c.pageCount;
        job.currentPage = c.currentPage;
        const JobStartResult result = card.StartJob(job);
        EXPECT_EQ(result.answer, 1);
        EXPECT_EQ(result.refusal.text, 0);
        card.WaitForCuttingThread();
        EXPECT_TRUE(boxes.empty()) << boxes.front().text;
        for (int page = 0; page < 3; ++page)
            EXPECT_EQ(SquareCut(squareX[page], 100), c.cut[static_cast<std::size_t>(page)])
                << "page " << page;
    }
}

TEST_F(JobStartFromADescription, ARefusedStartGivesItsReason) {
    struct Case {
        const char* name;
        std::function<void()> set;
        int text;
    };
    const Case cases[] = {
        {"the card busy with a job", [this] { card.m_hCuttingThread = 1; }, kThreadExists},
        {"X moving", [this] { card.StartAxisPulses(1, 1, 50'000); }, kXYMoving},
        {"not homed", [this] { card.m_bAxisHomed[6] = 0; }, kNotHomed},
        {"homing", [] { g_bHomingAll = 1; }, kBlocked},
        {"the job outside the table", [this] { AddSquare(2450, 100, 100); }, kOutsideTable},
        {"no marked curve", [this] { card.m_Para.m_bStartTopCameraLocation = 1; }, kNoMarkCurve},
        {"no top-camera dialog",
         [this] {
             card.m_Para.m_bStartTopCameraLocation = 1;
             AddSquare(300, 300, 10)->m_bMark = 1;
         },
         kNoTopCameraDialog},
        // Nothing is said and nothing is kept.
        {"no page to locate on",
         [this] {
             card.m_Para.m_bStartTopCameraLocation = 1;
             doc.hasGroup = false;
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewDocument();
        AddSquare(100, 100, 50);
        card.m_Para.m_bStartTopCameraLocation = 0;
        doc.hasGroup = true;
        g_bHomingAll = 0;
        for (int& homed : card.m_bAxisHomed)
            homed = 1;
        ResetRecords();
        c.set();
        CuttingJobDescription job;
        job.pageCount = 1;
        job.currentPage = 0;
        const JobStartResult result = card.StartJob(job);
        EXPECT_EQ(result.answer, 0);
        EXPECT_FALSE(ThreadStarted());
        EXPECT_EQ(result.refusal.text, c.text);
        // The reason as the operator read it in the box.
        if (c.text == 0) {
            EXPECT_TRUE(boxes.empty());
            EXPECT_TRUE(result.refusal.shown.IsEmpty());
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(result.refusal.shown.GetString(), boxes[0].text);
        }
        if (c.text == kOutsideTable) {
            EXPECT_NE(boxes[0].text.find("x_max:2550.000"), std::string::npos) << boxes[0].text;
        } else if (c.text != 0) {
            EXPECT_EQ(boxes[0].text, Text(c.text));
        }
        while (!IsXYIdle(1))
            Sleep(10);
        card.m_hCuttingThread = 0;
        g_bHomingAll = 0;
    }
}

// The page run and the start pressed one right after the other, before the first one's thread has
// begun: each run cuts the job its own start gave it, or the later one is refused beside the
// earlier; no job is cut twice, and no run calls a job that has curves empty.
TEST_F(JobStartFromADescription, APageRunAndAStartPressedTogetherEachCutTheirOwnJob) {
    // The start's job is page 0, the page run's page 1 (cut from the selected page).
    const double startSquare = 100;
    const double pageRunSquare = 300;
    CuttingJobDescription startJob;
    startJob.pageCount = 1;
    startJob.currentPage = 0;
    CuttingJobDescription pageRunJob;
    pageRunJob.pageCount = 2;
    pageRunJob.selectedPage = 1;
    const auto newJob = [&] {
        NewDocument();
        AddSquare(startSquare, 100, 50, 0, 0);
        AddSquare(pageRunSquare, 100, 50, 0, 1);
        card.m_Para.m_bCutFromCurrentPage = 1;
        ResetRecords();
    };
    // What one cut of a square leaves in the stream, from a start alone.
    newJob();
    ASSERT_EQ(card.StartJob(startJob).answer, 1);
    card.WaitForCuttingThread();
    const int once = SquareCuts(startSquare, 100);
    ASSERT_GT(once, 0);
    for (const bool pageRunFirst : {true, false}) {
        SCOPED_TRACE(pageRunFirst ? "the page run first" : "the start first");
        newJob();
        std::atomic<bool> pageRunEnded{false};
        const auto startPageRun = [&] {
            card.StartPageRun(pageRunJob, [&pageRunEnded] { pageRunEnded = true; });
        };
        JobStartResult start;
        if (pageRunFirst) {
            startPageRun();
            start = card.StartJob(startJob);
        } else {
            start = card.StartJob(startJob);
            startPageRun();
        }
        card.WaitForCuttingThread();
        card.JoinWorkers();
        EXPECT_TRUE(pageRunEnded);
        EXPECT_FALSE(card.PageRunClaimed());
        for (const card_test::Box& box : boxes)
            EXPECT_NE(box.text, Text(kNoCurves));
        if (pageRunFirst) {
            // The page run holds the machine from its press on: the start is refused.
            EXPECT_EQ(start.answer, 0);
            EXPECT_EQ(start.refusal.text, kThreadExists);
            EXPECT_EQ(SquareCuts(pageRunSquare, 100), once);
            EXPECT_EQ(SquareCuts(startSquare, 100), 0);
        } else {
            EXPECT_EQ(start.answer, 1);
            EXPECT_EQ(SquareCuts(startSquare, 100), once);
            // The page run is refused beside the cutting thread, or runs its own job once that
            // has ended.
            const int pageRunCuts = SquareCuts(pageRunSquare, 100);
            EXPECT_TRUE(pageRunCuts == 0 || pageRunCuts == once) << pageRunCuts;
            if (pageRunCuts == 0) {
                EXPECT_EQ(LogCount("error - " + Text(kThreadExists)), 1);
            }
        }
        EXPECT_EQ(g_dwCutThreadId[0].load(), 0u);
        EXPECT_FALSE(card.HasCuttingThread(1));
    }
}

}  // namespace
