#include "app/RuviRIApp.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <iterator>
#include <utility>

#include "app/document/DocViewLink.h"
#include "base/CommandNumbers.h"
#include "base/LangFormat.h"
#include "base/LangTable.h"
#include "base/Log.h"
#include "base/ProgramFolder.h"
#include "geometry/math/Point3D.h"
#include "io/import/ImportProgress.h"
#include "machine/card/NewMotionCard.h"
#include "platform/mfc/MessageBox.h"

namespace {

constexpr double kJogSpeed = 10000.0;
constexpr double kJogRatio = 1.0;
constexpr int kTextBackupDone = 8612;

// The keys that go to a command, and the condition under which they do; the first matching entry
// of a key wins.
struct KeyCommand {
    UINT key;
    KeyCondition condition;
    CommandTarget target;
    UINT id;
};

using C = KeyCondition;
using T = CommandTarget;
constexpr KeyCommand kKeyCommands[] = {
    {VK_SPACE, C::Always, T::MainFrame, ID_REPEAT_LAST},
    {'A', C::Ctrl, T::MainFrame, ID_SELECT_ALL},
    {'A', C::ShiftWithoutCtrl, T::LeftPanel, IDC_JOIN_SELECTED},
    {'F', C::Ctrl, T::MainFrame, ID_FIT_ALL},
    {'G', C::Always, T::MainFrame, ID_GROUP},
    {'H', C::Always, T::MainFrame, ID_UNGROUP},
    {'M', C::Ctrl, T::LeftPanel, IDC_MOVE_SELECTED},
    {'Q', C::Ctrl, T::BottomPanel, IDC_RESET_DISPLAY},
    {'Y', C::Ctrl, T::MainFrame, ID_REDO},
    {'Z', C::Ctrl, T::MainFrame, ID_UNDO},
    {VK_F1, C::NoRun, T::BottomPanel, IDC_HEAD1},
    {VK_F2, C::NotType0NoRun, T::BottomPanel, IDC_HEAD2},
    {VK_F3, C::Type2Or4NoRun, T::BottomPanel, IDC_HEAD3},
    {VK_F4, C::NotType0, T::BottomPanel, IDC_HEAD4},
    {VK_F5, C::Always, T::BottomPanel, IDC_START_PAUSE},
    {VK_F7, C::Always, T::BottomPanel, IDC_RETURN_TO_ORIGIN},
    {VK_F8, C::Always, T::BottomPanel, IDC_GO_TABLE_ORIGIN},
    {VK_F9, C::Always, T::MainFrame, ID_CLEAR_CUTTER},
    {VK_F12, C::Always, T::BottomPanel, IDC_STOP},
    // The view's delete, wherever the focus is in the main window (the key filter keeps it from
    // text fields and lists, whose own delete it is).
    {VK_DELETE, C::Always, T::MainFrame, ID_DELETE_KEY},
};

// These never reach the focused window.
constexpr UINT kConsumedKeys[] = {VK_F5, VK_F7, VK_F8, VK_F12, VK_DELETE};

constexpr int kTextHeadNotEnabled = 621;

// The head index of the head keys F2, F3 and F4; 0 for every other key.
int HeadOfKey(UINT key) {
    switch (key) {
        case VK_F2:
            return 1;
        case VK_F3:
            return 2;
        case VK_F4:
            return 3;
        default:
            return 0;
    }
}

bool IsArrow(UINT key) {
    return key == VK_LEFT || key == VK_UP || key == VK_RIGHT || key == VK_DOWN;
}

std::function<void()>& AboutBoxHandler() {
    static std::function<void()> handler;
    return handler;
}

std::function<void()>& HeightMapHandler() {
    static std::function<void()> handler;
    return handler;
}

}  // namespace

std::function<void()> SetHeightMapHandler(std::function<void()> handler) {
    std::function<void()> previous = std::move(HeightMapHandler());
    HeightMapHandler() = std::move(handler);
    return previous;
}

std::function<void()> SetAboutBoxHandler(std::function<void()> handler) {
    std::function<void()> previous = std::move(AboutBoxHandler());
    AboutBoxHandler() = std::move(handler);
    return previous;
}

BOOL CRuviRIApp::OnCmdMsg(UINT id) {
    switch (id) {
        case ID_APP_ABOUT:
            if (AboutBoxHandler()) {
                AboutBoxHandler()();
            }
            return TRUE;
        case ID_HEIGHT_MAP:
            if (HeightMapHandler()) {
                HeightMapHandler()();
            }
            return TRUE;
        case ID_APP_NOTHING_A:
        case ID_APP_NOTHING_B:
        case ID_IMPORT_SYSTEM_PARAMETERS:  // the menu item is inactive
            return TRUE;
        case ID_BACKUP_SYSTEM_PARAMETERS:
            // A failed copy says which file and why itself; a done one is said here.
            if (m_pCard != nullptr && m_pCard->BackupAllParameters()) {
                const CString text =
                    ruviri::FormatLangText(kTextBackupDone, ruviri::ProgramFolder() + "/Backup");
                WriteLog(text.GetString());
                AfxMessageBox(text, MB_ICONINFORMATION);
            }
            return TRUE;
        default:
            return FALSE;
    }
}

bool CRuviRIApp::QueryCommand(UINT id, bool& enabled) const {
    switch (id) {
        case ID_APP_ABOUT:
            enabled = static_cast<bool>(AboutBoxHandler());
            return true;
        case ID_HEIGHT_MAP:
            enabled = static_cast<bool>(HeightMapHandler());
            return true;
        case ID_BACKUP_SYSTEM_PARAMETERS:
            enabled = m_pCard != nullptr;
            return true;
        case ID_APP_NOTHING_A:
        case ID_APP_NOTHING_B:
        case ID_IMPORT_SYSTEM_PARAMETERS:  // the menu item is inactive
            enabled = false;
            return true;
        default:
            return false;
    }
}

BOOL CRuviRIApp::SetDesktopOptions(BOOL) {
    return FALSE;
}

int CRuviRIApp::SetDesktopWallpaper(const char*, int) {
    return 0;
}

int CRuviRIApp::GetScreenSize() {
    if (QGuiApplication::instance() != nullptr) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            (void)screen->size();
        }
    }
    return 1;
}

void CRuviRIApp::JogAxis(int axis, double speed, int positive, double ratio, const CPoint3D&) {
    (void)ratio;  // the jog always runs at acceleration factor 1.0
    if (m_pJogHook == nullptr || !m_pJogHook->MayMove()) {
        return;
    }
    m_pJogHook->StartJog(axis, positive != 0 ? speed : -speed, 1.0);
}

void CRuviRIApp::SendCommand(CommandTarget target, UINT id) {
    if (m_pCommandSink != nullptr && m_pCommandSink->SendCommand(target, id)) {
        return;
    }
    // Without a frame that takes it, a frame command reaches the document as it would through
    // the frame's command routing.
    if (target == CommandTarget::MainFrame && !OnCmdMsg(id) && m_documentCommands) {
        m_documentCommands(id);
    }
    // Without a bottom panel that takes them, its run commands reach the card.
    if (target == CommandTarget::BottomPanel && m_cardCommands) {
        m_cardCommands(id);
    }
}

int CRuviRIApp::MachineType() const {
    return m_pCard != nullptr ? m_pCard->m_Para.m_iMachineType : 0;
}

bool CRuviRIApp::IsRunActive() const {
    return m_pJogHook != nullptr && m_pJogHook->IsRunActive();
}

BOOL CRuviRIApp::PreTranslateMessage(const KeyMessage& msg) {
    BOOL consumed = FALSE;
    if (msg.message == WM_KEYDOWN) {
        consumed = std::find(std::begin(kConsumedKeys), std::end(kConsumedKeys), msg.nVirtKey) !=
                           std::end(kConsumedKeys)
                       ? TRUE
                       : FALSE;
        RouteKeyDown(msg);
    }
    if (m_pCard != nullptr) {
        RouteArrowKeys(msg);
    }
    return consumed;
}

bool CRuviRIApp::Holds(KeyCondition condition, const KeyMessage& msg) const {
    switch (condition) {
        case KeyCondition::Always:
            return true;
        case KeyCondition::Ctrl:
            return msg.bCtrl;
        case KeyCondition::ShiftWithoutCtrl:
            return msg.bShift && !msg.bCtrl;
        case KeyCondition::NoRun:
            return !IsRunActive();
        case KeyCondition::NotType0NoRun:
            return MachineType() != 0 && !IsRunActive();
        case KeyCondition::Type2Or4NoRun:
            return (MachineType() == 2 || MachineType() == 4) && !IsRunActive();
        case KeyCondition::NotType0:
            return MachineType() != 0;
    }
    return false;
}

void CRuviRIApp::RouteKeyDown(const KeyMessage& msg) {
    const UINT key = msg.nVirtKey;
    // Letters and Space typed into a text field are text, not commands.
    if (msg.bTextInput && !msg.bCtrl && ((key >= 'A' && key <= 'Z') || key == VK_SPACE)) {
        return;
    }
    // While an import puts its curves into the job, the keys that act on the job wait for it.
    if (IsImportRunning() && key != VK_ESCAPE && key != VK_F11) {
        return;
    }
    switch (key) {
        case VK_ESCAPE:
            if (m_pCommandSink != nullptr) {
                m_pCommandSink->CancelOperation();
            }
            SendCommand(CommandTarget::MainFrame, ID_CLEAR_SELECTION);
            return;
        case VK_F11:
            if (m_pCommandSink != nullptr) {
                m_pCommandSink->ToggleFullScreen();
            }
            return;
        case VK_NUMPAD1:
        case VK_NUMPAD2:
        case VK_NUMPAD3:
            if (m_pViewLink != nullptr && m_pViewLink->GetInteractionState() == 1) {
                const double angles[] = {90.0, 45.0, 30.0};
                m_pViewLink->AngleOperation(angles[key - VK_NUMPAD1]);
            }
            return;
        default:
            break;
    }
    for (const KeyCommand& command : kKeyCommands) {
        if (command.key == key && Holds(command.condition, msg)) {
            SendCommand(command.target, command.id);
            return;
        }
    }
    // A head key that this machine type does not route, of a head that is not enabled, answers as
    // the head's item of the curve menu does (the keys it routes reach that item's command, which
    // says it); during a run F2 and F3 stay silent.
    if (const int head = HeadOfKey(key); head > 0 && m_pCard != nullptr && !(key != VK_F4 && IsRunActive()) &&
                                         !m_pCard->m_Para.m_bActive[head]) {
        AfxMessageBox(GetLangText(kTextHeadNotEnabled));
    }
}

void CRuviRIApp::MoveSelectionWithArrow(UINT key, bool ctrl) {
    if (m_pViewLink == nullptr) {
        return;
    }
    if (ctrl) {
        const double step = m_pViewLink->GetRotationStep();
        m_pViewLink->RotateSelection(key == VK_LEFT || key == VK_UP ? step : -step);
        return;
    }
    // The arrow's direction on the screen, turned back by the display rotation, so that the
    // selection moves the way the arrow points whatever the quarter-turn of the view.
    int sx = key == VK_LEFT ? -1 : key == VK_RIGHT ? 1 : 0;
    int sy = key == VK_DOWN ? -1 : key == VK_UP ? 1 : 0;
    const int quarter = (static_cast<int>(m_pViewLink->GetRotation()) / 90 % 4 + 4) % 4;
    for (int turn = 0; turn < quarter; ++turn) {
        const int x = sx;
        sx = sy;
        sy = -x;
    }
    const double step = m_pViewLink->GetMoveStep();
    m_pViewLink->MoveSelection(sx * step, sy * step);
}

void CRuviRIApp::RouteArrowKeys(const KeyMessage& msg) {
    const UINT key = msg.nVirtKey;
    JogAxes axes;
    bool diverted = (m_pViewLink != nullptr && m_pViewLink->IsCurveMovingMode()) || IsRunActive() ||
                    (m_pJogHook != nullptr && m_pJogHook->IsOperatingModeActive());
    if (diverted) {
        if (msg.message == WM_KEYDOWN && IsArrow(key)) {
            MoveSelectionWithArrow(key, msg.bCtrl);
        }
    } else if (m_pJogHook != nullptr) {
        m_pJogHook->AdjustJogAxes(axes);
    }
    m_nJogAxisLR = axes.nAxisLR;
    m_nJogAxisUD = axes.nAxisUD;
    m_nStopAxis1 = axes.nStopAxis1;
    m_nStopAxis2 = axes.nStopAxis2;
    m_bJogMode1 = axes.bJogMode1;
    m_bJogMode2 = axes.bJogMode2;

    CNewMotionCard& card = *m_pCard;
    if (!msg.bShift && !msg.bCtrl) {
        card.m_bShiftDown = 0;
        card.m_bCtrlDown = 0;
    }
    if (msg.bShift || (msg.message == WM_KEYDOWN && key == VK_SHIFT)) {
        card.m_bShiftDown = 1;
    }
    if (msg.bCtrl || (msg.message == WM_KEYDOWN && key == VK_CONTROL)) {
        card.m_bCtrlDown = 1;
    }

    if (msg.message == WM_KEYDOWN && IsArrow(key) && !diverted && !m_bJogging && !IsRunActive()) {
        const bool vertical = key == VK_UP || key == VK_DOWN;
        if (vertical && m_pViewLink != nullptr && m_pViewLink->IsSecondLockSet()) {
            return;
        }
        if (card.m_bAxisHomed[0] != 1 || card.m_bAxisHomed[1] != 1) {
            AfxMessageBox(GetLangText(652), MB_SYSTEMMODAL);
            return;
        }
        int positive = 0;
        if (vertical) {
            const bool upNegative = m_pJogHook != nullptr && m_pJogHook->IsUpJogNegative();
            positive = (key == VK_DOWN) == upNegative ? 1 : 0;
        } else {
            const bool leftNegative = m_pJogHook == nullptr || m_pJogHook->IsLeftJogNegative();
            positive = (key == VK_RIGHT) == leftNegative ? 1 : 0;
        }
        JogAxis(vertical ? m_nJogAxisUD : m_nJogAxisLR, kJogSpeed, positive, kJogRatio, CPoint3D());
        m_bJogging = true;
        return;
    }
    if (msg.message == WM_KEYUP) {
        if ((IsArrow(key) || key == VK_NUMPAD9 || key == VK_NUMPAD3) && m_bJogging) {
            if (m_pJogHook != nullptr) {
                m_pJogHook->StopAxis(m_nStopAxis1);
                m_pJogHook->StopAxis(m_nStopAxis2);
                m_pJogHook->StopAxis(3);
            }
            m_bJogging = false;
        }
        if (key == VK_SHIFT) {
            card.m_bShiftDown = 0;
        } else if (key == VK_CONTROL) {
            card.m_bCtrlDown = 0;
        }
    }
}
