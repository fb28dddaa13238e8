/*
 * Turns a picture into contours: the controls feed m_para, ExtractContour saves it and runs the
 * document's recognition on a worker thread, and the traced polylines come back through
 * ShowTracedPolylines and a queued call that puts them into the view. ContourOutput and Export
 * then move the view's curves into the document. m_paraLock guards the exchange of parameters and
 * m_pendingLock the list handed from worker to window. SetImageTrace has to supply a tracer before
 * contours can be output or location marks added.
 */
#include "dialogs/vision/recognition/DlgImageProcess.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <algorithm>
#include <cmath>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "app/document/RuviRIDoc.h"
#include "base/LangFormat.h"
#include "base/LangTable.h"
#include "controls/LangQ.h"
#include "dialogs/FileOptMsgbox.h"
#include "machine/card/NewMotionCard.h"
#include "machine/parameters/GlobalFunctions.h"
#include "machine/parameters/IniFile.h"
#include "platform/mfc/MessageBox.h"
#include "view/StaticGL.h"
#include "vision/recognition/ImageProcessRules.h"
#include "vision/recognition/ImageTrace.h"
#include "vision/recognition/ProcessParaSets.h"
#include "vision/recognition/RecognitionParaFile.h"
#include "dialogs/vision/recognition/DlgImageProParaSelect.h"
#include "dialogs/vision/recognition/ImageProcessSteps.h"
#include "dialogs/vision/recognition/PictureViewFocus.h"
#include "dialogs/vision/recognition/TracerPicture.h"

namespace {

// The document's live curves, grouped by layer, into the DXF file; a failed write is shown.
bool WriteDocumentDxf(CRuviRIDoc& doc, const std::string& path) {
    // Empty slots and curves with a nonzero m_bUsed are left out of the file.
    std::vector<CCompoundCurve*> curves;
    for (INT_PTR i = 0; i < doc.m_arrCurves.GetSize(); ++i) {
        if (doc.m_arrCurves[i] != nullptr && doc.m_arrCurves[i]->m_bUsed == 0) {
            curves.push_back(doc.m_arrCurves[i]);
        }
    }
    std::vector<std::vector<CCompoundCurve*>> groups;
    doc.GroupCurvesForDXF(curves, groups);
    CString error;
    if (doc.WriteDXF(path, groups, &error) == 0) {
        AfxMessageBox(error);
        return false;
    }
    return true;
}

}  // namespace

// Held in a variable so that the writer can be replaced; Export skips the DXF step when it is
// empty.
std::function<bool(CRuviRIDoc&, const std::string& path)> g_pfnExportDocumentDxf = WriteDocumentDxf;

namespace {

constexpr int kPictureNotWrittenText = 2057;

double ReadDouble(const QLineEdit* edit) {
    bool ok = false;
    const double value = edit->text().trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

// The limits keep the value inside the range of int before the cast. Fractions are cut off: "12.9"
// gives 12.
int ReadInt(const QLineEdit* edit) {
    return static_cast<int>(std::clamp(ReadDouble(edit), -1e9, 1e9));
}

void DeleteAll(std::vector<CPolyline*>& list) {
    for (CPolyline* p : list) {
        delete p;
    }
    list.clear();
}

}  // namespace

CDlgImageProcess::CDlgImageProcess(CRuviRIDoc* doc, CNewMotionCard& card, QWidget* parent)
    : QDialog(parent), m_pDoc(doc), m_card(card) {
    // The controls must exist first, because LoadParameters writes the loaded values into them.
    BuildControls();
    LoadParameters();
}

CDlgImageProcess::~CDlgImageProcess() {
    // Workers reach this dialog through the document's pointer, so they have to end before that
    // pointer is cleared and the members go away.
    WaitForPreviews();
    // Cleared only while it still names this dialog; another one may have registered itself since.
    if (m_pDoc != nullptr && m_pDoc->m_pImageProcessDlg == this) {
        m_pDoc->m_pImageProcessDlg = nullptr;
    }
    std::lock_guard<std::mutex> lock(m_pendingLock);
    DeleteAll(m_pending);
}

void CDlgImageProcess::BuildControls() {
    setWindowTitle(LangQ(905, "提取参数"));
    setStyleSheet("QDialog, QLabel, QCheckBox { background-color: rgb(239, 247, 253); }");
    auto* layout = new QGridLayout(this);
    int row = 0;
    // Adds one label and edit pair and moves on to the next grid row, so the order of the calls
    // below is the order on screen.
    auto addEdit = [&](int text, const char* fallback) {
        layout->addWidget(new QLabel(LangQ(text, fallback), this), row, 0);
        auto* edit = new QLineEdit(this);
        edit->setMaximumWidth(90);
        layout->addWidget(edit, row, 1);
        ++row;
        return edit;
    };
    AddThresholdRow(*this, *layout, row++, m_pThreshold, m_pThresholdText);
    layout->addWidget(new QLabel(LangQ(1130, "清晰度"), this), row, 0);
    m_pClarity = new QSlider(Qt::Horizontal, this);
    m_pClarity->setRange(1, 100);
    m_pClarityText = new QLabel(this);
    layout->addWidget(m_pClarity, row, 1);
    layout->addWidget(m_pClarityText, row++, 2);
    m_pResolution = addEdit(1124, "分辨率");
    m_pSmooth = addEdit(1927, "平滑系数(0-100)%");
    m_pSample = addEdit(1931, "曲线采样系数(1-99)%");
    m_pSimplify = addEdit(1929, "曲线简化系数(0-100)%");
    m_pMinPixels = addEdit(1930, "最小面积阈值(像素)");
    m_pOffset = addEdit(1928, "轮廓偏置距离(+外-内)");
    m_pBlur = addEdit(909, "模糊系数");
    m_pOuter = new QCheckBox(LangQ(1932, "提取外层轮廓级别"), this);
    layout->addWidget(m_pOuter, row++, 0, 1, 2);
    m_pMinSize = new QCheckBox(LangQ(1933, "最小面积(mm2)"), this);
    m_pMinSizeValue = new QLineEdit(this);
    layout->addWidget(m_pMinSize, row, 0);
    layout->addWidget(m_pMinSizeValue, row++, 1);
    m_pMaxSize = new QCheckBox(LangQ(1934, "最大面积(mm2)"), this);
    m_pMaxSizeValue = new QLineEdit(this);
    layout->addWidget(m_pMaxSize, row, 0);
    layout->addWidget(m_pMaxSizeValue, row++, 1);
    m_pRealtime = new QCheckBox(LangQ(1132, "实时预览"), this);
    layout->addWidget(m_pRealtime, row++, 0, 1, 2);
    const int modeTexts[3] = {1194, 1196, 1353};
    const char* modeFallbacks[3] = {"删除模式", "curve2line", "curve2Angle"};
    for (int k = 0; k < 3; ++k) {
        m_pEditMode[k] = new QCheckBox(LangQ(modeTexts[k], modeFallbacks[k]), this);
        layout->addWidget(m_pEditMode[k], row++, 0, 1, 2);
        // clicked comes from the user and not from setChecked, so SetEditMode can untick the other
        // boxes without being called again.
        connect(m_pEditMode[k], &QCheckBox::clicked, this, [this, k](bool on) { SetEditMode(k, on); });
    }
    struct Button {
        int text;
        const char* fallback;
        std::function<void()> action;
    };
    const Button buttons[] = {
        {1926, "轮廓提取", [this] { ExtractContour(); }},
        {440, "轮廓输出", [this] { ContourOutput(); }},
        {127, "保存参数", [this] { SaveParameters(); }},
        {1133, "保存到库",
         [this] {
             std::optional<std::string> name;
             // m_askText, when set, takes the place of the prompt window. A cancelled prompt
             // becomes the name "N/A", which then goes through the name check in SaveToLibrary
             // like any other.
             if (m_askText) {
                 name = m_askText(GetLangText(461), CString());
             } else {
                 CFileOptMsgbox prompt(this);
                 prompt.SetPrompt(GetLangText(461));
                 name = prompt.DoModal() == IDOK ? std::optional<std::string>(prompt.GetResult().GetString())
                                                 : std::optional<std::string>("N/A");
             }
             SaveToLibrary(name.value_or("N/A"));
         }},
        {1134, "打开参数库", [this] { OpenLibrary(); }},
        {1254, "加点",
         [this] {
             // Tested before the prompt opens, so that nobody types a spacing which
             // AddLocationMarks would then ignore.
             if (m_bBusy) {
                 return;
             }
             CString preset;
             preset.Format("%.2f", m_card.m_Para.m_dPageLength);
             std::optional<std::string> text;
             if (m_askText) {
                 text = m_askText(GetLangText(1253), preset);
             } else {
                 CFileOptMsgbox prompt(this);
                 prompt.SetPrompt(GetLangText(1253));
                 if (prompt.DoModal() == IDOK) {
                     text = prompt.GetResult().GetString();
                 }
             }
             if (text && !text->empty()) {
                 AddLocationMarks(std::atof(text->c_str()));
             }
         }},
        {1255, "导出",
         [this] {
             // Left without a value when the file dialog is cancelled, in which case nothing is
             // exported.
             std::optional<std::string> path;
             if (m_askExportPath) {
                 path = m_askExportPath();
             } else {
                 const QString chosen = QFileDialog::getSaveFileName(
                     this, "Saving Image...", QString(), "Supported Types (*.jpg);;All files (*)");
                 if (!chosen.isEmpty()) {
                     path = chosen.toStdString();
                 }
             }
             if (path) {
                 Export(*path);
             }
         }},
        {460, "退出", [this] { reject(); }},
    };
    int column = 0;
    for (const Button& b : buttons) {
        auto* button = new QPushButton(LangQ(b.text, b.fallback), this);
        // connect stores its own copy of the action, so the local table may go out of scope
        // afterwards.
        connect(button, &QPushButton::clicked, this, b.action);
        // Four buttons to a row: the fifth has column 4 and lands in row + 1, column 0.
        layout->addWidget(button, row + column / 4, column % 4);
        m_buttons.push_back(button);
        ++column;
    }
    m_pView = new CStaticGL(this);
    m_pView->setMinimumSize(640, 480);
    // The view spans the parameter rows and the two button rows, hence row + 2; a third button row
    // would need a larger span.
    layout->addWidget(m_pView, 0, 4, row + 2, 1);
    layout->setColumnStretch(4, 1);

    // F1, F2 and F3 choose delete mode, curve2line and curve2Angle from anywhere in the dialog.
    new CPictureViewFocus(this, m_pView, [this](int mode) { SelectEditMode(mode); });

    // While the slider moves, only the value and its label follow. Extraction waits for
    // sliderReleased, so one drag starts one preview instead of one for each step.
    connect(m_pThreshold, &QSlider::valueChanged, this, [this](int value) {
        m_para.m_thread_value = value;
        m_pThresholdText->setText(QString::number(value));
    });
    connect(m_pThreshold, &QSlider::sliderReleased, this, &CDlgImageProcess::OnThresholdReleased);
    connect(m_pClarity, &QSlider::valueChanged, this, [this](int value) {
        m_nClarity = value;
        m_pClarityText->setText(QString::number(value));
    });
    connect(m_pClarity, &QSlider::sliderReleased, this, &CDlgImageProcess::OnClarityReleased);
    // Queued, so OnImageLoaded runs from the event loop after the view has finished the code that
    // emitted the signal.
    connect(m_pView, &CStaticGL::ImageLoaded, this, &CDlgImageProcess::OnImageLoaded, Qt::QueuedConnection);
    connect(m_pRealtime, &QCheckBox::clicked, this, [this](bool on) {
        UpdateData(true);
        if (on) {
            ExtractContour();
        }
    });
    // editingFinished also comes when the focus leaves an untouched field, and the modified flag
    // filters that out. Clearing the flag stops a second extraction when Enter is followed by a
    // loss of focus. Edits missing from this list do not start a preview; their values are picked
    // up by the next UpdateData(true).
    for (QLineEdit* edit : {m_pSmooth, m_pSample, m_pMinPixels, m_pBlur}) {
        connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
            if (m_pRealtime->isChecked() && edit->isModified()) {
                edit->setModified(false);
                UpdateData(true);
                ExtractContour();
            }
        });
    }
    for (QCheckBox* check : {m_pOuter, m_pMinSize, m_pMaxSize}) {
        connect(check, &QCheckBox::clicked, this, [this] {
            UpdateData(true);
            if (m_pRealtime->isChecked()) {
                ExtractContour();
            }
        });
    }
}

int CDlgImageProcess::DoModal() {
    return RunOverPlacement(*this, m_rcPlacement);
}

// With a null tracer the view keeps its picture, while the methods that need a tracer do without
// it or return early.
void CDlgImageProcess::SetImageTrace(CImageTrace* tracer) {
    m_pImageTrace = tracer;
    if (tracer != nullptr) {
        ShowTracerPicture(*m_pView, *tracer);
    }
}

void CDlgImageProcess::LoadParameters() {
    // The file is read before the controls are filled and before the crop rectangle is taken from
    // the record, as both show what was loaded.
    LoadRecognitionParaFile(m_para);
    m_bBusy = false;
    UpdateData(false);
    m_pView->InitOpenGL(this, CRect(0, 0, m_pView->width(), m_pView->height()), CRect(0, 0, 4000, 2000),
                        CropRectFromRecord(m_para));
}

// With save true the controls go into the record, with false the record goes into the controls.
// The lock is held throughout and is a plain mutex, so a caller must not hold m_paraLock already.
void CDlgImageProcess::UpdateData(bool save) {
    std::lock_guard<std::mutex> lock(m_paraLock);
    PictureRecognitionParameters& p = m_para;
    if (save) {
        p.m_thread_value = m_pThreshold->value();
        p.m_pixel_mm_ratio = ReadInt(m_pResolution);
        p.m_dSmoothPara = std::clamp(ReadDouble(m_pSmooth), 0.0, 100.0);
        p.m_dBezierSample = std::clamp(ReadDouble(m_pSample), 0.0, 100.0);
        p.m_dCurveOptimizationPara = std::clamp(ReadDouble(m_pSimplify), 0.0, 100.0);
        p.m_iMinimunPixelThread = ReadInt(m_pMinPixels);
        // The record keeps millimetres while the edit shows the user's unit; the other branch
        // converts back with MmToUnit.
        p.m_dOffsetDis = UnitToMm(ReadDouble(m_pOffset));
        p.m_iImageBlur = ReadInt(m_pBlur);
        p.m_bExtractOutMost = m_pOuter->isChecked() ? 1 : 0;
        p.m_bSizeLimit_x = m_pMinSize->isChecked() ? 1 : 0;
        p.m_dSizeLimit_x = ReadDouble(m_pMinSizeValue);
        p.m_bSizeLimit_y = m_pMaxSize->isChecked() ? 1 : 0;
        p.m_dSizeLimit_y = ReadDouble(m_pMaxSizeValue);
        p.m_bRealtimeUpdate = m_pRealtime->isChecked() ? 1 : 0;
        return;
    }
    // setValue runs the valueChanged handler at once, with m_paraLock still held, so that handler
    // must not take the lock itself. The clamp keeps a stored value within 10 to 254 for the
    // slider.
    m_pThreshold->setValue(std::clamp(p.m_thread_value, 10, 254));
    m_pThresholdText->setText(QString::number(p.m_thread_value));
    m_pClarity->setValue(m_nClarity);
    m_pClarityText->setText(QString::number(m_nClarity));
    m_pResolution->setText(QString::number(p.m_pixel_mm_ratio));
    m_pSmooth->setText(QString::number(p.m_dSmoothPara));
    m_pSample->setText(QString::number(p.m_dBezierSample));
    m_pSimplify->setText(QString::number(p.m_dCurveOptimizationPara));
    m_pMinPixels->setText(QString::number(p.m_iMinimunPixelThread));
    m_pOffset->setText(QString::number(MmToUnit(p.m_dOffsetDis)));
    m_pBlur->setText(QString::number(p.m_iImageBlur));
    m_pOuter->setChecked(p.m_bExtractOutMost != 0);
    m_pMinSize->setChecked(p.m_bSizeLimit_x != 0);
    m_pMinSizeValue->setText(QString::number(p.m_dSizeLimit_x));
    m_pMaxSize->setChecked(p.m_bSizeLimit_y != 0);
    m_pMaxSizeValue->setText(QString::number(p.m_dSizeLimit_y));
    m_pRealtime->setChecked(p.m_bRealtimeUpdate != 0);
}

void CDlgImageProcess::SaveParameters() {
    UpdateData(true);
    {
        // Locked afresh, as UpdateData has released the lock by now. The crop rectangle comes from
        // the view and not from a control, so UpdateData does not cover it.
        std::lock_guard<std::mutex> lock(m_paraLock);
        CropRectToRecord(m_pView->m_rcRegion, m_para);
    }
    SaveRecognitionParaFile(m_para);
}

void CDlgImageProcess::OnImageLoaded() {
    // The image scale as a percentage is both the starting value and the upper limit: a scale of
    // 0.5 gives 50, and OnClarityReleased pulls higher settings back to it.
    m_nClarity = m_nClarityMax = static_cast<int>(m_pView->GetImageScale() * 100.0);
    m_pClarity->setValue(m_nClarity);
    m_pClarityText->setText(QString::number(m_nClarity));
    if (m_pRealtime->isChecked()) {
        ExtractContour();
    }
}

void CDlgImageProcess::OnClarityReleased() {
    m_nClarity = m_pClarity->value();
    // With a limit of 50, a slider released at 80 jumps back to 50; setValue updates the label
    // through valueChanged.
    if (m_nClarity > m_nClarityMax) {
        m_nClarity = m_nClarityMax;
        m_pClarity->setValue(m_nClarity);
    }
    if (m_pRealtime->isChecked()) {
        ExtractContour();
    }
}

void CDlgImageProcess::OnThresholdReleased() {
    m_para.m_thread_value = m_pThreshold->value();
    if (m_pRealtime->isChecked()) {
        ExtractContour();
    }
}

cv::Mat CDlgImageProcess::GetPreviewImage() const {
    // Copying a cv::Mat shares its pixels, so the clone lets the caller change the picture without
    // touching the view's.
    return m_pView->m_matImage.clone();
}

// The chosen clarity as a share of the limit: 40 out of 80 gives 0.5. Before an image has set the
// limit the ratio is 1, which also avoids a division by zero.
double CDlgImageProcess::GetClarityRatio() const {
    return m_nClarityMax > 0 ? static_cast<double>(m_nClarity) / m_nClarityMax : 1.0;
}

// Hands out a copy made under the lock, so the caller works on one consistent set while the
// controls go on changing.
PictureRecognitionParameters CDlgImageProcess::GetRecognitionPara() const {
    std::lock_guard<std::mutex> lock(m_paraLock);
    return m_para;
}

void CDlgImageProcess::ShowTracedPolylines(const std::vector<CPolyline*>& polylines, double scale) {
    // Copies are made on the worker; the view's list is replaced on the window thread.
    std::vector<CPolyline*> copies;
    for (const CPolyline* source : polylines) {
        auto* copy = new CPolyline();
        for (INT_PTR i = 0; i < source->m_pts.GetSize(); ++i) {
            copy->AddVertexXYZ(source->m_pts[i]->m_dX * scale, source->m_pts[i]->m_dY * scale, 0.0);
        }
        copy->m_bCentreMark = source->m_bCentreMark;
        copies.push_back(copy);
    }
    {
        std::lock_guard<std::mutex> lock(m_pendingLock);
        // A result that was not shown yet is dropped in favour of the newer one, so the view skips
        // to the latest trace.
        DeleteAll(m_pending);
        m_pending = std::move(copies);
    }
    // The queued call has this dialog as its context, so Qt discards it if the dialog is destroyed
    // first.
    QMetaObject::invokeMethod(
        this, [this] { ApplyShownPolylines(); }, Qt::QueuedConnection);
}

void CDlgImageProcess::ApplyShownPolylines() {
    std::vector<CPolyline*> shown;
    {
        std::lock_guard<std::mutex> lock(m_pendingLock);
        // The list is taken out under the lock and drawn after its release, so a worker delivering
        // a new result does not wait for the view. A moved-from vector has no guaranteed content,
        // hence the clear.
        shown = std::move(m_pending);
        m_pending.clear();
    }
    // Two quick results queue two calls; the first takes the list and the second finds it empty.
    // An empty trace also ends here and leaves the shapes on show.
    if (shown.empty()) {
        return;
    }
    m_pView->SetShowShapes(false);
    m_pView->AddShapes(shown, 0.0, 1.0, true);
    m_pView->SetShowShapes(true);
    // The view has made its own copies of the shapes, so these are freed here.
    DeleteAll(shown);
    m_pView->update();
}

// Returns as soon as the worker has been started, not when the contours are ready; false means
// there is no document. The dialog registers itself and saves the parameters before the thread
// begins, so the worker finds both in place.
bool CDlgImageProcess::ExtractContour() {
    if (m_pDoc == nullptr) {
        return false;
    }
    m_pDoc->m_pImageProcessDlg = this;
    SaveParameters();
    CRuviRIDoc* doc = m_pDoc;
    // Previews that have finished are joined here, so that a long session with real-time
    // preview does not keep one finished thread per slider move.
    std::erase_if(m_workers, [](Worker& worker) {
        if (!worker.done->load()) {
            return false;
        }
        worker.thread.join();
        return true;
    });
    // Shared between the worker and its list entry, so the flag stays valid wherever the entry
    // moves when the vector grows or is thinned out.
    auto done = std::make_shared<std::atomic<bool>>(false);
    m_workers.push_back({std::thread([doc, done] {
                             doc->RecognizeCameraImage();
                             // Set as the last step, so the join in a later ExtractContour has
                             // next to nothing to wait for.
                             done->store(true);
                         }),
                         done});
    return true;
}

// Blocks until each worker has ended, including those still computing. A worker that waited for
// the window thread would hang here, which is why results are handed over by a queued call. What
// the last worker left is applied directly, as its queued call may not have run yet.
void CDlgImageProcess::WaitForPreviews() {
    for (Worker& worker : m_workers) {
        if (worker.thread.joinable()) {
            worker.thread.join();
        }
    }
    m_workers.clear();
    ApplyShownPolylines();
}

void CDlgImageProcess::ContourOutput() {
    // TryBeginBusy is tried last, so a missing tracer does not leave the busy state set.
    if (m_pImageTrace == nullptr || !TryBeginBusy()) {
        return;
    }
    UpdateData(true);
    AddViewCurvesToDocument(*m_pView, *m_pImageTrace, m_pDoc,
                            ContourOutputScale(m_para.m_pixel_mm_ratio, m_nClarityMax));
    EndBusy();
    m_pView->m_pCurCtrlCurve = nullptr;
    m_pView->m_pCurBezier = nullptr;
    SaveParameters();
    accept();
}

// spacing is in the user's unit. A negative one is refused with a message; a missing picture or
// tracer, or a running operation, ends the call silently.
void CDlgImageProcess::AddLocationMarks(double spacing) {
    if (m_bBusy || m_pImageTrace == nullptr) {
        return;
    }
    const double mm = UnitToMm(spacing);
    if (mm < 0) {
        AfxMessageBox(GetLangText(703).GetString());
        return;
    }
    const cv::Mat image = m_pView->m_matImage;
    if (image.empty() || !TryBeginBusy()) {
        return;
    }
    // Pixels per millimetre: at 254 dpi p is 10, so a spacing of 50 mm becomes 500 pixels and the
    // two fixed 10 mm arguments become 100 each.
    const double p = PictureDpi(m_para.m_pixel_mm_ratio) / 25.4;
    m_pImageTrace->LayoutPunchPoints(image.clone(), static_cast<int>(mm * p), static_cast<int>(10 * p),
                                     static_cast<int>(10 * p));
    std::vector<CPolyline*> circles = m_pImageTrace->BuildPunchCircles(p);
    for (CPolyline* circle : circles) {
        circle->m_bCentreMark = true;
    }
    m_pView->AddShapes(circles, 0.0, 1.0, false);
    // The view's copies carry the branch mark only; the circles it appended last are the marks,
    // and they must stay marks so that the output gives them the punch cutter.
    for (std::size_t k = m_pView->m_shapes.size() - std::min(m_pView->m_shapes.size(), circles.size());
         k < m_pView->m_shapes.size(); ++k) {
        m_pView->m_shapes[k]->m_bPunch = true;
    }
    DeleteAll(circles);
    m_pView->update();
    EndBusy();
}

bool CDlgImageProcess::SaveToLibrary(const std::string& name) {
    // Checked before anything is read or written, so a refused name leaves the record and the
    // library as they were.
    if (!IsValidProcessParaSetName(name)) {
        AfxMessageBox(GetLangText(1935).GetString());
        return false;
    }
    UpdateData(true);
    return SaveProcessParaSet(name, m_pView->m_matImage, m_para);
}

void CDlgImageProcess::OpenLibrary() {
    CDlgImageProParaSelect select(m_para, this);
    if (select.DoModal() != IDOK) {
        return;
    }
    const PictureRecognitionParameters chosen = select.GetPara();
    // Threshold, real-time switch and blur belong to the present session and survive the change of
    // set; the remaining values come from the library.
    const int threshold = m_para.m_thread_value;
    const int realtime = m_para.m_bRealtimeUpdate;
    const int blur = m_para.m_iImageBlur;
    {
        std::lock_guard<std::mutex> lock(m_paraLock);
        CopyPictureRecognitionPara(m_para, chosen);
        m_para.m_thread_value = threshold;
        m_para.m_bRealtimeUpdate = realtime;
        m_para.m_iImageBlur = blur;
    }
    // Called after the block has released m_paraLock, which UpdateData takes itself. No extraction
    // is started here.
    UpdateData(false);
}

// Writes the picture with its punch marks as a JPEG, then the view's curves as a DXF beside it.
// The return value speaks for the picture: once that is written the result is true, whatever
// happens to the DXF.
bool CDlgImageProcess::Export(const std::string& chosenPath) {
    const cv::Mat image = m_pView->m_matImage;
    if (image.empty() || chosenPath.empty()) {
        return false;
    }
    const std::string path = ExportImagePath(chosenPath);
    const int dpi = PictureDpi(m_para.m_pixel_mm_ratio);
    std::vector<CPolyline*> marks;
    for (CPolyline* shape : m_pView->m_shapes) {
        // Both flags together single out the circles of AddLocationMarks; traced contours are not
        // drawn into the picture.
        if (shape->m_bCentreMark && shape->m_bPunch) {
            marks.push_back(shape);
        }
    }
    cv::Mat composed =
        m_pImageTrace != nullptr ? m_pImageTrace->DrawPunchMarks(image, marks, dpi / 25.4) : cv::Mat();
    // Without a tracer, or when it returns no picture, the plain image is exported.
    if (composed.empty()) {
        composed = image;
    }
    // Rescales to 96 dpi at the same physical size: at 300 dpi the factor is 0.32, so 3000 pixels
    // become 960. The lower limit of 1 keeps a very small picture from getting a zero size, which
    // resize rejects.
    const double f = 96.0 / dpi;
    cv::Mat out;
    cv::resize(composed, out,
               cv::Size(std::max(1, static_cast<int>(composed.cols * f)),
                        std::max(1, static_cast<int>(composed.rows * f))),
               0, 0, cv::INTER_CUBIC);
    bool written = false;
    // imwrite may return false or throw, for instance on an unknown extension; both lead to the
    // same message.
    try {
        written = cv::imwrite(path, out, {cv::IMWRITE_JPEG_QUALITY, 100});
    } catch (const cv::Exception&) {
        written = false;
    }
    if (!written) {
        AfxMessageBox(ruviri::FormatLangText(kPictureNotWrittenText, path));
        return false;
    }
    const std::string dxf = ExportDxfPath(path);
    if (m_pImageTrace != nullptr && m_pDoc != nullptr && TryBeginBusy()) {
        // 25.4 / dpi is millimetres per pixel, so the curves enter the document in real size. They
        // are there for the DXF writer, and DeleteContents empties the document afterwards.
        AddViewCurvesToDocument(*m_pView, *m_pImageTrace, m_pDoc, 25.4 / dpi);
        EndBusy();
        if (g_pfnExportDocumentDxf) {
            g_pfnExportDocumentDxf(*m_pDoc, dxf);
        }
        m_pDoc->DeleteContents();
    }
    return true;
}

// For the function keys. setChecked does not emit clicked, so SetEditMode has to be called
// explicitly; a mode outside 0 to 2 is ignored.
void CDlgImageProcess::SelectEditMode(int mode) {
    if (mode < 0 || mode > 2) {
        return;
    }
    m_pEditMode[mode]->setChecked(true);
    SetEditMode(mode, true);
}

// Ticking one mode unticks the other two, while unticking it leaves no mode on. The view's flags
// are read from the boxes after that, so they match what is shown.
void CDlgImageProcess::SetEditMode(int mode, bool on) {
    if (on) {
        for (int k = 0; k < 3; ++k) {
            if (k != mode) {
                m_pEditMode[k]->setChecked(false);
            }
        }
    }
    m_pView->m_bDeleteOnPick = m_pEditMode[0]->isChecked();
    m_pView->m_bDeleteInRect = m_pEditMode[1]->isChecked();
    m_pView->m_bCornerInRect = m_pEditMode[2]->isChecked();
}
