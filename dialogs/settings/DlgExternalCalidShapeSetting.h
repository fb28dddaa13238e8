#pragma once
// The grid spacing, size and offset of the test shape that the camera calibration cuts; the two
// corner buttons take the size and offset from where the head stands.
#include "dialogs/settings/SettingsDialog.h"
#include "geometry/math/Point3D.h"

class CNewMotionCard;

class CDlgExternalCalidShapeSetting : public CSettingsDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 482;

    explicit CDlgExternalCalidShapeSetting(QWidget* parent, CNewMotionCard* card);

    BOOL OnInitDialog() override;
    // A spacing of 0 or below is refused with a message naming the field; nothing is stored.
    void OnOK() override;
    void OnLowerLeft();
    void OnUpperRight();

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    void TakeCorners();

    CNewMotionCard* m_pCard;
    double m_dSpacing = 0.0;
    double m_dSizeX = 0.0;
    double m_dOffsetX = 0.0;
    double m_dSizeY = 0.0;
    double m_dOffsetY = 0.0;
    CPoint3D m_ptLowerLeft;
    CPoint3D m_ptUpperRight;
};

// The camera calibration's test pattern settings: true on OK (the five values stored in the
// card's machine parameters), false on Cancel and without a card (nothing opens; a log line).
bool RunTestPatternSettings(QWidget* parent, CNewMotionCard* card);
