#pragma once
// The barcode settings of the file tree panel: whether cutting starts by itself after a barcode
// was scanned, and the position of the first location point (display unit). OK stores them in
// the machine parameter set in memory; the file follows with the next parameter save.
#include "dialogs/settings/SettingsDialog.h"

class CNewMotionCard;

class CDlgBarcodeSetting : public CSettingsDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 797;

    explicit CDlgBarcodeSetting(QWidget* parent, CNewMotionCard* card);

    BOOL OnInitDialog() override;
    void OnOK() override;

    int m_bAutoCut = 0;
    double m_dFirstX = 0.0;
    double m_dFirstY = 0.0;

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    CNewMotionCard* m_pCard;
};

// Opens the barcode settings modally on the card; without a card nothing opens (a log line says
// so). True after OK.
bool RunBarcodeSettings(QWidget* parent, CNewMotionCard* card);
