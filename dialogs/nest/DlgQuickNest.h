#pragma once
// The quick nesting settings: sheet size (or the machine's maximum), quantity (or whole sheets),
// spacing, layer count and the arrangement options of the machine parameter record. The dialog
// only copies values between its controls and the record: OK stores them, Cancel stores nothing.
// Its texts are its own and are not taken from the language file.
#include <QDialog>

#include "machine/parameters/MachineParameters.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;

class CDlgQuickNest : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 575;

    // record: the parameter record edited (the card's, from the nesting dialog).
    CDlgQuickNest(QWidget* parent, MachineParameters& record);

    // The controls into the members; false (with the number message, the edit focused) when an
    // edit holds no number of its kind.
    bool UpdateData(bool save);

    double m_dBinSize_len = 0.0;
    double m_dBinSize_width = 0.0;
    int m_bBinSize_len_Max = 0;
    int m_bBinSize_width_Max = 0;
    int m_iPartTotalSz = 0;
    int m_bTotalSz_Max = 0;
    int m_bAllowRotation = 0;
    double m_dNestGap = 0.0;
    int m_bDirPreference = 0;
    int m_bEnableCross = 0;
    int m_iNestLayers = 0;

    static constexpr int kTextNotANumber = 1890;

    // Stores the values into the record; an edit without a number keeps the dialog open.
    void accept() override;

private:
    void OnLengthMax();
    void OnWidthMax();
    void OnTotalMax();

    MachineParameters& m_record;
    QLineEdit* m_pLength = nullptr;         // 1383
    QLineEdit* m_pWidth = nullptr;          // 1384
    QLineEdit* m_pTotal = nullptr;          // 1385
    QLineEdit* m_pGap = nullptr;            // 1386
    QLineEdit* m_pLayers = nullptr;         // 1387
    QCheckBox* m_pLengthMax = nullptr;      // 1183
    QCheckBox* m_pWidthMax = nullptr;       // 1184
    QCheckBox* m_pTotalMax = nullptr;       // 1185
    QCheckBox* m_pRotation = nullptr;       // 1186
    QCheckBox* m_pCross = nullptr;          // 1187
    QRadioButton* m_pHorizontal = nullptr;  // 1054
    QRadioButton* m_pVertical = nullptr;    // 1055
};
