#include "dialogs/settings/DlgLargeMachineSetting.h"

namespace {

using P = MachineParameters;

// label, template caption, language text, control, parameter
const LargeMachinePortRow kRows[] = {
    PortRow(1747, "X轴回零端口", 1516, 1583, &P::m_combox_XHome_Port),
    PortRow(1748, "X轴切换端口", 1517, 1586, &P::m_combox_ASwitch_port),
    // The second switch port shows the first one's text followed by "1".
    {.label = 1752,
     .caption = "X轴切换端口1",
     .text = 1517,
     .textSuffix = "1",
     .control = 1587,
     .port = &P::m_combox_A1Switch_port},
    NumberRow(1749, "x轴偏移", 1518, 1383, &P::m_dGap4XAxis, "m_dGap4XAxis"),
    PortRow(1750, "滚筒正向输入端口", 1519, 1584, &P::m_combox_Up_port),
    PortRow(1751, "滚筒负向输入端口", 1520, 1585, &P::m_combox_Down_port),
};

// "go" reads the controls and switches the gear machine's drive 2 on and off.
const LargeMachinePortWindow kWindow{CDlgLargeMachineSetting::kTemplate, 1515, kRows, true, true};

}  // namespace

CDlgLargeMachineSetting::CDlgLargeMachineSetting(QWidget* parent, CNewMotionCard* card)
    : CLargeMachinePortDialog(kWindow, parent, card) {}
