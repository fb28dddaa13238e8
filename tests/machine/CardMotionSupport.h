#pragma once
// A card object with the default parameter file's values (but for the home direction of three
// axes) on a virtual-time simulated card whose axes are on, installed as the process-wide card and
// polled by the test's own thread.
#include <cmath>
#include <vector>

#include "machine/card/RunFlags.h"
#include "machine/card/io/CardPoll.h"
#include "platform/gts/Controller.h"
#include "platform/win/ThreadMessages.h"
#include "platform/win/TimeSource.h"
#include "tests/machine/CardTestSupport.h"
#include "tests/machine/DefaultMachineParameters.h"

namespace card_test {

inline void ResetRunState() {
    for (auto& flag : g_iRunFlags)
        flag = 0;
    g_bRunFinished[0] = g_bRunFinished[1] = 0;
    g_bPanelPauseMode = 0;
    g_bStoppedByNo = 0;
    g_dwManualThreadId = 0;
    g_bSecondCardRun = 0;
    g_bBufferedIoRun = 0;
    g_iRunDisplayState = 0;
    g_bFineJog = 0;
    g_dwCutThreadId[0] = g_dwCutThreadId[1] = 0;
    ruviri::win::ThreadMessage message;
    while (ruviri::win::PeekThreadMessage(message))
        ;
}

// The tests place the switches of X, Y and the knife's turn on the positive side of where the
// axes stand: with the direction flag 1, home direction -1 makes those axes search that way.
inline void SearchHomeTowardsPositive(MachineParameters& p) {
    for (const int axis : {1, 2, 4})
        p.m_iHomeDir[axis - 1] = -1;
}

class MotionFixture : public CardFixture {
protected:
    using CardFixture::CardFixture;

    void SetUp() override {
        CardFixture::SetUp();
        card.m_Para = DefaultMachineParameters();
        SearchHomeTowardsPositive(card.m_Para);
        card.BuildProfileMap();
        card.ResetAxisState();
        card.RefreshWorkingTables();
        card.SetCurrentHead(0);
        card.EnableAxes(1);
        g_pMotionCard = &card;
        ResetRunState();
        thread = ruviri::win::CurrentThreadId();
        sim.ClearJournal();
    }
    void TearDown() override {
        g_pMotionCard = nullptr;
        ResetRunState();
        CardFixture::TearDown();
    }

    // Posts a thread message to this test's thread at a virtual time.
    void PostAt(std::int64_t us, unsigned message) {
        const ruviri::win::ThreadId id = thread;
        sim.Schedule(us,
                     [id, message](ruviri::gts::SimCard&) { ruviri::win::PostThreadMessage(id, message); });
    }

    // The segments of FIFO 0 of system 1 as the journal has them.
    std::vector<ruviri::gts::SegmentEvent> Fifo0Segments() const {
        std::vector<ruviri::gts::SegmentEvent> found;
        for (const auto& s : sim.JournalCopy().segments)
            if (s.crd == 1 && s.fifo == 0)
                found.push_back(s);
        return found;
    }

    ruviri::win::ThreadRegistration registration;
    ruviri::win::ThreadId thread = 0;
};

// The time in ms of a move of length L (pulses) from rest to rest at velocity v and acceleration a.
inline double MoveTimeMs(double length, double v, double a) {
    if (length >= v * v / a)
        return length / v + v / a;
    return 2.0 * std::sqrt(length / a);
}

}  // namespace card_test
