/*
 * Turns three command ids into calls on the motion card. The job state is asked of the card each
 * time, so nothing but the reference is kept here.
 */
#include "app/CardCommands.h"

#include "machine/NewMotionCard.h"

CCardCommands::CCardCommands(CNewMotionCard& card) : m_card(card) {}

CCardCommands::~CCardCommands() {
    // Stopping comes first, or the wait would last until the job ended by itself. The wait runs
    // without a job too, for the snapshot.
    if (IsJobRunning())
        m_card.StopCutting();
    WaitForJob();
}

bool CCardCommands::OnCommand(UINT id) {
    switch (id) {
        case kStartCommand:
            if (m_card.IsJobRunningUnpaused())
                m_card.PauseCutting();
            else
                m_card.StartCutting();
            return true;
        case kStopCommand:
            m_card.StopCutting();
            return true;
        case kHomeCommand:
            m_card.StartHomeAll();
            return true;
        default:
            return false;
    }
}

bool CCardCommands::IsJobRunning() const {
    return m_card.HasCuttingThread(1);
}

void CCardCommands::WaitForJob() {
    m_card.WaitForCuttingThread();
    // The snapshot a start wrote reads the document's curves as well.
    m_card.WaitForJobSnapshot();
}
