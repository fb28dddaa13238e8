/*
 * Runs contour extraction for one picture around a single parameter record, m_para, which the
 * controls, the settings dialogs and the extraction all share. An extraction goes from the
 * controls into the record, through the tracer or the shape template, into the view, and from the
 * view back to the tracer and on to the document. Contour output starts from the view's curves
 * instead and applies the scale. A tracer has to be set first: without one, extraction and output
 * return false.
 */
#include "dialogs/vision/recognition/DlgImageProcessPara.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <algorithm>
#include <opencv2/imgcodecs.hpp>

#include "app/document/RuviRIDoc.h"
#include "base/LangTable.h"
#include "controls/LangQ.h"
#include "machine/card/NewMotionCard.h"
#include "machine/parameters/IniFile.h"
#include "platform/mfc/MessageBox.h"
#include "view/StaticGL.h"
#include "vision/halcon/ShapeTemplate.h"
#include "vision/recognition/ImageTrace.h"
#include "vision/recognition/RecognitionParaFile.h"
#include "dialogs/vision/recognition/ImageProcessSteps.h"
#include "dialogs/vision/recognition/TraceProgress.h"

std::function<void(PictureRecognitionParameters&, CImageTrace*, CStaticGL*, QWidget*)>
    g_pfnOpenTemplateManage;

namespace {

// Lines of the shared table whose words fit these controls (its threshold line is the image
// windows' own, its extraction and edge settings lines hold other words).
constexpr int kExtractText = 1926;
constexpr int kEdgeSettingsText = 2056;

// The shared template working set of this window module.
CShapeTemplate& SharedTemplate() {
    // Built on first use and shared by all instances of the dialog, so it keeps its name and
    // picture between runs; Extract therefore sets the name again before each Load.
    static CShapeTemplate shapeTemplate;
    return shapeTemplate;
}

}  // namespace

CDlgImageProcessPara::CDlgImageProcessPara(CRuviRIDoc* doc, QWidget* parent) : QDialog(parent), m_pDoc(doc) {
    setWindowTitle(LangQ(588, "图像处理"));
    setStyleSheet("QDialog, QLabel, QRadioButton { background-color: rgb(239, 247, 253); }");
    auto* layout = new QGridLayout(this);
    AddThresholdRow(*this, *layout, 0, m_pThreshold, m_pThresholdText);
    m_pThresholdText->setMinimumWidth(30);
    auto* group = new QButtonGroup(this);
    const int modeTexts[3] = {443, 444, 932};
    const char* modeFallbacks[3] = {"寻边模式", "匹配模式", "骨架模式"};
    for (int k = 0; k < 3; ++k) {
        m_pMode[k] = new QRadioButton(LangQ(modeTexts[k], modeFallbacks[k]), this);
        group->addButton(m_pMode[k], k);
        layout->addWidget(m_pMode[k], 1 + k, 0, 1, 2);
        // Uses clicked rather than toggled: the setChecked call inside SetMode does not emit
        // clicked, so the handler cannot call itself again.
        connect(m_pMode[k], &QRadioButton::clicked, this, [this, k] { SetMode(k); });
    }
    auto addButton = [&](int text, const char* fallback, int row, int column, std::function<void()> action) {
        auto* button = new QPushButton(LangQ(text, fallback), this);
        connect(button, &QPushButton::clicked, this, std::move(action));
        layout->addWidget(button, row, column);
        return button;
    };
    m_pEdgeSettings = addButton(kEdgeSettingsText, "寻边设置", 4, 0, [this] {
        // Created on the first press and then reused. It gets the address of m_para, so the record
        // must outlive it; m_para is declared before the dialog pointers and is thus destroyed
        // after them.
        if (!m_pEdgeDialog) {
            m_pEdgeDialog = std::make_unique<CDlgExtractParameter>(&m_para, 0, this, this);
        }
        m_pEdgeDialog->ShowCentred();
    });
    m_pMatchSettings = addButton(445, "匹配设置", 4, 1, [this] {
        if (!m_pMatchDialog) {
            m_pMatchDialog = std::make_unique<CTemplateSetting>(&m_para, 0, this, this);
        }
        m_pMatchDialog->ShowCentred();
    });
    m_pTemplateManage = addButton(446, "模板管理", 5, 0, [this] {
        if (g_pfnOpenTemplateManage && m_pImageTrace) {
            m_pImageTrace->LoadImage();
            g_pfnOpenTemplateManage(m_para, m_pImageTrace.get(), m_pView, this);
        }
    });
    m_pSkeletonSettings = addButton(933, "骨架设置", 5, 1, [this] {
        if (!m_pSkeletonDialog) {
            m_pSkeletonDialog = std::make_unique<CDlgExtractSkeletonPara>(&m_para, 1, this, this);
        }
        m_pSkeletonDialog->ShowCentred();
    });
    addButton(kExtractText, "轮廓提取", 6, 0, [this] { Extract(); });
    addButton(440, "轮廓输出", 6, 1, [this] { ContourOutput(); });
    addButton(460, "退出", 7, 0, [this] {
        SaveParameters();
        reject();
    });
    // The scale edit and the automatic first extraction are kept hidden and disabled; "设置"
    // applies the scale that the edit holds.
    m_pScale = new QLineEdit(this);
    m_pScale->hide();
    m_pScale->setEnabled(false);
    m_pAutoExtract = new QCheckBox(LangQ(589, "初次自动提取"), this);
    m_pAutoExtract->hide();
    m_pAutoExtract->setEnabled(false);
    connect(m_pAutoExtract, &QCheckBox::clicked, this,
            [this](bool on) { m_para.m_bAutoExtract = on ? 1 : 0; });
    addButton(441, "设置", 7, 1, [this] { ApplyScale(); });
    m_pView = new CStaticGL(this);
    m_pView->setMinimumSize(640, 480);
    layout->addWidget(m_pView, 0, 3, 9, 1);
    layout->setColumnStretch(3, 1);
    // Connected before the stored threshold is put into the slider, so a change made by setValue
    // also reaches the label and the record.
    connect(m_pThreshold, &QSlider::valueChanged, this, [this](int value) {
        m_pThresholdText->setText(QString::number(value));
        m_para.m_thread_value = value;
    });

    LoadRecognitionParaFile(m_para);
    if (m_para.m_pixel_mm_ratio == 0) {
        m_para.m_pixel_mm_ratio = 1;  // used as mm per pixel here
    }
    // A stored threshold outside 10 to 254 is pulled to the nearer end, for example 300 to 254.
    m_pThreshold->setValue(std::clamp(m_para.m_thread_value, 10, 254));
    m_pThresholdText->setText(QString::number(m_para.m_thread_value));
    m_pScale->setText(QString::number(m_para.m_pixel_mm_ratio));
    m_pAutoExtract->setChecked(m_para.m_bAutoExtract != 0);
    // SetMode uses its argument as an index into three buttons without checking it, so a stored
    // mode of 7 has to become 2 here.
    SetMode(std::clamp(m_para.m_iExtractMode, 0, 2));
    // Needs the loaded record, because the starting crop rectangle comes from it; TakeData later
    // reads the rectangle back from the view.
    m_pView->InitOpenGL(this, CRect(0, 0, 640, 480), CRect(0, 0, 6000, 4000), CropRectFromRecord(m_para));
}

// Defaulted here, where CImageTrace is a complete type; the header only forward-declares it, and
// unique_ptr needs the full type to delete it.
CDlgImageProcessPara::~CDlgImageProcessPara() = default;

// Deletes the tracer held before, so never pass the one already held. Null is allowed and leaves
// the dialog without a tracer.
void CDlgImageProcessPara::SetImageTrace(CImageTrace* tracer) {
    m_pImageTrace.reset(tracer);
    if (tracer != nullptr) {
        m_pView->SetImagePath(tracer->GetImagePath());
        m_pView->SetImageSource(false);
        m_pView->SetReloadImage(true);
        if (tracer->GetImage() == nullptr) {
            tracer->LoadImage();
        }
    }
}

void CDlgImageProcessPara::ApplyScale() {
    TakeData();
    bool ok = false;
    // Whole numbers only: "3" is taken, while "2.5" or an empty edit fails the conversion and
    // keeps the previous ratio.
    const int scale = m_pScale->text().trimmed().toInt(&ok);
    if (ok) {
        m_para.m_pixel_mm_ratio = scale;
    }
    if (m_para.m_pixel_mm_ratio > 0) {
        m_pView->SetReloadImage(true);
        m_pView->update();
    }
}

void CDlgImageProcessPara::SetMode(int mode) {
    m_para.m_iExtractMode = mode;
    m_pMode[mode]->setChecked(true);
    m_pEdgeSettings->setEnabled(mode == 0);
    m_pMatchSettings->setEnabled(mode == 1);
    m_pTemplateManage->setEnabled(mode == 1);
    m_pSkeletonSettings->setEnabled(mode == 2);
}

// Collects what the record may not hold yet, the view's crop rectangle and the slider value; both
// saving and extracting call it first.
void CDlgImageProcessPara::TakeData() {
    CropRectToRecord(m_pView->m_rcRegion, m_para);
    m_para.m_thread_value = m_pThreshold->value();
}

void CDlgImageProcessPara::SaveParameters() {
    TakeData();
    SaveRecognitionParaFile(m_para);
}

bool CDlgImageProcessPara::Extract() {
    if (m_bBusy || !m_pImageTrace) {
        return false;
    }
    m_bBusy = true;
    TakeData();
    std::vector<CPolyline*> shown;
    switch (m_para.m_iExtractMode) {
        case 0:
            // With no picture loaded the trace is skipped, and the curves the tracer already holds
            // are shown.
            if (cv::Mat* image = m_pImageTrace->GetImage()) {
                m_pImageTrace->TraceImage(&m_para, image);
            }
            shown = m_pImageTrace->GetPolylines();
            break;
        case 1: {
            CShapeTemplate& shapeTemplate = SharedTemplate();
            shapeTemplate.SetName(m_pImageTrace->GetImagePath());
            if (cv::Mat* image = m_pImageTrace->GetImage()) {
                shapeTemplate.SetImageFromMat(*image);
            }
            shapeTemplate.Load(&m_para);
            shown = shapeTemplate.GetFoundCurves();
            break;
        }
        default: {
            cv::Mat image;
            try {
                // Reads the file again in colour instead of using the tracer's loaded picture.
                // imread gives an empty image for an unreadable file, and the catch turns an
                // exception into the same empty result.
                image = cv::imread(m_pImageTrace->GetImagePath().GetString(), cv::IMREAD_COLOR);
            } catch (const cv::Exception&) {
                image.release();
            }
            TraceSkeletonWithProgress(*m_pImageTrace, image, m_para, this);
            shown = m_pImageTrace->GetPolylines();
            break;
        }
    }
    m_pView->SetShowShapes(false);
    m_pView->AddShapes(shown, 0.0, 1.0, true);
    m_pView->SetShowShapes(true);
    m_pView->update();
    // Must follow AddShapes: in modes 0 and 2 the shown pointers come from the tracer's own list.
    // Refilling from the view makes the document receive what is displayed.
    m_pImageTrace->ClearCurves();
    m_pImageTrace->AddPolylines(m_pView->m_shapes);
    // A document link the tracer already has is kept.
    if (m_pDoc != nullptr && m_pImageTrace->m_pTraceDocument == nullptr) {
        m_pImageTrace->m_pTraceDocument = m_pDoc->GetTraceLink();
    }
    // Scale 1.0 leaves the curves in pixels. With a ratio of 2, a contour 100 pixels wide goes in
    // as 100 here but as 200 mm from ContourOutput.
    m_pImageTrace->AddCurvesToDocument(1.0);
    m_bBusy = false;
    ++m_nDoneMessages;
    AfxMessageBox("done");
    return true;
}

// The target is ignored; the preview runs whichever mode the record holds, and does nothing while
// an extraction is running.
void CDlgImageProcessPara::OnRecognitionPreview(int) {
    Extract();
}

bool CDlgImageProcessPara::ContourOutput() {
    // Comes before the check, so the parameters are saved even when the output is refused.
    SaveParameters();
    if (m_bBusy || !m_pImageTrace) {
        return false;
    }
    HandViewCurvesToTracer(*m_pView, *m_pImageTrace, m_pDoc);
    m_pImageTrace->AddCurvesToDocument(m_para.m_pixel_mm_ratio);
    m_pView->m_pCurCtrlCurve = nullptr;
    m_pView->m_pCurBezier = nullptr;
    hide();
    // Deletion waits for the event loop, so the button handler that called this can still return
    // through a live object. The dialog must be allocated with new, and callers must drop their
    // pointer after a true result.
    deleteLater();
    return true;
}
