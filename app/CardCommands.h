#pragma once
// The run commands of the bottom control panel while no panel takes them: the start/pause command
// (1545, F5) starts the current job of the card's document on the cutting thread when no job runs,
// pauses it while it runs and resumes it while it is paused; the stop command (1544, F12) is the
// card's stop. The cutting run itself still refuses a job while the card is busy with another
// operation. The home command (1549, F7) starts the card's home-all.
#include "platform/mfc/Mfc.h"
#include "platform/win/Thread.h"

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
    // Waits until the job started last has ended.
    void WaitForJob();

private:
    void StartJob();
    void StopJob();
    void ResumeJob();

    CNewMotionCard& m_card;
    ruviri::win::Thread m_thread;
};
