/*
 * Sets the working depth of one head's tool, either by stepping its lift axis by hand and storing
 * the reading, or by a measuring run on a worker thread. OnInitDialog switches on the outputs for
 * the head and tool and notes them in m_bOutput. Those flags then steer which axis is shown and
 * jogged, which parameter OnSet writes and what is switched off at the end. OnSet, OnMeasured,
 * OnExit, OnCancel and the close box all lead to OnClose, which moves the axis back by the shown
 * position. While m_bToolSettingBusy is set, closing only raises the stop flags and the window
 * stays open.
 */
#include "dialogs/settings/DlgDuiDaoWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <cstdio>

#include "base/LangTable.h"
#include "dialogs/CardCommandStart.h"
#include "dialogs/settings/PanelServices.h"
#include "machine/card/NewMotionCard.h"
#include "machine/card/RunFlags.h"
#include "machine/measure/HeightMap.h"
#include "machine/parameters/GlobalFunctions.h"
#include "platform/mfc/MessageBox.h"

namespace {

// Numbers of entries in the language table, looked up through GetLangText when a message is shown.
constexpr int kTextNotHomed = 476;
constexpr int kTextStepTooLarge = 960;
constexpr int kTextNoSuchHead = 616;
// Compared after the step has been converted to mm, so it holds whatever unit is displayed. Only
// downward jogs are limited; a step of exactly 5.0 still passes.
constexpr double kLargestDownStepMm = 5.0;

}  // namespace

// Builds the controls and connections only. Values, language texts and outputs follow in
// OnInitDialog, and the timer made here does not tick until then.
CDlgDuiDaoWindow::CDlgDuiDaoWindow(int head, int subTool, QWidget* parent, CNewMotionCard* card)
    : CSettingsDialog(kTemplate, parent), m_pCard(card), m_iHead(head), m_iSubTool(subTool) {
    setWindowTitle(QStringLiteral("对刀"));
    auto* layout = new QGridLayout(this);
    layout->addWidget(AddLabel(1858, QStringLiteral("刀头")), 0, 0);
    QLineEdit* name = AddEdit(1385);
    name->setReadOnly(true);
    layout->addWidget(name, 0, 1, 1, 2);
    QCheckBox* second = AddCheck(1183, QStringLiteral("#2"));
    connect(second, &QCheckBox::clicked, this, [this] { OnSecondLiftAxis(); });
    layout->addWidget(second, 0, 3);

    auto* manual = AddGroup(1885, QStringLiteral("手动对刀"));
    auto* manualGrid = new QGridLayout(manual);
    manualGrid->addWidget(AddLabel(1857, QStringLiteral("步距")), 0, 0);
    manualGrid->addWidget(AddEdit(1383), 0, 1);
    manualGrid->addWidget(AddLabel(-1, QStringLiteral("mminch")), 0, 2);
    SetFieldLabel(1383, 1857);
    SetFieldRange(1383, ruviri::kStep, "step", FieldUnit::Length);
    auto* up = AddButton(1492, QStringLiteral("上"));
    auto* down = AddButton(1494, QStringLiteral("下"));
    connect(up, &QPushButton::clicked, this, [this] { OnUp(); });
    connect(down, &QPushButton::clicked, this, [this] { OnDown(); });
    manualGrid->addWidget(up, 1, 0);
    manualGrid->addWidget(down, 1, 1);
    manualGrid->addWidget(AddLabel(1887, QStringLiteral("当前位置")), 2, 0);
    QLineEdit* position = AddEdit(1384);
    position->setReadOnly(true);
    manualGrid->addWidget(position, 2, 1);
    manualGrid->addWidget(AddLabel(-1, QStringLiteral("mminch")), 2, 2);
    manualGrid->addWidget(AddLabel(1889, QStringLiteral("原值")), 3, 0);
    QLineEdit* stored = AddEdit(1386);
    stored->setReadOnly(true);
    manualGrid->addWidget(stored, 3, 1);
    auto* set = AddButton(1382, QStringLiteral("设定"));
    connect(set, &QPushButton::clicked, this, [this] { OnSet(); });
    manualGrid->addWidget(set, 4, 0);
    layout->addWidget(manual, 1, 0, 1, 4);

    auto* automatic = AddGroup(1888, QStringLiteral("自动对刀"));
    auto* autoGrid = new QHBoxLayout(automatic);
    auto* start = AddButton(1629, QStringLiteral("开始"));
    auto* stop = AddButton(1630, QStringLiteral("停止"));
    connect(start, &QPushButton::clicked, this, [this] { OnStart(); });
    connect(stop, &QPushButton::clicked, this, [this] { OnStop(); });
    autoGrid->addWidget(start);
    autoGrid->addWidget(stop);
    layout->addWidget(automatic, 2, 0, 1, 4);

    // These controls stay out of the layout. Those numbered 1054, 1056 and 1886 are hidden at once
    // but must exist under their ids, because the text table in OnInitDialog addresses them. The
    // two sub-tool buttons are hidden there as well; the sub-tool comes from the constructor
    // argument.
    auto* radio1054 = new QRadioButton(QStringLiteral("1054"), this);
    radio1054->setObjectName(ControlName(1054));
    radio1054->hide();
    radio1054->setEnabled(false);
    auto* sub1 = new QRadioButton(QStringLiteral("1"), this);
    sub1->setObjectName(ControlName(1732));
    auto* sub2 = new QRadioButton(QStringLiteral("2"), this);
    sub2->setObjectName(ControlName(1733));
    auto* l1056 = AddLabel(1056, QString());
    l1056->hide();
    auto* group1886 = AddGroup(1886, QString());
    group1886->hide();

    auto* exit = AddButton(1582, QStringLiteral("退出"));
    connect(exit, &QPushButton::clicked, this, [this] { OnExit(); });
    auto* hidden = AddButton(1489, QString());
    hidden->hide();
    connect(hidden, &QPushButton::clicked, this, [this] { UpdateData(TRUE); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(exit);
    layout->addLayout(buttons, 3, 0, 1, 4);

    m_pTimer = new QTimer(this);
    connect(m_pTimer, &QTimer::timeout, this, [this] { OnTimer(); });
}

// Also covers a window destroyed without passing through OnClose. During a run the outputs are
// left alone, since the worker still needs the tool in place.
CDlgDuiDaoWindow::~CDlgDuiDaoWindow() {
    if (m_pTimer != nullptr)
        m_pTimer->stop();
    if (RunActive()) {
        // The run goes on without its window: it is only asked to stop.
        RequestStop();
        return;
    }
    SwitchOutputsOff();
}

bool CDlgDuiDaoWindow::RunActive() const {
    return m_pCard != nullptr && m_pCard->m_bToolSettingBusy != 0;
}

// Raises both stop flags and returns without waiting, so the run may still be active afterwards.
// OnStart clears them again.
void CDlgDuiDaoWindow::RequestStop() {
    m_pCard->m_bStopMotion[0] = 1;
    m_pCard->m_bStopMotion[1] = 1;
}

// The flag is more than a note for switching off: DisplayAxis, JogAxis and OnSet also decide by
// it. It is set even if the wait in OutputOnWait took the full time.
void CDlgDuiDaoWindow::SwitchOn(int port, Output flag, int wait) {
    m_pCard->OutputOnWait(1, port, wait);
    m_bOutput[flag] = true;
}

// Works from the flags, not from the state of the ports, and skips port numbers of 0 or less.
// kFirstTool1 and kFirstTool2 are not handled here, so those outputs stay on.
void CDlgDuiDaoWindow::SwitchOutputsOff() {
    const MachineParameters& p = m_pCard->m_Para;
    auto off = [&](int port, int wait = 10) {
        if (port > 0)
            m_pCard->OutputOffWait(1, port, wait);
    };
    if (m_bOutput[kFiveVolt])
        off(p.m_i5VoltPort);
    if (m_bOutput[kPot])
        off(p.m_iPOTPort);
    // One flag stands for four ports, because head, tool and sub-tool decide in OnInitDialog which
    // of them came on. All four get the off command.
    if (m_bOutput[kPunch]) {
        off(p.m_iPunchUpPort);
        off(p.m_iPunchDownPort);
        off(p.m_iPunchOnOffPort);
        off(p.m_iPenPort);
    }
    // Both cutter outputs wait m_iCutterTwoDelayTime, the same time as when they were switched on,
    // instead of the default of 10.
    if (m_bOutput[kCutterTwo] && p.m_bIsGearMachine)
        off(p.m_iPort2CutterTwo, p.m_iCutterTwoDelayTime);
    if (m_bOutput[kCutterThree] && p.m_bIsGearMachine)
        off(p.m_iPort4Cutter3, p.m_iCutterTwoDelayTime);
    // The tape and third-cutter outputs are only switched on on machine type 4; the test of the
    // machine type is left out so that no output the window switched on can stay on.
    if (m_bOutput[kTape] || m_bOutput[kThirdCutter])
        off(p.m_combo_Cutter3Port);
    if (m_bOutput[kPrinter])
        off(p.m_iPrinterHeadPort);
    if (p.m_bK52080 || p.m_bNewCutter) {
        if (m_bOutput[kPen])
            off(p.m_iPenPort);
        // Only one of the two ports is switched on for a sub-tool, but both are switched off, so
        // the sub-tool need not be looked at again.
        if (m_bOutput[kTwoTool]) {
            off(p.m_iPunchDownPort);
            off(p.m_iPunchUpPort);
        }
    }
    // With the flags cleared, a second call switches nothing. That happens on a normal close:
    // OnClose calls this and the destructor calls it again.
    for (bool& flag : m_bOutput)
        flag = false;
    // Both callers have tested RunActive first, so this does not clear the mark of a run still
    // going on.
    m_pCard->m_bToolSettingBusy = 0;
}

// Heads 0, 1 and 2 have lift axes 3, 5 and 7 by default. On machine type 3 the second lift moves
// head 0 to axis 7 and head 1 to axis 9. Machines whose heads share one lift give axis 3 for heads
// 1 and 2 too. The result depends on the output flags, so it is only meaningful between
// OnInitDialog and SwitchOutputsOff.
int CDlgDuiDaoWindow::DisplayAxis() const {
    const MachineParameters& p = m_pCard->m_Para;
    const bool type3Second = p.m_iMachineType == 3 && m_bSecondLift;
    const bool q9 = p.m_iMachineType == 4 && p.m_bisS3;
    const bool twoTool = p.m_bK52080 || p.m_bNewCutter;
    switch (m_iHead) {
        case 0:
            return type3Second ? 7 : 3;
        case 1:
            if (p.m_bIsGearMachine || q9 || twoTool)
                return 3;
            return type3Second ? 9 : 5;
        default:
            if (p.m_bIsGearMachine || m_bOutput[kPrinter] || m_bOutput[kTape] || m_bOutput[kThirdCutter] ||
                q9 || twoTool)
                return 3;
            return 7;
    }
}

// Differs from DisplayAxis in two points: head 1 on the second lift is tested before the
// shared-lift machines, and for head 2 the type 4 case also asks for m_bisS3_T. Head 0, and head 1
// otherwise, take the answer of DisplayAxis.
int CDlgDuiDaoWindow::JogAxis() const {
    const MachineParameters& p = m_pCard->m_Para;
    const bool type3Second = p.m_iMachineType == 3 && m_bSecondLift;
    if (m_iHead == 1 && type3Second)
        return 9;
    if (m_iHead == 2) {
        const bool q9t = p.m_iMachineType == 4 && p.m_bisS3 && p.m_bisS3_T;
        if (p.m_bIsGearMachine || m_bOutput[kPrinter] || m_bOutput[kTape] || m_bOutput[kThirdCutter] || q9t ||
            p.m_bK52080 || p.m_bNewCutter)
            return 3;
        return 7;
    }
    return DisplayAxis();
}

// Names head and lift on machine type 3 and leaves the name untouched elsewhere. Head 1 with the
// second lift chosen gives "#2", text 484, "#2", text 485. Run again when the lift is changed.
void CDlgDuiDaoWindow::BuildHeadName() {
    const MachineParameters& p = m_pCard->m_Para;
    if (p.m_iMachineType == 3 && (m_iHead == 0 || m_iHead == 1)) {
        m_strHeadName = CString(m_iHead == 0 ? "#1" : "#2") + GetLangText(484) +
                        CString(m_bSecondLift ? "#2" : "#1") + GetLangText(485);
    }
}

// Composes the head name and switches on the matching outputs in the same pass, so a change to one
// branch touches both. The stored value is chosen after that, since it depends on the flags set on
// the way.
BOOL CDlgDuiDaoWindow::OnInitDialog() {
    CSettingsDialog::OnInitDialog();
    SetApplicationIcon();
    for (bool& flag : m_bOutput)
        flag = false;
    m_dStep = MmToUnit(5.0);
    MachineParameters& p = m_pCard->m_Para;
    const bool type3 = p.m_iMachineType == 3;
    EnableItem(1183, type3);
    ShowItem(1183, type3);
    for (int id : {1732, 1733}) {
        EnableItem(id, false);
        ShowItem(id, false);
    }
    const bool twoTool = p.m_bK52080 || p.m_bNewCutter;
    // Cleared where the name is already complete. This also skips the outputs that belong to the
    // tool type further down, not just the text.
    bool appendTool = true;
    if (m_iHead == 0 || m_iHead == 1) {
        if (type3) {
            BuildHeadName();
            appendTool = false;
        } else if (m_iHead == 0) {
            m_strHeadName = CString("#1") + GetLangText(485);
            if (p.m_iMachineType == 4 && p.m_bisS3) {
                SwitchOn(p.m_iPunchUpPort, kPunch);
                // Noted separately from kPunch because OnStart has to switch this one port off
                // before a run; kPunchDown does the same for head 1.
                m_bOutput[kPunchUp] = true;
            }
        } else {
            m_strHeadName = CString("#2") + GetLangText(485);
            if (p.m_bIsGearMachine && p.m_iPort2CutterTwo > 0)
                SwitchOn(p.m_iPort2CutterTwo, kCutterTwo, p.m_iCutterTwoDelayTime);
            if (p.m_iMachineType == 4 && p.m_bisS3) {
                SwitchOn(p.m_iPunchDownPort, kPunch);
                m_bOutput[kPunchDown] = true;
            }
        }
    } else {
        if (p.m_bUsePrinterFun) {
            m_strHeadName = "Printer";
            SwitchOn(p.m_iPrinterHeadPort, kPrinter);
            appendTool = false;
        } else if (p.m_bTapeFun && p.m_iCurrentTool[2] == 13 && p.m_iMachineType == 4) {
            m_strHeadName = "Tape";
            SwitchOn(p.m_combo_Cutter3Port, kTape);
            appendTool = false;
        } else {
            if (p.m_bIsGearMachine && p.m_iPort4Cutter3 > 0)
                SwitchOn(p.m_iPort4Cutter3, kCutterThree, p.m_iCutterTwoDelayTime);
            m_strHeadName = CString("#3") + GetLangText(485);
            if (p.m_iMachineType == 4)
                SwitchOn(p.m_combo_Cutter3Port, kThirdCutter);
        }
    }
    // An index outside the tool table falls back to head 0, which keeps the array accesses below
    // in range.
    const int head = m_iHead >= 0 && m_iHead < kCutterCount ? m_iHead : 0;
    const int t = p.m_iCurrentTool[head];
    if (appendTool) {
        const struct {
            int type;
            int text;
        } names[] = {{0, 136}, {1, 137},   {2, 138},   {5, 141},   {8, 144},
                     {9, 145}, {11, 1129}, {12, 1030}, {14, 1537}, {17, 1543}};
        for (const auto& name : names)
            if (name.type == t)
                m_strHeadName += GetLangText(name.text);
        if (t == 13)
            m_strHeadName += "Tape";
        if (t == 2 || t == 9)
            SwitchOn(p.m_i5VoltPort, kFiveVolt);
        if (t == 5)
            SwitchOn(p.m_iPOTPort, kPot);
        if (t == 11 && twoTool && p.m_iPenPort > 0)
            SwitchOn(p.m_iPenPort, kPen);
        // Only the flag is set here. For tool 10 the port follows below according to the sub-tool;
        // for tool 6 none is switched on, yet both punch ports get the off command at the end.
        if ((t == 6 || t == 10) && twoTool)
            m_bOutput[kTwoTool] = true;
        if (m_iHead == 0 && t == 15) {
            m_strHeadName += GetLangText(1538);
            if (p.m_iPort4CutterOne1 > 0)
                SwitchOn(p.m_iPort4CutterOne1, kFirstTool1);
        }
        if (m_iHead == 0 && t == 16) {
            m_strHeadName += GetLangText(1540);
            if (p.m_iPort4CutterOne2 > 0)
                SwitchOn(p.m_iPort4CutterOne2, kFirstTool2);
        }
    }
    if (p.m_iMachineType == 0) {
        EnableItem(1629, false);
        EnableItem(1630, false);
    }
    const bool q9t = p.m_iMachineType == 4 && p.m_bisS3 && p.m_bisS3_T;
    // For these tools the two sub-tools sit on opposite ports of a pair, so selecting one also
    // switches the other off. Sub-tool 0 takes the punch on/off or punch-up port, any other value
    // the pen or punch-down port.
    if (t == 8 || t == 12 || t == 10) {
        if (m_iSubTool == 0) {
            if (q9t && m_iHead == 2) {
                SwitchOn(p.m_iPunchOnOffPort, kPunch);
                m_pCard->OutputOffWait(1, p.m_iPenPort, 10);
            }
            if (twoTool) {
                if (p.m_iPunchDownPort > 0)
                    m_pCard->OutputOffWait(1, p.m_iPunchDownPort, 10);
                if (p.m_iPunchUpPort > 0)
                    SwitchOn(p.m_iPunchUpPort, kTwoTool);
            }
        } else {
            if (q9t) {
                m_pCard->OutputOffWait(1, p.m_iPunchOnOffPort, 10);
                SwitchOn(p.m_iPenPort, kPunch);
            }
            if (twoTool) {
                if (p.m_iPunchDownPort > 0)
                    SwitchOn(p.m_iPunchDownPort, kTwoTool);
                if (p.m_iPunchUpPort > 0)
                    m_pCard->OutputOffWait(1, p.m_iPunchUpPort, 10);
            }
        }
    }
    // The tests run in the same order as the branches of OnSet after its second-lift case, so the
    // old value on display comes from the field that Set would overwrite. Keep the two in step.
    if (m_bOutput[kPrinter])
        m_dStoredValue = p.m_dPrinterHeight;
    else if (m_bOutput[kTape])
        m_dStoredValue = p.m_MaximalCutterDepthX[2];
    else if ((q9t && m_iHead == 2 && m_iSubTool == 1) || (twoTool && m_iSubTool == 1))
        m_dStoredValue = p.m_MaximalCutterDepth_S3T_3;
    else
        m_dStoredValue = p.m_MaximalCutterDepthX[head];

    SetBackgroundColor(kBackgroundColor);
    SetWindowText(GetLangText(486));
    const int texts[][2] = {{1858, 487}, {1885, 488}, {1886, 489},  {1857, 490}, {1492, 491},
                            {1494, 492}, {1887, 493}, {1889, 1610}, {1382, 494}, {1582, 495},
                            {1888, 496}, {1629, 497}, {1630, 498},  {1054, 499}, {1056, 500}};
    for (const auto& text : texts)
        SetLangText(text[0], text[1]);
    UpdateUnitLabels();
    UpdateData(FALSE);
    // Reads the axis every 10 ms from here on. The flags that DisplayAxis goes by are settled at
    // this point.
    m_pTimer->start(10);
    return TRUE;
}

void CDlgDuiDaoWindow::DoDataExchange(CDataExchange& dx) {
    DDX_Text(dx, 1383, m_dStep);
    DDX_Text(dx, 1385, m_strHeadName);
    if (dx.m_bSaveAndValidate) {
        DDX_Text(dx, 1384, m_dPosition);
    } else {
        char text[64];
        std::snprintf(text, sizeof text, "%.2f", m_dPosition);
        SetDlgItemText(1384, text);
    }
    DDX_Check(dx, 1183, m_bSecondLift);
    if (!dx.m_bSaveAndValidate)
        SetDlgItemText(1386, CString(FormatDouble(m_dStoredValue).toUtf8().constData()));
}

// Leaves m_dPosition in mm but puts the display unit into the edit. UpdateData(TRUE) then replaces
// the member with the edit's value, so code that converts m_dPosition with UnitToMm must call that
// first, as OnSet and OnClose do.
void CDlgDuiDaoWindow::OnTimer() {
    const double mm = m_pCard->GetAxisPos(DisplayAxis());
    m_dPosition = mm;
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", MmToUnit(mm));
    SetDlgItemText(1384, text);
}

// Checks homing, reads the step, checks its size and then queues one relative move. Positive steps
// go down, so the position grows as the tool is lowered.
void CDlgDuiDaoWindow::Jog(bool up) {
    MachineParameters& p = m_pCard->m_Para;
    const int axis = JogAxis();
    // Here head 2 rides on the lift of axis 3, so the homing state of that axis counts.
    const bool headTwoShared =
        m_iHead == 2 && (m_bOutput[kPrinter] || m_bOutput[kTape] || m_bOutput[kThirdCutter] ||
                         (p.m_bisS3 && p.m_bisS3_T) || p.m_bK52080 || p.m_bNewCutter);
    const int checked = headTwoShared ? 3 : axis;
    // Axes are numbered from 1 and the array from 0: axis 3 is tested at index 2.
    if (m_pCard->m_bAxisHomed[checked - 1] != 1) {
        AfxMessageBox(GetLangText(kTextNotHomed).GetString());
        // On an unhomed axis no step is made. Up homes only axis 7, and only for head 2; Down
        // homes the head's own axis, except where head 2 uses the shared lift.
        if (up) {
            if (m_iHead == 2 && axis == 7)
                m_pCard->HomeAxis7();
            return;
        }
        if (headTwoShared)
            return;
        switch (axis) {
            case 3:
                m_pCard->HomeAxis3();
                break;
            case 5:
                m_pCard->HomeAxis5();
                break;
            case 7:
                m_pCard->HomeAxis7();
                break;
            case 9:
                m_pCard->HomeAxis9();
                break;
            default:
                break;
        }
        return;
    }
    if (!UpdateData(TRUE))
        return;
    const double step = UnitToMm(m_dStep);
    if (!up && step > kLargestDownStepMm) {
        AfxMessageBox(GetLangText(kTextStepTooLarge).GetString());
        return;
    }
    m_pCard->SetAxisSoftLimits(m_pCard->GetAxisCardNo(axis), axis, 0);
    if (!m_pCard->IsReady())
        return;
    // The command number is the axis plus 3, so axis 3 queues command 6 and axis 7 command 10. The
    // worker is started only if the command was accepted.
    if (m_pCard->QueueAxisCommand(axis + 3, up ? -step : step, 1.0, 1.0, CPoint3D(0, 0, 0), 1))
        ruviri::StartCardCommandWorker(*m_pCard);
}

void CDlgDuiDaoWindow::OnUp() {
    Jog(true);
}

void CDlgDuiDaoWindow::OnDown() {
    Jog(false);
}

// Returning true stops the key from reaching the controls. Left and Right are swallowed too, and
// Enter and Escape therefore neither press a button nor close the window. Other keys pass, so the
// step can be typed.
bool CDlgDuiDaoWindow::PreTranslateKey(QKeyEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = event->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        const Qt::KeyboardModifiers modifiers = event->modifiers();
        if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier)) {
            // This press only: the edit shows the old step afterwards.
            if (UpdateData(TRUE)) {
                const double kept = m_dStep;
                // Ctrl wins if both modifiers are held. The values count in the display unit,
                // since Jog converts m_dStep to mm.
                m_dStep = (modifiers & Qt::ControlModifier) ? 0.1 : 1.0;
                // Needed before Jog, which reads the step from the edit again and would otherwise
                // use the old one.
                UpdateData(FALSE);
                Jog(key == Qt::Key_Up);
                m_dStep = kept;
                UpdateData(FALSE);
            }
        } else {
            Jog(key == Qt::Key_Up);
        }
        return true;
    }
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape || key == Qt::Key_Left ||
           key == Qt::Key_Right;
}

bool CDlgDuiDaoWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        if (PreTranslateKey(static_cast<QKeyEvent*>(event)))
            return true;
    }
    return CSettingsDialog::eventFilter(watched, event);
}

// Takes the current position as the depth and stores it in the field that fits the tool in use,
// then closes the window. Nothing is stored if the fields cannot be read.
void CDlgDuiDaoWindow::OnSet() {
    if (!UpdateData(TRUE))
        return;
    MachineParameters& p = m_pCard->m_Para;
    CHeightMap* map = g_pHeightMap[0];
    // With a height map in use, the surface height at the present X and Y is taken off, so the
    // stored depth does not depend on where the tool touched. The map value is converted because
    // m_dPosition is in the display unit here.
    if (map != nullptr && map->m_Para.m_bStartHeightMap) {
        m_pCard->UpdatePositions();
        const CPoint3D here = m_pCard->ReadMachinePosition();
        m_dPosition -= MmToUnit(map->InterpolateZ(here.m_dX, here.m_dY));
    }
    const double position = UnitToMm(m_dPosition);
    const int h = m_iHead >= 0 && m_iHead < kCutterCount ? m_iHead : 0;
    const int t = p.m_iCurrentTool[h];
    // Gives 0.0 for a tool type or list entry that does not exist; the depth then rests on
    // position and thickness alone.
    auto height = [&](int type, int entry) {
        if (type < 0 || type >= kCutterListCount || entry < 0 ||
            entry >= m_pCard->m_arrCutterInfo[type].GetSize())
            return 0.0;
        return m_pCard->m_arrCutterInfo[type][entry].m_dToolHeight;
    };
    const bool q9t = p.m_iMachineType == 4 && p.m_bisS3 && p.m_bisS3_T;
    const bool validTool = t >= 0 && t < kToolCount;
    // The second lift shares the base depth of the tool type with the first, but only the _X
    // depths are derived from it here.
    if (p.m_iMachineType == 3 && m_bSecondLift) {
        if (validTool) {
            p.m_MaximalCutterDepth_base[t] =
                position + height(t, p.m_iCurrentToolIndex[h]) + p.m_dbinThickness;
            for (int j = 0; j < kSlaveCutterCount; ++j)
                if (p.m_iCurrentTool[j] == t)
                    p.m_MaximalCutterDepthX_X[j] = p.m_MaximalCutterDepth_base[t] -
                                                   height(t, p.m_iCurrentToolIndex[j]) - p.m_dbinThickness;
        }
    } else if (m_bOutput[kPrinter]) {
        p.m_dPrinterHeight = position;
    } else if (m_bOutput[kTape]) {
        p.m_MaximalCutterDepthX[2] = position;
    } else if (q9t && m_iHead == 2 && m_iSubTool == 1) {
        p.m_MaximalCutterDepth_S3T_3 = position;
        p.m_CutterDepthAdd_S3T_3 = 0.0;
    } else if ((p.m_bK52080 || p.m_bNewCutter) && m_iSubTool == 1) {
        p.m_MaximalCutterDepth_S3T_3 = position;
    } else if (validTool) {
        // The base depth is independent of the tool's length. Position 12, tool height 30 and
        // thickness 2 give 44. This head gets 44 - 30 - 2 = 12 back, while another head with the
        // same tool type and a height of 28 gets 14.
        p.m_MaximalCutterDepth_base[t] = position + height(t, p.m_iCurrentToolIndex[h]) + p.m_dbinThickness;
        // The additions are cleared for this head only; other heads that share the tool type get a
        // new depth but keep theirs.
        p.m_CutterDepthAdd[h] = 0.0;
        if (h < kSlaveCutterCount)
            p.m_CutterDepthAdd_X[h] = 0.0;
        for (int i = 0; i < kCutterCount; ++i)
            if (p.m_iCurrentTool[i] == t)
                p.m_MaximalCutterDepthX[i] =
                    p.m_MaximalCutterDepth_base[t] - height(t, p.m_iCurrentToolIndex[i]) - p.m_dbinThickness;
        for (int j = 0; j < kSlaveCutterCount; ++j)
            if (p.m_iCurrentTool[j] == t)
                p.m_MaximalCutterDepthX_X[j] =
                    p.m_MaximalCutterDepth_base[t] - height(t, p.m_iCurrentToolIndex[j]) - p.m_dbinThickness;
    }
    // Comes before OnClose, which loads the control panel from the parameters.
    m_pCard->SaveParameters();
    OnClose();
}

// Does nothing if a run is already active. The step and other fields must be readable even though
// the run does not use the step.
void CDlgDuiDaoWindow::OnStart() {
    if (!UpdateData(TRUE) || RunActive())
        return;
    MachineParameters& p = m_pCard->m_Para;
    m_pCard->SetCurrentHead(m_iHead);
    if (m_bOutput[kPunchUp])
        m_pCard->SetOutputOff(1, p.m_iPunchUpPort);
    if (m_bOutput[kPunchDown])
        m_pCard->SetOutputOff(1, p.m_iPunchDownPort);
    // OnStop can be pressed without a run, so a stop request may be left over from earlier.
    m_pCard->m_bStopMotion[0] = 0;
    m_pCard->m_bStopMotion[1] = 0;
    // Set here as well as in the worker: a close right after Start already sees the run.
    m_pCard->m_bToolSettingBusy = 1;
    // The worker can outlive the window and therefore holds only a QPointer to it. The card is
    // captured as a plain pointer and must exist until the worker ends. OnMeasured goes through
    // the event queue because it works on widgets, which belong to the window's thread.
    QPointer<CDlgDuiDaoWindow> window(this);
    CNewMotionCard* card = m_pCard;
    card->StartWorker([card, window] {
        card->ToolSettingWorker([window] {
            // A queued call to the window: dropped when the window has gone meanwhile.
            if (!window.isNull())
                QMetaObject::invokeMethod(
                    window.data(),
                    [window] {
                        if (!window.isNull())
                            window->OnMeasured();
                    },
                    Qt::QueuedConnection);
        });
    });
}

// Closes only if the busy flag is down when the queued call arrives; otherwise OnClose turns it
// into a stop request.
void CDlgDuiDaoWindow::OnMeasured() {
    OnClose();
}

void CDlgDuiDaoWindow::OnStop() {
    RequestStop();
}

// During a run the first press only asks for the stop; a further press after the run has ended
// closes the window.
void CDlgDuiDaoWindow::OnExit() {
    if (RunActive()) {
        RequestStop();
        return;
    }
    OnClose();
}

void CDlgDuiDaoWindow::OnClose() {
    if (RunActive()) {
        RequestStop();
        return;
    }
    // The move back is relative, so a second pass would shift the axis once more.
    if (m_bClosing)
        return;
    // The shown position as the axis has it now, not as the last timer tick saw it.
    OnTimer();
    // Brings m_dPosition from mm to the display unit by way of the edit, as UnitToMm below
    // expects.
    UpdateData(TRUE);
    // Must be asked before SwitchOutputsOff: with the printer flag set head 2 gives axis 3, and
    // once the flags are cleared it could give 7.
    const int axis = DisplayAxis();
    m_pCard->MoveAxisBy(m_pCard->GetAxisCardNo(axis), axis, -UnitToMm(m_dPosition));
    panel::LoadFromParameters();
    m_bClosing = true;
    m_pTimer->stop();
    SwitchOutputsOff();
    QDialog::done(QDialog::Rejected);
}

void CDlgDuiDaoWindow::OnCancel() {
    // Escape is consumed; the close box comes through closeEvent.
    OnClose();
}

void CDlgDuiDaoWindow::closeEvent(QCloseEvent* event) {
    // Qt must not close the window by itself; OnClose decides, and may leave it open.
    event->ignore();
    OnClose();
}

// Changes the axis that is shown and jogged, from 3 to 7 for head 0 or from 5 to 9 for head 1. The
// box is then locked, so the choice stands until the window is opened again.
void CDlgDuiDaoWindow::OnSecondLiftAxis() {
    UpdateData(TRUE);
    BuildHeadName();
    UpdateData(FALSE);
    EnableItem(1183, false);
}

int RunToolSettingWindow(int head, int subTool, QWidget* parent, CNewMotionCard* card) {
    if (NoCardToOpenOn(card, "Tool setting window"))
        return IDCANCEL;
    if (head < 0 || head > 2) {
        AfxMessageBox(GetLangText(kTextNoSuchHead).GetString());
        return IDCANCEL;
    }
    g_bLiftAxisKeyJog = 1;
    {
        // The inner block destroys the window, including any switching off in its destructor,
        // before the key-jog flag drops.
        CDlgDuiDaoWindow window(head, subTool, parent, card);
        window.DoModal();
    }
    g_bLiftAxisKeyJog = 0;
    return IDOK;
}
