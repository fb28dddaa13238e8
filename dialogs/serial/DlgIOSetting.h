#pragma once
// The machine's functions assigned to the card's I/O bits (port choices of the machine record,
// stored by OK or by Save-to-file) and a monitor of the card's inputs, limit, alarm and home
// switches, refreshed every 100 ms; a test switch for any output, on the card or on the
// extended module.
#include <QDialog>
#include <vector>

#include "platform/mfc/Types.h"

class CButtonST;
class CNewMotionCard;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

class CDlgIOSetting : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 369 };
    CDlgIOSetting(QWidget* parent, CNewMotionCard* card);

    BOOL OnInitDialog();
    void LoadAssignments();
    void StoreAssignments();
    void SetCaptions();
    // One refresh of the lamps from card 1.
    void RefreshLamps();
    void OnTestToggle();
    void OnOK();
    // Stores and writes the machine parameter file (1561).
    void OnSaveToFile();
    int DoModal();

    // Lamp colours (Windows colour values).
    static constexpr COLORREF kLampOn = 0x0000FF;      // RGB 255, 0, 0
    static constexpr COLORREF kLampOff = 0x969696;     // RGB 150, 150, 150
    static constexpr COLORREF kBackground = 0xFDF7EF;  // RGB 239, 247, 253
    CButtonST* Lamp(int id) const;

    // The test output is off.
    bool m_bTestOff = true;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetLamp(CButtonST* lamp, bool red);
    void SetText(int id, const QString& text);

    CNewMotionCard* m_pCard;
    std::vector<QComboBox*> m_ports;
    std::vector<QComboBox*> m_zones;
    QLineEdit* m_pFanDelay = nullptr;
    QComboBox* m_pTestOutput = nullptr;
    QCheckBox* m_pExtended = nullptr;
    QPushButton* m_pTestToggle = nullptr;
    // What the test output did, or why it could not.
    QLabel* m_pTestStatus = nullptr;
    // Lamps 1489-1524 and 1525-1536.
    CButtonST* m_btnLamps1[36]{};
    CButtonST* m_btnLamps2[12]{};
    QTimer* m_pTimer = nullptr;
};
