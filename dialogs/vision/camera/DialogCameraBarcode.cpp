// Frame saving, barcode reading and the smart search.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "app/document/MainWindowLink.h"
#include "base/LangTable.h"
#include "base/ProgramFolder.h"
#include "geometry/records/MachinePosition.h"
#include "machine/card/NewMotionCard.h"
#include "machine/card/RunFlags.h"
#include "platform/win/TimeSource.h"
#include "vision/camera/BarcodeDecoder.h"
#include "vision/camera/CameraRunFlags.h"
#include "dialogs/vision/camera/DialogCamera.h"
#include "vision/camera/FramePipeline.h"
#include "vision/camera/TextConversion.h"

namespace {

// The language text, or the English caption while no language file is loaded.
QString TitleText(int number, const char* english) {
    const CString text = GetLangText(number);
    return text.IsEmpty() ? QString(english) : QString::fromUtf8(text.GetString());
}

constexpr int kBarcodeFrameNumber = 12141654;
constexpr int kSmartSearchShrink = 520;

std::string FilesFolder() {
    return ruviri::ProgramFolder() + "/Files";
}

std::string FramePath(int number) {
    return FilesFolder() + "/" + std::to_string(number) + ".jpg";
}

void RemoveIfExists(const std::string& path) {
    std::error_code error;
    std::filesystem::remove(path, error);
}

}  // namespace

int CDialogCamera::SaveFrameImage(int number) {
    std::error_code ignored;
    std::filesystem::create_directories(FilesFolder(), ignored);
    if (UsesVideoDevice()) {
        const cv::Mat frame = ReadVideoFrame();
        if (ImageHasContent(frame) && cv::imwrite(FramePath(number), frame))
            return 1;
        ReleaseVideoDevice();
        return 0;
    }
    if (!m_bGrabbing)
        return -1;
    if (m_pCamera == nullptr)
        return 0;
    // Pause the capture thread and wait for its frame to end before the shared buffer is used.
    g_bGrabFrames = 0;
    WaitUntilNotBusy();
    m_nCameraError = 0;
    const auto resume = [this] {
        g_bGrabFrames = 1;
        WakeCapture();
    };
    if (!EnsureFrameBuffer(false)) {
        resume();
        return -1;
    }
    MvFrameInfo info;
    unsigned int length = 0;
    if (m_pCamera->GetOneFrameTimeout(m_pFrameBuf.get(), &length, m_nFrameBufSize, &info, 1000) != 0) {
        m_nCameraError = -1;
        AfxMessageBox("no data to save", MB_ICONEXCLAMATION);
    } else {
        const std::size_t size = static_cast<std::size_t>(info.width) * info.height * 3 + 2048;
        // The SDK takes the buffer size in 32 bits: a frame beyond it is not saved rather than wrapped.
        const bool fits = size <= std::numeric_limits<unsigned int>::max();
        std::unique_ptr<unsigned char[]> encoded(fits ? new (std::nothrow) unsigned char[size] : nullptr);
        MvSaveImageParam param;
        if (!encoded) {
            m_nCameraError = -1;
        } else {
            param.imageType = kMvImageJpeg;
            param.pixelType = info.pixelType;
            param.width = info.width;
            param.height = info.height;
            param.data = m_pFrameBuf.get();
            param.dataLength = info.frameLength;
            param.imageBuffer = encoded.get();
            param.bufferSize = static_cast<unsigned int>(size);
            param.jpegQuality = 80;
            if (CIndustrialCamera::SaveImage(&param) != 0)
                m_nCameraError = -1;
        }
        if (m_nCameraError != -1) {
            std::FILE* file = std::fopen(FramePath(number).c_str(), "wb");
            if (file == nullptr) {
                AfxMessageBox("fopen failed");
                resume();
                return -1;
            }
            const bool written = std::fwrite(encoded.get(), 1, param.imageLength, file) == param.imageLength;
            if (std::fclose(file) != 0 || !written) {
                // A short write is no saved picture: nothing half-written stays behind.
                m_nCameraError = -1;
                RemoveIfExists(FramePath(number));
            }
        }
    }
    resume();
    return m_nCameraError != -1 ? 1 : 0;
}

void CDialogCamera::HandleDecodedText(const std::string& text, bool videoSource, bool& stopFrame) {
    if (m_bBarcodePosMode) {
        if (m_bSmartSearch) {
            SetSmartSearch(false);
            m_card.UpdatePositions();
            CPoint3D point(g_ptMachinePos.m_dX, g_ptMachinePos.m_dY, 0);
            m_card.ApplyHeadOffset(3, point, 0);
            CDialogCamera* target = g_pCameraDlg != nullptr ? g_pCameraDlg : this;
            target->m_cameraData.m_dBarCodePt_X = point.m_dX;
            target->m_cameraData.m_dBarCodePt_Y = point.m_dY;
            target->SaveCameraPara();
        }
        CDialogCamera* target = g_pCameraDlg != nullptr ? g_pCameraDlg : this;
        target->setAttribute(Qt::WA_ShowWithoutActivating);
        target->show();
        target->setAttribute(Qt::WA_ShowWithoutActivating, false);
        return;
    }
    ICameraJobPanel* panel = GetCameraJobPanel();
    if (panel == nullptr)
        return;
    panel->SetBarcodeText(CString(text.c_str()));
    panel->Refresh();
    panel->OnNewBarcode();
    if (videoSource && g_dwCutThreadId[0].load() == 0 && m_card.m_Para.m_bAutoCutAfterBarcode) {
        // The automatic start: the job panel and the cutting thread set the flags, so the wait
        // keeps the window's messages flowing.
        g_bJobLoaded = 0;
        while (g_iRunStatusFlags[4] == 0) {
            if (g_bJobLoaded) {
                panel->StartCutCommand();
                g_bAutoStarted = 1;
                g_bJobLoaded = 0;
            }
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        stopFrame = true;
    }
}

void CDialogCamera::ReadBarcode() {
    const bool video = UsesVideoDevice();
    cv::Mat picture;
    if (!video) {
        const std::string path = FramePath(kBarcodeFrameNumber);
        // Only a frame saved now is read: a file left from before is no picture of this moment.
        if (SaveFrameImage(kBarcodeFrameNumber) == 1)
            picture = cv::imread(path, cv::IMREAD_COLOR);
        if (picture.empty()) {
            RemoveIfExists(path);
            return;
        }
    } else {
        picture = ReadVideoFrame();
        if (!ImageHasContent(picture)) {
            ReleaseVideoDevice();
            return;
        }
    }
    bool stopFrame = false;
    for (const std::string& data : DecodeBarcodes(picture)) {
        m_bBarcodeRead = 1;
        if (m_iTimer1 != 0) {
            killTimer(m_iTimer1);
            m_iTimer1 = 0;
        }
        Control(1780)->setEnabled(true);
        // The decoded text stays UTF-8 with either language setting: narrowing each wide
        // character to a byte would break every non-ASCII name.
        std::u16string wide;
        std::string text;
        if (!Utf8ToWide(data, wide) || !WideToLocal(wide, text))
            continue;  // a text that does not convert is not handed on
        HandleDecodedText(text, video, stopFrame);
        if (stopFrame)
            break;
    }
    if (!video)
        RemoveIfExists(FramePath(kBarcodeFrameNumber));
}

void CDialogCamera::SetSmartSearch(bool on) {
    const int hideIds[] = {1573, 1574, 1572};
    if (on) {
        m_bSmartSearch = 1;
        setWindowTitle(TitleText(2883, "scanning"));
        for (int id : hideIds) {
            Control(id)->setEnabled(false);
            Control(id)->setVisible(false);
        }
        Control(1780)->setVisible(true);
        Control(1780)->setEnabled(false);
        m_rectWindow = geometry();
        setMinimumSize(0, 0);
        setGeometry(m_rectWindow.x(), m_rectWindow.y(), m_rectWindow.width() - kSmartSearchShrink,
                    m_rectWindow.height());
        m_bBarcodeRead = 0;
        if (m_iTimer1 != 0)
            killTimer(m_iTimer1);
        m_iTimer1 = startTimer(100);
    } else {
        m_bSmartSearch = 0;
        setWindowTitle(TitleText(2884, "Smart search"));
        for (int id : hideIds) {
            Control(id)->setEnabled(true);
            Control(id)->setVisible(true);
        }
        Control(1780)->setEnabled(false);
        Control(1780)->setVisible(false);
        if (m_rectWindow.isValid())
            setGeometry(m_rectWindow);
        if (m_iTimer1 != 0) {
            killTimer(m_iTimer1);
            m_iTimer1 = 0;
        }
    }
    m_bBarcodePosMode = 0;
}

void CDialogCamera::OnBarcodeRestart() {
    if (ICameraJobPanel* panel = GetCameraJobPanel()) {
        panel->SetBarcodeText(CString());
        panel->Refresh();
    }
    Control(1780)->setEnabled(false);
    m_bBarcodeRead = 0;
    if (m_iTimer1 != 0)
        killTimer(m_iTimer1);
    m_iTimer1 = startTimer(100);
}

void CDialogCamera::OnBarcodePosition() {
    CDialogCamera* target = g_pCameraDlg != nullptr ? g_pCameraDlg : this;
    char position[128];
    std::snprintf(position, sizeof position, ":X:%.3f//Y:%.3f", target->m_cameraData.m_dBarCodePt_X,
                  target->m_cameraData.m_dBarCodePt_Y);
    const CString question = GetLangText(1275) + position + GetLangText(1272);
    if (AfxMessageBox(question.GetString(), MB_YESNO | MB_ICONQUESTION) == IDYES) {
        target->SetSmartSearch(true);
        target->m_bBarcodePosMode = 1;
        QMetaObject::invokeMethod(
            target, [target] { target->OnPreview(); }, Qt::QueuedConnection);
        target->show();
        target->activateWindow();
        return;
    }
    target->show();
}
