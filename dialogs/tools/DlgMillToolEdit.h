#pragma once
// Edits one milling tool (type, name, diameter, speed) and the place where it sits: the spindle
// ("0") or one of the nine magazine stations. It changes no list and no file; the tool library
// takes the record and the place back after OK.
#include "dialogs/settings/SettingsDialog.h"
#include "machine/parameters/MillToolInfo.h"

class CDlgMillToolEdit : public CSettingsDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 743;
    static constexpr int kTypeList = 1576;
    static constexpr int kStationList = 1577;

    explicit CDlgMillToolEdit(QWidget* parent = nullptr);

    void SetToolInfo(const CMillToolInfo& tool) { m_toolInfo = tool; }
    CMillToolInfo GetToolInfo() const { return m_toolInfo; }

    BOOL OnInitDialog() override;
    void OnOK() override;

    // True: an existing tool is edited and its type cannot change.
    bool m_bEditMode = false;
    // 0 spindle, 1 to 9 station, -1 none; set by the caller, set from the station list by OK.
    int m_iToolStation = -1;

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    CMillToolInfo m_toolInfo;
    CString m_strName;
    double m_dDiameter = 0.0;
    double m_dSpeed = 0.0;
};
