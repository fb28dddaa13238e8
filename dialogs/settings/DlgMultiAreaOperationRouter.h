#pragma once
// The vacuum zone dialogs: one button and one port list per zone. A button click opens or closes
// its zone on the machine at once and the buttons show the state read back (green open, grey
// closed); the store button takes the port lists, the control mode and the display flag into the
// machine parameter set and, in manual mode, records which zones are open. Nothing here writes
// the parameter file. The four classes differ only in their zones and their wiring to outputs.
#include <vector>

#include "dialogs/settings/SettingsDialog.h"

class CButtonST;
class CNewMotionCard;

class CDlgMultiAreaOperationRouterBase : public CSettingsDialog {
    Q_OBJECT
public:
    // How zone numbers reach outputs.
    enum class Wiring {
        RouterCard,       // zones 1..16 bit p of module 0 (remembered), 17..24 general output p
        RouterModules,    // zones 1..16 bit p of module 1, above bit p of module 0
        ModulePerSixteen  // bit p of module (z - 1) / 16, ports of the 60-zone table
    };
    struct Zone {
        int button;
        int list;
        int row;     // from the top
        int column;  // from the left
        QString label;
    };

    BOOL OnInitDialog() override;
    // The store step (button 1561, or OK in the 60-zone dialog); the dialog stays open.
    void OnStore();
    void OnZoneClicked(int zone);
    // The state of zone z read from the machine, the port from the stored table: above 0 on
    // (closed), 0 or less off (open).
    int ZoneState(int zone) const;
    int ZoneCount() const { return static_cast<int>(m_zones.size()); }
    CButtonST* ZoneButton(int zone) const;

protected:
    CDlgMultiAreaOperationRouterBase(int templateId, Wiring wiring, int storeCount, bool displayBox,
                                     QWidget* parent, CNewMotionCard* card);
    // Lays out the zones (1-based in the order given), the mode radios and the buttons.
    void Build(const QString& caption, std::vector<Zone> zones);
    void DoDataExchange(CDataExchange& dx) override;
    void RefreshButtons();
    int* PortTable() const;
    int* OpenFlags() const;
    int StateOfEntry(int zone, int port) const;

    CNewMotionCard* m_pCard;
    Wiring m_wiring;
    int m_iStoreCount;
    bool m_bHasDisplayBox;
    std::vector<Zone> m_zones;
    int m_iMode = 0;
    int m_iDisplay = 0;
};

// 24 zones: 1..16 on extended module 0, 17..24 on the card's general outputs (labelled "1".."8").
class CDlgMultiAreaOperationRouter : public CDlgMultiAreaOperationRouterBase {
    Q_OBJECT
public:
    static constexpr int kTemplate = 626;
    explicit CDlgMultiAreaOperationRouter(QWidget* parent, CNewMotionCard* card);
};

// 18 zones: 1..16 on module 1, 17 and 18 on module 0.
class CDlgMultiAreaOperationRouter1 : public CDlgMultiAreaOperationRouterBase {
    Q_OBJECT
public:
    static constexpr int kTemplate = 30139;
    explicit CDlgMultiAreaOperationRouter1(QWidget* parent, CNewMotionCard* card);
};

// 32 zones: 1..16 on module 1, 17..32 on module 0; no display box.
class CDlgMultiAreaOperationRouter2 : public CDlgMultiAreaOperationRouterBase {
    Q_OBJECT
public:
    static constexpr int kTemplate = 30140;
    explicit CDlgMultiAreaOperationRouter2(QWidget* parent, CNewMotionCard* card);
};

// 60 zones over modules 0 to 3, sixteen each; OK stores, Cancel closes.
class CDlgMultiAreaOperationRouter3 : public CDlgMultiAreaOperationRouterBase {
    Q_OBJECT
public:
    static constexpr int kTemplate = 785;
    explicit CDlgMultiAreaOperationRouter3(QWidget* parent, CNewMotionCard* card);
    void OnOK() override { OnStore(); }
};

// Opens the multi-zone dialog of the card modally: the 32-zone one when
// m_bMultiArea_router432 is set, else the 24-zone one (the bottom panel's zones button).
void RunVacuumZoneDialog(QWidget* parent, CNewMotionCard* card);
