#pragma once
// The machine control strip of the main window: large icon buttons that start, pause, resume and
// stop the cut, home the machine, send the head to the table origin, switch the fan, cylinders
// and feed outputs, feed material by a length, open the tool-setting and camera windows and pick
// the active head; a one-line status text that the runs, the homing and the view write, and the
// inkjet coder's connection state. The panel does no motion itself: every action is a call into
// the card object, often a pending move that a short worker thread runs.
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "geometry/math/Point3D.h"

class CCardCommands;
class CDlgSerialCtrl;
class CMainFrame;
class CNewMotionCard;
class QLabel;
class QTimer;
class QToolButton;

// The head that jog, tool setting and the move to the origin act on (0 to 4, 4 none); the card
// reads it.
extern std::atomic<int> g_nSelectedHead;
// Set while the modal tool-setting window of the strip is open.
extern std::atomic<int> g_bToolSettingOpen;
// The start-from-current-position request of button 1546, read by the cutting run.
extern std::atomic<int> g_bStartFromCurrentPos;

class CDlgBottomCtrlPannel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTemplate = 257;
    static constexpr int kStatusStatic = 1679;
    static constexpr int kCoderStatic = 1680;
    static constexpr int kButtonSize = 48;

    // The frame may be null (a strip in a window of its own); the strip drives the card given.
    CDlgBottomCtrlPannel(CMainFrame* frame, QWidget* parent, CNewMotionCard& card);
    // Asks the feed and move workers to end and joins them.
    ~CDlgBottomCtrlPannel() override;

    // The set-up of the strip; the constructor runs it.
    void OnInitDialog();

    // The status line (static 1679) and the coder state (static 1680), centred; any thread.
    void SetStatusText(const QString& text);
    QString StatusText() const;
    void SetCoderStateText(const QString& text);
    QString CoderStateText() const;
    // The run button's look from m_bIdle; with refreshOutputs the output buttons' checks from the
    // outputs. Gives the focus back to the view.
    void UpdateRunState(bool refreshOutputs);
    void SetTexts();

    // The head selector.
    void RefreshHeadButtons();
    void ArrangeHeadButtons();
    void CentreHeadLabel(int n);
    void RedrawHeadLabels();
    // Whether the head carries a dual tool (split button).
    bool HeadHasDualTool(int head) const;

    // A WM_COMMAND with the control's id, exactly as a click: true when the strip has the control.
    bool OnCommand(unsigned id);

    void OnBnClickedStartPause();
    void OnBnClickedStop();
    void OnBnClickedStartHere();
    void OnBnClickedHome();
    void OnBnClickedResetHome();
    void OnBnClickedHomeHeadAxes();
    void OnBnClickedGoTableOrigin();
    void OnBnClickedFan();
    void OnBnClickedSecondPump();
    void OnBnClickedZones();
    void OnBnClickedFanchuiCylinder();
    void OnBnClickedJialiaoPort();
    void OnBnClickedFeedLength();
    void OnBnClickedToolSetting();
    void OnBnClickedCamera();
    void OnBnClickedHead(int index);
    void OnBnClickedHead1() { OnBnClickedHead(0); }
    void OnBnClickedHead2() { OnBnClickedHead(1); }
    void OnBnClickedHead3() { OnBnClickedHead(2); }
    void OnBnClickedHead4() { OnBnClickedHead(3); }
    void OnBnClickedHead5() { OnBnClickedHead(4); }
    void OnBnClickedSubTool();

    // Queues the move on the card and starts a worker that runs it; false (nothing done) while the
    // card is not ready.
    bool StartMachineMove(int kind, double value, bool positive, const CPoint3D& point, double speed1,
                          double speed2);
    // The move of the head to an origin point of the homed machine, said in the status line: the
    // move starting, its arrival, or that the busy machine did not start it.
    void GoToOrigin(const CPoint3D& point);

    QToolButton* Button(int id) const;
    QLabel* Label(int id) const;
    // Shows and enables the projection box 1786 in a place of its own after the last button; the
    // status texts make way for it, since a box under them would take no click.
    void ShowProjectionBox();
    // The card commands whose status texts and refused starts the strip shows (may be null).
    void SetCardCommands(CCardCommands* commands) { m_pCardCommands = commands; }
    // The status poll of the card commands: what changed goes to the status line and to the frame.
    void PollCardStatus();
    void FocusActiveView();
    // Once the card's run thread has ended: the start look and the start allowed again.
    void CheckRunEnded();

    // What later parts of the program fill: the projection check box 1786 and its relabel, and
    // the small-table panel's lift raise used before homing. Empty: the button logs and does nothing.
    struct Hooks {
        std::function<void(bool checked)> projectionToggled;
        std::function<void()> relabelProjection;
        std::function<void()> raiseSmallTableLift;
    };
    static Hooks& GetHooks();

    unsigned char m_bStartAllowed = 1;
    unsigned char m_bIdle = 1;
    // The program's one coder window, which the application ends at its quit (and tests before
    // that): guarded, so that the panel never reaches it once it has gone.
    QPointer<CDlgSerialCtrl> m_pCoderDlg;
    int m_nSelectedHead = 4;
    int m_nSubTool = 0;
    int m_bHomeRequested = 0;
    QRect m_rcHead[3];

signals:
    void StatusTextChanged(const QString& text);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    QToolButton* AddButton(int id, int icon, bool checkable);
    void SetButtonIcon(int id, int icon);
    void SetTooltip(int id, int text);
    void ToggleOutput(int id, int port);
    bool RunGoing() const;
    bool HomingGoing() const;
    void JoinFinishedWorkers();
    void StartWorker(std::function<void()> body);
    void RunDocumentCommand(unsigned id);
    int ToolTypeOf(int head) const;

    CMainFrame* m_pFrame;
    CNewMotionCard* m_pCard;  // the card given at construction
    CNewMotionCard& Card() const { return *m_pCard; }
    CCardCommands* m_pCardCommands = nullptr;
    QLabel* m_pStatus = nullptr;
    QLabel* m_pCoderState = nullptr;
    QLabel* m_pHeadLabel[3] = {};
    int m_iCoderTimer = 0;
    std::vector<std::thread> m_workers;
    std::vector<std::shared_ptr<std::atomic<bool>>> m_workerDone;
    std::atomic<bool> m_bStopWorkers{false};
};
