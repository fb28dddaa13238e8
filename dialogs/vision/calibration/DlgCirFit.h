#pragma once
// The direction in which the document's circle fit merges: along x (0) or along y (1). The
// choice is the card object's circle fit direction, saved with the machine parameters.
#include <QDialog>

class CNewMotionCard;

class CDlgCirFit : public QDialog {
    Q_OBJECT
public:
    // The card holds the stored direction; null: the direction lives only in the dialog.
    explicit CDlgCirFit(CNewMotionCard* card, QWidget* parent = nullptr);

    int m_iDirection = 0;

    void accept() override;

private:
    CNewMotionCard* m_pCard = nullptr;
};

// Command ID_CIRCLE_FIT "Circle Fit": runs the dialog on card; true on OK with the chosen direction.
bool RunCircleFitDialog(int& direction, CNewMotionCard* card, QWidget* parent = nullptr);
