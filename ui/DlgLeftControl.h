#pragma once
// The narrow vertical bar of tool buttons in the main window's left pane: each button posts a
// menu command to the main window, toggles a display option, switches the view into an edit mode,
// or opens one of the pop-out panels beside the bar (the drawing-parameter panel, the transfer
// panel). The bar owns its pop-outs and keeps only one of them open at a time.
#include <QWidget>
#include <functional>
#include <map>

class CMainFrame;
class CNewMotionCard;
class CPanelDrawParameter;
class CTransferPanel;
class CRuviRIDoc;
class QToolButton;

class CDlgLeftControl : public QWidget {
    Q_OBJECT
public:
    CDlgLeftControl(CMainFrame* frame, QWidget* parent);
    ~CDlgLeftControl() override;

    // The card of the bar's main window, which its buttons and pop-outs work on.
    CNewMotionCard& Card() const;

    // The windows of later subsystems that the bar reaches through one hook each: the path bar
    // (made when the bar is made; its button 1694 shows and hides it), the seal part dialog (1742),
    // the edge detection dialog (1743) and the align panel (11098). While a hook is empty its
    // button shows greyed and a click logs that its window is not available.
    struct Hooks {
        std::function<QWidget*(CDlgLeftControl& bar)> createPathBar;
        std::function<void(CDlgLeftControl& bar)> togglePathBar;
        std::function<void(QWidget* parent)> openSealPart;
        std::function<void(QWidget* parent)> openEdgeDetection;
        std::function<QWidget*(CDlgLeftControl& bar, CRuviRIDoc& document)> createAlignPanel;
    };
    static Hooks& WindowHooks();

    // The tooltips again from the language table, after a language switch.
    void RelabelButtons();
    // Closes the pop-outs but the one of the kind (-1 all, 0 drawing parameters, 1 transfer,
    // 2 align, 3 the fourth slot).
    void ClosePopouts(int kind);
    // What a click of the button does; false for an identifier that is none of the bar's.
    bool OnButton(int id);

    QToolButton* Button(int id) const;
    CPanelDrawParameter* DrawParameterPanel() const { return m_pDrawParameter; }
    CTransferPanel* TransferPanel() const { return m_pTransferPanel; }
    bool m_bMeasure = false;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CRuviRIDoc* Document() const;
    void PostCommand(unsigned id);
    void PlacePopout(QWidget* panel);
    void OpenDrawParameter(int page, bool closeOthers);
    void OpenTransferPanel();
    void ToggleVertexEdit();
    void ToggleDisplay(int id);
    // Button 1687: the current head's remaining jobs of the page wait for the operator's order.
    void QueueRemainingJobs();
    void ToggleMeasure();
    static void NotAvailable(const char* what);

    CMainFrame* m_pFrame;
    std::map<int, QToolButton*> m_buttons;
    CPanelDrawParameter* m_pDrawParameter = nullptr;
    CTransferPanel* m_pTransferPanel = nullptr;
    QWidget* m_pAlignPanel = nullptr;
    QWidget* m_pFourthPanel = nullptr;
};
