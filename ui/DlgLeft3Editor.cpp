// The layer panel's head editor: the values of one head between its controls, the machine
// parameters, the material library and the job's curves.
#include <QComboBox>
#include <QLineEdit>
#include <algorithm>
#include <cstdlib>

#include "app/document/RuviRIDoc.h"
#include "app/operator/Prompt.h"
#include "base/LangTable.h"
#include "dialogs/settings/DlgToolSelection.h"
#include "dialogs/settings/PanelServices.h"
#include "machine/card/NewMotionCard.h"
#include "machine/parameters/GlobalFunctions.h"
#include "platform/mfc/MessageBox.h"
#include "ui/DlgLeft3.h"
#include "ui/MainFrame.h"

namespace {

constexpr int kTextHeadNotEditable = 626;
constexpr int kTextNewMaterialPrompt = 627;
constexpr int kTextDepthCompensationHigh = 1355;
// Compared with the value as shown, so the limit is in the display unit, not in millimetres.
constexpr double kDepthCompensationWarning = 1.5;
constexpr int kToolRouter = 7;
constexpr int kToolCarpet = 15;
constexpr int kToolPen = 11;
constexpr int kToolKissCut = 8;
constexpr int kToolFollowKissCut = 12;
constexpr int kHomeHeadCommand = 1525;

// Tool types whose cutter is chosen from its list when the type is picked.
bool ChoosesCutter(int toolType) {
    // The other types with a cutter list take its first entry in OnToolTypeChanged, without
    // asking.
    return toolType == 0 || toolType == 1 || toolType == 2 || toolType == 5 || toolType == 6;
}

// The value controls of the editor.
constexpr int kValueControls[] = {1518, 1064, 1662, 1068, 1663, 1665, 1666, 1669, 1667,
                                  1668, 1568, 1054, 1056, 1055, 1057, 2037, 2045, 2057};

// Gives the thickness part of a material name with four fixed decimals, so 3 becomes "3.0000".
// AddMaterial and ApplyParameters must format it alike, since materials are found again by
// comparing names.
CString FormatThickness(double thickness) {
    CString text;
    text.Format("%.4f", thickness);
    return text;
}

}  // namespace

// Clamps the type, so -1 gives list 0 instead of an index outside the array. Code that changes a
// list has to test the range itself first, or it would edit the materials of another type.
MaterialInfoList& CDlgLeft3::MaterialsOf(int toolType) const {
    return Card().m_arrMaterialInfo[std::clamp(toolType, 0, kMaterialListCount - 1)];
}

bool CDlgLeft3::HasSecondToolHeads() const {
    const MachineParameters& p = Card().m_Para;
    return (p.m_iMachineType == 4 && p.m_bisS3 && p.m_bisS3_T) || p.m_bK52080 || p.m_bNewCutter;
}

// Head 2 counts by machine setup alone, head 1 just while it carries kPunchTool. The answer for
// head 1 can therefore change when OnToolTypeChanged stores another type.
bool CDlgLeft3::IsSecondToolHead(int head) const {
    const MachineParameters& p = Card().m_Para;
    if (p.m_iMachineType == 4 && p.m_bisS3 && p.m_bisS3_T && head == 2)
        return true;
    return (p.m_bK52080 || p.m_bNewCutter) && head == 1 && p.m_iCurrentTool[1] == kPunchTool;
}

// Speed is copied as it is, while the compensation is stored in millimetres and converted for
// display. With the second tool shown, a second-tool head reads the S3T_3 pair; another head keeps
// its own speed and may change just the source of its compensation.
void CDlgLeft3::LoadSpeedAndCompensation(int head) {
    const MachineParameters& p = Card().m_Para;
    if (IsSecondToolHead(head) && m_bSecondTool) {
        m_dSpeed = p.m_dCuttingSpeed_S3T_3;
        m_dDepthCompensation = MmToUnit(p.m_CutterDepthAdd_S3T_3);
        return;
    }
    m_dSpeed = p.m_dCuttingSpeedX[head];
    // The bound on head keeps the read inside the _X array; a head past it falls back to
    // m_CutterDepthAdd.
    const bool slave = !IsSecondToolHead(head) && m_bSecondTool && head < kSlaveCutterCount;
    m_dDepthCompensation = MmToUnit(slave ? p.m_CutterDepthAdd_X[head] : p.m_CutterDepthAdd[head]);
}

void CDlgLeft3::StoreSpeedAndCompensation(int head) {
    MachineParameters& p = Card().m_Para;
    const bool conditionB = (p.m_bK52080 || p.m_bNewCutter) && head == 1 && p.m_iCurrentTool[1] == kPunchTool;
    if (m_bSecondTool && ((p.m_iMachineType == 4 && p.m_bisS3 && p.m_bisS3_T) || conditionB)) {
        p.m_dCuttingSpeed_S3T_3 = m_dSpeed;
        p.m_CutterDepthAdd_S3T_3 = UnitToMm(m_dDepthCompensation);
        return;
    }
    p.m_dCuttingSpeedX[head] = m_dSpeed;
    if (!IsSecondToolHead(head) && m_bSecondTool && p.m_iMachineType == 3 && head < kSlaveCutterCount)
        p.m_CutterDepthAdd_X[head] = UnitToMm(m_dDepthCompensation);
    else
        p.m_CutterDepthAdd[head] = UnitToMm(m_dDepthCompensation);
}

void CDlgLeft3::ClearEditorValues() {
    m_dThickness = m_dSpeed = m_dSafeHeight = m_dDepthCompensation = 0.0;
    m_bLastEnabled = m_bThrough = 0;
    m_dTotalDepth = m_dStepDepth = m_dLastDepth = 0.0;
    m_iContourProcess = 0;
    m_iToolSelection = -1;
    m_iMaterialSelection = -1;
    // Clearing the list can raise a selection change, and OnMaterialChanged returns at once while
    // m_bFilling is set. The earlier flag value is put back rather than false, so a caller that is
    // already filling stays guarded.
    const bool filling = m_bFilling;
    m_bFilling = true;
    m_pMaterialCombo->clear();
    m_bFilling = filling;
    // Thickness does not stay at 0, because RefreshHeadParameters writes it into the current
    // material before the list is filled.
    m_dThickness = MmToUnit(Card().m_Para.m_dMaterialThickness);
}

void CDlgLeft3::SelectHead(int head) {
    m_nCurHead = head;
    RefreshHeadParameters();
}

// Rebuilds the editor for m_nCurHead: reset, load from the parameters, overlay the current
// material, pass everything through ApplyParameters, then lock controls by tool type. Showing a
// head is therefore not read-only: with a material selected, ApplyParameters also writes the
// parameters and saves the material library.
void CDlgLeft3::RefreshHeadParameters() {
    MachineParameters& p = Card().m_Para;
    ClearEditorValues();
    const int head = m_nCurHead;
    if (head < 0 || head > 2) {
        // A head above 2 but below kCutterCount still shows its tool type, though it cannot be
        // edited here; other heads show no selection.
        m_iToolSelection = head >= 0 && head < kCutterCount ? p.m_iCurrentTool[head] + 1 : -1;
        for (int id : {1552, 1518, 1064, 1662, 1068, 1663, 1665, 1666, 1667, 1668, 1669, 1568, 1054, 1056,
                       1055, 1057, 2037, 2045, 2057})
            EnableItem(id, false);
        ShowItem(2057, false);
        UpdateData(false);
        return;
    }
    EnableItem(1552, !(head == 0 && p.m_bIsGearMachine));
    for (int id : {1518, 1064, 1662, 1068, 1663, 1665, 2037, 1666, 1669, 1667, 1668, 2045})
        EnableItem(id, true);
    EnableItem(2057, false);
    ShowItem(2057, false);
    const int tool = p.m_iCurrentTool[head];
    // List rows are shifted by one against tool types: row 0 is type -1, no tool, and row 8 is
    // type 7. Code that reads the row subtracts 1 again.
    m_iToolSelection = tool + 1;
    if (tool < 0 || tool >= kToolCount) {
        // Control 1552 is not in this list, so it keeps the state set above while the value
        // controls are locked.
        for (int id : kValueControls)
            EnableItem(id, false);
        ShowItem(2057, false);
        UpdateData(false);
        return;
    }

    LoadSpeedAndCompensation(head);
    m_dSafeHeight = MmToUnit(p.m_dCutterUpHeight[tool]);
    m_dTotalDepth = MmToUnit(p.m_dTotalDepth_general);
    m_dStepDepth = MmToUnit(p.m_dStepDepth_general);
    m_dLastDepth = MmToUnit(p.m_dLastDepth_general);
    m_bLastEnabled = p.m_bEnableLastDepth_general;
    m_bThrough = p.m_bAllThickness_general;
    // Read before the parameter is forced to 0 further down, so the editor keeps the real setting.
    m_bUpdateCurves = p.m_bUpdataCurvePara;
    m_iContourProcess = p.m_iCurrentContourProcess;
    m_dRadius = MmToUnit(p.m_dCutterradius);
    m_bHoleAtCenter = p.m_bHoleAtCenter;
    m_bReverseDir = p.m_bReverseDir;
    m_bSpindleReversal = p.m_bSpindelReversal;

    MaterialInfoList& materials = MaterialsOf(tool);
    // The last entry of a library list is not a named material; it holds the start values for
    // "New...". With 4 entries the loop visits 0 to 2, and with an empty list it does not run.
    for (INT_PTR i = 0; i + 1 < materials.GetSize(); ++i) {
        if (materials[i].m_strName == p.m_strCurrentMaterial[tool]) {
            // FillMaterialCombo loads thickness and speed back from the entry, so the head's
            // values must be in it first. Without this step the older library values would replace
            // them.
            materials[i].m_dMaterialThick = UnitToMm(m_dThickness);
            materials[i].m_dCuttingSpeed = m_dSpeed;
            break;
        }
    }

    // Also replaces the depths and the two flags loaded above with those of the selected entry, so
    // it has to come after them.
    FillMaterialCombo(tool);
    // A refresh never rewrites the job's curves.
    const int update = p.m_bUpdataCurvePara;
    // ApplyParameters tests this flag before it calls ReapplyHeadToCurves, so it is held at 0 for
    // that call and put back afterwards.
    p.m_bUpdataCurvePara = 0;
    // Nor does it ask for a new material: showing a head whose tool has none yet (a head button,
    // a row of the list) is no request to name one.
    m_bRefreshingHead = true;
    // Starts by reading the controls, which is why FillMaterialCombo has to push the new values
    // out to them beforehand.
    ApplyParameters();
    m_bRefreshingHead = false;
    p.m_bUpdataCurvePara = update;

    if (p.m_bCustomizedPathParas || tool == kToolRouter) {
        EnableItem(1669, true);
        EnableItem(1666, true);
        EnableItem(1668, true);
        // The last depth can be edited just while its own option is on; OnLastClicked keeps the
        // same rule.
        EnableItem(1667, m_bLastEnabled != 0);
        if (m_bThrough) {
            EnableItem(1665, false);
            // A through cut takes its depth from the material, so the total depth is overwritten
            // and control 1665 locked. OnThroughClicked does the same when the option is clicked.
            m_dTotalDepth = MmToUnit(p.m_dMaterialThickness);
        } else {
            EnableItem(1665, true);
        }
    } else {
        EnableItem(1665, tool == kToolCarpet);
        EnableItem(1669, tool == kToolCarpet);
        for (int id : {1666, 1668, 1667})
            EnableItem(id, false);
    }
    if (tool == kToolRouter) {
        for (int id : {1568, 1054, 1056, 1055, 1057, 2037})
            EnableItem(id, true);
    } else {
        EnableItem(1568, false);
        for (int id : {1054, 1056, 1055, 1057})
            EnableItem(id, tool == kToolCarpet);
        EnableItem(2037, false);
        EnableItem(2057, false);
        ShowItem(2057, false);
    }
    // Runs after the locking by tool type, because it must override what was enabled there. A pen
    // is treated like the punch tool when m_iPenPort is above 0.
    if (tool == kPunchTool || (tool == kToolPen && p.m_iPenPort > 0)) {
        for (int id : {1518, 1662, 1663})
            EnableItem(id, false);
        // On these machines controls 1662 and 1663 are opened again after the lock just above, so
        // the order of the two steps matters.
        if (p.m_bK52080 || p.m_bNewCutter) {
            EnableItem(1662, true);
            EnableItem(1663, true);
        }
        for (int id : {1669, 1666, 1668, 1667, 1665, 2045})
            EnableItem(id, false);
    }
    UpdateData(false);
}

void CDlgLeft3::EnterSecondTool() {
    if (!HasSecondToolHeads())
        return;
    const MachineParameters& p = Card().m_Para;
    m_bSecondTool = 1;
    // Read directly, without asking which head is current, unlike LoadSpeedAndCompensation.
    m_dSpeed = p.m_dCuttingSpeed_S3T_3;
    m_dDepthCompensation = MmToUnit(p.m_CutterDepthAdd_S3T_3);
    UpdateData(false);
}

void CDlgLeft3::LeaveSecondTool() {
    if (!HasSecondToolHeads())
        return;
    m_bSecondTool = 0;
    UpdateData(false);
}

// Lists the named materials and puts "New..." in the last row. With 3 library entries the rows are
// two names and "New..." as row 2, the same index as the spare last entry, so a row number can
// index the library directly.
void CDlgLeft3::FillMaterialCombo(int toolType) {
    if (toolType < 0 || toolType >= kMaterialListCount)
        return;
    const MachineParameters& p = Card().m_Para;
    const MaterialInfoList& materials = MaterialsOf(toolType);
    const bool filling = m_bFilling;
    m_bFilling = true;
    m_pMaterialCombo->clear();
    int selection = -1;
    for (INT_PTR i = 0; i + 1 < materials.GetSize(); ++i) {
        m_pMaterialCombo->addItem(QString::fromUtf8(materials[i].m_strName.GetString()));
        // With duplicate names the first one wins, because a selection already found is not
        // replaced.
        if (selection < 0 && materials[i].m_strName == p.m_strCurrentMaterial[toolType])
            selection = static_cast<int>(i);
    }
    m_pMaterialCombo->addItem("New...");
    m_bFilling = filling;
    // No material has the stored name, as after a deletion, so the "New..." row is selected.
    if (selection < 0)
        selection = m_pMaterialCombo->count() - 1;
    m_iMaterialSelection = selection;
    // False for an empty library list, where "New..." is row 0 and there is no entry to read; the
    // editor then keeps its values.
    if (selection < materials.GetSize()) {
        const MaterialInfo& entry = materials[selection];
        m_dThickness = MmToUnit(entry.m_dMaterialThick);
        m_dSpeed = entry.m_dCuttingSpeed;
        m_dLastDepth = MmToUnit(entry.m_dLastDepth_general);
        m_dStepDepth = MmToUnit(entry.m_dStepDepth_general);
        m_dTotalDepth = MmToUnit(entry.m_dTotalDepth_general);
        m_bThrough = entry.m_bAllthick_general;
        m_bLastEnabled = entry.m_bEnableLastDepth_general;
    }
    UpdateData(false);
}

// Reads the controls, brings the depths into range, then stores the result in the parameters and
// the selected material. The corrected values are shown even when a later check stops the storing.
void CDlgLeft3::ApplyParameters() {
    MachineParameters& p = Card().m_Para;
    // Taken before the controls are read, so a difference afterwards means that the user typed a
    // new thickness.
    const double oldThickness = m_dThickness;
    if (!UpdateData(true))
        return;
    if (m_dThickness != oldThickness) {
        // The total depth follows a new thickness if the cut goes through, no longer fits, or was
        // exactly the old thickness. From 5 to 8, a depth of 5 becomes 8 but a depth of 3 stays;
        // from 5 to 2, the depth of 3 becomes 2.
        if (m_bThrough || m_dThickness < m_dTotalDepth || m_dTotalDepth == oldThickness) {
            // A single-step cut stays a single step. The test needs the old total depth, so it
            // comes before the assignment below.
            if (m_dStepDepth == m_dTotalDepth)
                m_dStepDepth = m_dThickness;
            m_dTotalDepth = m_dThickness;
        }
    }
    // Catches a depth typed above an unchanged thickness: with thickness 5 and total and step both
    // 7, both become 5.
    if (m_dTotalDepth > m_dThickness) {
        if (m_dStepDepth == m_dTotalDepth)
            m_dStepDepth = m_dThickness;
        m_dTotalDepth = m_dThickness;
    }
    // The total depth must be final here, since it is the upper limit for both the step and the
    // last depth.
    m_dStepDepth = std::min(m_dStepDepth, m_dTotalDepth);
    m_dLastDepth = std::min(m_dLastDepth, m_dTotalDepth);
    UpdateData(false);

    if (m_iMaterialSelection < 0)
        return;
    int head = m_nCurHead;
    if (p.m_iMachineType == 3) {
        // Machine type 3 has just heads 0 and 1 here, so another head number, even a negative one,
        // is turned into 1 and becomes the current head.
        if (head != 0) {
            head = 1;
            m_nCurHead = 1;
        }
    } else if (head < 0 || head > 2) {
        AfxMessageBox(GetLangText(kTextHeadNotEditable));
        return;
    }
    const int tool = m_iToolSelection - 1;
    // Stored before the range check, so that row 0 really takes the tool off the head (-1).
    p.m_iCurrentTool[head] = tool;
    if (tool < 0 || tool >= kMaterialListCount)
        return;
    p.m_dMaterialThickness = UnitToMm(m_dThickness);

    MaterialInfoList& materials = MaterialsOf(tool);
    const int m = m_iMaterialSelection;
    // The "New..." row, or an empty list. A new material is asked for unless a refresh is running,
    // and the remaining values are not stored by this call. If AddMaterial finds an existing
    // match, it selects that row first, so its nested call of this method passes this test.
    if (m >= materials.GetSize() - 1) {
        if (!m_bRefreshingHead)
            SaveAsNewMaterial();
        return;
    }
    MaterialInfo& entry = materials[m];
    entry.m_dMaterialThick = UnitToMm(m_dThickness);
    bool renamed = false;
    // The last underscore separates the thickness from the name: "A_B_3.0000" at thickness 5
    // becomes "A_B_5.0000". A name without an underscore is left as it is.
    const int underscore = entry.m_strName.ReverseFind('_');
    if (underscore >= 0) {
        const double named = std::atof(entry.m_strName.Mid(underscore + 1).GetString());
        if (named != m_dThickness) {
            entry.m_strName = entry.m_strName.Left(underscore + 1) + FormatThickness(m_dThickness);
            renamed = true;
        }
    }
    // Has to follow the renaming, or the next refresh would look for a name that is no longer in
    // the list.
    p.m_strCurrentMaterial[tool] = entry.m_strName;
    p.m_dCutterUpHeight[tool] = UnitToMm(m_dSafeHeight);
    entry.m_dCuttingSpeed = m_dSpeed;
    p.m_dTotalDepth_general = UnitToMm(m_dTotalDepth);
    p.m_dStepDepth_general = UnitToMm(m_dStepDepth);
    p.m_dLastDepth_general = UnitToMm(m_dLastDepth);
    p.m_bEnableLastDepth_general = m_bLastEnabled;
    p.m_bAllThickness_general = m_bThrough;
    p.m_dCutterradius = UnitToMm(m_dRadius);
    p.m_iCurrentContourProcess = m_iContourProcess;
    p.m_bHoleAtCenter = m_bHoleAtCenter;
    p.m_bReverseDir = m_bReverseDir;
    p.m_bSpindelReversal = m_bSpindleReversal;
    entry.m_dTotalDepth_general = UnitToMm(m_dTotalDepth);
    entry.m_dStepDepth_general = UnitToMm(m_dStepDepth);
    entry.m_dLastDepth_general = UnitToMm(m_dLastDepth);
    entry.m_bEnableLastDepth_general = m_bLastEnabled;
    entry.m_bAllthick_general = m_bThrough;
    entry.m_CutterDepthAdd = UnitToMm(m_dDepthCompensation);
    StoreSpeedAndCompensation(head);

    if (p.m_bUpdataCurvePara && tool != kToolRouter) {
        // Without a state callback, variant 0 is used; a state other than 1 also counts as 0.
        const int state = m_fnSecondToolState ? m_fnSecondToolState() : 0;
        ReapplyHeadToCurves(head, state == 1 ? 1 : 0);
    }
    // The list still shows the old name. Refilling loads the editor from the entry again, so the
    // entry must already hold the new values.
    if (renamed)
        FillMaterialCombo(tool);
    SaveMaterialInfoLib(Card().m_arrMaterialInfo);
    Card().BackupMachineParameters();
    FillHeadList();
}

void CDlgLeft3::OnMaterialChanged() {
    if (m_bFilling || !UpdateData(true))
        return;
    const int tool = m_iToolSelection - 1;
    if (tool < 0 || tool >= kMaterialListCount)
        return;
    const MaterialInfoList& materials = MaterialsOf(tool);
    const int m = m_iMaterialSelection;
    if (m >= 0 && m < materials.GetSize()) {
        const MaterialInfo& entry = materials[m];
        m_dThickness = MmToUnit(entry.m_dMaterialThick);
        m_dSpeed = entry.m_dCuttingSpeed;
        m_dDepthCompensation = MmToUnit(entry.m_CutterDepthAdd);
        m_dTotalDepth = MmToUnit(entry.m_dTotalDepth_general);
        m_dStepDepth = MmToUnit(entry.m_dStepDepth_general);
        m_dLastDepth = MmToUnit(entry.m_dLastDepth_general);
        m_bThrough = entry.m_bAllthick_general;
        m_bLastEnabled = entry.m_bEnableLastDepth_general;
        // A named material is applied at once. "New..." just shows the start values from the last
        // entry, and the name is asked for when ApplyParameters runs.
        if (m < materials.GetSize() - 1) {
            // ApplyParameters reads the controls first, so without this push the previous
            // material's values would overwrite the new entry.
            UpdateData(false);
            ApplyParameters();
        }
    }
    UpdateData(false);
}

void CDlgLeft3::OnDeleteMaterial() {
    const int tool = m_iToolSelection - 1;
    const int m = m_pMaterialCombo->currentIndex();
    if (tool < 0 || tool >= kMaterialListCount)
        return;
    MaterialInfoList& materials = MaterialsOf(tool);
    // The last row is "New...", and its library entry must stay, so it cannot be deleted.
    if (m < 0 || m >= materials.GetSize() - 1)
        return;
    materials.RemoveAt(m);
    SaveMaterialInfoLib(Card().m_arrMaterialInfo);
    // If the deleted material was the current one, its name is no longer found and the "New..."
    // row gets selected.
    FillMaterialCombo(tool);
}

void CDlgLeft3::SaveAsNewMaterial() {
    // The new material takes the values as the editor shows them, also those typed just before.
    if (!UpdateData(true))
        return;
    const PromptAnswer answer = PromptForText(GetLangText(kTextNewMaterialPrompt));
    if (!answer.accepted)
        return;
    const int tool = m_iToolSelection - 1;
    if (tool < 0 || tool >= kMaterialListCount)
        return;
    AddMaterial(tool, answer.text);
    SaveMaterialInfoLib(Card().m_arrMaterialInfo);
    FillMaterialCombo(tool);
}

// Builds the name from prefix and thickness, such as "Felt" and 3 to "Felt_3.0000", and adds an
// entry unless the same one exists. Saving and refilling the list are left to the caller.
void CDlgLeft3::AddMaterial(int toolType, const CString& prefix) {
    if (toolType < 0 || toolType >= kMaterialListCount)
        return;
    MaterialInfoList& materials = MaterialsOf(toolType);
    const CString name = prefix + "_" + FormatThickness(m_dThickness);
    for (INT_PTR i = 0; i + 1 < materials.GetSize(); ++i) {
        if (materials[i].m_strName == name && MmToUnit(materials[i].m_dMaterialThick) == m_dThickness) {
            m_iMaterialSelection = static_cast<int>(i);
            m_pMaterialCombo->setCurrentIndex(static_cast<int>(i));
            ApplyParameters();
            return;
        }
    }
    // Set here so that the caller's FillMaterialCombo finds the new entry by name and selects it.
    Card().m_Para.m_strCurrentMaterial[toolType] = name;
    MaterialInfo entry;
    entry.m_strName = name;
    entry.m_dMaterialThick = UnitToMm(m_dThickness);
    entry.m_dCuttingSpeed = m_dSpeed;
    entry.m_dToolIndex = toolType;
    entry.m_CutterDepthAdd = 0.0;
    entry.m_dTotalDepth_general = UnitToMm(m_dTotalDepth);
    entry.m_dStepDepth_general = UnitToMm(m_dStepDepth);
    entry.m_dLastDepth_general = UnitToMm(m_dLastDepth);
    entry.m_bAllthick_general = m_bThrough;
    entry.m_bEnableLastDepth_general = m_bLastEnabled;
    // Inserted before the last entry, so the spare one stays last: with 3 entries the new one gets
    // index 2. The max keeps the index at 0 for an empty list.
    materials.InsertAt(std::max<INT_PTR>(0, materials.GetSize() - 1), entry);
}

void CDlgLeft3::OnToolTypeChanged() {
    if (m_bFilling)
        return;
    MachineParameters& p = Card().m_Para;
    const int head = m_nCurHead;
    const int lastHead = p.m_iMachineType == 3 ? 1 : 2;
    if (head < 0 || head > lastHead)
        return;
    const int old = p.m_iCurrentTool[head];
    const int chosenType = m_pToolCombo->currentIndex() - 1;
    // Used when no cutter was picked. The flag keeps the handler from running again when the row
    // is set back.
    auto putBack = [&] {
        const bool filling = m_bFilling;
        m_bFilling = true;
        m_pToolCombo->setCurrentIndex(old + 1);
        m_iToolSelection = old + 1;
        m_bFilling = filling;
    };
    auto takeCutter = [&](const CutterInfo& cutter) {
        // What is left of the type's base depth after the cutter's height and the bin thickness: a
        // base of 60, a height of 40 and a thickness of 5 give 15.
        p.m_MaximalCutterDepthX[head] =
            p.m_MaximalCutterDepth_base[chosenType] - cutter.m_dToolHeight - p.m_dbinThickness;
        p.m_deccentricDis_XX[head] = cutter.m_deccentricDis_X;
        p.m_deccentricDis_YX[head] = cutter.m_deccentricDis_Y;
        p.m_dClinedAngle[head] = cutter.m_dClinedAngle;
    };
    if (chosenType >= 0 && chosenType < kCutterListCount && ChoosesCutter(chosenType)) {
        CCutterInfoList& cutters = Card().m_arrCutterInfo[chosenType];
        const LayerPanelWindows& windows = GetLayerPanelWindows();
        int chosen = -1;
        // An installed callback replaces the built-in dialog; both report a cancelled choice as an
        // index outside the list.
        if (windows.chooseCutter) {
            chosen = windows.chooseCutter(cutters, p.m_iCurrentToolIndex[head], this);
        } else {
            CDlgToolSelection dialog(&cutters, this, &Card());
            dialog.SetSelIndex(p.m_iCurrentToolIndex[head]);
            chosen = dialog.DoModal() == IDOK ? dialog.GetSelIndex() : -1;
        }
        // Nothing of the head has been changed up to this point, so putting the row back is enough
        // to cancel.
        if (chosen < 0 || chosen >= cutters.GetSize()) {
            putBack();
            return;
        }
        takeCutter(cutters[chosen]);
        p.m_iCurrentToolIndex[head] = chosen;
    } else if (chosenType >= 0 && chosenType < kCutterListCount) {
        const CCutterInfoList& cutters = Card().m_arrCutterInfo[chosenType];
        if (cutters.GetSize() > 0) {
            takeCutter(cutters[0]);
            // Machine type 3 keeps a second set of limits and offsets for its slave cutters,
            // filled from the same first cutter.
            if (p.m_iMachineType == 3 && head < kSlaveCutterCount) {
                p.m_MaximalCutterDepthX_X[head] =
                    p.m_MaximalCutterDepth_base[chosenType] - cutters[0].m_dToolHeight - p.m_dbinThickness;
                p.m_deccentricDis_XX_X[head] = cutters[0].m_deccentricDis_X;
                p.m_deccentricDis_YX_X[head] = cutters[0].m_deccentricDis_Y;
            }
        }
        p.m_iCurrentToolIndex[head] = 0;
    }
    // Stored after the cutter choice so that a cancel leaves the old type. Type -1 skips both
    // branches above and lands here, which removes the tool.
    p.m_iCurrentTool[head] = chosenType;
    p.m_CutterDepthAdd[head] = 0.0;
    panel::RefreshHeadButtons();
    // Reads the tool type and compensation from the parameters, so both must be stored by now.
    RefreshHeadParameters();
    if (ChoosesCutter(chosenType) && MainFrame() != nullptr)
        emit MainFrame()->BottomPanelCommand(kHomeHeadCommand);
}

void CDlgLeft3::OnThroughClicked() {
    if (!UpdateData(true))
        return;
    if (m_bThrough) {
        // Uses the stored thickness. One typed but not yet applied is picked up in
        // ApplyParameters, which makes a through cut follow it.
        m_dTotalDepth = MmToUnit(Card().m_Para.m_dMaterialThickness);
        EnableItem(1665, false);
    } else {
        EnableItem(1665, true);
    }
    UpdateData(false);
}

void CDlgLeft3::OnLastClicked() {
    if (!UpdateData(true))
        return;
    if (!m_bLastEnabled) {
        m_dLastDepth = 0.0;
        EnableItem(1667, false);
    } else {
        EnableItem(1667, true);
    }
    UpdateData(false);
}

void CDlgLeft3::OnDepthCompensationKillFocus() {
    if (!UpdateData(true))
        return;
    // Just a warning: the value is kept, and exactly 1.5 passes without a message.
    if (m_dDepthCompensation > kDepthCompensationWarning)
        AfxMessageBox(GetLangText(kTextDepthCompensationHigh));
}

// Writes single options straight to the parameters, without the depth checks and library update of
// ApplyParameters. Option 2085 sets the flag that later decides whether ApplyParameters touches
// the curves.
void CDlgLeft3::OnOptionClicked(int id) {
    if (!UpdateData(true))
        return;
    MachineParameters& p = Card().m_Para;
    switch (id) {
        case 1054:
        case 1056:
        case 1055:
        case 1057:
            p.m_iCurrentContourProcess = m_iContourProcess;
            break;
        case 2037:
            p.m_bHoleAtCenter = m_bHoleAtCenter;
            break;
        case 2045:
            p.m_bReverseDir = m_bReverseDir;
            break;
        case 2085:
            p.m_bUpdataCurvePara = m_bUpdateCurves;
            break;
        case 2038:
            p.m_bCutLocationPt = m_bCutLocationPt;
            break;
        default:
            break;
    }
}

// AssignHead takes just a head number, so the curves to change are passed through the document's
// selection. The user's own selection is lost, as the lists are emptied before and after.
void CDlgLeft3::ReapplyHeadToCurves(int head, int variant) {
    CRuviRIDoc* doc = DocumentOfCard(Card());
    if (doc == nullptr)
        doc = m_pDocument;
    if (doc == nullptr)
        return;
    const MachineParameters& p = Card().m_Para;
    doc->m_arrSelKind.RemoveAll();
    doc->m_arrSelIndex.RemoveAll();
    for (INT_PTR i = 0; i < doc->m_arrCurves.GetSize(); ++i) {
        CCompoundCurve* curve = doc->m_arrCurves[i];
        if (curve->m_bUsed == 0 && curve->m_nLayer == head && curve->m_iPathParam1 == variant) {
            doc->m_arrSelKind.Add(ENTITY_COMPOUND_CURVE);
            doc->m_arrSelIndex.Add(static_cast<int>(i));
        }
    }
    // With no matching curve AssignHead is not called; the range test also protects the index into
    // m_iCurrentTool.
    if (!doc->m_arrSelKind.IsEmpty() && head >= 0 && head <= 2) {
        const int tool = p.m_iCurrentTool[head];
        // Has to be set before AssignHead and is cleared right after it, so the setting does not
        // outlive this call.
        doc->m_bSecondTool =
            variant == 1 && (tool == kPunchTool || (p.m_iMachineType == 4 && p.m_bisS3 &&
                                                    (tool == kToolKissCut || tool == kToolFollowKissCut)))
                ? 1
                : 0;
        doc->AssignHead(head);
        doc->m_bSecondTool = 0;
    }
    doc->m_arrSelKind.RemoveAll();
    doc->m_arrSelIndex.RemoveAll();
    for (INT_PTR i = 0; i < doc->m_arrCurves.GetSize(); ++i)
        doc->m_arrCurves[i]->m_bSelected = 0;
}
