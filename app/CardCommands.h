#pragma once
// The run commands of the bottom control panel while no panel takes them, on the card's own
// operations as the panel's buttons call them: the start/pause command (1545, F5) pauses the job
// while it runs unpaused and is the card's start otherwise (which also resumes a paused job); the
// stop command (1544, F12) is the card's stop; the home command (1549, F7) starts the card's
// home-all. The cutting thread belongs to the card.
#include "platform/mfc/Mfc.h"

class CNewMotionCard;

class CCardCommands {
public:
    static constexpr UINT kStartCommand = 1545;
    static constexpr UINT kStopCommand = 1544;
    static constexpr UINT kHomeCommand = 1549;

    explicit CCardCommands(CNewMotionCard& card);
    // A running job is asked to stop and waited for.
    ~CCardCommands();
    CCardCommands(const CCardCommands&) = delete;
    CCardCommands& operator=(const CCardCommands&) = delete;

    // True for the run commands and the home command (handled), false for any other.
    bool OnCommand(UINT id);
    bool IsJobRunning() const;
    // Waits until the card's cutting thread has ended.
    void WaitForJob();

private:
    CNewMotionCard& m_card;
};
