#include "ui/MainWindowShell.h"

#include <QFileInfo>
#include <QTimer>
#include <memory>

#include "app/SingleInstance.h"
#include "app/card/CardCommands.h"
#include "app/document/RuviRIDoc.h"
#include "dialogs/WindowOpener.h"
#include "dialogs/settings/DialogUserParameter.h"
#include "dialogs/settings/DlgExternalCalidShapeSetting.h"
#include "dialogs/settings/DlgNewSystemParameter.h"
#include "dialogs/vision/calibration/TopCameraHooks.h"
#include "io/import/DrawingImport.h"
#include "machine/card/NewMotionCard.h"
#include "ui/Application.h"
#include "ui/DlgBottomCtrlPannel.h"
#include "view/RuviRIView.h"

CMainWindowShell::CMainWindowShell() = default;

CMainWindowShell::~CMainWindowShell() {
    m_pKeyFilter.reset();
}

bool CMainWindowShell::Start(const QStringList& arguments, std::unique_ptr<CSingleInstance> instance) {
    if (instance) {
        m_app.AdoptSingleInstance(std::move(instance));
    }
    // The main view opens the card and loads the language texts of the setting.
    DocumentTemplate documentTemplate;
    documentTemplate.createFrame = [this](CRuviRIDoc&) -> CDocViewLink* { return m_frame.View(); };
    documentTemplate.showMaximized = [this] { m_frame.showMaximized(); };
    documentTemplate.closeMainWindow = [this] { return m_frame.CloseMainWindow(); };
    if (!m_app.InitInstance(documentTemplate)) {
        return false;
    }
    CRuviRIDoc* document = m_app.GetDocument();
    m_frame.SetDocumentCommandHandler([document](unsigned id) { return document->OnCmdMsg(id) != FALSE; });
    m_frame.SetApplicationCommandHandler([this](unsigned id) { return m_app.OnCmdMsg(id) != FALSE; });
    m_frame.SetApplicationCommandState(
        [this](unsigned id, bool& enabled) { return m_app.QueryCommand(id, enabled); });
    m_app.SetCommandSink(&m_frame);
    m_frame.UpdateTitle();
    // The top camera's calibration selects the job and starts the cut through the command routing.
    TopCameraHooks& topCamera = GetTopCameraHooks();
    topCamera.sendMainWindowCommand = [this](unsigned id) {
        m_app.SendCommand(CommandTarget::MainFrame, id);
    };
    topCamera.sendBottomPanelCommand = [this](unsigned id) {
        m_app.SendCommand(CommandTarget::BottomPanel, id);
    };
    topCamera.runTestPatternSettings = [this](QWidget* parent) {
        return RunTestPatternSettings(parent, m_frame.Card());
    };
    // The parameter commands open their dialogs over this job; the user parameters' new thickness
    // selects the job and recomputes it through the command routing.
    ruviri::SetSystemParameterWindow([this, document](QWidget* parent) {
        return RunSystemParameterDialog(parent, document, m_frame.Card());
    });
    ruviri::SetUserParameterWindow([this](QWidget* parent) {
        return RunUserParameterDialog(
            parent, m_frame.Card(), [this](unsigned id) { m_app.SendCommand(CommandTarget::MainFrame, id); });
    });
    if (CSingleInstance* instance = m_app.GetSingleInstance()) {
        instance->SetCopyDataHandler([this](const QByteArray& block) { m_frame.OnCopyData(block); });
    }
    m_pKeyFilter = std::make_unique<CAppKeyFilter>(m_app);
    m_pKeyFilter->SetFocusQuery([this](QObject* window) { return m_frame.KeyFocusOf(window); });
    ruviri::InstallCardJogHook(m_app);
    // The machine control strip shows the machine's state in its status line and the status bar.
    if (m_app.GetCardCommands() != nullptr) {
        if (CDlgBottomCtrlPannel* strip = m_frame.BottomPanel())
            strip->SetCardCommands(m_app.GetCardCommands());
        m_pStatusTimer = new QTimer(&m_frame);
        QObject::connect(m_pStatusTimer, &QTimer::timeout, &m_frame, [this] {
            if (CDlgBottomCtrlPannel* strip = m_frame.BottomPanel()) {
                strip->PollCardStatus();
                return;
            }
            if (CCardCommands* commands = m_app.GetCardCommands()) {
                const std::string text = commands->PollStatus();
                if (!text.empty())
                    m_frame.ShowStatusLine(QString::fromUtf8(text.c_str()));
            }
        });
        m_pStatusTimer->start(100);
    }
    if (arguments.size() > 1) {
        // The drawing opens once the view has drawn its first frame: an import dialog shown over a
        // view that has not drawn yet would leave it without its first picture until the next
        // repaint. A platform that draws no frame opens it a moment later all the same.
        const QString path = arguments.at(1);
        auto opened = std::make_shared<bool>(false);
        auto open = [this, path, opened] {
            if (*opened)
                return;
            *opened = true;
            OpenCommandLineFile(path);
        };
        if (CRuviRIView* view = m_frame.View())
            QObject::connect(
                view, &QOpenGLWidget::frameSwapped, &m_frame, [open] { QTimer::singleShot(0, open); },
                Qt::SingleShotConnection);
        QTimer::singleShot(1000, &m_frame, open);
    }
    return true;
}

void CMainWindowShell::OpenCommandLineFile(const QString& path) {
    CRuviRIDoc* document = m_app.GetDocument();
    if (document == nullptr) {
        return;
    }
    const CString full(QFileInfo(path).absoluteFilePath().toUtf8().constData());
    const CString name = FileNameOf(full);
    document->CopyToMachinedFiles(name, full);
    document->m_bBatchLoad = false;
    document->OpenDrawingFile(full, name);
}

void CMainWindowShell::Exit() {
    if (m_pStatusTimer != nullptr) {
        m_pStatusTimer->stop();
    }
    m_app.ExitInstance();
}
