#include "dialogs/vision/calibration/DlgCameraSetting.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <cmath>

#include "base/LangTable.h"
#include "platform/camsim/CameraFeatures.h"
#include "vision/camera/CameraFeatureWrites.h"
#include "dialogs/vision/camera/DialogCamera.h"
#include "vision/camera/IndustrialCamera.h"

namespace {
namespace feature = ruviri::camera_feature;

QString LangOr(int number, const char* fallback) {
    const CString text = GetLangText(number);
    return text.IsEmpty() ? QString::fromUtf8(fallback) : QString::fromUtf8(text.GetString());
}
}  // namespace

CDlgCameraSetting::CDlgCameraSetting(CIndustrialCamera* camera, CDialogCamera* cameraDialog, QWidget* parent)
    : QDialog(parent), m_hCamera(camera), m_pCameraDialog(cameraDialog) {
    setObjectName("475");
    setWindowTitle(LangOr(566, "Camera setting"));
    resize(360, 190);
    const auto place = [this](QWidget* w, int id, int x, int y, int width, int height) {
        w->setParent(this);
        w->setObjectName(QString::number(id));
        w->setGeometry(x, y, width, height);
    };
    place(new QLabel(LangOr(567, "exposure")), 1859, 16, 16, 140, 24);
    place(new QLabel(LangOr(568, "gain")), 1860, 16, 52, 140, 24);
    place(new QLabel(LangOr(569, "frame rate")), 1861, 16, 88, 140, 24);
    m_editExposure = new QLineEdit;
    m_editGain = new QLineEdit;
    m_editFrameRate = new QLineEdit;
    place(m_editExposure, 1632, 170, 16, 170, 24);
    place(m_editGain, 1634, 170, 52, 170, 24);
    place(m_editFrameRate, 1635, 170, 88, 170, 24);
    auto* read = new QPushButton(LangOr(570, "read"));
    auto* write = new QPushButton(LangOr(571, "set"));
    place(read, 1633, 60, 136, 110, 30);
    place(write, 1636, 190, 136, 110, 30);
    connect(read, &QPushButton::clicked, this, [this] { OnRead(); });
    connect(write, &QPushButton::clicked, this, [this] { OnWrite(); });
    if (m_pCameraDialog != nullptr) {
        m_dExposure = m_pCameraDialog->m_cameraData.m_dExposureEdit;
        m_dGain = m_pCameraDialog->m_cameraData.m_dGainEdit;
        m_dFrameRate = m_pCameraDialog->m_cameraData.m_dFrameRateEdit;
    }
    ShowValues();
}

void CDlgCameraSetting::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(239, 247, 253));
    QDialog::paintEvent(event);
}

void CDlgCameraSetting::ShowValues() {
    m_editExposure->setText(QString::number(m_dExposure));
    m_editGain->setText(QString::number(m_dGain));
    m_editFrameRate->setText(QString::number(m_dFrameRate));
}

void CDlgCameraSetting::TakeValues() {
    const auto take = [](QLineEdit* edit, double& value) {
        bool ok = false;
        const double v = edit->text().toDouble(&ok);
        if (ok)
            value = v;
    };
    take(m_editExposure, m_dExposure);
    take(m_editGain, m_dGain);
    take(m_editFrameRate, m_dFrameRate);
}

int CDlgCameraSetting::ReadExposure() {
    if (m_hCamera == nullptr)
        return 0;
    float value = 0;
    if (m_hCamera->GetFloatValue(feature::kExposureTime, &value) != 0)
        return -1;
    m_dExposure = value;
    ShowValues();
    return 0;
}

int CDlgCameraSetting::ReadGain() {
    if (m_hCamera == nullptr)
        return 0;
    float value = 0;
    if (m_hCamera->GetFloatValue(feature::kGain, &value) != 0)
        return -1;
    m_dGain = std::trunc(value);
    ShowValues();
    return 0;
}

int CDlgCameraSetting::ReadFrameRate() {
    if (m_hCamera == nullptr)
        return 0;
    float value = 0;
    if (m_hCamera->GetFloatValue(feature::kResultingFrameRate, &value) != 0)
        return -1;
    m_dFrameRate = value;
    ShowValues();
    return 0;
}

int CDlgCameraSetting::WriteExposure() {
    if (m_hCamera == nullptr)
        return 0;
    return WriteExposureTime(*m_hCamera, static_cast<float>(m_dExposure), true);
}

int CDlgCameraSetting::WriteGain() {
    if (m_hCamera == nullptr)
        return 0;
    return ::WriteGain(*m_hCamera, static_cast<float>(m_dGain));
}

int CDlgCameraSetting::WriteFrameRate() {
    if (m_hCamera == nullptr)
        return 0;
    return ::WriteFrameRate(*m_hCamera, static_cast<float>(m_dFrameRate));
}

void CDlgCameraSetting::OnRead() {
    ReadExposure();
    ReadFrameRate();
    ReadGain();
}

void CDlgCameraSetting::OnWrite() {
    TakeValues();
    if (m_hCamera != nullptr)
        m_hCamera->StopGrabbing();
    WriteExposure();
    WriteGain();
    WriteFrameRate();
    if (m_pCameraDialog != nullptr) {
        m_pCameraDialog->m_cameraData.m_dFrameRateEdit = m_dFrameRate;
        m_pCameraDialog->m_cameraData.m_dExposureEdit = m_dExposure;
        m_pCameraDialog->m_cameraData.m_dGainEdit = m_dGain;
    }
    if (m_hCamera != nullptr)
        m_hCamera->StartGrabbing();
    if (m_pCameraDialog != nullptr)
        m_pCameraDialog->SaveCameraPara();
}
