#include "ui/Application.h"

#include <QApplication>
#include <clocale>
#include <utility>

#include "app/CardJogHook.h"
#include "app/RuviRIApp.h"
#include "base/LangTable.h"
#include "base/Log.h"
#include "controls/ProgressDlgSink.h"
#include "dialogs/AboutDlg.h"
#include "dialogs/DlgExtendLength.h"
#include "dialogs/DlgLayoutSetting.h"
#include "dialogs/FileOptMsgbox.h"
#include "dialogs/WindowOpener.h"
#include "machine/GeometrySettingsLink.h"
#include "machine/NewMotionCard.h"
#include "platform/mfc/MessageBox.h"
#include "toolpath/ToolPathSettings.h"
#include "ui/MessageBoxQt.h"
#include "view/MotionCardLink.h"
#include "view/PicSizeReader.h"
#include "vision/calibration/CameraData.h"
#include "vision/calibration/DlgCirFit.h"
#include "vision/recognition/TiffReader.h"
#include "vision/recognition/dialogs/ImageProcessInstall.h"
#include "vision/template/DlgTemplateManage.h"

namespace ruviri {

void InitApplicationProcess(QApplication& app) {
    std::setlocale(LC_NUMERIC, "C");
    app.setApplicationName("RuviRI");
    app.setOrganizationName("RuviRI");
    InstallQtMessageBox();
    // Long document operations below the windows show their progress in the progress dialog.
    InstallProgressDialog();
    // The document's one-line prompts open the prompt dialog.
    InstallFileOptPrompt();
    InstallExtendLengthDialog();
    InstallLayoutSettingDialog();
    InstallWindowOpener();
    SetCircleFitWindow([] {
        int direction = 0;
        return RunCircleFitDialog(direction, QApplication::activeWindow()) ? IDOK : IDCANCEL;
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
    // A picture opened as a job goes to the image-processing dialog.
    InstallImageProcessDialog();
    // The template manager buttons of the image-processing dialogs open the template window.
    InstallTemplateManageDialog();
}

CNewMotionCard& InitMachineCard() {
    // The log's path is fixed before the card object exists, so it outlives the card, whose
    // closing at the end of the process writes to the log.
    ruviri::LogFilePath();
    static CNewMotionCard card;
    if (g_pMotionCard != &card) {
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
