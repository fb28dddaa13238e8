#pragma once
// What the main view asks of the main window beside its status bar: the information panel's
// page selector, the panels' relabelling and document, the nudge settings, the loaded G-code
// program of the G-code queue panel, the transfer-panel flag and the projector's layout mode.
// The window layer sits above the view, so the view declares these services and the main frame
// implements and registers them at start-up; without a registered frame the view uses the
// defaults given here.
#include <QString>
#include <functional>
#include <vector>

#include "geometry/math/Point3D.h"
#include "platform/mfc/String.h"

class CRuviRIDoc;
class QObject;

// Keyboard nudging of the selected curves.
struct NudgeSettings {
    bool m_bEnabled = false;
    double m_dMoveStep = 1.0;
    double m_dLargeMoveStep = 10.0;
    double m_dRotateStep = 1.0;
    double m_dLargeRotateStep = 10.0;
};

// One segment of the loaded G-code program: start, end and the two move-kind flags.
struct GCodePathSegment {
    CPoint3D m_ptStart;
    CPoint3D m_ptEnd;
    unsigned char m_bMoveKind1 = 0;
    unsigned char m_bMoveKind2 = 0;
};

class IViewFrameLink {
public:
    virtual ~IViewFrameLink() = default;

    // Empties the page selector, adds the names, selects entry 0 when there is one, sets the
    // panel's page index to 0 and refreshes its controls.
    virtual void RefillPageSelector(const std::vector<CString>& names) = 0;
    // Every panel rewrites its captions from the language table.
    virtual void ApplyPanelLanguageTexts() = 0;
    // The four panels that keep a document pointer.
    virtual void SetPanelsDocument(CRuviRIDoc* document) = 0;
    virtual NudgeSettings GetNudgeSettings() const = 0;
    // A copy of the loaded G-code program and the number of the segment being executed.
    virtual std::vector<GCodePathSegment> GetGCodeProgram() const = 0;
    virtual int GetExecutingSegment() const = 0;
    // Set once the transfer panel was first opened.
    virtual bool IsTransferPanelOpened() const = 0;
    // The projector dialog exists and its layout mode ("投影排版模式 ") is checked.
    virtual bool IsProjectorLayoutMode() const { return false; }
    // Whether a handler answers the command and its enabled state lets it run: the view's menu
    // items and accelerator keys are enabled only then.
    virtual bool IsCommandAvailable(unsigned) const { return true; }
    // The machine control strip's one-line status text (the view's job monitor writes its alarms
    // there); without a strip nothing is shown and the text reads empty.
    virtual void SetMachineStatusText(const QString&) {}
    virtual QString MachineStatusText() const { return {}; }
    // An import has ended: a fit the replaced job waits for runs now, before the view's first
    // frame of the job builds its buffers for the zoom before the fit.
    virtual void RunPendingFit() {}
};

// Registers the frame (null unregisters); the caller keeps ownership.
void SetViewFrameLink(IViewFrameLink* link);
IViewFrameLink* GetViewFrameLink();

// Relabels the document's nesting task dialog when the language changes; its dialog library sits
// above the view, so the program installs it at start-up. Without one the dialog keeps its texts.
using NestDialogRelabeler = std::function<void(QObject* dialog)>;
void SetNestDialogRelabeler(NestDialogRelabeler relabel);
// Calls the installed relabeler on the dialog; nothing for a null dialog.
void RelabelNestDialog(QObject* dialog);
