// Opening and closing the image source, the acquisition settings and "Preview".
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <cstring>

#include "app/document/MainWindowLink.h"
#include "base/LangTable.h"
#include "machine/card/NewMotionCard.h"
#include "machine/card/RunFlags.h"
#include "platform/camsim/CameraFeatures.h"
#include "platform/win/TimeSource.h"
#include "vision/camera/CameraFeatureWrites.h"
#include "vision/camera/CameraRunFlags.h"
#include "dialogs/vision/camera/DialogCamera.h"

namespace {
constexpr unsigned int kPixelFormatRgb8 = 0x02180014;
constexpr int kVideoExposureProperty = 15;
}  // namespace

bool CDialogCamera::UsesVideoDevice(const MachineParameters& para) {
    return para.m_iMachineType == 4 && para.m_bisSmallMachineNewCamera == 0;
}

void CDialogCamera::ClassifyModel(const char* modelName, bool& mono, bool& bayer) {
    const std::string name = modelName != nullptr ? modelName : "";
    mono = name.size() >= 4 && name.compare(name.size() - 4, 4, "10GM") == 0;
    bayer = name == "MV-CU013-A0GC" || name == "MV-CU013-80GC";
}

int CDialogCamera::EnumerateCameras() {
    m_nCameraError = 0;
    m_stDevList = MvDeviceInfoList{};
    if (CIndustrialCamera::EnumDevices(&m_stDevList) != 0 || m_stDevList.deviceCount == 0) {
        m_nCameraError = -1;
        return -1;
    }
    return 0;
}

int CDialogCamera::OpenDevice() {
    if (m_bCameraReady == 1 || m_bDeviceOpen == 1)
        return 0;
    if (!UsesVideoDevice()) {
        if (m_stDevList.deviceCount == 0 || m_stDevList.devices[0] == nullptr)
            return -1;
        const MvDeviceInfo* device = m_stDevList.devices[0];
        ClassifyModel(device->modelName, m_bMonoCamera, m_bBayerCamera);
        if (m_pCamera != nullptr)
            return -1;
        m_pCamera = new CIndustrialCamera;
        if (m_pCamera->Open(device) != 0) {
            delete m_pCamera;
            m_pCamera = nullptr;
            m_nCameraError = -1;
            return -1;
        }
    } else {
        ReleaseVideoDevice();
        Sleep(100);
        if (!OpenVideoDevice()) {
            m_nCameraError = -1;
            return -1;
        }
    }
    m_bDeviceOpen = 1;
    m_nCameraError = 0;
    m_bCameraReady = 1;
    return 0;
}

void CDialogCamera::StartGrabbing() {
    if (m_pCamera == nullptr) {
        m_nCameraError = -1;
        return;
    }
    if (m_bDeviceOpen && m_bCameraReady && !m_bGrabbing) {
        m_pCamera->StartGrabbing();
        m_bGrabbing = 1;
    }
}

bool CDialogCamera::OpenCamera() {
    if (!UsesVideoDevice()) {
        if (m_bCameraOpen)
            return true;
        EnumerateCameras();
        if (OpenDevice() != 0) {
            m_bCameraOpen = false;
            return false;
        }
        m_pCamera->SetEnumValue(ruviri::camera_feature::kPixelFormat, kPixelFormatRgb8);
        StartGrabbing();
    } else {
        if (OpenDevice() != 0) {
            m_bGrabbing = 0;
            m_bCameraOpen = false;
            return false;
        }
        m_bGrabbing = 1;
        m_bFirstVideoFrame = 1;
    }
    m_bCameraOpen = true;
    m_pStorage = true;
    return true;
}

bool CDialogCamera::StopCapture() {
    g_bGrabFrames = 0;
    g_bCaptureRun = 0;
    WakeCapture();
    WaitUntilNotBusy();
    JoinCaptureThread();
    return true;
}

bool CDialogCamera::CloseCamera() {
    m_bCameraReady = 0;
    m_bGrabbing = 0;
    m_bDeviceOpen = 0;
    if (m_bCameraOpen) {
        g_bGrabFrames = 0;
        g_bCaptureRun = 0;
        g_bLocatingAbort = 1;
        WakeCapture();
        WaitUntilNotBusy();
        JoinCaptureThread();
        m_pStorage = false;
        m_pGrayImage.release();
        m_pShowImage.release();
        m_bCameraOpen = false;
    }
    if (m_pCamera != nullptr) {
        m_pCamera->Close();
        delete m_pCamera;
        m_pCamera = nullptr;
    }
    ReleaseVideoDevice();
    m_pFrameBuf.reset();
    m_nFrameBufSize = 0;
    return true;
}

int CDialogCamera::GetExposure(float* out) {
    if (m_pCamera == nullptr)
        return 0;
    float value = 0;
    if (m_pCamera->GetFloatValue(ruviri::camera_feature::kExposureTime, &value) != 0)
        return -1;
    *out = value;
    return 0;
}

int CDialogCamera::SetExposure(float value) {
    if (m_pCamera == nullptr)
        return 0;
    return WriteExposureTime(*m_pCamera, value, true);
}

int CDialogCamera::ApplyExposure() {
    if (m_pCamera == nullptr)
        return 0;
    if (WriteExposureTime(*m_pCamera, static_cast<float>(m_cameraData.m_dExposureEdit), false) != 0)
        return -1;
    ShowDialogValues();
    return 0;
}

int CDialogCamera::ApplyGain() {
    if (m_pCamera == nullptr)
        return 0;
    if (WriteGain(*m_pCamera, static_cast<float>(m_cameraData.m_dGainEdit)) != 0)
        return -1;
    ShowDialogValues();
    return 0;
}

int CDialogCamera::ApplyFrameRate() {
    if (m_pCamera == nullptr)
        return 0;
    if (WriteFrameRate(*m_pCamera, static_cast<float>(m_cameraData.m_dFrameRateEdit)) != 0)
        return -1;
    ShowDialogValues();
    return 0;
}

void CDialogCamera::OnPreview() {
    const bool ratioGroup = m_card.m_Para.m_bStartConfigurationSetRatio;
    Control(1693)->setVisible(ratioGroup);
    Control(1694)->setVisible(ratioGroup);
    if (!IsCameraOpen()) {
        Sleep(200);
        OpenCamera();
    }
    if (IsCameraOpen()) {
        Sleep(500);
        ApplyExposure();
        if (GetExposure(&m_fExposure) == 0)
            m_sliderExposure->setValue(static_cast<int>(m_fExposure));
        ApplyGain();
        ApplyFrameRate();
        if (m_bCameraReady && m_bGrabbing) {
            if (g_bCaptureRun && CaptureThreadRuns()) {
                g_bGrabFrames = 1;
                WakeCapture();
            } else {
                StartCaptureThread();
            }
        }
        LoadCameraPara();
        return;
    }
    if (IMainWindowLink* frame = GetMainWindowLink())
        frame->PostText(GetLangText(402));
}

void CDialogCamera::OnStop() {
    g_bLocatingAbort = 1;
    g_bStopRequest = 1;
    m_card.StopAllAxes();
}

void CDialogCamera::OnExposureSlider(int position) {
    if (UsesVideoDevice()) {
        const std::unique_lock<std::mutex> lock = LockVideoDevice();
        if (m_videoCapture.isOpened())
            m_videoCapture.set(kVideoExposureProperty, -4.0);
        return;
    }
    if (m_pCamera == nullptr)
        return;
    const float x = static_cast<float>(position);
    if (std::abs(x - m_fExposure) > 200) {
        m_pCamera->StopGrabbing();
        m_fExposure = x;
        m_cameraData.m_dExposureEdit = x;
        SaveCameraPara();
        SetExposure(x);
        m_pCamera->StartGrabbing();
    }
}
