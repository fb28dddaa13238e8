#pragma once
// The window opener that the document's hand-over commands call: files open in the desktop's
// viewer through Qt's desktop services; the circle fit and nesting task dialogs live in dialog
// libraries above this one, so the program hands their runners in at start-up. The inkjet coder
// window (the program's one, made on first use) and the large-machine settings open from here;
// the plot settings show the plot link dialog that the left information panel registers, and
// answer that nothing opened until it has. A window that works on a motion card opens on the card
// the asking document hands over; asked without one it opens nothing and says so in the log.
#include <QUrl>
#include <functional>
#include <vector>

#include "app/document/MainWindowLink.h"

class CNewMotionCard;
struct MachineParameters;
class QWidget;

class CWindowOpener : public IWindowOpener {
public:
    // Opens a URL in the desktop's viewer; true when a viewer took it.
    using DesktopOpener = std::function<bool(const QUrl& url)>;

    // Without a desktop opener QDesktopServices::openUrl opens the files.
    explicit CWindowOpener(DesktopOpener openUrl = {});
    ~CWindowOpener() override;

    bool HasPainterWindow() const override;
    bool CreatePainterWindow(CNewMotionCard* card) override;
    void ShowPainterWindow() override;
    bool RunLargeMachineSettings(CNewMotionCard* card) override;
    bool ShowPlotSettings() override;
    int RunCircleFitDialog() override;
    // A missing file is not handed to the desktop: nothing would open it.
    bool OpenWithDesktop(const CString& path) override;
    // One window per file, shown again (and read anew) on the next use.
    bool ShowTextFile(const CString& caption, const CString& path, bool showEnd) override;
    // Without a nesting window handed in nothing opens (null) and the groups stay with the caller.
    QObject* RunNestTaskDialog(QObject* dialog, CurveGroups& partGroups, CurveGroups& sheetGroups,
                               CNewMotionCard* card) override;
    // After OK the left panel's head list is filled again.
    int RunCutterParameterDialog(CNewMotionCard* card) override;
    // Without a client view handed in nothing opens (null) and the groups stay with the caller.
    QObject* RunNestClientView(QObject* view, CRuviRIDoc* document, CurveGroups& groups,
                               const NestClientViewSteps& steps) override;
    // The windows of later dialogs: each runs the window handed in below; without one the entry
    // answers "not opened" and HasWindow is false.
    bool HasWindow(Window window) const override;
    bool RunSystemParameterDialog() override;
    bool RunSystemPasswordChange(CRuviRIDoc& doc) override;
    int RunUserParameterDialog() override;
    bool RunMachineView(const CRect& viewArea) override;
    bool RunInfillParameterDialog(CRuviRIDoc& doc) override;
    bool RunInformationSheet(const MachineParameters& para, double minX, double maxX, double minY,
                             double maxY, const std::vector<CCompoundCurve*>& curves,
                             const CString& fileName) override;
    int RunSealPartDialog(const CSealPartPara& record, CRuviRIDoc& doc) override;
    QObject* ShowCodeTeethTool(QObject* window, CRuviRIDoc& doc, int right, int top) override;
    bool ShowProjectorDialog(CNewMotionCard* card) override;
    // The dual-beam, engraving and paper-cutting settings of this library.
    bool RunDualBeamDialog(CNewMotionCard* card) override;
    bool RunEngravingSettings(CNewMotionCard* card) override;
    bool RunPaperCuttingSettings(CNewMotionCard* card) override;
    void ShowNestClientView(QObject* view) override;

private:
    DesktopOpener m_openUrl;
};

namespace ruviri {
// Registers the program's window opener for the document's commands.
void InstallWindowOpener();
// The modal circle fit dialog (IDOK or IDCANCEL); without one the circle fit counts as cancelled.
void SetCircleFitWindow(std::function<int()> run);
// The nesting task dialog on the card given, as IWindowOpener::RunNestTaskDialog; without one (or
// without the program's card) no dialog opens.
using NestTaskWindow = std::function<QObject*(QObject* dialog, IWindowOpener::CurveGroups& partGroups,
                                              IWindowOpener::CurveGroups& sheetGroups, CNewMotionCard& card)>;
void SetNestTaskWindow(NestTaskWindow run);
// The nesting client view, as IWindowOpener::RunNestClientView; without one no view opens.
using NestClientViewWindow =
    std::function<QObject*(QObject* view, CRuviRIDoc* document, IWindowOpener::CurveGroups& groups,
                           const IWindowOpener::NestClientViewSteps& steps)>;
void SetNestClientViewWindow(NestClientViewWindow run);
// The windows of the later dialogs, each modal on the parent given (the active window). An empty
// function takes the window away again.
void SetSystemParameterWindow(std::function<bool(QWidget* parent)> run);
void SetUserParameterWindow(std::function<int(QWidget* parent)> run);
void SetMachineViewWindow(std::function<bool(QWidget* parent, const CRect& viewArea)> run);
// The infill parameter dialog on the card given: true when the operator confirmed it.
using InfillParameterWindow = std::function<bool(CRuviRIDoc& doc, QWidget* parent, CNewMotionCard& card)>;
void SetInfillParameterWindow(InfillParameterWindow run);
using InformationSheetWindow =
    std::function<bool(QWidget* parent, const MachineParameters& para, double minX, double maxX, double minY,
                       double maxY, const std::vector<CCompoundCurve*>& curves, const CString& fileName)>;
void SetInformationSheetWindow(InformationSheetWindow run);
// The seal part dialog in modify mode on a part's record, replacing the part in the document
// given, on its card: IDOK or IDCANCEL.
using SealPartWindow =
    std::function<int(QWidget* parent, const CSealPartPara& record, CRuviRIDoc& doc, CNewMotionCard& card)>;
void SetSealPartWindow(SealPartWindow run);
// The size-mark teeth tool window, as IWindowOpener::ShowCodeTeethTool.
using CodeTeethToolWindow = std::function<QObject*(QObject* window, CRuviRIDoc& doc, int right, int top)>;
void SetCodeTeethToolWindow(CodeTeethToolWindow run);
// The projector dialog on the card given, as IWindowOpener::ShowProjectorDialog.
void SetProjectorWindow(std::function<bool(CNewMotionCard& card)> run);
}  // namespace ruviri
