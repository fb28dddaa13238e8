#include "dialogs/settings/DlgFanAreas.h"

#include <QButtonGroup>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <algorithm>

#include "base/LangTable.h"
#include "controls/ButtonST.h"
#include "machine/card/NewMotionCard.h"
#include "machine/card/RunFlags.h"

namespace {

constexpr COLORREF kOnColour = RGB(255, 50, 50);
constexpr COLORREF kOffColour = RGB(50, 255, 50);
constexpr COLORREF kTextColour = RGB(0, 0, 200);
constexpr int kSwitchWaitMs = 10;

}  // namespace

CDlgFanAreas::CDlgFanAreas(QWidget* parent, CNewMotionCard* card)
    : CSettingsDialog(kTemplate, parent), m_pCard(card) {
    setWindowTitle(QStringLiteral("风区设置"));
    // The buttons are placed by the table layout below the header, so the dialog has a fixed
    // frame size instead of a layout manager.
    resize(520, 520);
    auto* modes = new QButtonGroup(this);
    AddRadio(1054, QStringLiteral("手动控制"), modes)->setGeometry(20, 10, 150, 24);
    AddRadio(1055, QStringLiteral("自动控制"), modes)->setGeometry(180, 10, 150, 24);
    AddCheck(1183, QStringLiteral("显示分区"))->setGeometry(340, 10, 170, 24);
    AddLabel(1861, QStringLiteral("前区数量"))->setGeometry(20, 45, 130, 24);
    AddEdit(1383)->setGeometry(150, 45, 60, 24);
    AddLabel(1862, QStringLiteral("后区数量"))->setGeometry(230, 45, 130, 24);
    AddEdit(1384)->setGeometry(360, 45, 60, 24);
    SetFieldLabel(1383, 1861);
    SetFieldLabel(1384, 1862);
    SetFieldRange(1383, "m_iFrontAreaNum");
    SetFieldRange(1384, "m_iBackAreaNum");
    QPushButton* apply = AddButton(1489, QStringLiteral("应用"));
    apply->setGeometry(20, 80, 120, 28);
    connect(apply, &QPushButton::clicked, this, [this] { OnApply(); });
    for (int n = 1; n <= kButtonCount; ++n) {
        auto* button = new CButtonST(this);
        button->setObjectName(ControlName(kFirstButton + n - 1));
        button->setText(QString::number(n));
        button->setAccessibleName(QString::number(n));
        button->setToolTip(QString::number(n));
        connect(button, &QPushButton::clicked, this, [this, n] { OnAreaClicked(n); });
    }
    AddCancelButton(QStringLiteral("退出"));
}

CButtonST* CDlgFanAreas::AreaButton(int n) const {
    return qobject_cast<CButtonST*>(GetDlgItem(kFirstButton + n - 1));
}

CDlgFanAreas::Case CDlgFanAreas::OperatingCase() const {
    const MachineParameters& p = m_pCard->m_Para;
    if (p.m_bUseDualBump != 0 && p.m_bK52080 != 0)
        return Case::DualPump;
    if (p.m_iMachineType == 4)
        return Case::TableType;
    return Case::Areas;
}

bool CDlgFanAreas::TablesOnExtendedModule() const {
    const MachineParameters& p = m_pCard->m_Para;
    // The program-wide module bypass is the process-wide extended-output switch: while it is on,
    // the tables are read on the card outputs.
    return p.m_bisS3 != 0 && p.m_bisS3_T != 0 && g_bBypassExtModule == 0;
}

bool CDlgFanAreas::TableOutputOn(int port) const {
    if (TablesOnExtendedModule())
        return m_pCard->GetExtOutputState(port) > 0;
    return m_pCard->IsOutputOn(1, port);
}

void CDlgFanAreas::ClampCounts() {
    m_iFront = std::clamp(m_iFront, 0, 4);
    m_iBack = std::clamp(m_iBack, 0, 2);
}

BOOL CDlgFanAreas::OnInitDialog() {
    CSettingsDialog::OnInitDialog();
    const MachineParameters& p = m_pCard->m_Para;
    m_iMode = p.m_iFacAreaCtrlMode;
    m_iDisplay = p.m_bDisplayArea;
    RefreshButtons();
    for (int n = 1; n <= kButtonCount; ++n)
        AreaButton(n)->SetFlat(false);
    SetWindowText(GetLangText(9840));
    SetLangText(1054, 547);
    SetLangText(1055, 548);
    SetLangText(1861, 549);
    SetLangText(1862, 550);
    SetLangText(1489, 9841);
    SetLangText(1183, 551);
    SetLangText(IDCANCEL, 750);
    m_iBack = p.m_iBackAreaNum;
    m_iFront = p.m_iFrontAreaNum;
    ClampCounts();
    LayoutButtons();
    SetBackgroundColor(kBackgroundColor);
    UpdateData(FALSE);
    return TRUE;
}

void CDlgFanAreas::DoDataExchange(CDataExchange& dx) {
    auto* manual = qobject_cast<QRadioButton*>(GetDlgItem(1054));
    auto* automatic = qobject_cast<QRadioButton*>(GetDlgItem(1055));
    if (dx.m_bSaveAndValidate) {
        m_iMode = automatic->isChecked() ? 1 : (manual->isChecked() ? 0 : -1);
    } else if (m_iMode == 0) {
        manual->setChecked(true);
    } else if (m_iMode == 1) {
        automatic->setChecked(true);
    }
    DDX_Text(dx, 1383, m_iFront);
    if (dx.Failed())
        return;
    DDX_Text(dx, 1384, m_iBack);
    if (dx.Failed())
        return;
    DDX_Check(dx, 1183, m_iDisplay);
}

void CDlgFanAreas::resizeEvent(QResizeEvent* event) {
    CSettingsDialog::resizeEvent(event);
    if (QWidget* close = GetDlgItem(IDCANCEL))
        close->setGeometry(width() - 140, height() - 45, 120, 30);
    LayoutButtons();
}

void CDlgFanAreas::LayoutButtons() {
    const QRect client = rect();
    const int left = client.left() + 50;
    const int right = client.right() + 1 - 50;
    const int top = client.top() + 120;
    const int bottom = client.bottom() + 1 - 60;
    const int w = right - left;
    const int h = bottom - top;
    const int column = m_iBack == 0 ? w : w / 2;
    for (int n = 1; n <= kButtonCount; ++n)
        AreaButton(n)->hide();
    for (int i = 0; i < m_iFront; ++i) {
        const int height = h / m_iFront;
        const int areaBottom = bottom - i * h / m_iFront;
        CButtonST* button = AreaButton(1 + i);
        button->setGeometry(left, areaBottom - height, column, height);
        button->show();
    }
    for (int j = 0; j < m_iBack; ++j) {
        const int height = h / m_iBack;
        const int areaBottom = bottom - j * h / m_iBack;
        CButtonST* button = AreaButton(1 + m_iFront + j);
        button->setGeometry(right - column, areaBottom - height, column, height);
        button->show();
    }
}

void CDlgFanAreas::RefreshButtons() {
    const MachineParameters& p = m_pCard->m_Para;
    auto paint = [this](int n, bool on) {
        AreaButton(n)->SetStateColors(on ? kOnColour : kOffColour, kTextColour);
    };
    switch (OperatingCase()) {
        case Case::DualPump:
            paint(1, m_pCard->IsOutputOn(1, p.m_iFanPort));
            paint(2, m_pCard->IsOutputOn(1, p.m_iBackCylinderPort));
            break;
        case Case::Areas: {
            const int areas = std::min<int>(p.m_iFrontAreaNum + p.m_iBackAreaNum, kButtonCount);
            for (int n = 1; n <= areas; ++n) {
                const int port = n <= p.m_iArea_nPort.GetSize() ? p.m_iArea_nPort[n - 1] : 0;
                paint(n, m_pCard->IsOutputOn(1, port));
            }
            break;
        }
        case Case::TableType:
            paint(1, TableOutputOn(p.m_combo_table_Port));
            paint(2, TableOutputOn(p.m_combo_table_port_rear));
            break;
    }
}

void CDlgFanAreas::ToggleTable(int port) {
    const bool extended = TablesOnExtendedModule();
    if (!TableOutputOn(port)) {
        extended ? m_pCard->ExtOutputOnWait(port, kSwitchWaitMs)
                 : m_pCard->OutputOnWait(1, port, kSwitchWaitMs);
    } else {
        extended ? m_pCard->ExtOutputOffWait(port, kSwitchWaitMs) : m_pCard->SetOutputOff(1, port);
    }
}

void CDlgFanAreas::OnAreaClicked(int n) {
    const MachineParameters& p = m_pCard->m_Para;
    switch (OperatingCase()) {
        case Case::DualPump:
            if (n == 1 || n == 2) {
                const int port = n == 1 ? p.m_iFanPort : p.m_iBackCylinderPort;
                if (!m_pCard->IsOutputOn(1, port))
                    m_pCard->SetOutputOn(1, port);
                else
                    m_pCard->SetOutputOff(1, port);
            }
            break;
        case Case::Areas: {
            const int port = n <= p.m_iArea_nPort.GetSize() ? p.m_iArea_nPort[n - 1] : 0;
            if (!m_pCard->IsOutputOn(1, port))
                m_pCard->CloseFanArea(n);
            else
                m_pCard->OpenFanArea(n);
            break;
        }
        case Case::TableType:
            // The two tables never run together.
            if (n == 1 && !TableOutputOn(p.m_combo_table_port_rear))
                ToggleTable(p.m_combo_table_Port);
            else if (n == 2 && !TableOutputOn(p.m_combo_table_Port))
                ToggleTable(p.m_combo_table_port_rear);
            break;
    }
    RefreshButtons();
}

void CDlgFanAreas::OnApply() {
    // The cutting thread switches the areas' ports from these counts and lists while a job runs.
    if (!NoJobRunning(m_pCard))
        return;
    const int before = m_iFront + m_iBack;
    if (!UpdateData(TRUE))
        return;
    ClampCounts();
    MachineParameters& p = m_pCard->m_Para;
    p.m_bDisplayArea = m_iDisplay;
    p.m_iBackAreaNum = m_iBack;
    p.m_iFrontAreaNum = m_iFront;
    p.m_iFacAreaCtrlMode = m_iMode;
    const int areas = m_iFront + m_iBack;
    if (areas == before) {
        if (p.m_bArea_nPort_status.GetSize() < areas)
            p.m_bArea_nPort_status.SetSize(areas);
        if (OperatingCase() == Case::DualPump) {
            if (p.m_bArea_nPort_status.GetSize() < 2)
                p.m_bArea_nPort_status.SetSize(2);
            p.m_bArea_nPort_status[0] = m_pCard->IsOutputOn(1, p.m_iFanPort) ? 1 : 0;
            p.m_bArea_nPort_status[1] = m_pCard->IsOutputOn(1, p.m_iBackCylinderPort) ? 1 : 0;
        } else {
            const bool extended = p.m_bisS3 != 0 && p.m_bisS3_T != 0;
            for (int n = 1; n <= areas; ++n) {
                const int port = n <= p.m_iArea_nPort.GetSize() ? p.m_iArea_nPort[n - 1] : 0;
                const int state =
                    extended ? m_pCard->GetExtOutputState(port) : (m_pCard->IsOutputOn(1, port) ? 1 : 0);
                p.m_bArea_nPort_status[n - 1] = state < 1 ? 1 : 0;
            }
        }
    } else {
        p.m_iArea_nPort.RemoveAll();
        p.m_bArea_nPort_status.RemoveAll();
        for (int n = 0; n < areas; ++n) {
            p.m_iArea_nPort.Add(0);
            p.m_bArea_nPort_status.Add(0);
        }
    }
    UpdateData(FALSE);
    LayoutButtons();
    RefreshButtons();
}

void RunFanAreaDialog(QWidget* parent, CNewMotionCard* card) {
    if (card == nullptr)
        return;
    CDlgFanAreas dialog(parent, card);
    dialog.DoModal();
}
