#pragma once
// The edge detection dialog: the operator picks the shape of a part lying on the table (circle,
// polygon, ellipse or ring) and the offset at which the cutting curve is to lie off the edge the
// distance sensor finds. Each shape button starts the card's measurement of that shape on a worker
// of the card, so the dialog stays open and usable while the machine probes; its stop button
// raises the card's first stop flag. Runs that it started go on after it closes.
#include "dialogs/settings/SettingsDialog.h"

class CButtonST;
class CNewMotionCard;
class QPixmap;

class CDialogEdgeDetection : public CSettingsDialog {
    Q_OBJECT

public:
    static constexpr int kTemplate = 469;
    static constexpr int kCircleButton = 1696;
    static constexpr int kPolygonButton = 1697;
    static constexpr int kEllipseButton = 1698;
    static constexpr int kRingButton = 1699;
    static constexpr int kOffsetEdit = 1775;
    static constexpr int kStopButton = 1611;
    static constexpr int kShapeGroup = 1860;
    static constexpr int kOffsetLabel = 1861;
    // The texts of the caption, the stop button, the shape group and the offset label.
    static constexpr int kTextCaption = 407;
    static constexpr int kTextStop = 409;
    static constexpr int kTextShapes = 410;
    static constexpr int kTextOffset = 411;

    explicit CDialogEdgeDetection(QWidget* parent, CNewMotionCard* card);

    BOOL OnInitDialog() override;
    void OnBnClickedCircle() { StartRun(0); }
    void OnBnClickedPolygon() { StartRun(1); }
    void OnBnClickedEllipse() { StartRun(2); }
    void OnBnClickedRing() { StartRun(3); }
    void OnBnClickedStop();
    void SetTexts();

    CButtonST* ShapeButton(int id) const;
    // The picture a shape button shows, by its icon number (457 circle, 459 polygon, 460
    // ellipse, 470 ring), drawn in code.
    static QPixmap ShapeIcon(int icon);

    // The offset distance in the display unit.
    double m_dOffsetDistance = 0.0;

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    // Stores the offset typed (in mm) in the machine parameters and starts the measurement of the
    // shape kind (0 circle, 1 polygon, 2 ellipse, 3 ring) on a worker of the card; an offset that
    // is not a number is reported and starts nothing.
    void StartRun(int kind);

    CNewMotionCard* m_pCard;
};

// Lets the flange measurement of the card read the held Q key and ask the operator for the
// hole count in the one-line prompt.
void InstallEdgeDetectionPrompts();
