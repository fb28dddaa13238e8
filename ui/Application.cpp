#include "ui/Application.h"

#include <QApplication>
#include <QToolButton>
#include <clocale>
#include <cstdint>
#include <utility>

#include "app/RuviRIApp.h"
#include "app/card/CardJogHook.h"
#include "app/document/RuviRIDoc.h"
#include "base/LangTable.h"
#include "base/Log.h"
#include "controls/ProgressDlgSink.h"
#include "dialogs/AboutDlg.h"
#include "dialogs/DialogEdgeDetection.h"
#include "dialogs/DialogImportSetting.h"
#include "dialogs/DialogProjector.h"
#include "dialogs/DialogRealtimeDisplay.h"
#include "dialogs/DialogSealPart.h"
#include "dialogs/DlgExtendLength.h"
#include "dialogs/DlgKrvTextInput.h"
#include "dialogs/DlgLayoutSetting.h"
#include "dialogs/DlgSealPartInfoOutput.h"
#include "dialogs/DlgTransfer.h"
#include "dialogs/FileOptMsgbox.h"
#include "dialogs/WindowOpener.h"
#include "dialogs/settings/AllignPanel.h"
#include "dialogs/settings/DialogUserParameter.h"
#include "dialogs/settings/DlgBarcodeSetting.h"
#include "dialogs/settings/DlgCodeTeeth.h"
#include "dialogs/settings/DlgDuiDaoWindow.h"
#include "dialogs/settings/DlgHeightMap.h"
#include "dialogs/settings/DlgNewSystemParameter.h"
#include "dialogs/settings/DlgSmallMachineSetting.h"
#include "dialogs/settings/EngravingMachineControlPannel.h"
#include "dialogs/settings/SettingsDialog.h"
#include "dialogs/tools/MillToolWindows.h"
#include "machine/GeometrySettingsLink.h"
#include "machine/card/CardHooks.h"
#include "machine/card/NewMotionCard.h"
#include "machine/parameters/GlobalFunctions.h"
#include "machine/parameters/MaterialInfo.h"
#include "dialogs/nest/DlgNestClientView.h"
#include "dialogs/nest/DxfFilterDlg.h"
#include "dialogs/nest/NestDemoDlg.h"
#include "platform/mfc/MessageBox.h"
#include "platform/x11/WindowOfProcess.h"
#include "dialogs/serial/DlgIOSetting.h"
#include "dialogs/serial/DlgRobotArmIO.h"
#include "dialogs/serial/DlgSerialCtrl.h"
#include "toolpath/ToolPathSettings.h"
#include "dialogs/toolpath/DlgInfillPath.h"
#include "dialogs/toolpath/PathParameterWindows.h"
#include "ui/DlgBottomCtrlPannel.h"
#include "ui/DlgLeft1.h"
#include "ui/DlgLeft2.h"
#include "ui/DlgLeft3.h"
#include "ui/DlgLeftControl.h"
#include "ui/FileDialogsQt.h"
#include "ui/MainFrame.h"
#include "ui/MessageBoxQt.h"
#include "view/MotionCardLink.h"
#include "view/PicSizeReader.h"
#include "view/RuviRIView.h"
#include "view/ViewFrameLink.h"
#include "vision/calibration/CameraData.h"
#include "dialogs/vision/calibration/DlgCameraCalibration.h"
#include "dialogs/vision/calibration/DlgCirFit.h"
#include "dialogs/vision/calibration/DlgReverseCapture.h"
#include "dialogs/vision/calibration/TopCameraHooks.h"
#include "dialogs/vision/camera/DialogCamera.h"
#include "dialogs/vision/camera/DialogCameraReverseLink.h"
#include "vision/recognition/TiffReader.h"
#include "dialogs/vision/recognition/ImageProcessInstall.h"
#include "dialogs/vision/template/DlgTemplateManage.h"
#include "dialogs/vision/topcamera/DlgTopCamera.h"

namespace ruviri {

namespace {

// The main window that holds the widget; null for a widget in none.
CMainFrame* FrameOfWindow(QWidget* widget) {
    for (QWidget* window = widget; window != nullptr; window = window->parentWidget())
        if (auto* frame = qobject_cast<CMainFrame*>(window))
            return frame;
    return nullptr;
}

// The card of the main window that holds the widget. The hooks are installed before any main
// window or card exists, so they look the card up each time they run; a widget in no main window
// (a window without a parent, or no widget at all) gets the process-wide card, which is null until
// the start-up has made it.
CNewMotionCard* CardOfWindow(QWidget* widget) {
    CMainFrame* frame = FrameOfWindow(widget);
    return frame != nullptr ? frame->Card() : g_pMotionCard;
}

// The card a window opened over the widget works on. Without one the window does not open, and a
// log line names it: every hook below follows this one rule.
CNewMotionCard* CardToOpenOn(QWidget* parent, const char* window) {
    CNewMotionCard* card = CardOfWindow(parent);
    return NoCardToOpenOn(card, window) ? nullptr : card;
}

// The main view the machine view covers: that of the parent's own main window, else the first
// shown view on the card.
CRuviRIView* MainViewOfWindow(QWidget* parent, const CNewMotionCard* card) {
    if (CMainFrame* frame = FrameOfWindow(parent))
        return frame->View();
    for (QWidget* window : QApplication::topLevelWidgets())
        for (CRuviRIView* view : window->findChildren<CRuviRIView*>())
            if (view->isVisible() && &view->Card() == card)
                return view;
    return nullptr;
}

}  // namespace

void InstallWindowOfProcessFinder() {
    const QString platform = QGuiApplication::platformName();
    if (platform != "xcb") {
        // Offscreen or another display system: outside programs' windows cannot be embedded.
        SetWindowOfProcessFinder({});
        WriteLog(
            ("Windows of outside programs are not found on the platform \"" + platform.toStdString() + "\"")
                .c_str());
        return;
    }
    SetWindowOfProcessFinder([](int processId) {
        return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(x11::FindWindowOfProcess(processId)));
    });
}

// A double click on a layer of the layer panel opens the layer's path parameter window; the
// panel's refresh fills that window's list again.
void InstallLayerPathWindow() {
    LayerPanelWindows windows = GetLayerPanelWindows();
    windows.showLayerPathDialog = [](CDlgLeft3& panel, int layer) {
        ShowLayerPathParameterWindow(&panel, panel.GetDocument(), &panel.Card(), layer);
    };
    windows.refreshFrameLayerPathDialog = [] { RefreshLayerPathParameterWindow(); };
    SetLayerPanelWindows(std::move(windows));
}

// The tool-button bar makes the path bar (hidden, shown by its button 1694) on the card of its
// main window; the bar's windows reach the program's document through the card.
void InstallPathBar() {
    CDlgLeftControl::WindowHooks().createPathBar = [](CDlgLeftControl& bar) -> QWidget* {
        auto* pathBar = new CDlgInfillPath(nullptr, &bar, bar.Card());
        pathBar->hide();
        return pathBar;
    };
}

// The seal part dialog from the tool-button bar (1742), the document's print and "check"
// commands through the window opener, and the file tree panel's "Morvane" part codes.
void InstallSealPartDialogs() {
    InstallSealPartWindows();
    // The bar opens it over its main window, on that window's card.
    CDlgLeftControl::WindowHooks().openSealPart = [](QWidget* parent) {
        if (CNewMotionCard* card = CardToOpenOn(parent, "Seal part dialog"))
            RunSealPartDialog(parent, *card);
    };
    FileTreeWindows windows = GetFileTreeWindows();
    windows.placeSealPart = [](CRuviRIDoc& doc, CNewMotionCard& card, const JobCode& code, double x,
                               double y) {
        PlaceSealPartFromCode(doc, card, code.a, code.b, code.c, code.n, code.d, code.t, x, y);
    };
    SetFileTreeWindows(std::move(windows));
}

// The height map command opens the height map dialog; the view shows what it changed.
void InstallHeightMapDialog() {
    SetHeightMapHandler([] {
        QWidget* parent = QApplication::activeWindow();
        CNewMotionCard* card = CardToOpenOn(parent, "Height map dialog");
        if (card == nullptr)
            return;
        RunHeightMapDialog(parent, card);
        for (QWidget* window : QApplication::topLevelWidgets())
            for (CRuviRIView* view : window->findChildren<CRuviRIView*>())
                view->update();
    });
}

void InstallEdgeDetectionDialog() {
    // The tool-button bar's edge detection button opens the dialog; the flange measurement that
    // it starts reads the Q key and asks for the hole count.
    CDlgLeftControl::WindowHooks().openEdgeDetection = [](QWidget* parent) {
        CNewMotionCard* card = CardToOpenOn(parent, "Edge detection dialog");
        if (card == nullptr)
            return;
        CDialogEdgeDetection dialog(parent, card);
        dialog.DoModal();
    };
    InstallEdgeDetectionPrompts();
}

// The small drawing tool windows: the size-mark teeth tool of the document's command, the align
// panel of the tool-button bar (11098) and the barcode settings of the file tree panel (1489).
void InstallDrawingToolWindows() {
    SetCodeTeethToolWindow(&ShowCodeTeethToolWindow);
    CDlgLeftControl::WindowHooks().createAlignPanel = [](CDlgLeftControl& bar,
                                                         CRuviRIDoc& document) -> QWidget* {
        return new CAllignPanel(&bar, &document);
    };
    FileTreeWindows windows = GetFileTreeWindows();
    windows.runBarcodeSettings = [](QWidget* parent) {
        if (CNewMotionCard* card = CardToOpenOn(parent, "Barcode settings"))
            RunBarcodeSettings(parent, card);
    };
    SetFileTreeWindows(std::move(windows));
}

CMainFrame* ProjectorFrame() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* frame = dynamic_cast<CMainFrame*>(window))
            return frame;
    return nullptr;
}

CDialogProjector* ProjectorDialog() {
    CMainFrame* frame = ProjectorFrame();
    return frame != nullptr ? frame->m_pDlgProjector : nullptr;
}

void InstallProjectorDialog() {
    ruviri::SetProjectorWindow([](CNewMotionCard& card) {
        CMainFrame* frame = ProjectorFrame();
        if (frame == nullptr)
            return false;
        ruviri::ShowProjectorDialog(frame->m_pDlgProjector, card);
        if (CDlgBottomCtrlPannel* strip = frame->BottomPanel())
            strip->ShowProjectionBox();
        return true;
    });
    CDlgBottomCtrlPannel::Hooks& strip = CDlgBottomCtrlPannel::GetHooks();
    strip.projectionToggled = [](bool checked) {
        CDialogProjector* dialog = ProjectorDialog();
        if (dialog == nullptr)
            return;
        dialog->SetProjection(checked, false);
        if (checked && !dialog->m_bProjecting[0] && !dialog->m_bProjecting[1])
            if (CMainFrame* frame = ProjectorFrame(); frame != nullptr && frame->BottomPanel() != nullptr) {
                QToolButton* box = frame->BottomPanel()->Button(1786);
                const QSignalBlocker block(box);
                box->setChecked(false);
            }
    };
    strip.relabelProjection = [] {
        if (CDialogProjector* dialog = ProjectorDialog())
            dialog->SetLangTexts();
    };
    GetProjectorDialogHooks().createCalibrationPrompt = [](bool dualProjector) -> QObject* {
        CRuviRIView* view = nullptr;
        if (CMainFrame* frame = ProjectorFrame())
            view = frame->findChild<CRuviRIView*>();
        auto* prompt = new CDlgCalibrationPrompt(0, dualProjector, view);
        prompt->setModal(false);
        prompt->show();
        const QPoint corner = view != nullptr ? view->mapToGlobal(QPoint(0, 0)) : QPoint(0, 0);
        prompt->setGeometry(corner.x() + 49, corner.y() + 145, 450, 98);
        return prompt;
    };
    TopCameraHooks& camera = GetTopCameraHooks();
    camera.projectorExists = [] { return ProjectorDialog() != nullptr; };
    camera.showProjector = [] {
        if (CDialogProjector* dialog = ProjectorDialog())
            dialog->show();
    };
    camera.projectorKeyboardLayout = [] {
        CDialogProjector* dialog = ProjectorDialog();
        return dialog != nullptr ? dialog->m_ProjectorSetting.m_bInProjectorLayoutMode : 0;
    };
    camera.setProjectorKeyboardLayout = [](int on) {
        if (CDialogProjector* dialog = ProjectorDialog()) {
            dialog->UpdateData(TRUE);
            dialog->m_bInProjectorLayoutMode = on != 0 ? 1 : 0;
            dialog->m_ProjectorSetting.m_bInProjectorLayoutMode = dialog->m_bInProjectorLayoutMode;
            dialog->UpdateData(FALSE);
        }
    };
    camera.resetProjectorCalibration = [] {
        if (CDialogProjector* dialog = ProjectorDialog())
            dialog->EndCalibrationCut();
    };
    camera.realtimeDisplayExists = [](int display) { return CDialogProjector::Display(display) != nullptr; };
    camera.setRealtimeDisplayActive = [](int display, bool active) {
        if (CDialogRealtimeDisplay* window = CDialogProjector::Display(display))
            window->SetPickTarget(active);
    };
    GetDlgTopCameraHooks().closeCalibrationPrompt = [] {
        auto* doc = g_pMotionCard != nullptr ? dynamic_cast<CRuviRIDoc*>(g_pMotionCard->m_pDoc) : nullptr;
        if (doc != nullptr && doc->m_pCalibrationPrompt != nullptr) {
            doc->m_pCalibrationPrompt->deleteLater();
            doc->m_pCalibrationPrompt = nullptr;
        }
    };
}

void InitApplicationProcess(QApplication& app) {
    std::setlocale(LC_NUMERIC, "C");
    app.setApplicationName("RuviRI");
    app.setOrganizationName("RuviRI");
    InstallQtMessageBox();
    // The document's open, save and folder requests.
    InstallQtFileDialogs();
    // Long document operations below the windows show their progress in the progress dialog.
    InstallProgressDialog();
    // The document's one-line prompts open the prompt dialog.
    InstallFileOptPrompt();
    InstallExtendLengthDialog();
    InstallTransformDialogs();
    // The main view's text mode opens the text format dialog.
    InstallKrvTextInputDialog();
    // A plotter import that groups by pen lets the operator assign the groups' heads.
    InstallImportSettingDialog();
    InstallLayoutSettingDialog();
    InstallWindowOpener();
    InstallEdgeDetectionDialog();
    SetCircleFitWindow([] {
        int direction = 0;
        QWidget* parent = QApplication::activeWindow();
        CNewMotionCard* card = CardToOpenOn(parent, "Circle fit dialog");
        return card != nullptr && RunCircleFitDialog(direction, card, parent) ? IDOK : IDCANCEL;
    });
    // The coder window's head height button runs the tool-setting window for the coder's head
    // (its mode is the head's index).
    SetToolSettingWindowRunner([](QWidget* parent, int mode) {
        CNewMotionCard* card = CardToOpenOn(parent, "Tool setting window");
        return card != nullptr ? RunToolSettingWindow(mode, 0, parent, card) : IDCANCEL;
    });
    // The document's infill parameter command opens the path parameter dialog in its machine
    // parameter mode.
    SetInfillParameterWindow([](CRuviRIDoc& doc, QWidget* parent, CNewMotionCard& card) {
        return RunInfillParameterDialog(&doc, parent, &card);
    });
    // The system parameter dialog's I/O button opens the I/O setting window of the serial
    // dialogs, which reach the settings windows themselves.
    SetIOSettingWindow([](QWidget* parent, CNewMotionCard* card) {
        if (NoCardToOpenOn(card, "I/O settings"))
            return;
        CDlgIOSetting dialog(parent, card);
        dialog.DoModal();
    });
    // Continue cut of the user parameters has the camera window find the first point and name the
    // job by its barcode, written to the camera file at once.
    SetContinueCutCameraSettings([] {
        if (CDialogCamera* camera = g_pCameraDlg) {
            camera->m_bFirstPoint = 1;
            camera->m_bBarcode = 1;
            camera->ShowDialogValues();
            camera->SaveCameraPara();
        }
    });
    // The tool edit boxes and the path parameter dialog's tool button pick a milling tool here.
    ruviri::InstallMillToolPicker();
    // The document's Nest command opens the nesting task dialog; the view relabels it.
    SetNestTaskWindow([](QObject* dialog, IWindowOpener::CurveGroups& parts,
                         IWindowOpener::CurveGroups& sheets, CNewMotionCard& card) {
        return static_cast<QObject*>(
            NestDemoDlg::RunNestCommand(qobject_cast<NestDemoDlg*>(dialog), parts, sheets, card));
    });
    // Shift+N opens the nesting client view on the drawing's parts.
    SetNestClientViewWindow([](QObject* view, CRuviRIDoc* document, IWindowOpener::CurveGroups& groups,
                               const IWindowOpener::NestClientViewSteps& steps) {
        return static_cast<QObject*>(CDlgNestClientView::RunClientViewCommand(
            qobject_cast<CDlgNestClientView*>(view), document, groups, steps.hideCurves, steps.beforeBuild,
            steps.afterBuild));
    });
    // Each placement of the main view's placing state counts a copy of the client view's tile;
    // after the last one the view leaves the state.
    PlacementCountHook() = [](CRuviRIDoc& document) { return CountNestClientPlacement(document); };
    // Every DXF import passes the layer and colour filter dialog.
    InstallDxfFilterDialog();
    SetNestDialogRelabeler([](QObject* dialog) {
        if (auto* nest = qobject_cast<NestDemoDlg*>(dialog)) {
            nest->UpdateLanguageTexts();
        }
    });
    // The picture-size query reads TIF files with the vision TIFF reader, the program's one TIFF reader.
    CPicSizeReader::SetTifSizeReader(&GetTiffPictureSize);
    // Messages of the tool-path builders on worker threads are shown on this thread, without
    // making the worker wait.
    SetToolPathMessagePoster([](std::function<void()> task) {
        QMetaObject::invokeMethod(qApp, std::move(task), Qt::QueuedConnection);
    });
    // The application's About command opens the About box.
    InstallAboutBox();
    InstallHeightMapDialog();
    // A picture opened as a job goes to the image-processing dialog.
    InstallImageProcessDialog();
    // The template manager buttons of the image-processing dialogs open the template window.
    InstallTemplateManageDialog();
    // The big camera's outside vision module is found by its process's window.
    InstallWindowOfProcessFinder();
    InstallLayerPathWindow();
    InstallPathBar();
    InstallSealPartDialogs();
    InstallDrawingToolWindows();
    InstallProjectorDialog();
    // The reverse-side capture: the card's registration links, the view's capture window and
    // the job panel's settings button 2172.
    InstallReverseCaptureLinks();
    CDlgLeft1::ReverseCaptureSettingsHook() = [](QWidget* parent) {
        if (CNewMotionCard* card = CardToOpenOn(parent, "Reverse capture settings"))
            RunReverseCaptureParaDialog(parent, *card);
    };
    // The machine view covers the main view's client area, given in the view's coordinates.
    SetMachineViewWindow([](QWidget* parent, const CRect& viewArea) {
        CNewMotionCard* card = CardToOpenOn(parent, "Machine view");
        if (card == nullptr)
            return false;
        QPoint origin(viewArea.left, viewArea.top);
        if (const CRuviRIView* view = MainViewOfWindow(parent, card))
            origin = view->mapToGlobal(origin);
        return RunMachineView(
            parent,
            CRect(origin.x(), origin.y(), origin.x() + viewArea.Width(), origin.y() + viewArea.Height()),
            card);
    });
    // The paper-cutting settings' "..." button opens the robot arm port dialog.
    SetRobotArmIoOpener([](QWidget* parent, int& output, int& input) {
        CDlgRobotArmIO dialog(parent);
        dialog.m_iOutputPort = output;
        dialog.m_iInputPort = input;
        if (dialog.DoModal() != IDOK)
            return false;
        output = dialog.m_iOutputPort;
        input = dialog.m_iInputPort;
        return true;
    });
}

CNewMotionCard& InitMachineCard() {
    // The log's path is fixed before the card object exists, so it outlives the card, whose
    // closing at the end of the process writes to the log.
    ruviri::LogFilePath();
    static CNewMotionCard card;
    if (g_pMotionCard != &card) {
        // The parameter load reads the material library directly after the parameter file.
        ruviri::CardLibraryLoaders loaders = ruviri::GetCardLibraryLoaders();
        loaders.loadMaterialLibrary = [](CNewMotionCard& loaded) {
            LoadMaterialInfoLib(loaded.m_arrMaterialInfo);
        };
        ruviri::SetCardLibraryLoaders(std::move(loaders));
        card.m_Para.Load(card.GetParameterFilePath());
        g_pMotionCard = &card;
        LinkGeometrySettings(&card);
        SetViewMotionCard(&card);
        g_iLanguage = card.m_Para.m_iLanguage;
        // A job named by a barcode closes the file dialog and goes on cutting by itself.
        SetBarcodeJobOptionsSwitch([] {
            card.m_Para.m_bCLoseFileDlg = 1;
            card.m_Para.m_bContinue2Cut = 1;
        });
    }
    return card;
}

void InstallCardJogHook(CRuviRIApp& app) {
    static CCardJogHook hook(InitMachineCard());
    app.SetJogHook(&hook);
}

}  // namespace ruviri
