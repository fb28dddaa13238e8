#pragma once
// The suction areas of the table as up to six buttons laid out like the table (front areas on the
// left, back areas on the right, numbered from the bottom): a click opens or closes the area at
// once; Apply takes the counts, the control mode and the display flag into the machine parameter
// set (the file follows with the next save). With two pumps the first two buttons switch the
// pumps; on the paper-cutting machine they switch the front and rear table.
#include "dialogs/settings/SettingsDialog.h"

class CButtonST;
class CNewMotionCard;

class CDlgFanAreas : public CSettingsDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 437;
    static constexpr int kFirstButton = 1736;
    static constexpr int kButtonCount = 6;
    enum class Case { DualPump, TableType, Areas };

    explicit CDlgFanAreas(QWidget* parent, CNewMotionCard* card);

    BOOL OnInitDialog() override;
    void OnApply();
    // Area button n (1..6).
    void OnAreaClicked(int n);
    CButtonST* AreaButton(int n) const;
    Case OperatingCase() const;

protected:
    void DoDataExchange(CDataExchange& dx) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ClampCounts();
    void LayoutButtons();
    void RefreshButtons();
    // Reads a table output: the remembered extended state on an S3-T machine whose extended
    // module is not bypassed, else the card's general output; 1 = on.
    bool TableOutputOn(int port) const;
    bool TablesOnExtendedModule() const;
    void ToggleTable(int port);

    CNewMotionCard* m_pCard;
    int m_iMode = 0;
    int m_iFront = 0;
    int m_iBack = 0;
    int m_iDisplay = 0;
};

// Opens the fan area dialog of the card modally (the bottom panel's zones button).
void RunFanAreaDialog(QWidget* parent, CNewMotionCard* card);
