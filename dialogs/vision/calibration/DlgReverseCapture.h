#pragma once
// The windows of cutting a sheet on both sides: the edge-capture settings (kept in the machine
// parameter file), the sheet corner positions of both sides (kept in the camera parameter file),
// and the run's capture window, through which the cutting run asks the operator to place or turn
// the sheet and confirm.
#include <QDialog>
#include <atomic>

class CBitmapButton;
class CDialogCamera;
class CNewMotionCard;
class CPictureEx;
class QLineEdit;

// Where the pictures of these windows lie: ProgramFolder()/Pictures/<number> (a file with its
// extension, or a folder of frames).
QString ReversePicturePath(const QString& name);

class CDlgReverseCapturePara : public QDialog {
    Q_OBJECT
public:
    // The settings are card's machine parameters.
    explicit CDlgReverseCapturePara(CNewMotionCard& card, QWidget* parent = nullptr);

    double m_dReverseCaptureUnitLen_X = 0, m_dReverseCaptureCount_X = 0;
    double m_dReverseCaptureUnitLen_Y = 0, m_dReverseCaptureCount_Y = 0;
    double m_dReverCaptureAvoidDis = 0;
    int m_bEnableReverCaptureDirFun = 0;
    double m_dReverseCaptureDirDis_X = 0, m_dReverseCaptureDirDis_Y = 0;

    // The X count typed: 1 gives the Y count 2, 2 gives 1, anything else changes nothing.
    void OnCountXChanged();
    // Button 1489: the corner positions, modally.
    void OnSetCornerPositions();
    void accept() override;

    CBitmapButton* PictureButton() const { return m_pPicture; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLineEdit* Edit(int id) const;
    // Controls into the members; false when a field holds no number.
    bool ReadControls();
    void FillControls();
    CNewMotionCard& m_card;
    CBitmapButton* m_pPicture = nullptr;
};

class CDlgGetFirstCapturePt : public QDialog {
    Q_OBJECT
public:
    // The positions are card's; OK stores them in the camera window's record.
    CDlgGetFirstCapturePt(CNewMotionCard& card, CDialogCamera* camera, QWidget* parent = nullptr);

    double m_dCaptureFirstPt_X = 0, m_dCaptureFirstPt_Y = 0;
    double m_dCaptureReverseFirstPt_X = 0, m_dCaptureReverseFirstPt_Y = 0;

    // Buttons 1489 (front) and 1490 (reverse): the machine's position into the pair.
    void TakePosition(bool reverse);
    void accept() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLineEdit* Edit(int id) const;
    bool ReadControls();
    void FillControls();
    CNewMotionCard& m_card;
    CDialogCamera* m_pCamera;
};

class CDlgReverseCpature : public QDialog {
    Q_OBJECT
public:
    explicit CDlgReverseCpature(QWidget* parent = nullptr);

    // Set by OK, and by Cancel or closing the window; the cutting run polls and clears them.
    std::atomic<bool> m_bConfirmed{false};
    std::atomic<bool> m_bCancelled{false};

    // The side's picture (808 the reverse side, 809 the front) playing, and the side stored;
    // a picture that cannot be loaded plays nothing.
    void SetSide(int side);
    int Side() const { return m_iSide; }
    // Button 1489: the camera head to the side's stored corner position, on the camera window's card.
    void OnMoveToTarget();
    CPictureEx* Picture() const { return m_pPicture; }

    void accept() override;
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    CPictureEx* m_pPicture = nullptr;
    int m_iSide = 0;
};

// The job panel's button 2172: the edge-capture settings, modally.
void RunReverseCaptureParaDialog(QWidget* parent, CNewMotionCard& card);
// The capture window of the main view (created hidden); null when there is none.
CDlgReverseCpature* ReverseCaptureWindow();
