// What the head camera's locating routines use of the card: the camera head's speed and the
// queued axis command of the camera window's jog buttons.
#include <memory>

#include "machine/card/NewMotionCard.h"

double CNewMotionCard::CameraMoveSpeed() const {
    double factor = m_dCameraSpeedFactor.load();
    if (factor < 0.001)
        factor = 1.0;
    return factor * m_Para.m_dMachiningSpeed[0];
}

bool CNewMotionCard::QueueAxisCommand(int code, double distance, double value, double factor,
                                      const CPoint3D& point, int flag) {
    if (!IsReady())
        return false;
    m_dPendingDistance = distance;
    m_dPendingSpeedScale = factor;
    m_dQueuedValue = value;
    m_iQueuedFlag = flag;
    SetPendingCommand(code, point);
    return true;
}

void CNewMotionCard::RunQueuedCommand() {
    // The camera window's two jog codes name the axes themselves; the dispatcher's jog codes
    // count axes from code 0 one by one, so code 2 would be the lift axis there.
    const int code = m_iPendingCommand;
    if (code == 0 || code == 2) {
        const int axis = code == 0 ? 1 : 2;
        MoveAxisBy(GetAxisCardNo(axis), axis, m_dPendingDistance);
        m_bBusy = 0;
        return;
    }
    RunPendingCommand();
}

bool CNewMotionCard::StartQueuedCommand() {
    // The command thread clears the busy flag when it ends; the card joins it when it goes.
    m_workers.push_back(std::make_unique<ruviri::win::Thread>([this] { RunQueuedCommand(); }));
    return true;
}
