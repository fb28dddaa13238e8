// The run-message poll: pause, resume and stop of a run on the simulated card.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <vector>

#include "base/CommandNumbers.h"
#include "machine/card/CardHooks.h"
#include "machine/card/CardUnits.h"
#include "tests/machine/CardMotionSupport.h"

namespace {

using card_test::MotionFixture;
using card_test::Text;
using ruviri::gts::GtsCall;

// Queues a zigzag on the simulated card, sends pause, resume and stop messages into the run and
// checks the motion, the message boxes, the run flags and the log. Most pause tests prepare the
// answers, schedule the messages with PostAt and call StartCrdAndWait, whose wait polls for
// messages, so the whole pause takes place inside that one call. Others call PollRunMessages
// themselves: 1 means the run goes on, 0 that it has ended. The job's segments travel on FIFO 0
// and the pause's own lift moves on FIFO 1, which is how the journal tells them apart.
constexpr int kSegments = 200;
constexpr double kDepth = 5.0;

// QueueRun sets endX and endY, so ExpectEverySegmentOnce has a meaning only after it. The onBox
// callback runs while a question is open, which lets a test inspect or disturb the machine in the
// middle of a pause.
class Poll : public MotionFixture {
protected:
    void SetUp() override {
        MotionFixture::SetUp();
        // Fewer, slower calls keep the journal of a whole run inside its ring.
        sim.SetBusTime(1000);
        // Output 6 is the one that the stop tests switch on and expect to find off afterwards.
        card.m_Para.m_i5VoltPort = 6;
    }

    // Queues a 200-segment zigzag at cutting depth on head 0 (X, Y and lift axis 3).
    void QueueRun(int tool = 2) {
        card.m_Para.m_iCurrentTool[0] = tool;
        // X and Y start at 10000 pulses, which is 10 mm at 1000 pulses per mm. The first target is
        // (10.5, 12), the second (11, 10), and so on in steps of half a millimetre.
        GT_SetPrfPos(1, 10000);
        GT_SetPrfPos(2, 10000);
        // Tool -1 gives a head without a lift axis in its look-ahead, so axis 3 is left where it
        // is.
        if (tool != -1)
            GT_SetPrfPos(3, std::lround(kDepth * card.m_dAxisPulsePerMm[2]));
        card.SetupLookAhead(1, 0);
        g_bCardRunning[0] = 1;
        // A failed ASSERT leaves this helper but not the calling test; endX and endY would then
        // keep their old values.
        for (int i = 1; i <= kSegments; ++i)
            ASSERT_EQ(card.SendMoveSegments(1, 0, 0, CPoint3D(10 + i * 0.5, 10 + (i % 2) * 2.0, kDepth), 1, 0,
                                            nullptr, 1, nullptr),
                      1);
        // The last target has i = 200: X is 10 + 100 = 110 mm, or 110000 pulses, and Y is back at
        // 10 mm because 200 is even.
        endX = 10000 + kSegments * 500;
        endY = 10000;
    }

    // Answers the questions and notes the paused flag at the first one.
    void AnswerWith(std::vector<int> replies) {
        answers = std::move(replies);
        ruviri::SetMessageBoxHandler([this](const char* text, UINT flags, UINT) {
            // The box is recorded before onBox runs, so inside the callback boxes.size() == 1
            // means that the first question is open.
            boxes.push_back({text, flags});
            // Overwritten at each box, so after several questions it holds the flag as it was at
            // the latest one.
            pausedAtQuestion = g_bCardPaused[0].load();
            if (onBox)
                onBox();
            // Once the prepared answers are used up, further boxes such as plain notices are
            // answered with IDOK.
            return answers.empty() ? IDOK : TakeAnswer();
        });
    }

    // The two counts work together: 200 segments with 200 different sequence numbers means that
    // none was lost and none cut twice. The end position, within one pulse, shows that the path
    // was not shifted by the pause.
    void ExpectEverySegmentOnce() {
        const auto segments = Fifo0Segments();
        std::set<long> sequences;
        for (const auto& s : segments)
            sequences.insert(s.sequence);
        EXPECT_EQ(segments.size(), static_cast<std::size_t>(kSegments));
        EXPECT_EQ(sequences.size(), static_cast<std::size_t>(kSegments));
        EXPECT_NEAR(sim.ProfilePosition(1), endX, 1);
        EXPECT_NEAR(sim.ProfilePosition(2), endY, 1);
    }

    std::vector<ruviri::gts::SegmentEvent> Fifo1Segments() const {
        std::vector<ruviri::gts::SegmentEvent> found;
        for (const auto& s : sim.JournalCopy().segments)
            if (s.crd == 1 && s.fifo == 1)
                found.push_back(s);
        return found;
    }

    double endX = 0;
    double endY = 0;
    // -1 means that no question has been asked yet, which differs from both states of the flag.
    int pausedAtQuestion = -1;
    std::function<void()> onBox;
};

TEST_F(Poll, NoMessageGoesOnWithoutACardCall) {
    // With limit watching on the poll also reads the limit inputs (below).
    card.m_Para.m_bCheckLimitStatus = 0;
    EXPECT_EQ(PollRunMessages(), 1);
    EXPECT_TRUE(sim.JournalCopy().calls.empty());
    // 2000 and 1145 lie outside the range that the poll takes from the queue, so both must still
    // be pending afterwards.
    ruviri::win::PostThreadMessage(thread, 2000);
    ruviri::win::PostThreadMessage(thread, 1144 + 1);
    EXPECT_EQ(PollRunMessages(), 1);
    EXPECT_EQ(ruviri::win::PendingThreadMessages(), 2u);
    // A message of the range that is none of the run messages, and a resume with nothing paused.
    ruviri::win::PostThreadMessage(thread, 1130);
    ruviri::win::PostThreadMessage(thread, kMsgResume);
    EXPECT_EQ(PollRunMessages(), 1);
    EXPECT_EQ(PollRunMessages(), 1);
    // The two in-range messages were consumed without effect, and the two foreign ones are still
    // there.
    EXPECT_EQ(ruviri::win::PendingThreadMessages(), 2u);
    EXPECT_EQ(PollRunMessagesCard2(), 1);
}

TEST_F(Poll, ThePollWatchesTheLimitSwitches) {
    ASSERT_EQ(card.m_Para.m_bCheckLimitStatus, 1);
    sim.ForceLimit(1, ruviri::gts::LimitSide::Negative, true);
    // A second of polling inside a wait: the held switch is reported once.
    const std::int64_t end = sim.Now() + 1'000'000;
    while (sim.Now() < end) {
        EXPECT_EQ(PollRunMessages(), 1);
        Sleep(1);
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "X" + Text(641));
    EXPECT_EQ(card.m_bLimitXLatched, 1);
    sim.ForceLimit(1, ruviri::gts::LimitSide::Negative, false);
    // The latch is not cleared by the release itself but by later polls that find the switch open,
    // so the test gives it 50 of them.
    for (int i = 0; i < 50; ++i) {
        PollRunMessages();
        Sleep(1);
    }
    EXPECT_EQ(card.m_bLimitXLatched, 0);

    // Switched off, or suppressed program-wide, the poll reads no limit input.
    sim.ForceLimit(2, ruviri::gts::LimitSide::Positive, true);
    card.m_Para.m_bCheckLimitStatus = 0;
    for (int i = 0; i < 50; ++i) {
        PollRunMessages();
        Sleep(1);
    }
    // The two ways of turning the watch off are tried one at a time: first the parameter alone,
    // then the program-wide flag with the parameter on again.
    card.m_Para.m_bCheckLimitStatus = 1;
    g_bSuppressLimitWatch = 1;
    for (int i = 0; i < 50; ++i) {
        PollRunMessages();
        Sleep(1);
    }
    // The flag is a global and would outlast this test, so it is set back here.
    g_bSuppressLimitWatch = 0;
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(card.m_bLimitYLatched, 0);
}

TEST_F(Poll, PauseYesAndResumeFinishesTheRunAsIfUnpaused) {
    QueueRun();
    AnswerWith({IDYES});
    // Times are in microseconds: the pause comes half a second into the run and the resume three
    // seconds after it.
    const std::int64_t pauseAt = sim.Now() + 500'000;
    PostAt(pauseAt, kMsgPause);
    PostAt(pauseAt + 3'000'000, kMsgResume);
    card.StartCrdAndWait(1);

    // The system was stopped twice, 50 ms apart.
    std::vector<std::int64_t> stops;
    // Stops issued before the pause are left out by the time condition, so stops[0] is the first
    // one that the pause caused.
    for (const auto& c : sim.JournalCopy().calls)
        if (c.call == GtsCall::Stop && c.arguments[0] == 256 && c.arguments[1] == 256 && c.time >= pauseAt)
            stops.push_back(c.time);
    ASSERT_GE(stops.size(), 2u);
    EXPECT_GE(stops[1] - stops[0], 50'000);
    EXPECT_EQ(pausedAtQuestion, 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Text(677));
    // 4100 is MB_SYSTEMMODAL (4096) plus MB_YESNO (4).
    EXPECT_EQ(boxes[0].flags, 4100u);
    // The tool went up and came back down on FIFO 1.
    const auto lifts = Fifo1Segments();
    ASSERT_EQ(lifts.size(), 2u);
    EXPECT_NEAR(lifts[0].end[2], 0, 1);
    EXPECT_NEAR(lifts[1].end[2], kDepth * card.m_dAxisPulsePerMm[2], 1);
    // Both moves end at the same X, so the tool comes down where it went up.
    EXPECT_NEAR(lifts[0].end[0], lifts[1].end[0], 1);
    ExpectEverySegmentOnce();
    EXPECT_EQ(g_bCardPaused[0], 0);
    EXPECT_EQ(LogCount(Text(1287)), 1);
    EXPECT_EQ(LogCount(Text(1288)), 1);
}

// A head whose look-ahead has X and Y only: the pause's wait raises its lift axis, and the resume
// brings it back to its depth before X and Y go on.
TEST_F(Poll, ATwoAxisPauseLowersTheLiftAgainBeforeTheJobGoesOn) {
    struct Case {
        const char* name;
        int machineType;
        int tape;
        int head;
        int tool;
    };
    const Case cases[] = {{"the punch head", 2, 0, 0, 10}, {"the knife on machine type 4", 4, 1, 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        card.m_Para.m_iMachineType = c.machineType;
        card.m_Para.m_bTapeFun = c.tape;
        card.m_Para.m_iCurrentTool[c.head] = c.tool;
        card.SetCurrentHead(c.head);
        // Which axis lifts depends on the machine type, the tape setting and the head set above.
        // Axis and profile numbers count from 1 and serve below as index plus one, so both are
        // asserted to be positive first.
        const int lift = card.HeadLiftAxis(c.head);
        ASSERT_GT(lift, 0);
        const short profile = card.m_nAxisProfile[lift];
        ASSERT_GT(profile, 0);
        card.m_bAxisHomed[lift - 1] = 1;
        const double depth = std::lround(kDepth * card.m_dAxisPulsePerMm[lift - 1]);
        GT_SetPrfPos(1, 10000);
        GT_SetPrfPos(2, 10000);
        GT_SetPrfPos(profile, static_cast<long>(depth));
        card.SetupLookAhead(1, c.head);
        ASSERT_EQ(card.m_iCrdDimension, 2);
        // Journal and boxes are emptied for each case; otherwise the second case would also count
        // the first one's segments and question.
        sim.ClearJournal();
        boxes.clear();
        g_bCardRunning[0] = 1;
        for (int i = 1; i <= kSegments; ++i)
            ASSERT_EQ(card.SendMoveSegments(1, c.head, 0, CPoint3D(10 + i * 0.5, 10 + (i % 2) * 2.0, 0.0), 1, 0,
                                            nullptr, 1, nullptr),
                      1);
        AnswerWith({IDYES});
        const std::int64_t pauseAt = sim.Now() + 500'000;
        const std::int64_t resumeAt = pauseAt + 3'000'000;
        PostAt(pauseAt, kMsgPause);
        PostAt(resumeAt, kMsgResume);
        card.StartCrdAndWait(1);
        const ruviri::gts::Journal journal = sim.JournalCopy();
        ASSERT_EQ(boxes.size(), 1u);
        // Looked at 100 ms before the resume, when the lift has had 2.9 s to reach the top.
        EXPECT_NEAR(journal.PositionAt(profile, resumeAt - 100'000), 0.0, 1.0);
        // The first time X moves after the resume, the lift stands at its depth again.
        const auto& x = journal.trajectory[static_cast<std::size_t>(card.m_nAxisProfile[1] - 1)];
        // The velocity and not the position is tested, so the search finds the first sample in
        // which X really travels after the resume.
        const auto moving = std::find_if(x.begin(), x.end(), [&](const auto& sample) {
            return sample.time > resumeAt && std::abs(sample.velocity) > 0.0;
        });
        ASSERT_NE(moving, x.end());
        EXPECT_NEAR(journal.PositionAt(profile, moving->time), depth, 1.0);
        EXPECT_NEAR(sim.ProfilePosition(profile), depth, 1.0);
        EXPECT_EQ(Fifo0Segments().size(), static_cast<std::size_t>(kSegments));
    }
}

TEST_F(Poll, AnInclinedKnifeLeavesAndReentersTheCutAlongItsBlade) {
    card.m_Para.m_dClinedAngle[0] = 45.0;
    card.m_Para.m_iVCutPort = 9;
    GT_SetPrfPos(4, 0);  // the knife points along +X
    QueueRun(1);
    card.SetOutputOn(1, 9);
    AnswerWith({IDYES});
    // Starts as true, so the check below fails if the question never came and the callback never
    // ran.
    bool cutOutputAtQuestion = true;
    onBox = [&]() { cutOutputAtQuestion = card.IsOutputOn(1, 9); };
    const std::int64_t pauseAt = sim.Now() + 500'000;
    PostAt(pauseAt, kMsgPause);
    PostAt(pauseAt + 3'000'000, kMsgResume);
    card.StartCrdAndWait(1);

    // Up: 5 mm of lift at 45 degrees takes the knife 5 mm back along X; down again the same way.
    const auto moves = Fifo1Segments();
    // (The resume's move to the backed-off point is empty: the knife is still there.)
    ASSERT_EQ(moves.size(), 2u);
    const double k = card.m_dAxisPulsePerMm[0];
    // End minus start is +5 mm in pulses: the way out raises X. The second move runs the same line
    // in reverse, ending at the first one's start and at cutting depth.
    EXPECT_NEAR(moves[0].end[0] - moves[0].start[0], kDepth * k, 2);
    EXPECT_NEAR(moves[0].end[1], moves[0].start[1], 1);
    EXPECT_NEAR(moves[0].end[2], 0, 1);
    EXPECT_NEAR(moves[1].start[0], moves[0].end[0], 1);
    EXPECT_NEAR(moves[1].end[0], moves[0].start[0], 1);
    EXPECT_NEAR(moves[1].end[1], moves[0].start[1], 1);
    EXPECT_NEAR(moves[1].end[2], kDepth * card.m_dAxisPulsePerMm[2], 1);
    // The V-cut output is queued on FIFO 1 behind a 300 ms delay, after the knife is back down.
    const auto delays = Calls(GtsCall::BufDelayEx);
    ASSERT_FALSE(delays.empty());
    EXPECT_EQ(delays.back()[1], 300);
    EXPECT_EQ(delays.back()[2], 1);
    const auto outputs = Calls(GtsCall::BufIO);
    ASSERT_FALSE(outputs.empty());
    // The BufIO mask has one bit per output, and output 9 is bit 8, so the mask is 1 << 8 = 256.
    EXPECT_EQ(outputs.back()[2], 1 << (9 - 1));
    EXPECT_EQ(outputs.back()[3], 0);  // on: the outputs are active low
    EXPECT_EQ(outputs.back()[4], 1);
    EXPECT_FALSE(cutOutputAtQuestion);
    EXPECT_TRUE(card.IsOutputOn(1, 9));
    ExpectEverySegmentOnce();
}

TEST_F(Poll, AFeedMoveIsStoppedByThePauseAndSentOnByTheResume) {
    QueueRun(-1);
    card.m_bFeedMove[0] = 1;
    const double feedVelocity =
        card_units::SpeedToPulsesPerMs(card.m_Para.m_dMaterialFeedVel, card.m_Para.m_dPulseStep[3]);
    // So far away that the axis is still under way when the job ends; the last status check relies
    // on that.
    const long feedTarget = 40'000'000;
    GT_PrfTrap(4);
    GtsTrapParameters trap;
    // The current parameters are read first and only the two ramps replaced, so the remaining
    // fields keep what the card had.
    GT_GetTrapPrm(4, &trap);
    trap.acceleration = 1;
    trap.deceleration = 1;
    GT_SetTrapPrm(4, &trap);
    GT_SetPos(4, feedTarget);
    GT_SetVel(4, feedVelocity);
    // GT_Update takes a mask with axis 1 at bit 0, so axis 4 is bit 3.
    GT_Update(1 << 3);
    AnswerWith({IDYES});
    long statusAtQuestion = -1;
    double feedAtQuestion = 0;
    onBox = [&]() {
        // Bit 10 of the axis status is set while its profile is moving. It has to be clear while
        // the question is open and set again after the resume.
        GT_GetSts(4, &statusAtQuestion);
        feedAtQuestion = sim.ProfilePosition(4);
    };
    const std::int64_t pauseAt = sim.Now() + 500'000;
    PostAt(pauseAt, kMsgPause);
    PostAt(pauseAt + 2'000'000, kMsgResume);
    card.StartCrdAndWait(1);

    EXPECT_EQ(statusAtQuestion & (1 << 10), 0) << "the feed axis stands during the pause";
    EXPECT_GT(feedAtQuestion, 0);
    EXPECT_LT(feedAtQuestion, feedTarget);
    // The resume sent it on towards the same target at the feed speed.
    const auto targets = Calls(GtsCall::SetPos);
    // The first SetPos is the one made by this test. The resume has to add another one with the
    // same target, so at least two are needed before the last is compared.
    ASSERT_GE(targets.size(), 2u);
    EXPECT_EQ(targets.back(), (std::vector<double>{4, double(feedTarget)}));
    const auto velocities = Calls(GtsCall::SetVel);
    EXPECT_NEAR(velocities.back()[1], feedVelocity, 1e-9);
    long status = 0;
    GT_GetSts(4, &status);
    EXPECT_NE(status & (1 << 10), 0);
    ExpectEverySegmentOnce();
}

TEST_F(Poll, ThePauseLiftsTheLiftAxisOfTheHeadByMachine) {
    struct Case {
        const char* name;
        int machineType;
        int s3;
        int feedMove;
        int head;
        int tool;
        int lift;
        int rotary;
    };
    // An expected 0 means that no axis is to be moved. On type 2 the lift axis is 3 + 2 * head, so
    // head 1 gives 5 with rotary axis 6. Twin heads put head 2 back on 3 and 4, and a feed move
    // does the same for head 1.
    const Case cases[] = {
        {"head 0", 2, 0, 0, 0, 0, 3, 4},
        {"head 1", 2, 0, 0, 1, 0, 5, 6},
        {"head 2", 2, 0, 0, 2, 0, 7, 8},
        {"head 2, twin heads", 2, 1, 0, 2, 0, 3, 4},
        {"router: no rotary axis", 2, 0, 0, 1, 7, 5, 0},
        {"type 3, head 0", 3, 0, 0, 0, 0, 3, 4},
        {"type 3, head 1", 3, 0, 0, 1, 0, 7, 8},
        {"type 4, second head", 4, 1, 0, 1, 0, 3, 4},
        {"feed move", 2, 0, 1, 1, 0, 3, 4},
        {"no head", 2, 0, 0, 4, 0, 0, 0},
    };
    for (const Case& c : cases) {
        card.m_Para.m_iMachineType = c.machineType;
        card.m_Para.m_bisS3 = c.s3;
        card.m_bFeedMove[0] = c.feedMove;
        // Every head gets the case's tool, so the result does not depend on whose entry is looked
        // up.
        for (int& tool : card.m_Para.m_iCurrentTool)
            tool = c.tool;
        // Every axis driven, so that the choice alone decides.
        for (int axis = 1; axis <= 8; ++axis)
            card.m_nAxisProfile[axis] = static_cast<short>(axis);
        // Both start at -1, so an expected 0 has to have been written by the call.
        int lift = -1;
        int rotary = -1;
        card.PauseHeadAxes(c.head, lift, rotary);
        EXPECT_EQ(lift, c.lift) << c.name;
        EXPECT_EQ(rotary, c.rotary) << c.name;
    }
    // A lift axis that the machine does not drive is not lifted.
    card.m_Para.m_iMachineType = 2;
    card.m_bFeedMove[0] = 0;
    card.m_Para.m_bisS3 = 0;
    // Head 1 on type 2 would lift axis 5, as in the table; without a profile for that axis the
    // answer turns to 0.
    card.m_nAxisProfile[5] = 0;
    int lift = -1;
    int rotary = -1;
    card.PauseHeadAxes(1, lift, rotary);
    EXPECT_EQ(lift, 0);
}

TEST_F(Poll, PauseNoStopsTheRun) {
    QueueRun();
    card.SetOutputOn(1, 6);
    ASSERT_EQ(card.StartCrdOnce(1), 0);
    // The run was started without a wait, so this sleep lets it travel for 300 ms. The message is
    // then polled for by hand while the axes are moving.
    Sleep(300);
    AnswerWith({IDNO});
    ruviri::win::PostThreadMessage(thread, kMsgPause);
    EXPECT_EQ(PollRunMessages(), 0);
    EXPECT_EQ(g_bStoppedByNo, 1);
    EXPECT_EQ(g_bRunFinished[0], 1);
    EXPECT_EQ(g_bCardRunning[0], 0);
    EXPECT_FALSE(card.IsOutputOn(1, 6));
}

TEST_F(Poll, TheFourPauseQuestionsComeInOrder) {
    QueueRun();
    // With the four flags set, one pause asks four questions in a fixed order, which is not the
    // order of the text numbers.
    for (int& flag : card.m_bPauseQuestion)
        flag = 1;
    AnswerWith({IDYES, IDYES, IDYES, IDYES});
    const std::int64_t pauseAt = sim.Now() + 500'000;
    PostAt(pauseAt, kMsgPause);
    PostAt(pauseAt + 2'000'000, kMsgResume);
    card.StartCrdAndWait(1);
    std::vector<std::string> texts;
    for (const auto& box : boxes)
        texts.push_back(box.text);
    EXPECT_EQ(texts, (std::vector<std::string>{Text(677), Text(676), Text(675), Text(1477)}));
    // The first question stays on for later pauses, while the other three are asked once and clear
    // their flags.
    EXPECT_EQ(card.m_bPauseQuestion[0], 1);
    EXPECT_EQ(card.m_bPauseQuestion[1] + card.m_bPauseQuestion[2] + card.m_bPauseQuestion[3], 0);
    ExpectEverySegmentOnce();
}

TEST_F(Poll, AFailedRestartAfterASmallMoveSetsThePausePointBack) {
    QueueRun(-1);  // a two-axis head: the resume's only start is the run's own
    AnswerWith({IDYES});
    onBox = [this]() {
        // The disturbance is made at the first question alone; the second box is the notice about
        // the failed start, and repeating the change there would shift X again.
        if (boxes.size() == 1) {
            sim.SetPhysicalPosition(1, sim.PhysicalPosition(1) + 50);  // 0.05 mm
            // Makes one CrdStart report an error, so that the attempt after the notice can succeed
            // and the run can finish.
            sim.ScriptResult(GtsCall::CrdStart, 1, 1);
        }
    };
    const std::int64_t pauseAt = sim.Now() + 500'000;
    PostAt(pauseAt, kMsgPause);
    PostAt(pauseAt + 2'000'000, kMsgResume);
    card.StartCrdAndWait(1);
    ASSERT_EQ(boxes.size(), 2u);
    // The word has to match the message text letter for letter, or find returns npos.
    EXPECT_NE(boxes[1].text.find("origianl"), std::string::npos);
    // 4096 is MB_SYSTEMMODAL alone, so this box has just an OK button and asks nothing.
    EXPECT_EQ(boxes[1].flags, 4096u);
    EXPECT_FALSE(Calls(GtsCall::SetPrfPos).empty());
    ExpectEverySegmentOnce();
}

// Counterpart of the test before it. A shift of 0.05 mm is set back and the run goes on, while
// 0.15 mm ends it, so the limit lies between the two; these tests do not pin it down further.
TEST_F(Poll, AFailedRestartAfterALargeMoveDoesNotRestart) {
    QueueRun(-1);
    AnswerWith({IDYES});
    double pausedX = 0;
    onBox = [&]() {
        if (boxes.size() == 1) {
            pausedX = sim.ProfilePosition(1);
            sim.SetPhysicalPosition(1, sim.PhysicalPosition(1) + 150);  // 0.15 mm
            sim.ScriptResult(GtsCall::CrdStart, 1, 1);
        }
    };
    const std::int64_t pauseAt = sim.Now() + 500'000;
    PostAt(pauseAt, kMsgPause);
    PostAt(pauseAt + 2'000'000, kMsgResume);
    card.StartCrdAndWait(1);
    ASSERT_EQ(boxes.size(), 2u);
    char expected[64];
    // The notice names both positions in pulses. If X paused at 35000, the test looks for
    // "x-35000.0" and, after the shift of 150, for "x-35150.0".
    std::snprintf(expected, sizeof expected, "x-%.1f", pausedX);
    EXPECT_NE(boxes[1].text.find(expected), std::string::npos) << boxes[1].text;
    std::snprintf(expected, sizeof expected, "x-%.1f", pausedX + 150);
    EXPECT_NE(boxes[1].text.find(expected), std::string::npos) << boxes[1].text;
    // The profile ends at the shifted position: here the program accepts where the axis stands and
    // does not return to the pause point.
    EXPECT_NEAR(sim.ProfilePosition(1), pausedX + 150, 1);
    EXPECT_LT(Fifo0Segments().size(), static_cast<std::size_t>(kSegments));
}

TEST_F(Poll, APanelPauseIsHandedToTheMainWindow) {
    std::vector<int> commands;
    ruviri::CardOperatorHooks hooks;
    hooks.sendMainWindowCommand = [&](int c) { commands.push_back(c); };
    const auto previous = ruviri::SetCardOperatorHooks(hooks);
    g_bPanelPauseMode = 1;
    ruviri::win::PostThreadMessage(thread, kMsgPause);
    // The poll returns only when the panel pause is over, so the resume has to be scheduled before
    // the call.
    PostAt(sim.Now() + 100'000, kMsgResume);
    EXPECT_EQ(PollRunMessages(), 1);
    // 1495 goes out when the pause begins and 1494 when it ends. The operator is asked nothing by
    // the card itself.
    EXPECT_EQ(commands, (std::vector<int>{1495, 1494}));
    EXPECT_TRUE(boxes.empty());

    // A stop during the panel pause ends the run.
    commands.clear();
    g_bCardRunning[0] = 1;
    ruviri::win::PostThreadMessage(thread, kMsgPause);
    PostAt(sim.Now() + 100'000, kMsgStop);
    EXPECT_EQ(PollRunMessages(), 0);
    EXPECT_EQ(g_bCardRunning[0], 0);
    EXPECT_EQ(g_bRunFinished[0], 1);
    EXPECT_EQ(LogCount(Text(1286)), 1);
    // The hook refers to the local vector, so it has to be replaced before this test returns. The
    // checks above are EXPECTs, which carry on after a failure and so reach this line.
    ruviri::SetCardOperatorHooks(previous);
}

TEST_F(Poll, APauseDuringAManualOperationEndsIt) {
    card.m_bManualOperation = 1;
    // 77 is an arbitrary non-zero id, so the 0 expected below shows that it was cleared.
    g_dwManualThreadId = 77;
    ruviri::win::PostThreadMessage(thread, kMsgPause);
    EXPECT_EQ(PollRunMessages(), 0);
    EXPECT_EQ(card.m_bManualOperation, 0);
    EXPECT_EQ(g_dwManualThreadId, 0u);
    EXPECT_EQ(g_bRunFinished[0], 1);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Poll, AStopMessageStopsTheSystemAndTheRun) {
    QueueRun();
    card.SetOutputOn(1, 6);
    ASSERT_EQ(card.StartCrdOnce(1), 0);
    Sleep(300);
    ruviri::win::PostThreadMessage(thread, kMsgStop);
    EXPECT_EQ(PollRunMessages(), 0);
    // Starts at 1, so the 0 expected below has to come from GT_CrdStatus.
    short run = 1;
    long segment = 0;
    GT_CrdStatus(1, &run, &segment, 0);
    EXPECT_EQ(run, 0);
    EXPECT_EQ(g_bStopRequest, 1);
    EXPECT_EQ(g_bCardRunning[0], 0);
    EXPECT_EQ(g_bRunFinished[0], 1);
    EXPECT_FALSE(card.IsOutputOn(1, 6));
    EXPECT_EQ(LogCount(Text(1289)), 1);
}

// The card's own waits poll for the card that waits: the stop reaches it even when the
// process-wide card is another object or none.
TEST_F(Poll, TheWaitingCardIsStoppedNotTheProcessWideOne) {
    QueueRun();
    card.SetOutputOn(1, 6);
    ASSERT_EQ(card.StartCrdOnce(1), 0);
    Sleep(300);
    g_pMotionCard = nullptr;
    ruviri::win::PostThreadMessage(thread, kMsgStop);
    EXPECT_EQ(PollRunMessages(card), 0);
    // The pointer is process-wide, so it is set back before anything else uses it.
    g_pMotionCard = &card;
    short run = 1;
    long segment = 0;
    GT_CrdStatus(1, &run, &segment, 0);
    EXPECT_EQ(run, 0);
    EXPECT_EQ(g_bRunFinished[0], 1);
    EXPECT_FALSE(card.IsOutputOn(1, 6));
}

}  // namespace
