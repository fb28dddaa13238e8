#pragma once
// The run commands of the bottom control panel while no panel takes them, on the card's own
// operations as the panel's buttons call them: the start/pause command (IDC_START_PAUSE, F5)
// pauses the job while it runs unpaused and is the card's start otherwise (which also resumes a
// paused job); the stop command (IDC_STOP, F12) is the card's stop; the home command
// (IDC_RETURN_TO_ORIGIN, F7) starts the card's home-all. The cutting thread belongs to the card.
#include <functional>
#include <string>

#include "base/CommandNumbers.h"
#include "platform/mfc/Mfc.h"

class CNewMotionCard;

class CCardCommands {
public:
    explicit CCardCommands(CNewMotionCard& card);
    // A running job is asked to stop and waited for.
    ~CCardCommands();
    CCardCommands(const CCardCommands&) = delete;
    CCardCommands& operator=(const CCardCommands&) = delete;

    // The head keys F1, F2, F3 and F4 of the panel (IDC_HEAD1 to IDC_HEAD4): the head
    // assignments of the selected curves (ID_ASSIGN_HEAD1 to ID_ASSIGN_HEAD4), sent to the main
    // window.
    static UINT HeadAssignmentFor(UINT id);
    void SetMainWindowCommandSender(std::function<void(UINT id)> send) {
        m_sendToMainWindow = std::move(send);
    }

    // True for the run commands, the home command and the head keys (handled), false for any other.
    bool OnCommand(UINT id);
    // What changed on the machine since the last call, as the panel's status line says it: the
    // home-all started, done or failed (naming the worker that failed), the job running, paused,
    // finished or stopped. Empty when nothing changed. User-interface thread.
    std::string PollStatus();
    bool IsJobRunning() const;
    // The card's start (or resume) as the start command runs it, keeping a refusal's text for the
    // next status poll: what StartCutting answers.
    int Start();
    // Waits until the card's cutting thread has ended.
    void WaitForJob();

private:
    enum class Phase { Idle, Homing, Running, Paused };
    CNewMotionCard& m_card;
    std::function<void(UINT id)> m_sendToMainWindow;
    Phase m_phase = Phase::Idle;
    std::size_t m_iFirstHomeResult = 0;
    bool m_bStopAsked = false;
    bool m_bHomeAsked = false;
    // The text of the last refused start, until the status is next polled.
    std::string m_strRefusal;
    int StartAndKeepTheRefusal();
    // Done, or failed naming the first worker of this home-all that did not succeed.
    std::string HomeAllResultText();
};
