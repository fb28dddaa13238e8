#pragma once
// What the document asks of the main window: the panels it refreshes and the texts that worker
// threads show. The main frame of the window layer implements it and registers itself at
// start-up; until then, and in tests without one, every call does nothing.
#include <functional>
#include <vector>

#include "platform/mfc/MessageBox.h"
#include "platform/mfc/Rect.h"
#include "platform/mfc/String.h"

class CCompoundCurve;
class CNewMotionCard;
class CRuviRIDoc;
class QObject;
struct CSealPartPara;
struct MachineParameters;

class IMainWindowLink {
public:
    virtual ~IMainWindowLink() = default;

    // The layer panel after the material thickness or the document changed.
    virtual void RefreshLayerPanel() = 0;
    // The file-tree panel's folder listing.
    virtual void RefreshFileTree() = 0;
    // The G-code panel's queue.
    virtual void RefreshGCodePanel() = 0;
    // A text for the operator from any thread (WM_SHOW_TEXT_MESSAGE): the frame shows it on its own thread.
    virtual void PostText(const CString& text) = 0;
    // A new job: the five panes laid out in the client area less 1 pixel left, right and bottom
    // and 25 at the top, the one control hidden and the layout recalculated.
    virtual void LayoutPanesForNewJob() = 0;
    // The job's name or changed state changed (from any thread): the window title follows.
    virtual void JobStateChanged() {}
    // A file replaces the job (from the user-interface thread): the view is fitted to the drawing
    // once it has been read.
    virtual void JobReplaced() {}
    // The page shown changed under the panels (a run shows its pages; from any thread): the
    // page lists select it.
    virtual void CurrentPageChanged(int /*page*/) {}
};

// Registers the main window (null unregisters); the caller keeps ownership.
void SetMainWindowLink(IMainWindowLink* link);
// The registered main window, or null.
IMainWindowLink* GetMainWindowLink();

// The windows that document commands open but that other layers build: the main frame fills it
// at start-up, the way it registers IMainWindowLink. Until then every call answers "not opened"
// (and the circle fit dialog "cancelled"), so a command without its window changes nothing.
// The windows that work on a motion card take the card of the document that asks for them.
class IWindowOpener {
public:
    virtual ~IWindowOpener() = default;

    // The inkjet coder window: kept by the frame once created (with no parent) on the card given
    // (none: the coder's own port alone), only shown again afterwards.
    virtual bool HasPainterWindow() const = 0;
    virtual bool CreatePainterWindow(CNewMotionCard* card) = 0;
    virtual void ShowPainterWindow() = 0;
    // The large-machine settings on the card, modal; true when it opened (never without a card).
    virtual bool RunLargeMachineSettings(CNewMotionCard* card) = 0;
    // The scribing and plot settings window of the left pane; true when it was shown.
    virtual bool ShowPlotSettings() = 0;
    // The circle fit dialog, modal: IDOK or IDCANCEL.
    virtual int RunCircleFitDialog() = 0;
    // Opens a file in the desktop's viewer for its type (never through a shell command line);
    // false when nothing opened it.
    virtual bool OpenWithDesktop(const CString& path) = 0;
    // A text file (the log, the shortcut key list) in a window of the program's own, whatever the
    // desktop has; false when the file cannot be read or no window can show it.
    virtual bool ShowTextFile(const CString& /*caption*/, const CString& /*path*/, bool /*showEnd*/) {
        return false;
    }
    // The modeless nesting task dialog on the document's part and sheet groups, which it takes
    // over (the sources are left empty), and on the document's card. dialog is the one an earlier
    // call answered, or null on first use; the answer is the dialog now shown, which the document
    // keeps and deletes, or null when none opened (always without a card).
    using CurveGroups = std::vector<std::vector<CCompoundCurve*>>;
    virtual QObject* RunNestTaskDialog(QObject* dialog, CurveGroups& partGroups, CurveGroups& sheetGroups,
                                       CNewMotionCard* card) = 0;
    // The cutter parameter dialog on the card, modal: IDOK or IDCANCEL (also when it cannot open).
    virtual int RunCutterParameterDialog(CNewMotionCard* /*card*/) { return IDCANCEL; }
    // The nesting client view on the document's part groups, which it takes over: created on
    // first use (view null) hidden and without a parent, then emptied, hideCurves run, moved to
    // the screen's right edge and shown, beforeBuild run, the groups' tiles built, afterBuild
    // run. The answer is the view, which the document keeps and deletes, or null when none opened.
    struct NestClientViewSteps {
        std::function<void()> hideCurves;
        std::function<void()> beforeBuild;
        std::function<void()> afterBuild;
    };
    virtual QObject* RunNestClientView(QObject* /*view*/, CRuviRIDoc* /*document*/, CurveGroups& /*groups*/,
                                       const NestClientViewSteps& /*steps*/) {
        return nullptr;
    }

    // The windows below come with their own dialogs; until the program has one, its entry
    // answers "not opened" (false or IDCANCEL) and HasWindow false, so its command is greyed.
    // HasWindow says whether the program has the window; one that works on a card opens only for
    // a document that has a card.
    enum class Window {
        SystemParameters,
        UserParameters,
        MachineView,
        InfillParameters,
        InformationSheet,
        PasswordChange,
        SealPart,
        CodeTeethTool,
        Projector,
        DualBeam,
        EngravingSettings,
        PaperCuttingSettings
    };
    virtual bool HasWindow(Window) const { return false; }
    // The system parameter dialog, modal (the caller asked for the password); true when it opened.
    virtual bool RunSystemParameterDialog() { return false; }
    // The user parameter dialog, modal: IDOK or IDCANCEL (also when it cannot open). On IDOK the
    // main window takes the new value of m_dChuxueValue itself.
    virtual int RunUserParameterDialog() { return IDCANCEL; }
    // The machine view, modal, placed on the view's area (client coordinates of the view).
    virtual bool RunMachineView(const CRect& /*viewArea*/) { return false; }
    // The infill parameter dialog on the document's infill settings and card, modal; true when the
    // operator confirmed it (false when cancelled or when it cannot open).
    virtual bool RunInfillParameterDialog(CRuviRIDoc& /*doc*/) { return false; }
    // The system password change of the document's card, modal: after OK the new password is in
    // force (the next parameter save writes it) and the system parameters ask for it again; true
    // after a change.
    virtual bool RunSystemPasswordChange(CRuviRIDoc& /*doc*/) { return false; }
    // The information (print) sheet of the job's curves, modal: the extents of the live curves
    // (mm), every curve of the job and the file name it proposes, on the document's machine
    // parameters; true when it opened.
    virtual bool RunInformationSheet(const MachineParameters& /*para*/, double /*minX*/, double /*maxX*/,
                                     double /*minY*/, double /*maxY*/,
                                     const std::vector<CCompoundCurve*>& /*curves*/,
                                     const CString& /*fileName*/) {
        return false;
    }
    // The seal part dialog, modal, in modify mode on the record a part of the job was made from
    // (the document's m_nCurrentSealPart names the part it replaces): IDOK when the part was
    // replaced, IDCANCEL otherwise (also when it cannot open); on the document and its card.
    virtual int RunSealPartDialog(const CSealPartPara& /*record*/, CRuviRIDoc& /*doc*/) { return IDCANCEL; }
    // The modeless size-mark teeth tool window on the document: created on first use (window
    // null) without a parent, then placed with its right edge at x = right and its top at y = top
    // (screen coordinates, its own size kept) and shown. The answer is the window, which the
    // document keeps and deletes, or null when none opened.
    virtual QObject* ShowCodeTeethTool(QObject* /*window*/, CRuviRIDoc& /*doc*/, int /*right*/, int /*top*/) {
        return nullptr;
    }
    // The projector dialog on the card, modeless: shown when it exists, else created and shown;
    // true when it is shown.
    virtual bool ShowProjectorDialog(CNewMotionCard* /*card*/) { return false; }
    // The dual-beam parameters, the engraving settings (gear machines) and the paper-cutting
    // settings (machine type 4), each modal on the card's parameters; true after OK.
    virtual bool RunDualBeamDialog(CNewMotionCard* /*card*/) { return false; }
    virtual bool RunEngravingSettings(CNewMotionCard* /*card*/) { return false; }
    virtual bool RunPaperCuttingSettings(CNewMotionCard* /*card*/) { return false; }
    // Shows again the nesting client view that an earlier RunNestClientView answered, as it was
    // left.
    virtual void ShowNestClientView(QObject* /*view*/) {}
};

// Registers the opener (null unregisters); the caller keeps ownership.
void SetWindowOpener(IWindowOpener* opener);
// The registered opener, or null.
IWindowOpener* GetWindowOpener();
// Whether an opener is registered and has the window.
bool OpenerHasWindow(IWindowOpener::Window window);
