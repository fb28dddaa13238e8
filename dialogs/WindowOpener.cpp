/*
 * Opens windows on behalf of document code that reaches them through the IWindowOpener interface.
 * Some dialogs are built here directly; others run through functions kept in statics, which the
 * setters in namespace ruviri fill and the CWindowOpener methods call. Where such a function is
 * empty, the method answers false, null or IDCANCEL. NoCardToOpenOn guards the places where a card
 * pointer is dereferenced. InstallWindowOpener registers one static opener, and the destructor
 * takes that registration back.
 */
#include "dialogs/WindowOpener.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QPointer>
#include <map>
#include <utility>

#include "app/document/RuviRIDoc.h"
#include "dialogs/TextFileWindow.h"
#include "dialogs/serial/DlgSerialCtrl.h"
#include "dialogs/settings/DlgCutterParameter.h"
#include "dialogs/settings/DlgDualbeamParameter.h"
#include "dialogs/settings/DlgEngravingSetting.h"
#include "dialogs/settings/DlgHuaxianSetting.h"
#include "dialogs/settings/DlgLargeMachineSetting.h"
#include "dialogs/settings/DlgModifyPassword.h"
#include "dialogs/settings/DlgSmallMachineSetting.h"
#include "dialogs/settings/PanelServices.h"
#include "dialogs/settings/SettingsDialog.h"
#include "machine/card/NewMotionCard.h"
#include "platform/mfc/MessageBox.h"

CWindowOpener::CWindowOpener(DesktopOpener openUrl) : m_openUrl(std::move(openUrl)) {
    // The member is tested, since the parameter has been moved from. After this m_openUrl can be
    // called without a check.
    if (!m_openUrl) {
        m_openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    }
}

CWindowOpener::~CWindowOpener() {
    // A command after the opener's end must not reach it.
    if (GetWindowOpener() == this) {
        // Reached just when this object is the registered one; an opener set later stays in place.
        SetWindowOpener(nullptr);
    }
}

bool CWindowOpener::HasPainterWindow() const {
    return ruviri::CoderWindow() != nullptr;
}

bool CWindowOpener::CreatePainterWindow(CNewMotionCard* card) {
    return ruviri::CreateCoderWindow(card) != nullptr;
}

void CWindowOpener::ShowPainterWindow() {
    if (CDlgSerialCtrl* window = ruviri::CoderWindow()) {
        window->show();
        window->raise();
        window->activateWindow();
    }
}

int CWindowOpener::RunCutterParameterDialog(CNewMotionCard* card) {
    if (NoCardToOpenOn(card, "Cutter parameters")) {
        return IDCANCEL;
    }
    CDlgCutterParameter dialog(QApplication::activeWindow(), card);
    const int result = static_cast<int>(dialog.DoModal());
    if (result == IDOK) {
        panel::RefreshHeadList();
    }
    return result;
}

bool CWindowOpener::RunLargeMachineSettings(CNewMotionCard* card) {
    if (NoCardToOpenOn(card, "Large machine settings"))
        return false;
    CDlgLargeMachineSetting dialog(QApplication::activeWindow(), card);
    // The dialog's result is dropped: true means that it was opened, even when the operator
    // cancelled. RunDualBeamDialog differs and answers true for OK alone.
    dialog.DoModal();
    return true;
}

bool CWindowOpener::ShowPlotSettings() {
    CDlgHuaxianSetting* dialog = ruviri::GetPlotLinkDialog();
    if (dialog == nullptr)
        return false;
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return true;
}

namespace {
// Each of these runners is a static inside a function, so it exists from the first call on,
// whatever the start-up order of the libraries that set it. The reference lets a setter assign to
// the same object that a method reads.
std::function<int()>& CircleFitWindow() {
    static std::function<int()> run;
    return run;
}

ruviri::NestTaskWindow& NestTaskWindowRunner() {
    static ruviri::NestTaskWindow run;
    return run;
}

ruviri::NestClientViewWindow& NestClientViewRunner() {
    static ruviri::NestClientViewWindow run;
    return run;
}

// The windows of the later dialogs, handed in by their libraries at start-up.
struct LaterWindows {
    // An empty function stands for a window that has not been handed in; HasWindow and the methods
    // below test for just that.
    std::function<bool(QWidget*)> systemParameters;
    std::function<int(QWidget*)> userParameters;
    std::function<bool(QWidget*, const CRect&)> machineView;
    ruviri::InfillParameterWindow infillParameters;
    ruviri::InformationSheetWindow informationSheet;
    ruviri::SealPartWindow sealPart;
    ruviri::CodeTeethToolWindow codeTeethTool;
    std::function<bool(CNewMotionCard&)> projector;
};

LaterWindows& Later() {
    static LaterWindows windows;
    return windows;
}
}  // namespace

bool CWindowOpener::HasWindow(Window window) const {
    // The answer rests on the stored function alone. No card is checked, so a window reported here
    // can still refuse to open, for example the projector on a null card.
    const LaterWindows& later = Later();
    switch (window) {
        case Window::SystemParameters:
            return static_cast<bool>(later.systemParameters);
        case Window::UserParameters:
            return static_cast<bool>(later.userParameters);
        case Window::MachineView:
            return static_cast<bool>(later.machineView);
        case Window::InfillParameters:
            return static_cast<bool>(later.infillParameters);
        case Window::InformationSheet:
            return static_cast<bool>(later.informationSheet);
        case Window::SealPart:
            return static_cast<bool>(later.sealPart);
        case Window::CodeTeethTool:
            return static_cast<bool>(later.codeTeethTool);
        case Window::Projector:
            return static_cast<bool>(later.projector);
        // The windows of this library, on the card of the document that asks.
        case Window::PasswordChange:
        case Window::DualBeam:
        case Window::EngravingSettings:
        case Window::PaperCuttingSettings:
            return true;
    }
    return false;
}

bool CWindowOpener::RunSystemParameterDialog() {
    const auto& run = Later().systemParameters;
    return run ? run(QApplication::activeWindow()) : false;
}

bool CWindowOpener::RunSystemPasswordChange(CRuviRIDoc& doc) {
    CNewMotionCard* card = doc.GetCard();
    if (NoCardToOpenOn(card, "Password change"))
        return false;
    // The leading :: selects the free function. Inside the class the plain name would find this
    // method, which takes the document alone.
    return ::RunSystemPasswordChange(QApplication::activeWindow(), card->m_Para, &doc);
}

int CWindowOpener::RunUserParameterDialog() {
    const auto& run = Later().userParameters;
    // IDCANCEL for an absent window makes it look like a cancelled dialog to the caller; HasWindow
    // tells the two apart.
    return run ? run(QApplication::activeWindow()) : IDCANCEL;
}

bool CWindowOpener::RunMachineView(const CRect& viewArea) {
    const auto& run = Later().machineView;
    return run ? run(QApplication::activeWindow(), viewArea) : false;
}

bool CWindowOpener::RunInfillParameterDialog(CRuviRIDoc& doc) {
    const auto& run = Later().infillParameters;
    if (!run) {
        return false;
    }
    CNewMotionCard* card = doc.GetCard();
    // The card test must stay on the left of &&, as *card is formed on the right. The early return
    // above also means that without a window the card is not even asked for.
    return !NoCardToOpenOn(card, "Infill parameters") && run(doc, QApplication::activeWindow(), *card);
}

bool CWindowOpener::RunInformationSheet(const MachineParameters& para, double minX, double maxX, double minY,
                                        double maxY, const std::vector<CCompoundCurve*>& curves,
                                        const CString& fileName) {
    const auto& run = Later().informationSheet;
    return run ? run(QApplication::activeWindow(), para, minX, maxX, minY, maxY, curves, fileName) : false;
}

int CWindowOpener::RunSealPartDialog(const CSealPartPara& record, CRuviRIDoc& doc) {
    const auto& run = Later().sealPart;
    CNewMotionCard* card = doc.GetCard();
    // run is tested first, so without a window no message about the card arises.
    if (!run || NoCardToOpenOn(card, "Seal part")) {
        return IDCANCEL;
    }
    return run(QApplication::activeWindow(), record, doc, *card);
}

QObject* CWindowOpener::ShowCodeTeethTool(QObject* window, CRuviRIDoc& doc, int right, int top) {
    const auto& run = Later().codeTeethTool;
    return run ? run(window, doc, right, top) : nullptr;
}

bool CWindowOpener::ShowProjectorDialog(CNewMotionCard* card) {
    const auto& run = Later().projector;
    return run && !NoCardToOpenOn(card, "Projector") && run(*card);
}

bool CWindowOpener::RunDualBeamDialog(CNewMotionCard* card) {
    if (NoCardToOpenOn(card, "Dual beam parameters"))
        return false;
    CDlgDualbeamParameter dialog(QApplication::activeWindow(), card);
    return dialog.DoModal() == IDOK;
}

bool CWindowOpener::RunEngravingSettings(CNewMotionCard* card) {
    return !NoCardToOpenOn(card, "Engraving settings") &&
           RunEngravingSetting(QApplication::activeWindow(), card);
}

bool CWindowOpener::RunPaperCuttingSettings(CNewMotionCard* card) {
    return !NoCardToOpenOn(card, "Paper cutting settings") &&
           RunSmallMachineSetting(QApplication::activeWindow(), card);
}

void CWindowOpener::ShowNestClientView(QObject* view) {
    // qobject_cast gives null for a null pointer and for an object that is no widget, and both are
    // passed over. The window is raised but, unlike in ShowPainterWindow, not activated.
    if (auto* window = qobject_cast<QWidget*>(view)) {
        window->show();
        window->raise();
    }
}

int CWindowOpener::RunCircleFitDialog() {
    const std::function<int()>& run = CircleFitWindow();
    return run ? run() : IDCANCEL;
}

bool CWindowOpener::OpenWithDesktop(const CString& path) {
    const QString file = QString::fromUtf8(path.GetString());
    // isFile is false for a folder too, so folders are not handed on.
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        return false;
    }
    // A file URL, never a command line: the path's characters cannot become arguments or a
    // second command, and "#" or "?" in a name stay part of it.
    return m_openUrl(QUrl::fromLocalFile(file));
}

bool CWindowOpener::ShowTextFile(const CString& caption, const CString& path, bool showEnd) {
    const QString file = QString::fromUtf8(path.GetString());
    // The window lives until the program ends or the operator closes it; the next use of the
    // same file shows it again with what the file holds then.
    static std::map<QString, QPointer<CTextFileWindow>> windows;
    // operator[] adds a null entry for a file not shown before. The key is the path text as given,
    // so two spellings of one path get two windows.
    QPointer<CTextFileWindow>& window = windows[file];
    // QPointer turns null by itself once the window is deleted, whether by closing or along with
    // its parent; then a new one is made.
    if (window == nullptr) {
        window = new CTextFileWindow(QString::fromUtf8(caption.GetString()), QApplication::activeWindow());
        // Deleting on close is what resets the QPointer; a window that was just hidden would be
        // found again here.
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    // A reused window may carry the caption of an earlier call.
    window->setWindowTitle(QString::fromUtf8(caption.GetString()));
    // A failed load closes the window even if it was on view with older text, and the close also
    // has it deleted.
    if (!window->Load(file, showEnd)) {
        window->close();
        return false;
    }
    window->show();
    window->raise();
    window->activateWindow();
    return true;
}

QObject* CWindowOpener::RunNestTaskDialog(QObject* dialog, CurveGroups& partGroups, CurveGroups& sheetGroups,
                                          CNewMotionCard* card) {
    const ruviri::NestTaskWindow& run = NestTaskWindowRunner();
    if (!run || NoCardToOpenOn(card, "Nesting task")) {
        return nullptr;
    }
    return run(dialog, partGroups, sheetGroups, *card);
}

QObject* CWindowOpener::RunNestClientView(QObject* view, CRuviRIDoc* document, CurveGroups& groups,
                                          const NestClientViewSteps& steps) {
    const ruviri::NestClientViewWindow& run = NestClientViewRunner();
    return run ? run(view, document, groups, steps) : nullptr;
}

namespace ruviri {

void InstallWindowOpener() {
    // Made on the first call and destroyed at program end; a second call registers the same object
    // again.
    static CWindowOpener opener;
    SetWindowOpener(&opener);
}

void SetCircleFitWindow(std::function<int()> run) {
    CircleFitWindow() = std::move(run);
}

void SetNestTaskWindow(NestTaskWindow run) {
    NestTaskWindowRunner() = std::move(run);
}

void SetNestClientViewWindow(NestClientViewWindow run) {
    NestClientViewRunner() = std::move(run);
}

void SetSystemParameterWindow(std::function<bool(QWidget* parent)> run) {
    // This setter and those after it change one field of the shared struct, so HasWindow and the
    // matching method follow at once.
    Later().systemParameters = std::move(run);
}

void SetUserParameterWindow(std::function<int(QWidget* parent)> run) {
    Later().userParameters = std::move(run);
}

void SetMachineViewWindow(std::function<bool(QWidget* parent, const CRect& viewArea)> run) {
    Later().machineView = std::move(run);
}

void SetInfillParameterWindow(InfillParameterWindow run) {
    Later().infillParameters = std::move(run);
}

void SetInformationSheetWindow(InformationSheetWindow run) {
    Later().informationSheet = std::move(run);
}

void SetSealPartWindow(SealPartWindow run) {
    Later().sealPart = std::move(run);
}

void SetCodeTeethToolWindow(CodeTeethToolWindow run) {
    Later().codeTeethTool = std::move(run);
}

void SetProjectorWindow(std::function<bool(CNewMotionCard& card)> run) {
    Later().projector = std::move(run);
}

}  // namespace ruviri
