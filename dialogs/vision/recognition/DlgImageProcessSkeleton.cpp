/*
 * Runs a stepwise trace of a picture into polylines and curves. One parameter record is filled
 * from the controls and passed to the tracer, while the curves travel back and forth: a step that
 * works on an earlier result first moves the view's polylines into the tracer, lets the tracer
 * change them and shows them again, so edits made in the view count. A single pending flag orders
 * the steps. Extraction raises it, refinement needs it and leaves it up, partition needs it and
 * lowers it, and output into the document is refused while it is up.
 */
#include "dialogs/vision/recognition/DlgImageProcessSkeleton.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <algorithm>
#include <functional>

#include "app/document/RuviRIDoc.h"
#include "base/LangTable.h"
#include "controls/LangQ.h"
#include "machine/card/NewMotionCard.h"
#include "machine/parameters/IniFile.h"
#include "platform/mfc/MessageBox.h"
#include "view/StaticGL.h"
#include "vision/recognition/ImageProcessRules.h"
#include "vision/recognition/ImageTrace.h"
#include "vision/recognition/RecognitionParaFile.h"
#include "dialogs/vision/recognition/DlgImageProParaSelect.h"
#include "dialogs/vision/recognition/ImageProcessSteps.h"
#include "dialogs/vision/recognition/PictureViewFocus.h"
#include "dialogs/vision/recognition/TraceProgress.h"
#include "dialogs/vision/recognition/TracerPicture.h"

namespace {

constexpr int kPartitionText = 2058;

}  // namespace

DlgImageProcessSkeleton::DlgImageProcessSkeleton(CRuviRIDoc* doc, QWidget* parent)
    : QDialog(parent), m_pDoc(doc) {
    setWindowTitle(LangQ(588, "图像处理"));
    setStyleSheet("QDialog, QLabel, QCheckBox { background-color: rgb(239, 247, 253); }");
    auto* layout = new QGridLayout(this);
    AddThresholdRow(*this, *layout, 0, m_pThreshold, m_pThresholdText);
    m_pThresholdText->setMinimumWidth(30);
    layout->addWidget(new QLabel(LangQ(1124, "分辨率"), this), 1, 0);
    m_pResolution = new QLineEdit(this);
    layout->addWidget(m_pResolution, 1, 1);
    m_pDeleteMode = new QCheckBox(LangQ(1194, "删除模式"), this);
    m_pCurve2Line = new QCheckBox(LangQ(1196, "curve2line"), this);
    layout->addWidget(m_pDeleteMode, 2, 0, 1, 2);
    layout->addWidget(m_pCurve2Line, 3, 0, 1, 2);
    struct Button {
        int text;
        const char* fallback;
        std::function<void()> action;
    };
    const Button buttons[] = {
        {1926, "轮廓提取", [this] { Extract(); }},         {1205, "处理", [this] { Process(); }},
        {kPartitionText, "分区", [this] { Partition(); }}, {440, "轮廓输出", [this] { ContourOutput(); }},
        {127, "保存参数", [this] { SaveParameters(); }},   {1133, "保存到库", [] {}},
        {1134, "打开参数库", [this] { OpenLibrary(); }},   {460, "退出", [this] { reject(); }},
    };
    int k = 0;
    for (const Button& b : buttons) {
        auto* button =
            new QPushButton(b.text > 0 ? LangQ(b.text, b.fallback) : QString::fromUtf8(b.fallback), this);
        connect(button, &QPushButton::clicked, this, b.action);
        // Two buttons share a row below the four control rows: the sixth has k = 5 and lands on
        // row 6, column 1.
        layout->addWidget(button, 4 + k / 2, k % 2);
        ++k;
    }
    m_pView = new CStaticGL(this);
    m_pView->setMinimumSize(640, 480);
    layout->addWidget(m_pView, 0, 3, 9, 1);
    layout->setColumnStretch(3, 1);
    new CPictureViewFocus(this, m_pView);
    connect(m_pThreshold, &QSlider::valueChanged, this,
            [this](int value) { m_pThresholdText->setText(QString::number(value)); });
    // Queued, so the handler runs later from the event loop and not inside the view's own emission
    // of the signal.
    connect(m_pView, &CStaticGL::ImageLoaded, this, &DlgImageProcessSkeleton::OnImageLoaded,
            Qt::QueuedConnection);
    // clicked is emitted for the user's click, not for setChecked, so unticking the other box here
    // does not run its handler; its view flag has to be cleared by hand.
    connect(m_pDeleteMode, &QCheckBox::clicked, this, [this](bool on) {
        m_pView->m_bDeleteOnPick = on;
        if (on) {
            m_pCurve2Line->setChecked(false);
            m_pView->m_bDeleteInRect = false;
        }
    });
    connect(m_pCurve2Line, &QCheckBox::clicked, this, [this](bool on) {
        // Delete mode wins: while it is ticked, a click on this box is undone and the view's flags
        // stay as they are.
        if (on && m_pDeleteMode->isChecked()) {
            m_pCurve2Line->setChecked(false);
            return;
        }
        m_pView->m_bDeleteInRect = on;
    });

    LoadRecognitionParaFile(m_para);
    m_pResolution->setText(QString::number(m_para.m_pixel_mm_ratio));
    m_pThreshold->setValue(std::clamp(m_para.m_thread_value, 10, 254));
    m_pThresholdText->setText(QString::number(m_para.m_thread_value));
    m_pView->InitOpenGL(this, CRect(0, 0, 640, 480), CRect(0, 0, 4000, 2000), CropRectFromRecord(m_para));
}

int DlgImageProcessSkeleton::DoModal() {
    return RunOverPlacement(*this, m_rcPlacement);
}

// Only the pointer is kept, so the tracer must outlive its use here. With null the picture stays
// as it is and the workflow steps return false.
void DlgImageProcessSkeleton::SetImageTrace(CImageTrace* tracer) {
    m_pImageTrace = tracer;
    if (tracer != nullptr) {
        ShowTracerPicture(*m_pView, *tracer);
    }
}

void DlgImageProcessSkeleton::OnImageLoaded() {
    // The scale as a whole percentage, cut off towards zero: 1.5 gives 150. ContourOutput feeds it
    // into the output scale.
    m_nClarityMax = static_cast<int>(m_pView->GetImageScale() * 100.0);
}

void DlgImageProcessSkeleton::TakeData() {
    bool ok = false;
    // Text that is no whole number, such as an empty field or 12.5, leaves the previous resolution
    // in the record.
    const int resolution = m_pResolution->text().trimmed().toInt(&ok);
    if (ok) {
        m_para.m_pixel_mm_ratio = resolution;
    }
    m_para.m_thread_value = m_pThreshold->value();
}

void DlgImageProcessSkeleton::SaveParameters() {
    TakeData();
    CropRectToRecord(m_pView->m_rcRegion, m_para);
    SaveRecognitionParaFile(m_para);
}

// Adds to what the view holds, so callers empty the view's shapes first; they have also checked
// the tracer for null.
void DlgImageProcessSkeleton::ShowTracerPolylines() {
    m_pView->SetShowShapes(false);
    m_pView->AddShapes(m_pImageTrace->GetPolylines(), 0.0, 1.0, true);
    m_pView->SetShowShapes(true);
    m_pView->update();
}

bool DlgImageProcessSkeleton::TakeViewPolylinesAfterExtract() {
    if (!m_bPending) {
        AfxMessageBox(GetLangText(1204).GetString());
        return false;
    }
    if (m_pImageTrace == nullptr) {
        return false;
    }
    // Emptying the tracer first avoids doubling the polylines it showed earlier, and the view may
    // be cleared only after the tracer has read them.
    m_pImageTrace->ClearCurves();
    m_pImageTrace->AddPolylines(m_pView->m_shapes);
    m_pView->ClearShapes();
    return true;
}

bool DlgImageProcessSkeleton::Extract() {
    if (m_bPending) {
        AfxMessageBox(GetLangText(1203).GetString());
        return false;
    }
    if (m_pImageTrace == nullptr || m_pView->m_matImage.empty()) {
        return false;
    }
    // Stays up after the return, so another extraction is refused until Partition lowers it.
    m_bPending = true;
    SaveParameters();
    m_pView->ClearShapes();
    m_pImageTrace->ClearCurves();
    // clone makes a deep copy, so the trace cannot alter the picture the view is showing.
    TraceSkeletonWithProgress(*m_pImageTrace, m_pView->m_matImage.clone(), m_para, this);
    ShowTracerPolylines();
    return true;
}

bool DlgImageProcessSkeleton::Process() {
    if (!TakeViewPolylinesAfterExtract()) {
        return false;
    }
    m_pImageTrace->m_RecognitionPara = m_para;
    m_pImageTrace->RefineSkeleton();
    ShowTracerPolylines();
    m_pView->m_bShowBezierCurves = false;
    // The view takes the chains over; the tracer's list is emptied without deleting them.
    m_pView->SetBezierCurves(m_pImageTrace->m_vecBeziers);
    m_pImageTrace->m_vecBeziers.clear();
    m_pView->m_bShowBezierCurves = true;
    m_pView->update();
    return true;
}

bool DlgImageProcessSkeleton::Partition() {
    if (!TakeViewPolylinesAfterExtract()) {
        return false;
    }
    m_pImageTrace->LinkIntoLoops();
    ShowTracerPolylines();
    // Ends the extraction cycle: Extract and ContourOutput are open again, Process and Partition
    // are not.
    m_bPending = false;
    return true;
}

bool DlgImageProcessSkeleton::ContourOutput() {
    // The flag starts out false, so output also works without any extraction, with whatever curves
    // the view holds.
    if (m_bPending || m_pImageTrace == nullptr) {
        return false;
    }
    m_bPending = true;
    TakeData();
    AddViewCurvesToDocument(*m_pView, *m_pImageTrace, m_pDoc,
                            ContourOutputScale(m_para.m_pixel_mm_ratio, m_nClarityMax));
    m_bPending = false;
    m_pView->m_pCurCtrlCurve = nullptr;
    m_pView->m_pCurBezier = nullptr;
    SaveParameters();
    accept();
    return true;
}

void DlgImageProcessSkeleton::OpenLibrary() {
    CDlgImageProParaSelect select(m_para, this);
    if (select.DoModal() == IDOK) {
        CopyPictureRecognitionPara(m_para, select.GetPara());
        m_pResolution->setText(QString::number(m_para.m_pixel_mm_ratio));
    }
}
