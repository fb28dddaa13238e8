#pragma once
// The size-mark teeth tool window: the size number, the inner-side, half-mark and round-corner
// switches and the corner radius of the teeth that the view's size-mark mode (12) puts on the
// target curve. Modeless; the document keeps the one window. Every control writes its value into
// the record at once; Close writes the record to the parameter file, the close box does not.
// All sizes are millimetres (no unit conversion).
#include <string>

#include "dialogs/settings/SettingsDialog.h"
#include "geometry/settings/CodeTeethPara.h"

class CRuviRIDoc;

class CDlgCodeTeeth : public CSettingsDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 571;
    static constexpr int kEditModeCodeTeeth = 12;

    // The document whose selection Pick reads and whose target Close clears (not owned).
    explicit CDlgCodeTeeth(CRuviRIDoc* document, QWidget* parent = nullptr);
    ~CDlgCodeTeeth() override;

    // What the window shows while no parameter file could be read.
    static CodeTeethPara StartingValues();
    // Program folder + "/KRVParameters/CodeTeethPara.ini".
    static std::string ParameterFilePath();

    BOOL OnInitDialog() override;
    // Close (1): writes the file, clears the target, mode 0, hides.
    void OnOK() override;
    // The close box and Escape: mode 0 and hidden; nothing written, the target stays marked.
    void OnCancel() override;
    // Pick (1489): the controls into the record, mode 12, the first selected compound curve
    // becomes the target.
    void OnPick();
    // Shape settings (1490): the four tooth sizes in their dialog; Cancel keeps them.
    void OnShapeSettings();
    // A click of check box 1183, 1184 or 1185, or edit 1383 or 1384 losing the focus.
    void OnControlChanged(int id);

    const CodeTeethPara& Param() const { return m_param; }
    CodeTeethPara& Param() { return m_param; }

protected:
    void DoDataExchange(CDataExchange& dx) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The tooth sizes' dialog run; tests replace it.
    virtual bool RunShapeSettings(int& height, int& width, int& gap, int& gapHalf);

private:
    CRuviRIDoc* m_pDocument;
    CodeTeethPara m_param;
    int m_bRound = 0;
    int m_bDir = 0;
    int m_bHalf = 0;
    int m_iCodeNum = 0;
    double m_dRadius = 0.0;
};

// The runner of the window opener: makes the window on first use (window null), places it with
// its right edge at x = right and its top at y = top (screen coordinates) and shows it.
QObject* ShowCodeTeethToolWindow(QObject* window, CRuviRIDoc& doc, int right, int top);
