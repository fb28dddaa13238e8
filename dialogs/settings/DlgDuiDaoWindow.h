#pragma once
// The tool-setting window: the operator lowers one head's lift axis in small steps until the tool
// touches and presses Set, or starts the automatic tool setting over the tool-setter sensor. The
// outputs that bring the selected tool down are on while the window is open and go off again on
// every way out, but for those that stay (punch up and down, first tool 1 and 2).
#include <QPointer>

#include "dialogs/settings/SettingsDialog.h"

class CNewMotionCard;
class QKeyEvent;
class QTimer;

class CDlgDuiDaoWindow : public CSettingsDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 346;

    CDlgDuiDaoWindow(int head, int subTool, QWidget* parent, CNewMotionCard* card);
    ~CDlgDuiDaoWindow() override;

    BOOL OnInitDialog() override;
    // Key-down of the arrows (Shift: step 1.0 for this press, Ctrl: 0.1), Enter and Escape are
    // consumed; true when the key was.
    bool PreTranslateKey(QKeyEvent* event);
    void OnTimer();
    void OnUp();
    void OnDown();
    void OnSet();
    void OnStart();
    void OnStop();
    void OnExit();
    // The close box and WM_CLOSE: stays open while the automatic run is active.
    void OnClose();
    void OnSecondLiftAxis();
    // WM_TOOL_MEASURED: the run measured the depth; the window closes.
    void OnMeasured();
    void OnCancel() override;
    void OnOK() override {}

    // The lift axis shown and moved back, and the one the Up and Down jogs move.
    int DisplayAxis() const;
    int JogAxis() const;
    // The window has gone through its close (it is not shown any more).
    bool IsClosed() const { return m_bClosing; }

protected:
    void DoDataExchange(CDataExchange& dx) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    enum Output {
        kFiveVolt,
        kPot,
        kPunch,
        kPrinter,
        kTape,
        kThirdCutter,
        kTwoTool,
        kPen,
        kPunchUp,
        kPunchDown,
        kCutterTwo,
        kCutterThree,
        kFirstTool1,
        kFirstTool2,
        kOutputCount
    };
    void BuildHeadName();
    void SwitchOn(int port, Output flag, int wait = 10);
    void Jog(bool up);
    bool RunActive() const;
    void RequestStop();
    void SwitchOutputsOff();

    CNewMotionCard* m_pCard;
    int m_iHead;
    int m_iSubTool;
    double m_dStep = 0.0;
    CString m_strHeadName;
    double m_dPosition = 0.0;
    int m_bSecondLift = 0;
    double m_dStoredValue = 0.0;
    bool m_bOutput[kOutputCount]{};
    bool m_bClosing = false;
    QTimer* m_pTimer = nullptr;
};

// The bottom control panel's tool-setting button: opens the window modally for the head (0 to 2,
// else language text 616 and no window) with the sub-tool, g_bLiftAxisKeyJog set while it is
// open; without a card no window (a log line). Returns IDOK when the window was shown, IDCANCEL
// otherwise.
int RunToolSettingWindow(int head, int subTool, QWidget* parent, CNewMotionCard* card);
