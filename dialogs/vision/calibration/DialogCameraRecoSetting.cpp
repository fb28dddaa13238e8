#include "dialogs/vision/calibration/DialogCameraRecoSetting.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <opencv2/imgcodecs.hpp>

#include "app/document/RuviRIDoc.h"
#include "base/LangTable.h"
#include "machine/card/NewMotionCard.h"
#include "machine/parameters/IniFile.h"
#include "machine/parameters/LibraryFileNotes.h"
#include "platform/halcon/PictureFormat.h"
#include "platform/mfc/MessageBox.h"
#include "vision/calibration/CameraData.h"
#include "dialogs/vision/calibration/TopCameraHooks.h"
#include "dialogs/vision/camera/DialogCamera.h"
#include "vision/halcon/FolderFiles.h"
#include "vision/halcon/ShapeTemplate.h"
#include "vision/recognition/ImageTrace.h"

CString CDialogCameraRecoSetting::RecognitionParaFile() {
    return GetProgramFolder() + CString(g_strParameterFolder) + CString("PictureRecognitionPara.ini");
}

CString CDialogCameraRecoSetting::CameraParaFile() {
    return CameraParaFilePath();
}

CDialogCameraRecoSetting::CDialogCameraRecoSetting(CameraData* cameraData, CNewMotionCard& card,
                                                   QWidget* parent)
    : QDialog(parent), m_pCameraData(cameraData) {
    setObjectName("528");
    // Every text is a language text; the English ones are the template's.
    auto text = [](int number) { return QString::fromUtf8(GetLangText(number).GetString()); };
    setWindowTitle(text(2885));
    setStyleSheet("QDialog, QLabel, QRadioButton { background: rgb(239, 247, 253); }");
    resize(420, 260);
    if (auto* doc = DocumentOfCard(card)) {
        m_pImageTrace = std::make_unique<CImageTrace>(doc);
        m_pImageTrace->m_pMachinePara = &card.m_Para;
    }

    m_pNormal = new QRadioButton(text(2886), this);
    m_pNormal->setObjectName("1054");
    m_pNormal->setGeometry(16, 12, 120, 24);
    m_pTemplate = new QRadioButton(text(2887), this);
    m_pTemplate->setObjectName("1055");
    m_pTemplate->setGeometry(150, 12, 120, 24);
    const struct {
        int caption;
        const char* id;
        QLineEdit** edit;
        int top;
    } edits[] = {
        {2888, "1569", &m_pMaxAngle, 48}, {2889, "1571", &m_pStep, 80}, {2890, "1570", &m_pMatch, 112}};
    for (const auto& e : edits) {
        auto* label = new QLabel(text(e.caption), this);
        label->setGeometry(16, e.top, 170, 24);
        *e.edit = new QLineEdit(this);
        (*e.edit)->setObjectName(e.id);
        (*e.edit)->setGeometry(190, e.top, 110, 24);
    }
    auto* shapeLabel = new QLabel(text(2891), this);
    shapeLabel->setGeometry(16, 144, 170, 24);
    m_pShape = new QComboBox(this);
    m_pShape->setObjectName("1960");
    m_pShape->setGeometry(190, 144, 110, 24);
    m_pShape->addItems({text(1148), text(1149), text(1150)});
    const struct {
        int caption;
        const char* id;
        void (CDialogCameraRecoSetting::*action)();
        QRect place;
    } buttons[] = {{2895, "1962", &CDialogCameraRecoSetting::OnTemplateEditor, {310, 48, 100, 28}},
                   {2896, "1963", &CDialogCameraRecoSetting::OnCapture, {310, 80, 100, 28}},
                   {2897, "1079", &CDialogCameraRecoSetting::OnCalibrate, {310, 112, 100, 28}},
                   {2898, "1711", &CDialogCameraRecoSetting::OnSave, {16, 216, 100, 28}},
                   {228, "1", &CDialogCameraRecoSetting::accept, {190, 216, 100, 28}},
                   {229, "2", &CDialogCameraRecoSetting::reject, {300, 216, 100, 28}}};
    for (const auto& b : buttons) {
        auto* button = new QPushButton(text(b.caption), this);
        button->setObjectName(b.id);
        button->setGeometry(b.place);
        connect(button, &QPushButton::clicked, this, b.action);
    }

    if (m_pCameraData != nullptr) {
        m_dStep = m_pCameraData->m_dStepDis;
        m_iMaxAngle = m_pCameraData->m_iRotationAngle;
        m_iMethod = m_pCameraData->m_iRecognizeMode;
        m_iShape = m_pCameraData->m_iShape;
        m_dMatchDegree = m_pCameraData->m_dTemplateMatchDegree;
    }
    m_recoPara.m_iFileWriteOKVar = 0;
    LoadPictureRecognitionPara(m_recoPara, RecognitionParaFile());
    if (m_recoPara.m_iFileWriteOKVar != kFileWriteOkMarker)
        SetRecognitionDefaults(m_recoPara);
    UpdateData(false);
}

CDialogCameraRecoSetting::~CDialogCameraRecoSetting() {
    delete m_pTemplateDlg;
}

bool CDialogCameraRecoSetting::UpdateData(bool save) {
    if (!save) {
        (m_iMethod == 1 ? m_pTemplate : m_pNormal)->setChecked(true);
        m_pMaxAngle->setText(QString::number(m_iMaxAngle));
        // The step is shown in millimetres whatever the unit setting.
        m_pStep->setText(QString::number(m_dStep, 'g', 10));
        m_pMatch->setText(QString::number(m_dMatchDegree, 'g', 10));
        m_pShape->setCurrentIndex(m_iShape >= 0 && m_iShape < 3 ? m_iShape : -1);
        return true;
    }
    bool angleOk = false, stepOk = false, matchOk = false;
    const int angle = m_pMaxAngle->text().trimmed().toInt(&angleOk);
    const double step = m_pStep->text().trimmed().toDouble(&stepOk);
    const double match = m_pMatch->text().trimmed().toDouble(&matchOk);
    if (!angleOk || !stepOk || !matchOk) {
        AfxMessageBox("Please enter a number.", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    m_iMethod = m_pTemplate->isChecked() ? 1 : 0;
    m_iMaxAngle = angle;
    m_dStep = step;
    m_dMatchDegree = match;
    m_iShape = m_pShape->currentIndex();
    return true;
}

bool CDialogCameraRecoSetting::TakeValuesBack() {
    if (!UpdateData(true))
        return false;
    if (m_pCameraData != nullptr) {
        m_pCameraData->m_dStepDis = m_dStep;
        m_pCameraData->m_iRotationAngle = m_iMaxAngle;
        m_pCameraData->m_iRecognizeMode = m_iMethod;
        m_pCameraData->m_iShape = m_iShape;
        m_pCameraData->m_dTemplateMatchDegree = m_dMatchDegree;
    }
    return true;
}

void CDialogCameraRecoSetting::OnSave() {
    if (!TakeValuesBack())
        return;
    // The operator asked for this save: a failure is shown every time.
    ruviri::OperatorSave asked;
    SavePictureRecognitionPara(m_recoPara, RecognitionParaFile());
    if (m_pCameraData != nullptr)
        m_pCameraData->Save(CameraParaFile());
}

void CDialogCameraRecoSetting::accept() {
    if (!TakeValuesBack())
        return;
    // A failed save was shown: the dialog stays open with the values in use.
    ruviri::OperatorSave asked;
    if (m_pCameraData != nullptr && !m_pCameraData->Save(CameraParaFile()))
        return;
    QDialog::accept();
}

void CDialogCameraRecoSetting::OnCapture() {
    m_strImagePath = GetProgramFolder() + CString("/Files") + CString("/11111.jpg");
    if (g_pCameraDlg != nullptr)
        g_pCameraDlg->SaveTestImage();
    AfxMessageBox("done", MB_OK);
}

void CDialogCameraRecoSetting::OnTemplateEditor() {
    delete m_pTemplateDlg;
    m_pTemplateDlg = nullptr;
    if (!m_pImageTrace)
        return;
    m_pImageTrace->SetImagePath(m_strImagePath);
    m_pImageTrace->LoadImage();
    const TopCameraHooks& hooks = GetTopCameraHooks();
    if (!hooks.createTemplateManager)
        return;
    m_pTemplateDlg = hooks.createTemplateManager(&m_recoPara, m_pImageTrace.get(), this);
    if (m_pTemplateDlg != nullptr) {
        m_pTemplateDlg->show();
        m_pTemplateDlg->update();
    }
}

void CDialogCameraRecoSetting::OnCalibrate() {
    cv::Mat picture;
    try {
        if (ruviri::IsReadablePictureFile(m_strImagePath.GetString()))
            picture = cv::imread(m_strImagePath.GetString(), cv::IMREAD_COLOR);
    } catch (const cv::Exception&) {
        picture.release();
    }
    CShapeTemplate search;
    double x = 0, y = 0;
    search.FindSmallTemplate(picture, &m_recoPara, x, y);
    CString text;
    text.Format("x:%.2f---y:%.2f", x, y);
    AfxMessageBox(text, MB_OK);
}
