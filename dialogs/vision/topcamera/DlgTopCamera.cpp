/*
 * Runs the dialog that takes pictures from the top camera, calibrates them to the table and
 * prepares them for cutting. The constructor creates the controls, connects their signals and ends
 * in OnInitDialog, which loads the parameters and opens the camera; the destructor stops the
 * worker and saves the parameters again. Taking a picture is asynchronous: a request flag is set,
 * live view stops, and the camera's named events trigger the shot, load the file and restart live
 * view. The settings dialogs work on the one recognition record m_recogPara through a pointer,
 * while the crop box and the mode reach it only when copied in. Key and wheel events pass an
 * application-wide filter first.
 */
#include "dialogs/vision/topcamera/DlgTopCamera.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "app/document/RuviRIDoc.h"
#include "base/LangFormat.h"
#include "base/LangTable.h"
#include "base/Log.h"
#include "dialogs/FileOptMsgbox.h"
#include "machine/card/NewMotionCard.h"
#include "machine/parameters/IniFile.h"
#include "platform/mfc/MessageBox.h"
#include "view/StaticGL.h"
#include "dialogs/vision/calibration/EosCtrl.h"
#include "dialogs/vision/calibration/TopCameraDialogParts.h"
#include "dialogs/vision/calibration/TopCameraHooks.h"
#include "vision/calibration/ZoneCalibration.h"
#include "vision/halcon/FolderFiles.h"
#include "vision/halcon/ShapeTemplate.h"
#include "vision/recognition/ImageTrace.h"
#include "vision/recognition/ProcessParaSets.h"
#include "vision/recognition/RecognitionParaFile.h"
#include "dialogs/vision/recognition/DlgImageProParaSelect.h"
#include "vision/topcamera/TopCameraPicture.h"

// The static is built at the first call, so start-up code in another source file can fill the
// hooks whatever the initialisation order. Callers get a reference to the same object and see
// hooks set later.
DlgTopCameraHooks& GetDlgTopCameraHooks() {
    static DlgTopCameraHooks hooks;
    return hooks;
}

namespace {

// Language table ids, used with GetLangText or FormatLangText; the ones about pictures take the
// file path as an argument.
constexpr int kCropBoxEmptyText = 2620;
constexpr int kCropBoxOutsideText = 2621;
constexpr int kPictureNotReadText = 2622;
constexpr int kPictureNotWrittenText = 2623;

cv::Mat ReadColour(const std::string& path) {
    return ReadTopCameraPicture(path);
}

// The leading slash lets the name be appended straight to a folder without a separator: 11111
// gives "/11111.jpg".
std::string PictureName(int number) {
    CString name;
    name.Format("/%d.jpg", number);
    return name.GetString();
}

// Calling an empty std::function throws, so an unset hook is answered with 0 here.
int Setting(const std::function<int()>& hook) {
    return hook ? hook() : 0;
}

}  // namespace

CDlgTopCamera::CDlgTopCamera(CNewMotionCard& card, QWidget* parent) : QDialog(parent), m_card(card) {
    // Object names are the control ids. Button(), UpdateData() and SetLanguageTexts() find the
    // controls by these strings, so an id changed in one place must change in the others.
    setObjectName("414");
    // Labels and group boxes on the dialog's background; edits and lists keep their own.
    setStyleSheet("QDialog, QLabel, QCheckBox, QRadioButton, QGroupBox { background: rgb(239, 247, 253); }");
    resize(1320, 760);
    const std::string program = GetProgramFolder().GetString();
    m_szFilesFolder = program + "/Files";
    m_szCalibFolder = program + "/Files/CalibarationFiles";
    // With an error code the call does not throw, and an existing folder is no error. A failure
    // shows up later, when a picture is written.
    std::error_code error;
    std::filesystem::create_directories(m_szCalibFolder, error);

    m_ctrlCamera = new CEosCtrl(this);
    m_ctrlCamera->setObjectName("1932");
    m_ctrlCamera->setGeometry(10, 10, 480, 320);
    m_staticPicture = new CStaticGL(this);
    m_staticPicture->setObjectName("1710");
    m_staticPicture->setGeometry(500, 10, 810, 540);

    // A null action means that the loop below connects nothing for that button. The table holds
    // void methods only, so the two outputs, which return bool, are connected through lambdas
    // afterwards.
    const struct {
        const char* id;
        void (CDlgTopCamera::*action)();
    } buttons[] = {
        {"1715", &CDlgTopCamera::OnStartVideo},
        {"1716", &CDlgTopCamera::OnStopVideo},
        {"1817", &CDlgTopCamera::OnTakePicture},
        {"1987", &CDlgTopCamera::OnAutoFocus},
        {"1910", &CDlgTopCamera::OnEdgeSettings},
        {"1911", &CDlgTopCamera::OnTemplateSettings},
        {"1913", &CDlgTopCamera::OnSkeletonSettings},
        {"1914", &CDlgTopCamera::OnTemplateManage},
        {"1791", &CDlgTopCamera::OnCalibrationManage},
        {"1933", &CDlgTopCamera::OnAdjust},
        {"1818", &CDlgTopCamera::OnOpenImage},
        {"1819", &CDlgTopCamera::OnSaveImage},
        {"1991", &CDlgTopCamera::OnSaveConfig},
        {"1992", &CDlgTopCamera::OnChangeConfig},
        {"1792", &CDlgTopCamera::OnBnClickedExtractContours},
        {"1898", nullptr},
        {"1936", &CDlgTopCamera::OnStartVisionCut},
        {"1935", nullptr},
        {"1942", nullptr},
    };
    int n = 0;
    for (const auto& b : buttons) {
        auto* button = new QPushButton(this);
        button->setObjectName(b.id);
        // Four buttons to a row: n = 5 is column 1 of row 1, so x = 10 + 120 = 130 and y = 420 +
        // 36 = 456.
        button->setGeometry(10 + (n % 4) * 120, 420 + (n / 4) * 36, 114, 30);
        if (b.action != nullptr)
            connect(button, &QPushButton::clicked, this, b.action);
        ++n;
    }
    m_pAutoFocus = Button("1987");
    // The outputs answer whether they output; a click needs no answer.
    connect(Button("1898"), &QPushButton::clicked, this, [this] { OnBnClickedOutputContours(); });
    connect(Button("1935"), &QPushButton::clicked, this, [this] { OnBnClickedOutputPicture(); });
    for (const char* id : {"1991", "1992"})
        Button(id)->setEnabled(false);
    Button("1942")->hide();
    Button("1942")->setEnabled(false);

    auto* shutterLabel = new QLabel(this);
    shutterLabel->setObjectName("1251");
    shutterLabel->setGeometry(10, 340, 100, 26);
    m_comboShutter = new QComboBox(this);
    m_comboShutter->setObjectName("1906");
    m_comboShutter->setGeometry(110, 340, 140, 26);
    m_sliderThreshold = new QSlider(Qt::Horizontal, this);
    m_sliderThreshold->setObjectName("1912");
    m_sliderThreshold->setGeometry(10, 380, 300, 26);
    m_labelThreshold = new QLabel(this);
    m_labelThreshold->setObjectName("1650");
    m_labelThreshold->setGeometry(320, 380, 60, 26);
    const char* modes[] = {"1915", "1916", "1985"};
    for (int m = 0; m < 3; ++m) {
        auto* radio = new QRadioButton(this);
        radio->setObjectName(modes[m]);
        radio->setGeometry(10 + m * 120, 610, 114, 26);
        // Qt has already switched the radio buttons when clicked arrives, so the handler can read
        // the new mode from the controls.
        connect(radio, &QRadioButton::clicked, this, [this, m] { OnModeClicked(m); });
    }
    auto* channelLabel = new QLabel(this);
    channelLabel->setObjectName("1863");
    m_comboChannel = new QComboBox(this);
    m_comboChannel->setObjectName("1934");
    // Hidden but still created, because UpdateData and OnInitDialog use the channel list without a
    // null check.
    for (QWidget* hidden : {static_cast<QWidget*>(channelLabel), static_cast<QWidget*>(m_comboChannel)}) {
        hidden->hide();
        hidden->setEnabled(false);
    }
    // These two must exist before OnInitDialog runs: UpdateData dereferences both without testing
    // them.
    for (const char* id : {"1941", "1950"}) {
        auto* box = new QCheckBox(this);
        box->setObjectName(id);
        box->hide();
        box->setEnabled(false);
        connect(box, &QCheckBox::clicked, this, [this] { UpdateData(true); });
    }

    // The camera signals are connected before OnInitDialog opens the camera, so events raised
    // while it opens, such as the shutter choices, are not lost.
    connect(m_ctrlCamera, &CEosCtrl::NamedEvent, this, &CDlgTopCamera::OnNamedEvent);
    connect(m_ctrlCamera, &CEosCtrl::PropertyValue, this, &CDlgTopCamera::OnPropertyValue);
    connect(m_ctrlCamera, &CEosCtrl::PropertyChoice, this, &CDlgTopCamera::OnPropertyChoice);
    connect(m_staticPicture, &CStaticGL::MakeTemplate, this, [this] { OnCreateTemplate(); });
    // activated comes only from a choice by the user, so filling the list or showing the camera's
    // own value sends nothing back to the camera.
    connect(m_comboShutter, &QComboBox::activated, this, &CDlgTopCamera::OnShutterChanged);
    connect(m_sliderThreshold, &QSlider::valueChanged, this, &CDlgTopCamera::OnThresholdMoved);

    // An open calibration prompt of the document goes: this dialog takes over the table.
    const DlgTopCameraHooks& hooks = GetDlgTopCameraHooks();
    // Without a document m_pImageTrace stays null, and the template and calibration panels are
    // then handed a null trace.
    if (m_card.m_pDoc != nullptr) {
        if (hooks.closeCalibrationPrompt)
            hooks.closeCalibrationPrompt();
        if (CRuviRIDoc* doc = Document()) {
            m_pImageTrace = std::make_unique<CImageTrace>(doc);
            m_pImageTrace->m_pMachinePara = &m_card.m_Para;
        }
    }
    // Every key press of the children passes the dialog's filter first.
    qApp->installEventFilter(this);
    // Has to come last: it uses the controls, the connections and the trace made above.
    OnInitDialog();
}

CRuviRIDoc* CDlgTopCamera::Document() const {
    return DocumentOfCard(m_card);
}

// The order matters. The worker is stopped first, since it belongs to this object and a
// std::thread destroyed while joinable ends the program. The parameters are saved while the
// picture control still exists, because the crop box is read from it.
CDlgTopCamera::~CDlgTopCamera() {
    StopVisionCut();
    qApp->removeEventFilter(this);
    SaveParameters();
    // The child dialogs are deleted here by hand. As Qt children they would otherwise go only in
    // the base class destructor, after m_recogPara and m_pImageTrace, which they were given
    // pointers to, are already destroyed.
    delete m_pDlgEdgePara;
    m_pDlgEdgePara = nullptr;
    delete m_pDlgTemplateManage;
    m_pDlgTemplateManage = nullptr;
    delete m_pDlgTemplateSetting;
    m_pDlgTemplateSetting = nullptr;
    delete m_pDlgCalibration;
    m_pDlgCalibration = nullptr;
    delete m_pDlgSkeletonPara;
    m_pDlgSkeletonPara = nullptr;
    // The large-format template is a global that outlives the dialog, so its curves and model are
    // cleared for the next user.
    g_shapeTemplateLargeFormat.ClearCutCurves();
    ClearShapeModel(g_shapeTemplateLargeFormat);
}

// Returns null for an unknown id and for a control that is not a push button, such as a mode radio
// button. The callers here use the result unchecked.
QPushButton* CDlgTopCamera::Button(const char* id) const {
    return findChild<QPushButton*>(id);
}

BOOL CDlgTopCamera::OnInitDialog() {
    // Loaded first, because the slider, the mode and the crop rectangle below take their values
    // from the record.
    LoadParameters();
    m_bBusy = false;
    OpenCamera();
    {
        // Without the blocker, setRange would move the slider from 0 to 20 and OnThresholdMoved
        // would write 20 into the record. A stored threshold of 128 would be lost before the next
        // line reads it.
        const QSignalBlocker block(m_sliderThreshold);
        m_sliderThreshold->setRange(20, 254);
        m_sliderThreshold->setValue(m_recogPara.m_thread_value);
    }
    m_labelThreshold->setText(QString::number(m_recogPara.m_thread_value));
    m_iMode = m_recogPara.m_iExtractMode;
    m_comboChannel->clear();
    m_comboChannel->addItems({"RGB", "R", "G", "B"});
    m_comboChannel->setCurrentIndex(m_iChannel);
    UpdateData(false);
    // Vision cutting can be started only when the mark-placement setting is non-zero; an unset
    // hook counts as 0.
    Button("1936")->setEnabled(Setting(GetDlgTopCameraHooks().markPlacement) != 0);
    EnableModeButtons();
    // OnPropertyValue and OnNamedEvent enable it once the focus mode allows auto focus and live
    // view is on.
    m_pAutoFocus->setEnabled(false);
    const CRect client(0, 0, m_staticPicture->width(), m_staticPicture->height());
    m_staticPicture->InitOpenGL(this, client, CRect(0, 0, 6000, 4000), CropRectFromRecord(m_recogPara));
    SetLanguageTexts();
    return TRUE;
}

void CDlgTopCamera::SetLanguageTexts() {
    setWindowTitle(QString::fromUtf8(GetLangText(432).GetString()));
    const struct {
        const char* id;
        int text;
    } texts[] = {{"1715", 433}, {"1716", 434}, {"1817", 435}, {"1251", 436}, {"1942", 437}, {"1792", 439},
                 {"1898", 440}, {"1910", 442}, {"1915", 443}, {"1916", 444}, {"1911", 445}, {"1914", 446},
                 {"1791", 447}, {"1936", 448}, {"1863", 449}, {"1933", 450}, {"1935", 451}, {"1818", 452},
                 {"1819", 453}, {"1985", 932}, {"1913", 933}, {"1987", 950}};
    for (const auto& t : texts) {
        const QString text = QString::fromUtf8(GetLangText(t.text).GetString());
        // QAbstractButton covers push buttons, radio buttons and check boxes, so one table serves
        // them all; ids that are no button are tried as labels.
        if (auto* button = findChild<QAbstractButton*>(t.id))
            button->setText(text);
        else if (auto* label = findChild<QLabel*>(t.id))
            label->setText(text);
    }
    Button("1991")->setText("Save config");
    Button("1992")->setText("Change config");
}

void CDlgTopCamera::LoadParameters() {
    m_caliPara.Load();
    LoadRecognitionParaFile(m_recogPara);
    // m_dPerspective is a working copy of the card's matrix; SaveParameters copies it back. It
    // holds nine values, so the card's array must not be longer.
    std::copy(std::begin(m_card.m_Para.m_dHomographyData_topCamera),
              std::end(m_card.m_Para.m_dHomographyData_topCamera), m_dPerspective.begin());
}

// A calibration file that cannot be written is only logged, and the matrix and the recognition
// record are still stored. The crop box and the mode are copied into the record just before it is
// written; the threshold is already there, as OnThresholdMoved writes it directly.
void CDlgTopCamera::SaveParameters() {
    if (!m_caliPara.Save())
        WriteLog("large-format vision: the calibration file could not be written");
    std::copy(m_dPerspective.begin(), m_dPerspective.end(),
              std::begin(m_card.m_Para.m_dHomographyData_topCamera));
    CropBoxToRecord();
    m_recogPara.m_iExtractMode = m_iMode;
    SavePictureRecognitionPara(m_recogPara, RecognitionParaPath());
}

void CDlgTopCamera::CropBoxToRecord() {
    CropRectToRecord(m_staticPicture->m_rcRegion, m_recogPara);
}

void CDlgTopCamera::CropBoxFromRecord() {
    m_staticPicture->m_rcRegion = CropRectFromRecord(m_recogPara);
}

void CDlgTopCamera::UpdateData(bool save) {
    const char* modes[] = {"1915", "1916", "1985"};
    auto* show = findChild<QCheckBox*>("1941");
    auto* reset = findChild<QCheckBox*>("1950");
    if (save) {
        // With no radio button checked, m_iMode keeps its value.
        for (int m = 0; m < 3; ++m)
            if (findChild<QRadioButton*>(modes[m])->isChecked())
                m_iMode = m;
        // currentIndex is -1 for a list without a selection; that counts as channel 0.
        m_iChannel = std::max(0, m_comboChannel->currentIndex());
        m_bShowCropBox = show->isChecked() ? 1 : 0;
        m_bResetCropBox = reset->isChecked() ? 1 : 0;
        return;
    }
    // setChecked does not emit clicked, so writing to the controls does not start the mode or
    // check box handlers.
    for (int m = 0; m < 3; ++m)
        findChild<QRadioButton*>(modes[m])->setChecked(m == m_iMode);
    m_comboChannel->setCurrentIndex(m_iChannel);
    show->setChecked(m_bShowCropBox != 0);
    reset->setChecked(m_bResetCropBox != 0);
}

// The record wins over the radio buttons: m_iMode is overwritten with the stored mode.
// SaveParameters puts the radio choice into the record, so it has to run first where that choice
// should stay.
void CDlgTopCamera::RefreshControls() {
    {
        const QSignalBlocker block(m_sliderThreshold);
        m_sliderThreshold->setValue(m_recogPara.m_thread_value);
    }
    m_labelThreshold->setText(QString::number(m_recogPara.m_thread_value));
    m_comboChannel->setCurrentIndex(m_iChannel);
    m_iMode = m_recogPara.m_iExtractMode;
    EnableModeButtons();
    UpdateData(false);
}

void CDlgTopCamera::EnableModeButtons() {
    // A mode outside 0 to 2 leaves the buttons as they are.
    if (m_iMode < 0 || m_iMode > 2)
        return;
    Button("1910")->setEnabled(m_iMode == 0);
    // Mode 1 has two buttons, the template settings and the template manager; the other modes have
    // one each.
    Button("1911")->setEnabled(m_iMode == 1);
    Button("1914")->setEnabled(m_iMode == 1);
    Button("1913")->setEnabled(m_iMode == 2);
}

// The index is not used, since UpdateData reads the mode from the radio buttons themselves.
void CDlgTopCamera::OnModeClicked(int) {
    UpdateData(true);
    EnableModeButtons();
}

void CDlgTopCamera::OnThresholdMoved(int value) {
    // Goes straight into the shared record, so a settings dialog holding its address works with
    // the same value.
    m_recogPara.m_thread_value = value;
    m_labelThreshold->setText(QString::number(value));
}

// --- Camera --------------------------------------------------------------------------------------

bool CDlgTopCamera::InitCamera() {
    if (!PrepareEosCamera(*m_ctrlCamera))
        return false;
    m_strCameraName = m_ctrlCamera->GetCameraName(0);
    return true;
}

// On failure the dialog stays usable for picture files: m_bCameraOpen remains false, and the video
// and picture handlers then return early.
int CDlgTopCamera::OpenCamera() {
    if (!InitCamera() || !m_ctrlCamera->OpenCamera(0)) {
        AfxMessageBox(GetLangText(402), MB_OK);
        return 0;
    }
    m_bCameraOpen = true;
    m_ctrlCamera->Method36(0, static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(this)));
    m_ctrlCamera->StartLiveView();
    if (Setting(GetDlgTopCameraHooks().cameraRotation) == 1)
        m_ctrlCamera->SetViewRotation(90);
    // Set without waiting for the camera's event, because OnNamedEvent takes a requested picture
    // only if live view counted as on before.
    m_bLiveView = 1;
    return 1;
}

// Answers 0 for success and -1 for failure, while TakePicture below turns this into 1 and 0.
int CDlgTopCamera::TakePictureToFile(bool calibrationFolder, int number) {
    if (!m_bCameraOpen)
        return -1;
    const std::string path = (calibrationFolder ? m_szCalibFolder : m_szFilesFolder) + PictureName(number);
    if (m_ctrlCamera->TakePicture(path))
        return 0;
    AfxMessageBox("fopen failed", MB_OK);
    return -1;
}

int CDlgTopCamera::TakePicture(bool calibrationFolder, int number) {
    if (TakePictureToFile(calibrationFolder, number) == 0)
        return 1;
    // The message handler has no caption: the box is the "ERROR" warning by its icon.
    AfxMessageBox("FAIL", MB_OK | MB_ICONEXCLAMATION);
    return 0;
}

void CDlgTopCamera::OnStartVideo() {
    if (!m_bCameraOpen)
        return;
    m_ctrlCamera->Method36(0, static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(this)));
    m_ctrlCamera->StartLiveView();
}

void CDlgTopCamera::OnStopVideo() {
    if (m_bCameraOpen)
        m_ctrlCamera->StopLiveView();
}

void CDlgTopCamera::OnTakePicture() {
    if (!m_bCameraOpen)
        return;
    // The flag must be set before live view is stopped. The event that live view has ended is what
    // triggers the shot, and without the flag it would only update the state.
    m_bPictureRequested = 1;
    m_ctrlCamera->StopLiveView();
}

void CDlgTopCamera::OnAutoFocus() {
    m_ctrlCamera->AutoFocus();
}

void CDlgTopCamera::OnShutterChanged(int index) {
    SendShutterChoice(*m_ctrlCamera, *m_comboShutter, index);
}

void CDlgTopCamera::OnPropertyValue(int property, const QString& value) {
    if (property == ruviri::axcamera::kPropertyFocusMode) {
        // Remembered, because focus mode and live view change through separate events and the
        // button needs both.
        m_bAutoFocusAvailable = FocusModeAllowsAutoFocus(value);
        m_pAutoFocus->setEnabled(m_bAutoFocusAvailable && m_bLiveView != 0);
    } else if (property == ruviri::axcamera::kPropertyShutter) {
        ShowShutterValue(*m_comboShutter, value);
    }
}

void CDlgTopCamera::OnPropertyChoice(int property, const QString& text, int code, bool available) {
    if (property != ruviri::axcamera::kPropertyShutter)
        return;
    // An unavailable property disables the list and adds no entry.
    m_comboShutter->setEnabled(available);
    if (!available)
        return;
    // The combo keeps its entries sorted, as the template's sorted combo box does.
    int at = 0;
    // The comparison is by characters, not by exposure time: "1/100" goes before "1/60" because
    // '1' sorts before '6'. A text that is already listed is inserted again in front of its equal.
    while (at < m_comboShutter->count() && QString::compare(m_comboShutter->itemText(at), text) < 0)
        ++at;
    m_comboShutter->insertItem(at, text, code);
}

void CDlgTopCamera::OnNamedEvent(const QString& name, const QVariant& value) {
    if (name == "updateEvfOutput") {
        const bool on = value.toBool();
        // m_bLiveView still holds the state before this event, so the test catches the change from
        // on to off. It has to stay above the line that updates the member.
        if (m_bLiveView != 0 && !on && m_bPictureRequested != 0)
            TakePicture(false, kTopCameraPictureNumber);
        m_bLiveView = on ? 1 : 0;
        m_pAutoFocus->setEnabled(m_bAutoFocusAvailable && on);
    } else if (name == "DownloadComplete" && m_bPictureRequested != 0) {
        // Reached only while a picture is requested, so other downloads leave m_matImage alone. If
        // the file cannot be read the control keeps its old picture, but the request is still
        // cleared and live view restarted.
        m_matImage = ReadColour(m_szFilesFolder + PictureName(kTopCameraPictureNumber)).clone();
        if (!m_matImage.empty())
            ShowImage();
        m_bPictureRequested = 0;
        m_ctrlCamera->StartLiveView();
    }
}

void CDlgTopCamera::ShowImage() {
    // Copying a cv::Mat shares its pixels; the clone gives the control its own, so work on one
    // does not change the other.
    ShowPictureIn(*m_staticPicture, m_matImage.clone());
}

// An unreadable file leaves m_matImage empty, after which saving and the adjust preview do
// nothing.
bool CDlgTopCamera::OpenImageFile(const std::string& path) {
    m_matImage = ReadColour(path).clone();
    if (m_matImage.empty())
        return false;
    ShowImage();
    return true;
}

bool CDlgTopCamera::SaveImageFile(const std::string& name) {
    if (m_matImage.empty())
        return false;
    // cv::imwrite chooses the format by the ending, so the picture is written as JPEG.
    const std::string path = name + ".jpg";
    // imwrite can fail by returning false or by throwing. Both ways reach the message box below;
    // the exception's text goes to the log as well.
    try {
        if (cv::imwrite(path, m_matImage.clone()))
            return true;
    } catch (const cv::Exception& e) {
        WriteLog((std::string("large-format vision: cannot write ") + path + ": " + e.what()).c_str());
    }
    AfxMessageBox(ruviri::FormatLangText(kPictureNotWrittenText, path), MB_OK);
    return false;
}

void CDlgTopCamera::OnOpenImage() {
    const QString file =
        QFileDialog::getOpenFileName(this, "Opening Image...", QString(), kTopCameraImageFilter);
    if (!file.isEmpty() && !OpenImageFile(file.toStdString())) {
        AfxMessageBox(ruviri::FormatLangText(kPictureNotReadText, file.toStdString()), MB_OK);
    }
}

void CDlgTopCamera::OnSaveImage() {
    if (m_matImage.empty())
        return;
    const QString file =
        QFileDialog::getSaveFileName(this, "Saving Image...", QString(), kTopCameraImageFilter);
    if (!file.isEmpty())
        SaveImageFile(file.toStdString());
}

// --- Calibration ---------------------------------------------------------------------------------

int CDlgTopCamera::WM_TOPCAM_CALIB_PICTURE() {
    const std::string path = m_szFilesFolder + PictureName(kTopCameraTestPictureNumber);
    std::error_code error;
    // The previous test picture is removed first, so that after a failed shot the panel cannot
    // show the old one as if it were new.
    if (std::filesystem::is_regular_file(path, error))
        std::filesystem::remove(path, error);
    TakePicture(false, kTopCameraTestPictureNumber);
    if (m_pDlgCalibration != nullptr)
        ShowPictureFileIn(*m_pDlgCalibration->m_staticGL, path);
    return 1;
}

int CDlgTopCamera::WM_TOPCAM_AUTO_CALIBRATE() {
    if (m_pDlgCalibration == nullptr)
        return 0;
    // Recognition works on the picture file shown in the calibration panel, not on m_matImage.
    const CString path = m_pDlgCalibration->m_staticGL->GetImagePath();
    if (m_bBusy)
        return 0;
    UpdateData(true);
    // Taken from the slider, so the threshold used here lies within 20 to 254 even if the loaded
    // record held another value.
    m_recogPara.m_thread_value = m_sliderThreshold->value();
    m_bBusy = true;
    CShapeTemplate& shapeTemplate = g_shapeTemplateLargeFormat;
    // The name is the picture's path and is set before the template is handed over for reading.
    shapeTemplate.SetName(path);
    ReadHalconImage(&shapeTemplate);
    FindCalibrationCrosses(shapeTemplate, m_recogPara, *m_pDlgCalibration);
    m_bBusy = false;
    return 1;
}

int CDlgTopCamera::WM_TOPCAM_ZONE_CALIBRATE() {
    if (m_pDlgCalibration == nullptr) {
        AfxMessageBox("failed,1", MB_OK);
        return 0;
    }
    std::string message, detail;
    // Works on the points and the grid held by the calibration panel, so the panel must exist and
    // have its points found beforehand. The zones and the matrix are passed in for the result.
    const ZoneCalibrationResult result = ComputeZoneCalibration(
        m_pDlgCalibration->m_vecFoundPoints, m_pDlgCalibration->m_vecGridDots, m_pDlgCalibration->m_nGridCols,
        m_pDlgCalibration->m_nGridRows, m_caliPara, m_dPerspective, message, detail);
    if (result != ZoneCalibrationResult::Success) {
        AfxMessageBox((message + detail).c_str(), MB_OK);
        RefreshControls();
        return 0;
    }
    // Saved only after success; this also copies the new matrix back to the card's parameters.
    SaveParameters();
    AfxMessageBox(message.c_str(), MB_OK);
    RefreshControls();
    return 1;
}

void CDlgTopCamera::OnAdjust() {
    if (m_matImage.empty())
        return;
    const double tableX = m_card.m_Para.m_dTableSizeX;
    const double tableY = m_card.m_Para.m_dTableSizeY;
    const cv::Mat preview = AdjustPreviewImage(m_matImage, m_dPerspective, tableX, tableY);
    if (preview.empty()) {
        WriteLog("large-format vision: the adjust preview left no picture (table size or matrix)");
        return;
    }
    // Only the control gets the preview. m_matImage keeps the unadjusted picture, so saving or
    // pressing adjust again starts from the original.
    ShowPictureIn(*m_staticPicture, preview);
}

// --- Child dialogs -------------------------------------------------------------------------------

void CDlgTopCamera::OnRecognitionPreview(int target) {
    if (target == 1) {
        OnApplyExtraction();
        return;
    }
    UpdateData(true);
}

// Created at the first click and then reused, so it keeps its state between openings. It edits
// m_recogPara through the pointer. Qt::Window makes it a separate window although this dialog is
// its parent, which also keeps its keys out of the event filter below.
void CDlgTopCamera::OnEdgeSettings() {
    if (m_pDlgEdgePara == nullptr) {
        m_pDlgEdgePara = new CDlgHalconEdgePara(&m_recogPara, 1, this, this);
        m_pDlgEdgePara->setWindowFlag(Qt::Window);
    }
    m_pDlgEdgePara->show();
}

void CDlgTopCamera::OnTemplateSettings() {
    if (m_pDlgTemplateSetting == nullptr) {
        m_pDlgTemplateSetting = new CTemplateSetting(&m_recogPara, 1, this, this);
        m_pDlgTemplateSetting->setWindowFlag(Qt::Window);
    }
    m_pDlgTemplateSetting->show();
}

void CDlgTopCamera::OnSkeletonSettings() {
    if (m_pDlgSkeletonPara == nullptr) {
        m_pDlgSkeletonPara = new CDlgExtractSkeletonPara(&m_recogPara, 1, this, this);
        m_pDlgSkeletonPara->setWindowFlag(Qt::Window);
    }
    m_pDlgSkeletonPara->show();
}

void CDlgTopCamera::OnTemplateManage() {
    ReopenTemplateManager(m_pDlgTemplateManage, m_pImageTrace.get(), m_recogPara, m_matImage,
                          *m_staticPicture, this, g_shapeTemplateLargeFormat);
}

void CDlgTopCamera::OnCalibrationManage() {
    ReopenCalibrationPanel(m_card, m_pDlgCalibration, m_pImageTrace.get(), m_matImage, *m_staticPicture, this,
                           this);
}

bool CDlgTopCamera::SaveConfig(const std::string& name) {
    if (!IsValidProcessParaSetName(name)) {
        AfxMessageBox(ProcessParaSetNameError(name).c_str(), MB_OK);
        return false;
    }
    // Takes the rectangle as it is drawn now; the record may still hold an older one.
    CropBoxToRecord();
    const int left = static_cast<int>(m_recogPara.m_dCrop_Left);
    const int width = static_cast<int>(m_recogPara.m_dCrop_width);
    const int height = static_cast<int>(m_recogPara.m_dCrop_height);
    // The sizes were cut to whole pixels, so a width of 0.8 becomes 0 and is refused.
    if (width <= 0 || height <= 0) {
        AfxMessageBox(GetLangText(kCropBoxEmptyText), MB_OK);
        return false;
    }
    cv::Mat thumbnail;
    // Without a picture the set is still saved, with an empty thumbnail.
    if (!m_matImage.empty()) {
        // The record measures the crop's top upwards from the bottom edge, while image rows count
        // downwards. With 4000 rows, a top of 3500 and a height of 1000, the crop covers rows 500
        // to 1499.
        const int top = m_matImage.rows - static_cast<int>(m_recogPara.m_dCrop_top);
        // The intersection trims a box that sticks out of the picture; only a box entirely outside
        // is refused.
        const cv::Rect crop =
            cv::Rect(left, top, width, height) & cv::Rect(0, 0, m_matImage.cols, m_matImage.rows);
        if (crop.empty()) {
            AfxMessageBox(GetLangText(kCropBoxOutsideText), MB_OK);
            return false;
        }
        // Scaled to a height of 512 with the proportions kept: 1500 x 1000 becomes 768 x 512. A
        // very narrow crop would round down to width 0, which resize rejects, hence the minimum of
        // 1.
        cv::resize(m_matImage(crop), thumbnail, cv::Size(std::max(1, crop.width * 512 / crop.height), 512), 0,
                   0, cv::INTER_LINEAR);
    }
    return SaveProcessParaSet(name, thumbnail, m_recogPara);
}

void CDlgTopCamera::OnSaveConfig() {
    CFileOptMsgbox prompt(this);
    prompt.SetPrompt(GetLangText(461));
    if (prompt.DoModal() != IDOK)
        return;
    SaveConfig(prompt.GetResult().GetString());
}

void CDlgTopCamera::OnChangeConfig() {
    CDlgImageProParaSelect select(m_recogPara, this);
    if (select.DoModal() != IDOK)
        return;
    // Copied into the existing record, so the address the settings dialogs hold stays valid. They
    // are given it again below because its contents have changed.
    CopyPictureRecognitionPara(m_recogPara, select.GetPara());
    CropBoxFromRecord();
    RefreshControls();
    if (m_pDlgEdgePara != nullptr)
        m_pDlgEdgePara->SetRecognitionPara(&m_recogPara);
    if (m_pDlgTemplateSetting != nullptr)
        m_pDlgTemplateSetting->SetRecognitionPara(&m_recogPara);
    if (m_pDlgSkeletonPara != nullptr)
        m_pDlgSkeletonPara->SetRecognitionPara(&m_recogPara);
}

// --- Keys ----------------------------------------------------------------------------------------

bool CDlgTopCamera::eventFilter(QObject* watched, QEvent* event) {
    // The wheel and the mouse over the dialog give the picture control the keyboard, so its
    // zoom and keys work without a click first.
    if (event->type() == QEvent::Wheel || event->type() == QEvent::MouseMove) {
        // The filter sits on the application and sees objects that are no widgets, for which the
        // cast gives null. isAncestorOf stops at window borders, so the separate settings windows
        // are not affected.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget != nullptr && (widget == this || isAncestorOf(widget)) && !m_staticPicture->hasFocus())
            m_staticPicture->setFocus();
        // The event is not consumed: the wheel or mouse move still goes to the widget it was meant
        // for.
        return QDialog::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return QDialog::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || (widget != this && !isAncestorOf(widget)))
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool arrow =
        key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
    const bool enterOrEscape = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
    // Arrow keys are swallowed on press and release, so they do not move the slider, the lists or
    // the focus. Enter and Escape are stopped on press only.
    if (arrow || (enterOrEscape && event->type() == QEvent::KeyPress))
        return true;
    return QDialog::eventFilter(watched, event);
}

void CDlgTopCamera::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // QDialog's own handler would close the dialog on Escape and click a default button on Enter;
    // accepting the event here prevents both.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
