// The main view's job monitor (timer 1, every 100 ms on the user-interface thread): the running or
// last job's time, the repetition counter, the axis, spindle and stop alarms, the tower light, the
// oil valves of geared machines and the repaint of the frame when what it draws changed.
#include <QStatusBar>
#include <cstring>
#include <functional>
#include <mutex>

#include "app/document/DocDisplayState.h"
#include "app/document/RuviRIDoc.h"
#include "base/LangTable.h"
#include "controls/DlgShowStatus.h"
#include "geometry/records/MachinePosition.h"
#include "machine/card/NewMotionCard.h"
#include "machine/card/RunFlags.h"
#include "view/RuviRIView.h"
#include "view/StatusPanes.h"
#include "view/ViewFrameLink.h"

namespace {

constexpr int kTextJobTime = 678;
constexpr int kTextRepeat = 1588;
constexpr int kTextAlarm = 668;
constexpr int kTextStopInput = 644;
constexpr int kTimePane = 3;
constexpr int kLampAlarm = 3;
constexpr int kLampNormal = 0;
constexpr const char* kAxisLabels[6] = {"X-", "Y-", "Z1-", "A1-", "Z2-", "A2-"};

class Signature {
public:
    template <class T>
    void Add(const T& value) {
        m_value ^= std::hash<T>{}(value) + 0x9e3779b97f4a7c15ull + (m_value << 6) + (m_value >> 2);
    }
    void AddDouble(double value) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        Add(bits);
    }
    std::uint64_t Value() const { return m_value; }

private:
    std::uint64_t m_value = 1469598103934665603ull;
};

// Input p (1..16) is bit p-1 of the word and active while the bit is 0; 0 is no input.
bool InputActive(std::uint16_t word, int port) {
    return port >= 1 && port <= 16 && ((word >> (port - 1)) & 1u) == 0;
}

}  // namespace

CString CRuviRIView::JobTimeText(std::int64_t spanSeconds) {
    if (spanSeconds < 0)
        spanSeconds = 0;
    const std::int64_t totalHours = spanSeconds / 3600;
    const int hours = static_cast<int>(totalHours - 24 * (spanSeconds / 86400));
    const int minutes = static_cast<int>((spanSeconds / 60) % 60);
    const int seconds = static_cast<int>(spanSeconds % 60);
    CString numbers;
    numbers.Format(": %dH %dM %dS", hours, minutes, seconds);
    return GetLangText(kTextJobTime) + numbers;
}

std::uint64_t CRuviRIView::FrameInputsSignature() {
    Signature signature;
    if (CNewMotionCard* card = m_pCard) {
        CPoint3D position;
        {
            std::unique_lock<std::mutex> lock(card->m_hPositionMutex, std::try_to_lock);
            position =
                lock.owns_lock() ? g_ptMachinePos : CPoint3D(static_cast<double>(++m_uBusyListTicks), 0, 0);
        }
        signature.AddDouble(position.m_dX);
        signature.AddDouble(position.m_dY);
        signature.AddDouble(position.m_dZ);
        // The monitor never waits for the run's locks: a list being written counts as changed.
        auto underLock = [&signature, this](std::mutex& mutex, const std::function<void()>& read) {
            std::unique_lock<std::mutex> lock(mutex, std::try_to_lock);
            if (lock.owns_lock())
                read();
            else
                signature.Add(++m_uBusyListTicks);
        };
        underLock(card->m_hTrackMutex, [&] {
            for (const auto& tracks : card->m_vecHeadTracks) {
                signature.Add(tracks.size());
                if (!tracks.empty())
                    signature.Add(tracks.back().size());
            }
        });
        underLock(card->m_hCutTraceMutex, [&] {
            for (const auto& lists : g_aCutTraceLists) {
                signature.Add(lists.size());
                if (!lists.empty())
                    signature.Add(lists.back().size());
            }
        });
        underLock(card->m_hProfileTraceMutex, [&] {
            signature.Add(g_vecEncoderTrace.size());
            signature.Add(g_vecProfileTrace.size());
        });
        underLock(card->m_hRunListMutex, [&] {
            signature.Add(card->m_iCurrentCurveIndex);
            signature.Add(card->m_RunCurves.size());
        });
    } else {
        signature.AddDouble(g_ptMachinePos.m_dX);
        signature.AddDouble(g_ptMachinePos.m_dY);
        signature.AddDouble(g_ptMachinePos.m_dZ);
    }
    for (const auto& flag : g_iRunFlags)
        signature.Add(flag.load());
    signature.Add(g_iRunDisplayState.load());
    signature.Add(g_bDrawCutTrace.load());
    for (const auto& flag : g_aiDisplayFlags)
        signature.Add(flag.load());
    if (const IViewFrameLink* frame = GetViewFrameLink())
        signature.Add(frame->GetExecutingSegment());
    for (const DocProgress& progress : g_dProgress) {
        signature.AddDouble(progress.m_dValue.load());
        signature.Add(progress.m_bDone.load());
    }
    // The end of a drawing conversion is drawn through its notice (OnImportEnded); an edit's end
    // through the idle flag.
    signature.Add(static_cast<int>(g_bDocOpIdle.load()));
    signature.Add(static_cast<int>(m_bReloadTexture));
    // The job and the view's place: a worker's import or a command that changed them without
    // asking for a frame is drawn on the next tick all the same.
    for (float value : {m_fZoom, m_fRotX, m_fRotY, m_fRotZ, m_fPanX, m_fPanY})
        signature.Add(value);
    signature.AddDouble(m_dScale);
    signature.AddDouble(m_dOffsetX);
    signature.AddDouble(m_dOffsetY);
    if (const CRuviRIDoc* document = GetDocument()) {
        signature.Add(static_cast<const void*>(document));
        signature.Add(static_cast<int>(document->m_arrCurves.GetSize()));
        signature.Add(static_cast<int>(document->m_arrSelKind.GetSize()));
        signature.Add(static_cast<int>(document->IsModified()));
    }
    return signature.Value();
}

void CRuviRIView::OnJobMonitorTick() {
    // The tick does not sleep: a monitor that held the user-interface thread for half of every
    // period would make zoom and pan stutter on a large job.
    CNewMotionCard* card = m_pCard;
    IViewFrameLink* frame = GetViewFrameLink();
    auto setStripText = [frame](const CString& text) {
        if (frame != nullptr)
            frame->SetMachineStatusText(QString::fromUtf8(text.GetString()));
    };

    // Step 2: the job's time.
    // The time the job ran: its pauses are left out, and a finished or stopped job keeps its time.
    m_timeNow = CTime::GetCurrentTime();
    if (!card->m_bJobRunning && card->m_bJobDone)
        m_timeNow = CTime(static_cast<std::time_t>(card->m_dJobEndTime.load()));
    const std::int64_t span = card->JobRunSeconds();
    if (QStatusBar* bar = FindStatusBar())
        ::SetStatusPaneText(bar, kTimePane, QString::fromUtf8(JobTimeText(span).GetString()));

    const MachineParameters& p = card->m_Para;

    // Step 3: the repetition counter over the view.
    {
        CString text;
        const bool show = card->m_bShowRepeat != 0;
        if (show)
            text.Format("%s: %d/%d", GetLangText(kTextRepeat).GetString(), card->m_iRepeatIndex.load(),
                        card->m_iRepeatCount.load());
        if (g_pDlgShowStatus == nullptr && show)
            g_pDlgShowStatus = new CDlgShowStatus(nullptr);
        if (g_pDlgShowStatus != nullptr) {
            const QPoint corner = mapToGlobal(QPoint(0, 0));
            g_pDlgShowStatus->move(corner.x() - 25, corner.y() + 10);
            g_pDlgShowStatus->ShowStatusText(show ? QString::fromUtf8(text.GetString()) : QString());
        }
    }

    // Step 4: the axis alarms; the highest alarmed axis stays shown.
    bool alarmShown = false;
    const int axisCount = p.m_bNewCard4Router ? 4 : 6;
    for (int axis = 1; axis <= axisCount; ++axis) {
        if (!card->IsAxisAlarm(1, axis))
            continue;
        if ((axis == 3 && !card->HeadUsesLiftAxis(0)) || (axis == 5 && !card->HeadUsesLiftAxis(1)) ||
            (axis == 5 && p.m_bIsGearMachine) || (axis == 4 && !card->HeadUsesRotaryAxis(0)) ||
            (axis == 6 && !card->HeadUsesRotaryAxis(1)))
            continue;
        setStripText(CString(kAxisLabels[axis - 1]) + GetLangText(kTextAlarm));
        alarmShown = true;
        card->PauseCutting();
        card->ResetRunState();
    }
    // Step 5: no alarm takes the monitor's own text away again. A text that a run or the homing
    // wrote stays: clearing it on every tick would leave the status line always empty.
    if (!alarmShown && m_bMonitorTextShown)
        setStripText(CString());
    bool monitorText = alarmShown;

    // Step 6: the spindle alarm of geared machines.
    if (p.m_bIsGearMachine && p.m_iSpindleAlarmPort > 0 &&
        card->IsGeneralInputActive(p.m_iSpindleAlarmPort)) {
        setStripText(GetLangText(kTextAlarm));
        monitorText = true;
    }

    // Step 7: the oil requests of the two cutters mirrored to their valves, on changes only.
    if (p.m_bIsGearMachine) {
        const int requests[2] = {p.m_iPort2Cutter1OilB, p.m_iPort2Cutter2OilB};
        const int valves[2] = {p.m_iPort2Cutter1Oil, p.m_iPort2Cutter2Oil};
        for (int k = 0; k < 2; ++k) {
            const std::uint16_t word = card->ReadInputWord(1);
            if (requests[k] < 1)
                continue;
            const bool active = InputActive(word, requests[k]);
            if (active && !card->m_abOilOutputOn[k]) {
                card->m_abOilOutputOn[k] = true;
                card->SetOutputOn(1, valves[k]);
            } else if (!active && card->m_abOilOutputOn[k]) {
                card->m_abOilOutputOn[k] = false;
                card->SetOutputOff(1, valves[k]);
            }
        }
    }

    // Step 8: the stop input; the tower light switches once each way.
    {
        const std::uint16_t word = card->ReadInputWord(1);
        if (p.m_iStopPort >= 1 && InputActive(word, p.m_iStopPort)) {
            setStripText(GetLangText(kTextStopInput));
            monitorText = true;
            if (!card->m_bStopAlarmOn) {
                card->m_bStopAlarmOn = 1;
                card->SetStatusLamps(kLampAlarm);
            }
        } else if (card->m_bStopAlarmOn) {
            card->m_bStopAlarmOn = 0;
            card->SetStatusLamps(kLampNormal);
        }
    }
    m_bMonitorTextShown = monitorText;

    // Step 9: a repaint only when something the frame draws from outside changed; what the
    // operator does repaints by itself.
    const std::uint64_t inputs = FrameInputsSignature();
    if (inputs != m_uLastFrameInputs) {
        m_uLastFrameInputs = inputs;
        update();
    }
}
