/*
 * Runs the top-camera window on two picture paths chosen by m_bUsbMode. USB frames are polled from
 * m_capture by a 200 ms timer, while the camera control works through signals that end in a
 * downloaded still. Pictures taken with the button and opened files land in m_matCurrent, which
 * saving, correcting and sending to the main view all read. The calibration panel calls back into
 * this window to capture a picture, to search it for crosses and to solve the homography from its
 * points and grid dots. A solved homography is kept both here and in the card's parameters, so the
 * correction uses the last successful calibration.
 */
#include "dialogs/vision/calibration/DialogTopCamera_Picture.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVariant>
#include <chrono>
#include <filesystem>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <thread>

#include "app/document/RuviRIDoc.h"
#include "base/LangTable.h"
#include "base/Log.h"
#include "machine/card/NewMotionCard.h"
#include "machine/parameters/IniFile.h"
#include "platform/halcon/PictureFormat.h"
#include "platform/mfc/MessageBox.h"
#include "view/RuviRIView.h"
#include "view/StaticGL.h"
#include "dialogs/vision/calibration/DlgImageTransformPara.h"
#include "dialogs/vision/calibration/EosCtrl.h"
#include "vision/calibration/TopCameraCalibration.h"
#include "dialogs/vision/calibration/TopCameraDialogParts.h"
#include "dialogs/vision/calibration/TopCameraHooks.h"
#include "vision/halcon/FolderFiles.h"
#include "vision/halcon/ShapeTemplate.h"
#include "vision/recognition/ImageTrace.h"
#include "vision/recognition/RecognitionParaFile.h"
#include "dialogs/vision/recognition/RecognitionParaDialogs.h"

// Built on the first call and kept until the program ends. The template manager and the cross
// search of the calibration both get this one object, so what one of them sets in it is there for
// the other.
CShapeTemplate& TopCameraShapeTemplate() {
    static CShapeTemplate shapeTemplate;
    return shapeTemplate;
}

namespace {

QString LangOr(int number, const char* fallback) {
    return LangQ(number, fallback);
}

// Must match the number 42470211 that OnNamedEvent passes to SaveCameraPicture, which builds
// "/%d.jpg" from it. If only one is changed, StillDownloaded reads a file the camera did not just
// write.
constexpr const char* kStillName = "/42470211.jpg";
// Shared by the camera control and, in USB mode, the preview label, so either live picture takes
// the same place. ApplyLayout hides the one not in use.
constexpr QRect kCameraRect(10, 10, 640, 427);

// A picture read in colour; an empty one (logged) when the file is not a picture.
cv::Mat ReadColour(const std::string& path) {
    cv::Mat image;
    // The file is checked before OpenCV is asked to decode it. The limit named in the message is 2
    // to the power 27 pixels, for instance 16384 by 8192.
    if (!ruviri::IsReadablePictureFile(path)) {
        WriteLog(("top camera: not a JPEG, PNG, BMP or TIFF picture of at most 134217728 pixels: " + path)
                     .c_str());
        return image;
    }
    try {
        // OpenCV can report a bad file by an empty matrix or by an exception. Both end as an empty
        // result here, so callers need only test empty().
        image = cv::imread(path, cv::IMREAD_COLOR);
    } catch (const cv::Exception& e) {
        WriteLog((std::string("top camera: cannot read ") + path + ": " + e.what()).c_str());
    }
    // After an exception the image is still empty, so this line is logged as well as the one with
    // the reason.
    if (image.empty())
        WriteLog(("top camera: not a picture: " + path).c_str());
    return image;
}

}  // namespace

// The order matters: the controls are made first, then the parameters are loaded and shown in
// them, then the signals are connected, and only then is the camera opened. Signals the control
// sends while it opens therefore reach their slots.
CDialogTopCamera_Picture::CDialogTopCamera_Picture(CNewMotionCard& card, QWidget* parent)
    : QDialog(parent), m_card(card) {
    setObjectName("685");
    setStyleSheet("QDialog, QLabel, QCheckBox, QGroupBox { background: rgb(239, 247, 253); }");
    resize(1320, 720);
    const std::string program = GetProgramFolder().GetString();
    m_strFilesFolder = program + "/Files";
    m_strCalibrationFolder = program + "/Files/CalibarationFiles";
    // The form with an error code does not throw, so the window still opens when the folder cannot
    // be made. A folder that already exists is no error.
    std::error_code error;
    std::filesystem::create_directories(m_strCalibrationFolder, error);

    // Controls.
    m_EosCtrl = new CEosCtrl(this);
    m_EosCtrl->setGeometry(kCameraRect);
    m_pPreview = new QLabel(this);
    m_pPreview->setObjectName("2118");
    m_pPreview->setGeometry(10, 450, 320, 180);
    m_pPreview->setStyleSheet("background: black;");
    m_staticGL = new CStaticGL(this);
    m_staticGL->setObjectName("1710");
    m_staticGL->setGeometry(660, 10, 650, 620);
    // The object names are also the keys by which SetTexts finds the buttons. It uses the result
    // of findChild without a test, so a name listed there must be created here or just below.
    const struct {
        const char* id;
        void (CDialogTopCamera_Picture::*action)();
    } buttons[] = {{"1715", &CDialogTopCamera_Picture::OnOpenCamera},
                   {"1716", &CDialogTopCamera_Picture::OnStop},
                   {"1817", &CDialogTopCamera_Picture::OnTakePicture},
                   {"1911", &CDialogTopCamera_Picture::OnTemplateSetting},
                   {"1914", &CDialogTopCamera_Picture::OnTemplateManage},
                   {"1791", &CDialogTopCamera_Picture::OnCameraCalibration},
                   {"1933", &CDialogTopCamera_Picture::OnCorrectImage},
                   {"1818", &CDialogTopCamera_Picture::OnOpenImage},
                   {"1819", &CDialogTopCamera_Picture::OnSaveImage},
                   {"1987", &CDialogTopCamera_Picture::OnAutoFocus},
                   {"1912", &CDialogTopCamera_Picture::OnCornerAdjustments}};
    int column = 0;
    for (const auto& b : buttons) {
        auto* button = new QPushButton(this);
        button->setObjectName(b.id);
        // Four buttons to a row. The last one, column 10, gets 10 + 2 * 162 = 334 across and 560 +
        // 2 * 36 = 632 down.
        button->setGeometry(10 + (column % 4) * 162, 560 + (column / 4) * 36, 156, 30);
        connect(button, &QPushButton::clicked, this, b.action);
        ++column;
    }
    auto* send = new QPushButton(this);
    send->setObjectName("1935");
    send->setGeometry(1210, 676, 100, 30);
    // OnSendToView returns a bool and does not fit the table's void member pointers, so it is
    // connected apart through a lambda that drops the result.
    connect(send, &QPushButton::clicked, this, [this] { OnSendToView(); });
    findChild<QPushButton*>("1912")->setText("...");
    m_pAutoFocus = findChild<QPushButton*>("1987");
    m_pPropertyLabel = new QLabel(this);
    m_pPropertyLabel->setObjectName("1251");
    m_pPropertyLabel->setGeometry(340, 450, 120, 24);
    m_pProperty = new QComboBox(this);
    m_pProperty->setObjectName("1906");
    m_pProperty->setGeometry(470, 450, 170, 26);
    // Lies on the same rectangle as m_pProperty, and ApplyLayout shows one of the two. The item
    // index, not the number of degrees, is what gets stored, so the order of the items must stay.
    m_pRotation = new QComboBox(this);
    m_pRotation->setObjectName("2119");
    m_pRotation->setGeometry(470, 450, 170, 26);
    m_pRotation->addItems({"0", "90", "180", "270"});
    m_pUsb = new QCheckBox("USB", this);
    m_pUsb->setObjectName("1183");
    m_pUsb->setGeometry(340, 490, 120, 24);

    // Set-up: the parameters.
    m_calidGrid.Load();
    LoadRecognitionParaFile(m_recoPara);
    const MachineParameters& para = m_card.m_Para;
    // Copies as many values as the card's array holds, so that array must not be longer than the
    // nine places of m_dHomography.
    std::copy(std::begin(para.m_dHomographyData_topCamera), std::end(para.m_dHomographyData_topCamera),
              m_dHomography.begin());
    m_bUsbMode = para.m_bisUsbCamera;
    const int rotation = para.m_iImageRotateAngle;
    // A stored value outside 0 to 3 shows as the first item. OnRotation is connected further down,
    // so this call does not write the fallback into the parameters.
    m_pRotation->setCurrentIndex(rotation >= 0 && rotation < 4 ? rotation : 0);
    m_pUsb->setChecked(m_bUsbMode != 0);

    connect(m_EosCtrl, &CEosCtrl::NamedEvent, this, &CDialogTopCamera_Picture::OnNamedEvent);
    connect(m_EosCtrl, &CEosCtrl::PropertyValue, this, &CDialogTopCamera_Picture::OnPropertyValue);
    connect(m_EosCtrl, &CEosCtrl::PropertyChoice, this, &CDialogTopCamera_Picture::OnPropertyChoice);
    connect(m_pUsb, &QCheckBox::clicked, this, &CDialogTopCamera_Picture::OnUsbMode);
    connect(m_pRotation, &QComboBox::currentIndexChanged, this, &CDialogTopCamera_Picture::OnRotation);
    connect(m_pProperty, &QComboBox::activated, this, &CDialogTopCamera_Picture::OnProperty);

    m_bCameraOpened = false;
    // The result is not needed: without a camera the window still opens for image files, and in
    // USB mode OnTimer tries again.
    OpenCamera();
    SetTexts();
    // Enabled later by OnNamedEvent or OnPropertyValue, once the focus mode allows it and the live
    // view runs.
    m_pAutoFocus->setEnabled(false);
    ApplyLayout();
    // The crop rectangle is taken from m_recoPara, so the record must be loaded before this call.
    m_staticGL->InitOpenGL(this, CRect(0, 0, 650, 620), CRect(0, 0, 6000, 4000),
                           CropRectFromRecord(m_recoPara));
    m_timer.setInterval(200);
    connect(&m_timer, &QTimer::timeout, this, &CDialogTopCamera_Picture::OnTimer);
    // Started last, because a tick uses the controls, the capture and the mode set up above.
    m_timer.start();
}

// The timer stops first so that no tick meets a half-destroyed window. The template dialogs were
// given m_recoPara or the image trace, so they are deleted here, while those members still exist.
// Deleting a dialog that was never opened is harmless, as its pointer is null.
CDialogTopCamera_Picture::~CDialogTopCamera_Picture() {
    m_timer.stop();
    if (m_capture.isOpened())
        m_capture.release();
    delete m_pCalibrationDlg;
    delete m_pTemplateManageDlg;
    delete m_pTemplateSettingDlg;
}

void CDialogTopCamera_Picture::SetTexts() {
    setWindowTitle(LangOr(432, "Top camera"));
    const struct {
        const char* id;
        int text;
        const char* fallback;
    } texts[] = {{"1715", 433, "Open"},         {"1716", 434, "Stop"},      {"1817", 435, "Take picture"},
                 {"1911", 445, "Template set"}, {"1914", 446, "Templates"}, {"1791", 447, "Calibration"},
                 {"1933", 450, "Correct"},      {"1935", 451, "Send"},      {"1818", 452, "Open image"},
                 {"1819", 453, "Save image"},   {"1987", 950, "Autofocus"}};
    for (const auto& t : texts)
        findChild<QPushButton*>(t.id)->setText(LangOr(t.text, t.fallback));
    // ApplyLayout sets the same label when the mode changes, so the two places must keep the same
    // text numbers.
    m_pPropertyLabel->setText(m_bUsbMode != 0 ? LangOr(861, "Rotation") : LangOr(436, "Shutter"));
}

// Changes only what is visible and opens no camera. After a switch to USB the next timer tick
// finds the capture closed and opens it.
void CDialogTopCamera_Picture::ApplyLayout() {
    const bool usb = m_bUsbMode != 0;
    m_pAutoFocus->setVisible(!usb);
    m_pProperty->setVisible(!usb);
    m_EosCtrl->setVisible(!usb);
    m_pPreview->setVisible(usb);
    m_pRotation->setVisible(usb);
    m_pPreview->setGeometry(usb ? kCameraRect : QRect(10, 450, 320, 180));
    m_pPropertyLabel->setText(usb ? LangOr(861, "Rotation") : LangOr(436, "Shutter"));
}

// Follows the mode in force when OnGridCalibration runs, not the mode in which the picture was
// taken.
double CDialogTopCamera_Picture::FlipConstant() const {
    return m_bUsbMode != 0 ? kTopCameraFlipUsb : kTopCameraFlipActiveX;
}

CRuviRIDoc* CDialogTopCamera_Picture::Document() const {
    if (m_pDoc != nullptr)
        return m_pDoc;
    return DocumentOfCard(m_card);
}

// --- Cameras -------------------------------------------------------------------------------------

bool CDialogTopCamera_Picture::OpenCamera() {
    // USB path: the device is closed, given 100 ms and opened afresh. No message is shown here,
    // since OnTimer calls this repeatedly; OnOpenCamera shows its own. The camera control path
    // below reports its failures itself.
    if (m_bUsbMode != 0) {
        m_capture.release();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        m_capture.open(0);
        // The size is only asked for and the answer is not checked, so later code must take the
        // size from the frame itself.
        m_capture.set(ruviri::videocap::kPropFrameWidth, 1920);
        m_capture.set(ruviri::videocap::kPropFrameHeight, 1080);
        if (m_capture.isOpened())
            m_bCameraOpened = true;
        return m_capture.isOpened();
    }
    if (!PrepareEosCamera(*m_EosCtrl)) {
        AfxMessageBox(GetLangText(402), MB_OK);
        return false;
    }
    m_strCameraName = m_EosCtrl->GetCameraName(0);
    if (!m_EosCtrl->OpenCamera(0)) {
        AfxMessageBox(GetLangText(402), MB_OK);
        return false;
    }
    // Reached only after the control has opened; the early returns above leave the flag as it was.
    m_bCameraOpened = true;
    m_EosCtrl->Method36(0, 0);
    m_EosCtrl->StartLiveView();
    m_EosCtrl->SetViewRotation(270);
    // Set at once, without waiting for the "updateEvfOutput" event. OnNamedEvent starts a still
    // only if this was non-zero when the live view goes off.
    m_iLiveViewRunning = 1;
    return true;
}

void CDialogTopCamera_Picture::OnOpenCamera() {
    if (m_bUsbMode != 0) {
        // An open capture is left alone, because OpenCamera would close it and open it again.
        if (!m_capture.isOpened() && !OpenCamera())
            AfxMessageBox(GetLangText(402), MB_OK);
        return;
    }
    if (m_bCameraOpened) {
        m_EosCtrl->Method36(0, 0);
        m_EosCtrl->StartLiveView();
    }
}

void CDialogTopCamera_Picture::OnStop() {
    if (m_bUsbMode != 0) {
        if (m_capture.isOpened())
            m_capture.release();
        return;
    }
    m_EosCtrl->StopLiveView();
}

// The live preview asks for the frame as it comes, the stills ask for it turned by the item chosen
// in m_pRotation. An empty frame is not passed to the rotation, so callers can still test for it.
cv::Mat CDialogTopCamera_Picture::ReadUsbFrame(bool rotate) {
    cv::Mat frame;
    m_capture.read(frame);
    if (rotate && !frame.empty())
        frame = RotateUsbFrame(frame, m_pRotation->currentIndex());
    return frame;
}

// OnTimer makes the same two tests one by one, because it answers them differently: it releases
// the capture for an all-zero frame and reopens it for a hue other than 0.
bool CDialogTopCamera_Picture::FrameUsable(const cv::Mat& frame) {
    return !IsAllZeroFrame(frame) && m_capture.get(ruviri::videocap::kPropHue) == 0;
}

void CDialogTopCamera_Picture::OnTimer() {
    if (m_bUsbMode != 0) {
        // A closed capture is opened again on each tick, so a camera plugged in later is picked up
        // without a message or a click.
        if (!m_capture.isOpened()) {
            OpenCamera();
            if (!m_capture.isOpened())
                return;
        }
        const cv::Mat frame = ReadUsbFrame(false);
        if (frame.empty())
            return;
        if (IsAllZeroFrame(frame)) {
            // Only released here; the next tick finds the capture closed and opens it again.
            m_capture.release();
            return;
        }
        if (m_capture.get(ruviri::videocap::kPropHue) != 0) {
            OpenCamera();
            return;
        }
        // The angle is 0 whatever m_pRotation says. The chosen turn is applied by
        // ReadUsbFrame(true), that is, to the stills.
        m_matPreview = RotateImageByAngle(frame, 0, false);
        const cv::Mat shown = FitFrameIntoSize(m_matPreview, m_pPreview->width(), m_pPreview->height());
        // The conversion and the QImage format below hold only for three channels of 8 bits, so a
        // picture of another type is not shown.
        if (!shown.empty() && shown.type() == CV_8UC3) {
            cv::Mat rgb;
            cv::cvtColor(shown, rgb, cv::COLOR_BGR2RGB);
            // QImage only wraps the pixels of rgb, which are gone at the end of this block, hence
            // the copy. The row length is passed because matrix rows may be padded.
            m_pPreview->setPixmap(QPixmap::fromImage(
                QImage(rgb.data, rgb.cols, rgb.rows, static_cast<int>(rgb.step), QImage::Format_RGB888)
                    .copy()));
        }
    }
    // The trace is made once, on the first tick that gets here with a main view present. Until
    // then m_pImageTrace is null, and the template manager and the calibration panel are handed
    // null.
    if (!m_pImageTrace) {
        if (CRuviRIDoc* doc = Document(); doc != nullptr && doc->FindMainView() != nullptr) {
            m_pImageTrace = std::make_unique<CImageTrace>(doc);
            m_pImageTrace->m_pMachinePara = &m_card.m_Para;
        }
    }
}

void CDialogTopCamera_Picture::ShowCurrentImage() {
    // Assigning a cv::Mat shares its pixels, so the view gets a clone and keeps its picture when
    // m_matCurrent is changed.
    ShowPictureIn(*m_staticGL, m_matCurrent.clone());
}

void CDialogTopCamera_Picture::OnTakePicture() {
    if (m_bUsbMode != 0) {
        const cv::Mat frame = ReadUsbFrame(true);
        if (FrameUsable(frame)) {
            m_matCurrent = frame.clone();
            ShowCurrentImage();
        }
        return;
    }
    if (!m_bCameraOpened)
        return;
    // No still is taken in this method. The flag must be set before the live view stops, since
    // OnNamedEvent starts the still on the "off" event and ignores that event when nothing is
    // pending. "DownloadComplete" then leads to StillDownloaded.
    m_iDownloadPending = 1;
    m_EosCtrl->StopLiveView();
}

bool CDialogTopCamera_Picture::SaveCameraPicture(int number, bool calibrationFolder) {
    CString name;
    // Number 11111 with calibrationFolder false gives "/11111.jpg" in the Files folder. Both
    // failures below show their message here, so callers need not add one.
    name.Format("/%d.jpg", number);
    const std::string path =
        (calibrationFolder ? m_strCalibrationFolder : m_strFilesFolder) + name.GetString();
    if (!m_bCameraOpened) {
        AfxMessageBox("FAIL", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (!m_EosCtrl->TakePicture(path)) {
        AfxMessageBox("fopen failed", MB_OK);
        AfxMessageBox("FAIL", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

void CDialogTopCamera_Picture::OnNamedEvent(const QString& name, const QVariant& value) {
    if (name == "updateEvfOutput") {
        const bool on = value.toBool();
        // Starts the still when the live view goes from running to off and a picture was asked
        // for. m_bSaving keeps a further event from starting a second still while
        // SaveCameraPicture is at work, for instance with its message box open.
        if (m_iLiveViewRunning != 0 && !on && m_iDownloadPending != 0 && !m_bSaving) {
            // The still is written by the camera; its completion comes as "DownloadComplete".
            m_bSaving = true;
            if (!SaveCameraPicture(42470211, false)) {
                // After a failure no "DownloadComplete" is awaited, so the request is dropped and
                // the live view restarted here instead of in StillDownloaded.
                m_iDownloadPending = 0;
                m_EosCtrl->StartLiveView();
            }
            m_bSaving = false;
        }
        // Updated only after the test above, which needs the former state to see the change from
        // on to off.
        m_iLiveViewRunning = on ? 1 : 0;
        m_pAutoFocus->setEnabled(m_bAutoFocusAvailable && m_iLiveViewRunning != 0);
    } else if (name == "DownloadComplete" && m_iDownloadPending != 0) {
        // Pictures taken by OnCaptureForCalibration leave m_iDownloadPending at 0, so their
        // download does not replace m_matCurrent.
        StillDownloaded();
    }
}

// If the still cannot be read, m_matCurrent becomes empty and the view is not refreshed; saving,
// correcting and sending then do nothing. The request is cleared before the live view restarts, so
// the events that follow do not start another still.
void CDialogTopCamera_Picture::StillDownloaded() {
    const cv::Mat image = ReadColour(m_strFilesFolder + kStillName);
    m_matCurrent = image.clone();
    if (!m_matCurrent.empty())
        ShowCurrentImage();
    m_iDownloadPending = 0;
    m_EosCtrl->StartLiveView();
}

void CDialogTopCamera_Picture::OnPropertyValue(int property, const QString& value) {
    if (property == ruviri::axcamera::kPropertyFocusMode) {
        m_bAutoFocusAvailable = FocusModeAllowsAutoFocus(value);
        // Focus mode and live view are reported separately and in either order, so both handlers
        // work out the same condition.
        m_pAutoFocus->setEnabled(m_bAutoFocusAvailable && m_iLiveViewRunning != 0);
    } else if (property == ruviri::axcamera::kPropertyShutter) {
        ShowShutterValue(*m_pProperty, value);
    }
}

// The choices arrive one per call and are appended to the list. A choice that cannot be set
// disables the box instead of being added.
void CDialogTopCamera_Picture::OnPropertyChoice(int property, const QString& text, int code, bool settable) {
    if (property != ruviri::axcamera::kPropertyShutter)
        return;
    m_pProperty->setEnabled(settable);
    if (settable)
        m_pProperty->addItem(text, code);
}

// Connected to activated, which Qt sends only for a choice by the user. A shutter value shown by
// OnPropertyValue is therefore not sent back to the camera.
void CDialogTopCamera_Picture::OnProperty(int index) {
    SendShutterChoice(*m_EosCtrl, *m_pProperty, index);
}

void CDialogTopCamera_Picture::OnAutoFocus() {
    m_EosCtrl->AutoFocus();
}

// Changes the card's parameters in memory only; SaveParameters is not called here.
void CDialogTopCamera_Picture::OnUsbMode(bool on) {
    m_bUsbMode = on ? 1 : 0;
    m_card.m_Para.m_bisUsbCamera = m_bUsbMode;
    ApplyLayout();
}

void CDialogTopCamera_Picture::OnRotation(int index) {
    // Stores the item index, so 270 degrees is kept as 3, the form in which the constructor reads
    // it back.
    m_card.m_Para.m_iImageRotateAngle = index;
}

// --- Files ---------------------------------------------------------------------------------------

bool CDialogTopCamera_Picture::OpenImageFile(const std::string& path) {
    // An unreadable file also replaces the current picture, leaving it empty; the result is then
    // false.
    m_matCurrent = ReadColour(path).clone();
    ShowCurrentImage();
    return !m_matCurrent.empty();
}

bool CDialogTopCamera_Picture::SaveImageFile(const std::string& name) {
    if (m_matCurrent.empty())
        return false;
    // OpenCV picks the file format from the extension, so the name must carry one before the
    // write.
    const std::string path = WithJpgExtension(name);
    bool written = false;
    try {
        // A false result and an exception both leave written false, so one message below serves
        // for the two.
        written = cv::imwrite(path, m_matCurrent);
    } catch (const cv::Exception& e) {
        WriteLog((std::string("top camera: cannot write ") + path + ": " + e.what()).c_str());
    }
    // A failed write is said, not passed over.
    if (!written)
        AfxMessageBox("FAIL", MB_OK | MB_ICONEXCLAMATION);
    return written;
}

void CDialogTopCamera_Picture::OnOpenImage() {
    const QString path =
        QFileDialog::getOpenFileName(this, "Opening Image...", QString(), kTopCameraImageFilter);
    if (!path.isEmpty())
        OpenImageFile(path.toStdString());
}

void CDialogTopCamera_Picture::OnSaveImage() {
    if (m_matCurrent.empty())
        return;
    const QString name =
        QFileDialog::getSaveFileName(this, "Saving Image...", QString(), "Supported Types (*.jpg)");
    if (!name.isEmpty())
        SaveImageFile(name.toStdString());
}

// --- Child dialogs -------------------------------------------------------------------------------

void CDialogTopCamera_Picture::OnTemplateSetting() {
    if (m_pTemplateSettingDlg == nullptr) {
        // Made once and then reused. It works on the address of m_recoPara, so the destructor must
        // delete it before that record goes.
        m_pTemplateSettingDlg = new CTemplateSetting(&m_recoPara, 0, nullptr, nullptr);
        m_pTemplateSettingDlg->setObjectName("497");
    }
    m_pTemplateSettingDlg->ShowCentred();
}

void CDialogTopCamera_Picture::OnTemplateManage() {
    ReopenTemplateManager(m_pTemplateManageDlg, m_pImageTrace.get(), m_recoPara, m_matCurrent, *m_staticGL,
                          this, TopCameraShapeTemplate());
}

void CDialogTopCamera_Picture::OnCameraCalibration() {
    ReopenCalibrationPanel(m_card, m_pCalibrationDlg, m_pImageTrace.get(), m_matCurrent, *m_staticGL, this,
                           this);
}

void CDialogTopCamera_Picture::OnCornerAdjustments() {
    MachineParameters& para = m_card.m_Para;
    CDlgImageTransformPara dialog(this);
    // The first argument is the target: here the dialog is filled from the parameters. After OK
    // the arguments are swapped to write the values back, and a cancelled dialog changes nothing.
    CopyCornerOffsets(dialog, para);
    if (dialog.DoModal() != IDOK)
        return;
    CopyCornerOffsets(para, dialog);
}

// --- Calibration and correction -------------------------------------------------------------------

int CDialogTopCamera_Picture::OnGridCalibration() {
    // The panel must hold both sides of the match: the dots come from its OnGenerateGrid, the
    // found points from its OnManualCalibrate, which makes this call.
    if (m_pCalibrationDlg == nullptr) {
        AfxMessageBox("failed,1", MB_OK);
        return 0;
    }
    std::string message;
    // The solver works on a copy, so a failed run leaves the homography in use untouched.
    std::array<double, 9> homography = m_dHomography;
    const GridCalibrationResult result = RunGridCalibration(
        m_pCalibrationDlg->m_vecFoundPoints, m_pCalibrationDlg->m_vecGridDots, m_pCalibrationDlg->m_nGridCols,
        m_pCalibrationDlg->m_nGridRows, FlipConstant(), m_calidGrid, homography, message);
    if (result != GridCalibrationResult::Success) {
        AfxMessageBox(message.c_str(), MB_OK);
        return 0;
    }
    m_dHomography = homography;
    m_calidGrid.Save();
    // Must come before SaveParameters, or the saved parameters would still hold the former matrix.
    std::copy(m_dHomography.begin(), m_dHomography.end(), m_card.m_Para.m_dHomographyData_topCamera);
    m_card.SaveParameters();
    AfxMessageBox(message.c_str(), MB_OK);
    return 1;
}

int CDialogTopCamera_Picture::OnCaptureForCalibration() {
    // A USB frame becomes the current picture and goes to the panel as a matrix. The camera
    // control instead writes a file that the panel loads, and m_matCurrent stays as it was.
    if (m_bUsbMode != 0) {
        const cv::Mat frame = ReadUsbFrame(true);
        if (!FrameUsable(frame)) {
            AfxMessageBox("FAIL", MB_OK | MB_ICONEXCLAMATION);
            return 0;
        }
        m_matCurrent = frame.clone();
        if (m_pCalibrationDlg != nullptr) {
            CStaticGL* view = m_pCalibrationDlg->m_staticGL;
            view->m_matImage = m_matCurrent.clone();
            view->SetImageSource(true);
            view->SetReloadImage(true);
            view->update();
        }
        return 1;
    }
    const std::string path = m_strFilesFolder + "/11111.jpg";
    std::error_code error;
    // The earlier capture is removed first, so it cannot be shown as the new one if the write
    // fails. A missing file is no error here.
    std::filesystem::remove(path, error);
    if (!SaveCameraPicture(11111, false))
        return 0;
    if (m_pCalibrationDlg != nullptr)
        ShowPictureFileIn(*m_pCalibrationDlg->m_staticGL, path);
    return 1;
}

int CDialogTopCamera_Picture::OnRecognizeForCalibration() {
    if (m_pCalibrationDlg == nullptr || m_bRecognizing)
        return 0;
    // Bars a second search while one runs and makes OnSendToView refuse to send meanwhile.
    m_bRecognizing = true;
    CShapeTemplate& shapeTemplate = TopCameraShapeTemplate();
    CStaticGL* view = m_pCalibrationDlg->m_staticGL;
    // A USB picture reaches the panel as a matrix, with no file behind it: search that one.
    if (view->m_bImageFromMat && !view->m_matImage.empty()) {
        shapeTemplate.SetImageFromMat(view->m_matImage.clone());
    } else {
        // The path has to be set first, since ReadHalconImage is given the template alone.
        shapeTemplate.SetName(view->GetImagePath());
        ReadHalconImage(&shapeTemplate);
    }
    FindCalibrationCrosses(shapeTemplate, m_recoPara, *m_pCalibrationDlg);
    m_bRecognizing = false;
    return 1;
}

void CDialogTopCamera_Picture::OnCorrectImage() {
    if (m_matCurrent.empty())
        return;
    TopCameraCornerOffsets offsets;
    const MachineParameters& para = m_card.m_Para;
    CopyCornerOffsets(offsets, para);
    const double width = para.m_dCamera_size_x, height = para.m_dCamera_size_y;
    // The result replaces m_matCurrent, so pressing the button again corrects the picture already
    // corrected. An empty result leaves the current picture in place.
    const cv::Mat corrected = CorrectTopCameraImage(m_matCurrent, m_dHomography, width, height, offsets);
    if (corrected.empty()) {
        WriteLog("top camera: the correction left no picture (crop size or homography)");
        return;
    }
    m_matCurrent = corrected.clone();
    ShowCurrentImage();
}

bool CDialogTopCamera_Picture::OnSendToView() {
    bool sent = false;
    CRuviRIDoc* doc = Document();
    CRuviRIView* view =
        doc != nullptr ? dynamic_cast<CRuviRIView*>(doc->GetView(CRuviRIView::GetThisClass())) : nullptr;
    if (view != nullptr && !m_matCurrent.empty() && !m_bRecognizing) {
        // The main view gets its own pixels, independent of this window. The two flags and the
        // update make it take up the new picture when it paints.
        view->m_matBackImage = m_matCurrent.clone();
        view->m_bTextureFromImage = 1;
        view->m_bReloadTexture = 1;
        view->update();
        sent = true;
    }
    const TopCameraHooks& hooks = GetTopCameraHooks();
    // Called whether or not the picture was sent. The window closes only after a successful send,
    // so otherwise the picture stays at hand.
    if (hooks.resetPictureSent)
        hooks.resetPictureSent();
    if (sent)
        close();
    return sent;
}

// QDialog would close on Escape and press the default button on Return or Enter. Taking these keys
// here keeps the window open, and the arrow keys end here too.
void CDialogTopCamera_Picture::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            event->accept();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

void CDialogTopCamera_Picture::closeEvent(QCloseEvent* event) {
    QDialog::closeEvent(event);
}
