#pragma once
// The operator's panel of the tool magazine: the nine stations (taught position and the tool in
// each), the mounted tool, the tool-setting position; jogs of head 1, a move to a station, the
// tool change, the tool-setting run and its stop; the tool library and the port settings. All it
// shows and saves is the card's magazine set; every machine action is head 1's (head index 0).
#include <QFont>

#include "dialogs/settings/SettingsDialog.h"
#include "geometry/math/Point3D.h"
#include "machine/parameters/MillToolLibParameters.h"

class CNewMotionCard;
class CButtonST;

class CDlgMillToolLibrary : public CSettingsDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 693;
    static constexpr int kStepList = 1585;
    static constexpr int kStationList = 1586;
    static constexpr int kStationButtons[kToolStationCount] = {2142, 1490, 1491, 1492, 1493,
                                                               1494, 1496, 1497, 1498};
    static constexpr int kLabelEdits[kToolStationCount] = {1383, 1400, 1409, 1414, 1415,
                                                           1416, 1417, 1418, 1419};
    // x, y, z of stations 1 to 9.
    static constexpr int kPositionEdits[kToolStationCount][3] = {
        {1384, 1385, 1386}, {1387, 1388, 1389}, {1390, 1391, 1392}, {1393, 1395, 1396}, {1397, 1398, 1394},
        {1399, 1401, 1402}, {1403, 1404, 1405}, {1406, 1407, 1139}, {1140, 1408, 1410}};
    static constexpr int kCurrentTool = 1420;
    // The jog buttons.
    static constexpr int kXPlus = 1495, kXMinus = 1499, kYPlus = 1501, kYMinus = 1500, kZPlus = 1502,
                         kZMinus = 1503;
    // Station button colours.
    static constexpr COLORREF kStationFilled = RGB(255, 50, 50);
    static constexpr COLORREF kStationEmpty = RGB(150, 150, 150);

    explicit CDlgMillToolLibrary(QWidget* parent, CNewMotionCard* card);
    ~CDlgMillToolLibrary() override;

    BOOL OnInitDialog() override;
    void ShowMillToolPara();
    void OnSaveParameters();
    void SelectStation(int number);
    void OnTeachStation();
    void OnSetToolSettingPos();
    void OnMoveToStation();
    void OnToolChange();
    void OnToolSetting();
    void OnStop();
    // axis 1 X, 2 Y, 3 the lift axis; positive: towards larger positions (Z+ is negative, up).
    void JogAxis(int axis, bool positive);
    void SendJog(int axis, double distance);
    void SetTexts();

    CButtonST* StationButton(int station) const { return m_pStationButtons[station]; }

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    // Head 1's position, corrected as the card's tool moves take it (a move to it returns the head
    // there); the head selector is restored.
    CPoint3D Head1Position();
    // The labels read back and the positions written into the set.
    void ApplyTo(MillToolLibParameters& set) const;
    void ColourStations(const bool filled[kToolStationCount]);
    int SelectedStation() const;

    CNewMotionCard* m_pCard;
    CString m_strStationLabel[kToolStationCount];
    CString m_strCurrentTool;
    double m_dStationPos[kToolStationCount * 3]{};
    double m_dToolSettingX = 0.0;
    double m_dToolSettingY = 0.0;
    double m_dToolSettingComp = 0.0;
    QFont m_stationFont;
    CButtonST* m_pStationButtons[kToolStationCount]{};
};
