#include "dialogs/settings/DlgLargeCutMachineSetting.h"

namespace {

using P = MachineParameters;

// label, template caption, language text (0: the caption stays), control, parameter
const LargeMachinePortRow kRows[] = {
    PortRow(1747, "X轴回零端口", 1516, 1585, &P::m_combox_XHome_Port),
    PortRow(1748, "X轴切换端口", 1517, 1587, &P::m_combox_ASwitch_port),
    NumberRow(1749, "x轴偏移", 1518, 1383, &P::m_dGap4XAxis, "m_dGap4XAxis"),
    PortRow(1753, "#2 Port", 9734, 1583, &P::m_iPort2CutterTwo),
    CountRow(1754, "ms", 0, 1384, &P::m_iCutterTwoDelayTime, "m_iCutterTwoDelayTime"),
    PortRow(1755, "#2 Up check Port", 9735, 2170, &P::m_iPortChech2CutterUp),
    PortRow(1756, "#1-#1 Port", 9736, 1586, &P::m_iPort4CutterOne1),
    PortRow(1757, "#1-#2 Port", 9737, 1584, &P::m_iPort4CutterOne2),
    PortRow(1758, "Vacuum cleaner Port", 9738, 1588, &P::m_iPort4CutterOneVac),
    NumberRow(1759, "Angle for 1.0", 9739, 1385, &P::m_dAngle4RationOneLarge, "m_dAngle4RationOneLarge"),
    NumberRow(1760, "Minimal vel", 9775, 1386, &P::m_dMinimalVel4Large, "m_dMinimalVel4Large"),
};

// "go" moves without reading the controls; it switches drive 1 on and, on a gear machine, drive 2
// off.
const LargeMachinePortWindow kWindow{CDlgLargeCutMachineSetting::kTemplate, 1539, kRows, false, false};

}  // namespace

CDlgLargeCutMachineSetting::CDlgLargeCutMachineSetting(QWidget* parent, CNewMotionCard* card)
    : CLargeMachinePortDialog(kWindow, parent, card) {}
