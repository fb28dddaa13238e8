/*
 * Edits four colours and their depths for one kind of tool. The tool is chosen by m_iToolKind,
 * which has to be set before the dialog opens, since OnInitDialog uses it to pick the array
 * entries to load. Colours and depths are kept in the dialog's members while it is open; a colour
 * click changes only m_crColor, and OnOK alone writes to the parameter set. The material thickness
 * is shown for reference and serves as the upper limit for the depths.
 */
#include "dialogs/settings/DiglogToolClrSetting.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "base/LangTable.h"
#include "controls/ButtonST.h"
#include "controls/ColorDialog.h"
#include "machine/card/NewMotionCard.h"

namespace {
constexpr int kDepthEdits[4] = {1383, 1384, 1385, 1386};
constexpr int kThicknessEdit = 1387;
// The depth each edit holds; the first, fixed at 1, takes the depths' range as well.
constexpr const char* kDepthMembers[4] = {"m_color_depth1", "m_color_depth1", "m_color_depth2",
                                          "m_color_depth3"};
}  // namespace

CDiglogToolClrSetting::CDiglogToolClrSetting(QWidget* parent, CNewMotionCard* card)
    : CSettingsDialog(kTemplate, parent), m_pCard(card) {
    auto* layout = new QGridLayout(this);
    layout->addWidget(AddLabel(1748, "颜色"), 0, 0);
    layout->addWidget(AddLabel(1747, "相对深度"), 0, 1);
    // Row 0 holds the headings, so swatch i and its depth sit in row i + 1. The index is captured
    // by value, which lets all four buttons share OnColorButton.
    for (int i = 0; i < 4; ++i) {
        m_pSwatch[i] = new CButtonST(this);
        m_pSwatch[i]->setObjectName(ControlName(kSwatches[i]));
        m_pSwatch[i]->setMinimumSize(60, 22);
        connect(m_pSwatch[i], &QPushButton::clicked, this, [this, i] { OnColorButton(i); });
        layout->addWidget(m_pSwatch[i], i + 1, 0);
        QLineEdit* depth = AddEdit(kDepthEdits[i]);
        layout->addWidget(depth, i + 1, 1);
        SetFieldLabel(kDepthEdits[i], 1747);
        SetFieldRange(kDepthEdits[i], kDepthMembers[i]);
    }
    // The first depth is fixed at 1, so its edit cannot be changed and OnOK does not store it.
    EnableItem(kDepthEdits[0], false);
    layout->addWidget(AddLabel(1749, "当前材料厚度"), 5, 0);
    QLineEdit* thickness = AddEdit(kThicknessEdit);
    thickness->setEnabled(false);
    SetFieldRange(kThicknessEdit, "m_dMaterialThickness");
    layout->addWidget(thickness, 5, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(AddOkButton("OK"));
    buttons->addWidget(AddCancelButton("Cancel"));
    layout->addLayout(buttons, 6, 0, 1, 2);
}

CString CDiglogToolClrSetting::ColorTooltip(COLORREF colour) {
    CString text;
    // A COLORREF keeps red in its lowest byte, so 0x0000FF reads "R255 G0 B0".
    text.Format("R%d G%d B%d", GetRValue(colour), GetGValue(colour), GetBValue(colour));
    return text;
}

// Colour and tooltip are set together so that the tooltip keeps naming the colour shown; call it
// whenever m_crColor changes.
void CDiglogToolClrSetting::PaintSwatch(int index) {
    m_pSwatch[index]->SetAllColors(m_crColor[index]);
    m_pSwatch[index]->SetTooltipText(ColorTooltip(m_crColor[index]));
}

BOOL CDiglogToolClrSetting::OnInitDialog() {
    CSettingsDialog::OnInitDialog();
    const MachineParameters& p = m_pCard->m_Para;
    // With a tool kind out of range the swatches stay unpainted and the depths keep their initial
    // values, but the thickness is still shown.
    if (m_iToolKind >= 0 && m_iToolKind < kToolCount) {
        const int t = m_iToolKind;
        m_crColor[0] = static_cast<COLORREF>(p.m_color_assign[t]);
        m_crColor[1] = static_cast<COLORREF>(p.m_color_assign1[t]);
        m_crColor[2] = static_cast<COLORREF>(p.m_color_assign2[t]);
        m_crColor[3] = static_cast<COLORREF>(p.m_color_assign3[t]);
        for (int i = 0; i < 4; ++i) {
            PaintSwatch(i);
        }
        m_dDepth[0] = 1.0;
        m_dDepth[1] = p.m_color_depth1[t];
        m_dDepth[2] = p.m_color_depth2[t];
        m_dDepth[3] = p.m_color_depth3[t];
    }
    m_dThickness = p.m_dMaterialThickness;
    SetLanguageTexts();
    // Comes after the members are loaded, because it copies them into the edits.
    UpdateData(FALSE);
    SetBackgroundColor(kBackgroundColor);
    return TRUE;
}

void CDiglogToolClrSetting::SetLanguageTexts() {
    SetWindowText(GetLangText(1248));
    SetLangText(1747, 1249);
    SetLangText(1748, 1250);
    SetLangText(1749, 1251);
    SetLangText(IDOK, 154);
    SetLangText(IDCANCEL, 364);
}

void CDiglogToolClrSetting::DoDataExchange(CDataExchange& dx) {
    for (int i = 0; i < 4; ++i) {
        DDX_Text(dx, kDepthEdits[i], m_dDepth[i]);
    }
    DDX_Text(dx, kThicknessEdit, m_dThickness);
}

void CDiglogToolClrSetting::OnColorButton(int index) {
    CColorDialog chooser(m_crColor[index], CC_FULLOPEN | CC_RGBINIT, this);
    if (chooser.DoModal() == IDOK) {
        m_crColor[index] = chooser.GetColor();
    }
    // Runs after a cancel too, and then paints the unchanged colour again.
    PaintSwatch(index);
}

// A running job or an invalid entry returns early and keeps the dialog open. With a tool kind out
// of range nothing is stored, but the dialog still closes.
void CDiglogToolClrSetting::OnOK() {
    if (!NoJobRunning(m_pCard))
        return;
    if (!UpdateData(TRUE)) {
        return;
    }
    if (m_iToolKind >= 0 && m_iToolKind < kToolCount) {
        MachineParameters& p = m_pCard->m_Para;
        const int t = m_iToolKind;
        p.m_color_assign[t] = static_cast<int>(m_crColor[0]);
        p.m_color_assign1[t] = static_cast<int>(m_crColor[1]);
        p.m_color_assign2[t] = static_cast<int>(m_crColor[2]);
        p.m_color_assign3[t] = static_cast<int>(m_crColor[3]);
        // Starts at 1 because depth 0 is fixed. A depth above the material thickness or below zero
        // is replaced by 1.0 without a message: with a thickness of 3, both 4 and -0.5 become 1.0,
        // while 0 and 3 are kept.
        for (int i = 1; i < 4; ++i) {
            if (m_dDepth[i] > m_dThickness) {
                m_dDepth[i] = 1.0;
            }
            if (m_dDepth[i] < 0) {
                m_dDepth[i] = 1.0;
            }
        }
        p.m_color_depth1[t] = m_dDepth[1];
        p.m_color_depth2[t] = m_dDepth[2];
        p.m_color_depth3[t] = m_dDepth[3];
    }
    CSettingsDialog::OnOK();
}
