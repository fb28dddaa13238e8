// Depth passes: pass heights, sloped entry, overlap, and the refusal above the material.
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "base/LangTable.h"
#include "platform/mfc/MessageBox.h"
#include "tests/toolpath/ToolPathTestSupport.h"

namespace {

using namespace toolpath_test;

// One closed 100 x 50 path in paths and its copy in pathCopies.
void AddSquarePath(ToolPathSet& set) {
    // Two separate objects are needed: the overlap test changes one list without the other, and
    // clearing the record empties both.
    set.paths.push_back(Rectangle(0, 0, 100, 50));
    set.pathCopies.push_back(Rectangle(0, 0, 100, 50));
}

// Depth 10 in steps of 3 gives passes at z 17, 14, 11 and 10, below a material top of 20. The last
// pass goes down only the remaining 1 mm, hence its top at 11. Depth 9 divides evenly and must
// give three passes, not a fourth with no descent.
TEST_F(ToolPathTest, PassHeightsAndDescents) {
    struct Case {
        double depth;
        double step;
        std::vector<double> passTops;  // height of each pass's first block: pass z + descent
        double lastZ;
        double lastDescent;
    };
    const Case cases[] = {
        {10.0, 3.0, {20.0, 17.0, 14.0, 11.0}, 10.0, 1.0},
        {9.0, 3.0, {20.0, 17.0, 14.0}, 11.0, 3.0},
        {5.0, 0.0, {20.0}, 15.0, 5.0},  // a step of 0 is the whole depth
    };
    settings.m_dMaterialThickness = 20.0;
    settings.m_bEnableSmoothStart = 1;
    // The tangent of 45 degrees is 1, so a descent of 3 mm takes 3 mm along the first edge, and
    // the ramp's end can be read off as an x value.
    settings.m_dSmoothStartValue = 45.0;  // ramp as long as the descent
    settings.m_dSmoothStartLength = 100.0;
    for (const Case& c : cases) {
        ToolPathSet set;
        AddSquarePath(set);
        std::vector<PointSegment*> blocks;
        ASSERT_TRUE(GeneratePassBlocks(set, 7, blocks, c.depth, c.step, 0.0, false));
        // Every pass: first vertex, ramp end, four vertices; the last of several passes also
        // cuts the ramp again.
        const std::size_t passes = c.passTops.size();
        // Four passes give 6 * 4 + 2 = 26 blocks, three give 20, and a single pass gives 6 with no
        // second cut of the ramp.
        ASSERT_EQ(blocks.size(), 6 * passes + (passes != 1 ? 2 : 0)) << c.depth;
        for (std::size_t p = 0; p < passes; ++p) {
            EXPECT_NEAR(blocks[6 * p]->GetEndPoint()->m_dZ, c.passTops[p], 1e-9) << c.depth << " pass " << p;
        }
        // Each pass takes six blocks, so the last pass begins at 6 * (passes - 1) and its ramp
        // ends one block later.
        const PointSegment* rampEnd = blocks[6 * (passes - 1) + 1];
        EXPECT_NEAR(rampEnd->GetEndPoint()->m_dX, c.lastDescent, 1e-9);
        EXPECT_NEAR(rampEnd->GetEndPoint()->m_dZ, c.lastZ, 1e-9);
        // The path ends at full depth whether the last block is the closing vertex or the repeated
        // ramp.
        EXPECT_NEAR(blocks.back()->GetEndPoint()->m_dZ, c.lastZ, 1e-9);
        if (passes != 1) {
            EXPECT_NEAR(blocks.back()->GetEndPoint()->m_dX, c.lastDescent, 1e-9);  // the ramp cut again
        }
        EXPECT_TRUE(blocks.back()->GetAuxFlag() == (passes != 1));
        EXPECT_TRUE(set.paths.empty());  // the paths are cleared after the blocks are made
        EXPECT_TRUE(set.pathCopies.empty());
        // The blocks are handed out as raw pointers, so each case frees its own before the next
        // one starts.
        DeleteBlocks(blocks);
    }
}

// By the tangent rule, 0.05 degrees would need 2 / tan(0.05), roughly 2290 mm, to descend 2 mm,
// far more than the path's length of 300. The ramp is 10 mm long instead and still reaches the
// full depth, 20 - 2 = 18.
TEST_F(ToolPathTest, ShallowRampAngleGivesTenMillimetres) {
    settings.m_dMaterialThickness = 20.0;
    settings.m_bEnableSmoothStart = 1;
    settings.m_dSmoothStartValue = 0.05;
    settings.m_dSmoothStartLength = 100.0;
    ToolPathSet set;
    AddSquarePath(set);
    std::vector<PointSegment*> blocks;
    ASSERT_TRUE(GeneratePassBlocks(set, 7, blocks, 2.0, 2.0, 0.0, false));
    ASSERT_GE(blocks.size(), 2u);
    EXPECT_NEAR(blocks[1]->GetEndPoint()->m_dX, 10.0, 1e-9);
    EXPECT_NEAR(blocks[1]->GetEndPoint()->m_dZ, 18.0, 1e-9);
    EXPECT_TRUE(blocks[0]->IsRapid());  // the first pass starts with a rapid move
    DeleteBlocks(blocks);
}

TEST_F(ToolPathTest, DrillPointStartsRapidAndOpenPathsRunBackwards) {
    settings.m_dMaterialThickness = 20.0;
    ToolPathSet set;
    auto* drill = new CPolyline();
    // Three vertices at one spot make a drill point; only the move to it is rapid, the next block
    // is not.
    for (int k = 0; k < 3; ++k) {
        drill->AddVertexXYZ(5, 5, 0);
    }
    set.paths.push_back(drill);
    std::vector<PointSegment*> blocks;
    // The ninth argument picks one path of the list by its index.
    AddPathBlocks(set, 7, 1.0, set.paths, blocks, 10.0, false, false, 0, false);
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_TRUE(blocks[0]->IsRapid());
    EXPECT_FALSE(blocks[1]->IsRapid());
    auto* open = new CPolyline();
    open->AddVertexXYZ(0, 0, 0);
    open->AddVertexXYZ(10, 0, 0);
    set.paths.push_back(open);
    // Emptying the list first makes the size checked below the count of the second call alone.
    DeleteBlocks(blocks);
    AddPathBlocks(set, 7, 1.0, set.paths, blocks, 10.0, false, false, 1, false);
    ASSERT_EQ(blocks.size(), 2u);
    // The open path was entered from 0 to 10, so a first block ending at x = 10 shows that it is
    // run from its last vertex.
    EXPECT_EQ(blocks[0]->GetEndPoint()->m_dX, 10.0);
    DeleteBlocks(blocks);
    AddPathBlocks(set, 7, 1.0, set.paths, blocks, 10.0, false, false, 5, false);  // no such path
    EXPECT_TRUE(blocks.empty());
    ClearPaths(set);
}

TEST_F(ToolPathTest, OverlapPastTheClosingPoint) {
    settings.m_dLargeAngle = 100.0;
    ToolPathSet set;
    AddSquarePath(set);
    ExtendClosedPaths(set, 1000.0, true);  // longer than the path: nothing
    EXPECT_EQ(set.paths[0]->GetCount(), 5);
    // The overlap follows the path again from its closing point (0, 0): 100 mm along the first
    // edge to (100, 0), then the remaining 5 mm up to (100, 5). That adds two vertices to the
    // five.
    ExtendClosedPaths(set, 105.0, true);
    ASSERT_EQ(set.paths[0]->GetCount(), 7);
    EXPECT_EQ(set.paths[0]->GetVertex(5).m_dX, 100.0);
    EXPECT_NEAR(set.paths[0]->GetVertex(6).m_dY, 5.0, 1e-9);
    settings.m_dLargeAngle = 30.0;  // the 90 degree closing corner is now too sharp
    ExtendClosedPaths(set, 5.0, true);
    EXPECT_EQ(set.paths[0]->GetCount(), 7);
    ExtendClosedPaths(set, 5.0, false);  // the copies take no angle test
    // Five millimetres end within the first edge, so only one vertex is added, although the angle
    // limit is still 30.
    EXPECT_EQ(set.pathCopies[0]->GetCount(), 6);
    ClearPaths(set);
}

// Sets a 5 mm material and replaces the message box by a recorder of the text and the thread it
// ran on. A refused depth can thus be checked without a window that waits for an answer.
class DepthRefusalTest : public ToolPathTest {
protected:
    void SetUp() override {
        ToolPathTest::SetUp();
        settings.m_dMaterialThickness = 5.0;
        ruviri::SetMessageBoxHandler([this](const char* text, UINT, UINT) {
            // The handler may be called from a worker thread, so the record is written under a
            // lock.
            std::lock_guard<std::mutex> lock(mutex);
            shown.emplace_back(text);
            shownOn = std::this_thread::get_id();
            return IDOK;
        });
    }
    void TearDown() override {
        // Both hooks outlive a single test, and the handler holds this fixture's address; they are
        // taken away before the fixture is destroyed.
        ruviri::SetMessageBoxHandler({});
        SetToolPathMessagePoster({});
        ToolPathTest::TearDown();
    }
    std::mutex mutex;
    std::vector<std::string> shown;
    std::thread::id shownOn;
};

TEST_F(DepthRefusalTest, DepthAboveTheMaterialLeavesTheBlocks) {
    ToolPathSet set;
    AddSquarePath(set);
    // A block from earlier work stands in the list, to show that a refusal neither frees nor
    // replaces it.
    std::vector<PointSegment*> blocks{new PointSegment(CPoint3D(1, 1, 1), 1)};
    PointSegment* kept = blocks[0];
    // Depth 6 exceeds the 5 mm material, so the call returns false before it touches the blocks or
    // clears the paths.
    EXPECT_FALSE(GeneratePassBlocks(set, 7, blocks, 6.0, 1.0, 0.0, false));
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0], kept);
    EXPECT_EQ(set.paths.size(), 1u);
    ASSERT_EQ(shown.size(), 1u);
    // The expected text comes from the language table too, so the test does not depend on the
    // language loaded.
    EXPECT_EQ(shown[0], std::string(GetLangText(419).GetString()));
    DeleteBlocks(blocks);
    ClearPaths(set);
}

TEST_F(DepthRefusalTest, FromAWorkerTheMessageArrivesOnTheUserInterfaceThread) {
    std::mutex queueMutex;
    std::deque<std::function<void()>> queue;
    // The poster only stores the task, as an event queue would. It refers to this test's locals,
    // and TearDown takes it away.
    SetToolPathMessagePoster([&](std::function<void()> task) {
        std::lock_guard<std::mutex> lock(queueMutex);
        queue.push_back(std::move(task));
    });
    ToolPathSet set;
    AddSquarePath(set);
    std::vector<PointSegment*> blocks;
    bool result = true;
    std::thread worker([&] { result = GeneratePassBlocks(set, 7, blocks, 6.0, 1.0, 0.0, false); });
    worker.join();  // returns without anyone answering a box
    EXPECT_FALSE(result);
    EXPECT_TRUE(shown.empty());
    // The worker has ended, so the queue can be read without its lock. The message is waiting
    // there, not yet shown.
    ASSERT_EQ(queue.size(), 1u);
    // Running the task here lets the test thread play the user interface thread, which the thread
    // id below confirms.
    queue.front()();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shownOn, std::this_thread::get_id());
    EXPECT_TRUE(blocks.empty());
    ClearPaths(set);
}

}  // namespace
