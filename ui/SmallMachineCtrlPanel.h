#pragma once
// The small-table machine's page below the job panels: the lift (Z) jogged up and down by a chosen
// step, a sheet fed, the small machine homed, and two feed options. The control strip's homing
// raises the lift through it first on machines that ask for that.
#include <thread>
#include <vector>

#include "ui/LeftPanel.h"

class CNewMotionCard;
class QComboBox;

class CSmallMachineCtrlPanel : public CLeftPanel {
    Q_OBJECT
public:
    static constexpr int kTemplate = 30133;
    static constexpr QSize kTemplateSize{316, 257};

    CSmallMachineCtrlPanel(QWidget* parent, CNewMotionCard& card);
    ~CSmallMachineCtrlPanel() override;

    void SetTexts();
    void OnBnClickedZUp();
    void OnBnClickedZDown();
    void OnBnClickedFeedSheet();
    void OnBnClickedHomeSmall();
    void OnBnClickedFeedPaperFirst();
    void OnBnClickedNoFeed();

    QComboBox* StepCombo() const { return m_pStep; }
    double m_dStep = 0.0;
    int m_bFeedPaperFirst = 0;
    int m_bNoFeed = 0;

protected:
    // Enter and Escape never close or change the page.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The lift by the signed step (mm): a timed table output on the special machine, else a
    // queued move of axis 3 held within its travel.
    void JogLift(bool up);
    bool Busy() const;

    CNewMotionCard* m_pCard;  // the card given at construction
    CNewMotionCard& Card() const { return *m_pCard; }
    QComboBox* m_pStep = nullptr;
    unsigned char m_bBusy = 0;
    std::vector<std::thread> m_workers;
};
