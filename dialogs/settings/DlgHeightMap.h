#pragma once
// The height map of the table: the grid of measuring points of the whole-table map or of the
// temporary map laid out from the head, the probing run that measures them, and the measured
// heights in a table that the operator may correct before they are kept.
#include <vector>

#include "dialogs/settings/SettingsDialog.h"

class CHeightMap;
class CNewMotionCard;
class QTableWidget;

class CDlgHeightMap : public CSettingsDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 359;
    static constexpr int kOriginXEdit = 1676;
    static constexpr int kOriginYEdit = 1677;
    static constexpr int kCountXEdit = 1601;
    static constexpr int kCountYEdit = 1603;
    static constexpr int kStepXEdit = 1602;
    static constexpr int kStepYEdit = 1604;
    static constexpr int kSizeXEdit = 1608;
    static constexpr int kSizeYEdit = 1609;
    static constexpr int kUseMapCheck = 1183;
    static constexpr int kShowMapCheck = 1184;
    static constexpr int kTemporaryMapCheck = 1675;
    static constexpr int kTouchModeCheck = 1678;
    static constexpr int kProbeInputCombo = 1614;
    static constexpr int kHeightList = 1600;
    static constexpr int kApplyButton = 1605;
    static constexpr int kTakeListButton = 1606;
    static constexpr int kRefreshButton = 1490;
    static constexpr int kStartButton = 1607;
    static constexpr int kStopButton = 1611;
    static constexpr int kTextCountTooSmall = 9761;
    static constexpr int kMostCount = 1000;
    static constexpr int kTextProbing = 9762;

    // The maps default to the two of the program (either may be null: the dialog then has nothing
    // to edit and its buttons do nothing).
    explicit CDlgHeightMap(QWidget* parent, CNewMotionCard* card, CHeightMap* wholeTable = nullptr,
                           CHeightMap* temporary = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnApply();
    void OnTakeList();
    // Also what the probing run asks for when it ends.
    void OnRefresh();
    void OnStartProbing();
    void OnStopProbing();
    void OnSwitchMap();

    QTableWidget* HeightList() const { return m_pList; }
    // The heights being edited, [x index][y index], mm.
    const std::vector<std::vector<double>>& HeightGrid() const { return m_dHeights; }
    // The map the dialog edits: the temporary map while its check box is ticked.
    CHeightMap* ChosenMap() const;

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    // Reads the flags, the grid values and the heights of the chosen map into the dialog; a switch
    // of the map keeps the clicked check box and starts from zero heights.
    void LoadFromMap(bool switching);
    void BuildList(bool newGrid, bool newColumns);
    void FillRows();
    // The grid points of the map from the dialog's values; false (with the message shown) when
    // the controls hold no valid values.
    bool BuildGridPoints(CHeightMap* map);
    void WriteFlags();
    void WriteGridValues(CHeightMap* map) const;
    // Refuses a count below 2 (the steps divide by count - 1) or above kMostCount with a message
    // naming the field.
    bool CountsValid();
    // Refuses the rebuild of a map that a probing run is measuring.
    bool RefusedWhileProbing();
    CHeightMap* MapOf(bool temporary) const;

    CNewMotionCard* m_pCard;
    CHeightMap* m_pMaps[2];
    QTableWidget* m_pList = nullptr;

    double m_dOriginX = 0.0;
    double m_dOriginY = 0.0;
    int m_iCountX = 2;
    int m_iCountY = 2;
    double m_dStepX = 0.0;
    double m_dStepY = 0.0;
    double m_dSizeX = 0.0;
    double m_dSizeY = 0.0;
    int m_bUseMap = 0;
    int m_bShowMap = 0;
    int m_bTemporaryMap = 0;
    int m_bTouchMode = 0;
    int m_iProbeInput = 0;
    std::vector<std::vector<double>> m_dHeights;
};

// Runs the dialog over the program's two maps, registered as their notify window while it is
// open (the probing run's last refresh reaches it only then); IDOK or IDCANCEL.
int RunHeightMapDialog(QWidget* parent, CNewMotionCard* card);
