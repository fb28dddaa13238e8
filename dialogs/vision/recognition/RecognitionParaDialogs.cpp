/*
 * Lets the user edit a recognition record through dialogs that differ mainly in their controls. A
 * derived constructor adds its rows through the base class helpers and calls Finish last, which
 * adds the buttons and loads the record. Load copies the record into the controls and Store copies
 * the controls back; OK and preview both go through SaveRecord, which stores and then writes the
 * file. The dialogs hold a pointer to the caller's record, not a copy. Slider moves reach the
 * record at once, while the other fields wait for Store.
 */
#include "dialogs/vision/recognition/RecognitionParaDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <algorithm>
#include <cmath>

#include "base/LangTable.h"
#include "machine/card/NewMotionCard.h"
#include "machine/parameters/GlobalFunctions.h"
#include "vision/halcon/FolderFiles.h"

namespace {

// A line number of 0 or less skips the language table, and an empty table entry falls back too, so
// Text(0, "孔洞长度") gives the fallback in any language.
QString Text(int line, const char* fallback) {
    const CString text = line > 0 ? GetLangText(line) : CString();
    return text.IsEmpty() ? QString::fromUtf8(fallback) : QString::fromUtf8(text.GetString());
}

// A malformed number keeps the previous value.
double ReadDouble(const QLineEdit* edit, double previous) {
    bool ok = false;
    const double value = edit->text().trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : previous;
}

// Reads through a double, so 3.9 becomes 3 and 5e3 becomes 5000. The clamp comes before the cast
// because converting a double beyond the int range is undefined.
int ReadInt(const QLineEdit* edit, int previous) {
    const double value = ReadDouble(edit, previous);
    return static_cast<int>(std::clamp(value, -2147483648.0, 2147483647.0));
}

void Show(QLineEdit* edit, double value) {
    edit->setText(QString::number(value));
}

// The language lines these dialogs take. Where the line of a label in the shared table holds
// another word (a drawing or camera text), the dialogs use lines that say what the control does.
constexpr int kThresholdText = 1131;
constexpr int kSmoothingText = 438;
constexpr int kSmoothingPercentText = 1927;
constexpr int kOffsetText = 1928;
constexpr int kSimplifyPercentText = 1929;
constexpr int kMinimumPixelsText = 1930;
constexpr int kSamplingPercentText = 1931;
constexpr int kOuterLevelText = 1932;
constexpr int kMinimumAreaText = 1933;
constexpr int kMaximumAreaText = 1934;
constexpr int kOuterOnlyText = 1005;
constexpr int kKeepCornersText = 2040;
constexpr int kCornerLengthText = 2041;
constexpr int kCornerAngleText = 2042;
constexpr int kSkeletonCaptionText = 933;
constexpr int kSkeletonLabelText = 2043;  // 2043 .. 2050, in the order of the dialog
constexpr int kSkeletonLabelCount = 8;
constexpr int kTemplateCaptionText = 2051;
constexpr int kTemplateLabelText = 2052;  // 2052 .. 2055
constexpr int kTemplateLabelCount = 4;

// The smoothing slider of the image-library dialog: whole values 1..100.
int AlphaPosition(double alpha) {
    // The cast drops the fraction before the limits apply: 12.7 gives 12, 0.4 gives 1 and 250
    // gives 100.
    return std::clamp(static_cast<int>(alpha), 1, 100);
}

}  // namespace

// Without a record the preview target becomes -1, which leaves OnPreview with nobody to tell; a
// record set later does not bring the target back.
CRecognitionParaDialog::CRecognitionParaDialog(PictureRecognitionParameters* para, int previewTarget,
                                               CRecognitionPreviewOwner* owner, QWidget* parent)
    : QDialog(parent),
      m_pPara(para),
      m_nPreviewTarget(para != nullptr ? previewTarget : -1),
      m_pOwner(owner) {
    setStyleSheet("QDialog, QLabel, QCheckBox { background-color: rgb(239, 247, 253); }");
    m_pLayout = new QGridLayout(this);
}

// The row number moves on with the second widget, so label and edit share a row and the next
// helper finds a free one.
QLineEdit* CRecognitionParaDialog::AddEdit(int text, const char* fallback) {
    m_pLayout->addWidget(new QLabel(Text(text, fallback), this), m_nRow, 0);
    auto* edit = new QLineEdit(this);
    edit->setMaximumWidth(100);
    m_pLayout->addWidget(edit, m_nRow++, 1);
    return edit;
}

QCheckBox* CRecognitionParaDialog::AddCheck(int text, const char* fallback) {
    auto* check = new QCheckBox(Text(text, fallback), this);
    m_pLayout->addWidget(check, m_nRow++, 0, 1, 2);
    return check;
}

QSlider* CRecognitionParaDialog::AddSlider(int text, const char* fallback, int low, int high,
                                           QLabel** value) {
    m_pLayout->addWidget(new QLabel(Text(text, fallback), this), m_nRow, 0);
    auto* slider = new QSlider(Qt::Horizontal, this);
    slider->setRange(low, high);
    slider->setMinimumWidth(140);
    *value = new QLabel(this);
    (*value)->setMinimumWidth(30);
    m_pLayout->addWidget(slider, m_nRow, 1);
    m_pLayout->addWidget(*value, m_nRow++, 2);
    return slider;
}

// Has to be the last call of a derived constructor. The buttons take the next free row, and Load
// touches the derived class's controls, which must all exist by then.
void CRecognitionParaDialog::Finish() {
    m_pPreview = new QPushButton(Text(392, "预览"), this);
    m_pOK = new QPushButton(Text(753, "确定"), this);
    m_pCancel = new QPushButton(Text(754, "取消"), this);
    m_pLayout->addWidget(m_pPreview, m_nRow, 0);
    m_pLayout->addWidget(m_pOK, m_nRow, 1);
    m_pLayout->addWidget(m_pCancel, m_nRow, 2);
    connect(m_pPreview, &QPushButton::clicked, this, &CRecognitionParaDialog::OnPreview);
    connect(m_pOK, &QPushButton::clicked, this, &CRecognitionParaDialog::OnOK);
    // Cancel only hides the window: Store does not run, so typed values stay out of the record,
    // though slider moves have already been written by their handlers.
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::hide);
    if (m_pPara != nullptr) {
        Load();
    }
}

// The size is settled before the move because the centre of rect() depends on it. With the owner
// centred on (960, 540) and a dialog of 400 by 300, rect() is centred on (199, 149) and the window
// goes to (761, 391). Without a parent the position is left alone.
void CRecognitionParaDialog::ShowCentred() {
    if (QWidget* owner = parentWidget()) {
        adjustSize();
        move(owner->geometry().center() - rect().center());
    }
    show();
    raise();
}

// The caller keeps ownership, so the record must stay alive while it is set here. With null the
// controls keep what they show and SaveRecord does nothing.
void CRecognitionParaDialog::SetRecognitionPara(PictureRecognitionParameters* para) {
    m_pPara = para;
    if (para != nullptr) {
        Load();
    }
}

void CRecognitionParaDialog::SaveRecord() {
    if (m_pPara == nullptr) {
        return;
    }
    // Store comes first so that the file gets the values now in the controls; the folders are made
    // before the write in case they do not exist.
    Store();
    const CString path =
        GetProgramFolder() + CString(g_strParameterFolder) + CString("PictureRecognitionPara.ini");
    CreateFoldersForPath(path);
    SavePictureRecognitionPara(*m_pPara, path);
}

// The record is saved before the owner is told, so the owner can read the new values from it. With
// a negative target or no owner the button only saves.
void CRecognitionParaDialog::OnPreview() {
    SaveRecord();
    if (m_nPreviewTarget >= 0 && m_pOwner != nullptr) {
        m_pOwner->OnRecognitionPreview(m_nPreviewTarget);
    }
}

// Hides the window instead of calling accept, so the accepted signal is not emitted; the result
// code alone tells that OK was pressed.
void CRecognitionParaDialog::OnOK() {
    SaveRecord();
    hide();
    setResult(QDialog::Accepted);
}

// Contour extraction.
CDlgExtractParameter::CDlgExtractParameter(PictureRecognitionParameters* para, int previewTarget,
                                           CRecognitionPreviewOwner* owner, QWidget* parent)
    : CRecognitionParaDialog(para, previewTarget, owner, parent) {
    setWindowTitle(Text(905, "提取参数"));
    m_pThreshold = AddSlider(kThresholdText, "阈值", 10, 254, &m_pThresholdText);
    m_pSmooth = AddEdit(kSmoothingPercentText, "平滑系数(0-100)%");
    m_pOffset = AddEdit(kOffsetText, "轮廓偏置距离(+外-内)");
    m_pOuter = AddCheck(kOuterLevelText, "提取外层轮廓级别");
    // Number 0 with an empty fallback gives a blank label: the edit sits on the row below the
    // check box it belongs to.
    m_pOuterLevel = AddEdit(0, "");
    m_pSimplify = AddEdit(kSimplifyPercentText, "曲线简化系数(0-100)%");
    m_pSample = AddEdit(kSamplingPercentText, "曲线采样系数(1-99)%");
    m_pMinPixels = AddEdit(kMinimumPixelsText, "最小面积阈值(像素)");
    m_pMinSizeOn = AddCheck(kMinimumAreaText, "最小面积(mm2)");
    m_pMinSize = AddEdit(0, "");
    m_pMaxSizeOn = AddCheck(kMaximumAreaText, "最大面积(mm2)");
    m_pMaxSize = AddEdit(0, "");
    connect(m_pThreshold, &QSlider::valueChanged, this, [this](int value) {
        m_pThresholdText->setText(QString::number(value));
        if (m_pPara != nullptr) {
            m_pPara->m_thread_value = value;
        }
    });
    Finish();
}

void CDlgExtractParameter::Load() {
    const PictureRecognitionParameters& p = *m_pPara;
    // With signals blocked, setValue cannot run the slider's handler. Otherwise, with the slider
    // at 100, loading a record value of 5 would move it to 10 and write 10 back into the record.
    // The handler also sets the text, so that has to be done by hand here.
    const QSignalBlocker block(m_pThreshold);
    m_pThreshold->setValue(p.m_thread_value);
    m_pThresholdText->setText(QString::number(p.m_thread_value));
    Show(m_pSmooth, p.m_dSmoothPara);
    Show(m_pOffset, MmToUnit(p.m_dOffsetDis));
    m_pOuter->setChecked(p.m_bExtractOutMost != 0);
    Show(m_pOuterLevel, p.m_iOutMostContour);
    Show(m_pSimplify, p.m_dCurveOptimizationPara);
    Show(m_pSample, p.m_dBezierSample);
    Show(m_pMinPixels, p.m_iMinimunPixelThread);
    // In this record the _x pair carries the minimum area and the _y pair the maximum, whatever
    // the names suggest.
    m_pMinSizeOn->setChecked(p.m_bSizeLimit_x != 0);
    Show(m_pMinSize, p.m_dSizeLimit_x);
    m_pMaxSizeOn->setChecked(p.m_bSizeLimit_y != 0);
    Show(m_pMaxSize, p.m_dSizeLimit_y);
}

void CDlgExtractParameter::Store() {
    PictureRecognitionParameters& p = *m_pPara;
    p.m_thread_value = m_pThreshold->value();
    // The limits apply after reading, so 150 becomes 100 and an unreadable text keeps the old
    // value, itself brought into 0 to 100.
    p.m_dSmoothPara = std::clamp(ReadDouble(m_pSmooth, p.m_dSmoothPara), 0.0, 100.0);
    // The fallback is turned into the display unit first, since whatever ReadDouble returns is
    // converted to millimetres; a malformed entry then ends up with the old distance.
    p.m_dOffsetDis = UnitToMm(ReadDouble(m_pOffset, MmToUnit(p.m_dOffsetDis)));
    p.m_bExtractOutMost = m_pOuter->isChecked() ? 1 : 0;
    p.m_iOutMostContour = ReadInt(m_pOuterLevel, p.m_iOutMostContour);
    p.m_dCurveOptimizationPara = std::clamp(ReadDouble(m_pSimplify, p.m_dCurveOptimizationPara), 0.0, 100.0);
    p.m_dBezierSample = std::clamp(ReadDouble(m_pSample, p.m_dBezierSample), 0.0, 100.0);
    p.m_iMinimunPixelThread = ReadInt(m_pMinPixels, p.m_iMinimunPixelThread);
    p.m_bSizeLimit_x = m_pMinSizeOn->isChecked() ? 1 : 0;
    p.m_dSizeLimit_x = ReadDouble(m_pMinSize, p.m_dSizeLimit_x);
    p.m_bSizeLimit_y = m_pMaxSizeOn->isChecked() ? 1 : 0;
    p.m_dSizeLimit_y = ReadDouble(m_pMaxSize, p.m_dSizeLimit_y);
}

// Image-library extraction.
CDlgOpencvExtracSetting::CDlgOpencvExtracSetting(PictureRecognitionParameters* para, int previewTarget,
                                                 CRecognitionPreviewOwner* owner, QWidget* parent)
    : CRecognitionParaDialog(para, previewTarget, owner, parent) {
    setWindowTitle(Text(1004, "提取设置"));
    m_pAlpha = AddSlider(kSmoothingText, "平滑系数", 1, 100, &m_pAlphaText);
    m_pMinPixels = AddEdit(kMinimumPixelsText, "最小面积");
    m_pOuter = AddCheck(kOuterOnlyText, "外层轮廓");
    m_pOffset = AddEdit(kOffsetText, "轮廓偏置距离(+外-内)");
    m_pKeepAngle = AddCheck(kKeepCornersText, "保留角");
    m_pAngleLen = AddEdit(kCornerLengthText, "长度");
    m_pAngle = AddEdit(kCornerAngleText, "角度");
    connect(m_pAlpha, &QSlider::valueChanged, this, [this](int value) {
        m_pAlphaText->setText(QString::number(value));
        if (m_pPara != nullptr) {
            // This dialog keeps the smoothing value as the slider's whole number. The edge dialog
            // stores half its slider position in the same field, so position 40 means 40 here and
            // 20 there.
            m_pPara->m_dalpha = std::clamp(value, 1, 100);
        }
    });
    Finish();
}

void CDlgOpencvExtracSetting::Load() {
    const PictureRecognitionParameters& p = *m_pPara;
    const QSignalBlocker block(m_pAlpha);
    m_pAlpha->setValue(AlphaPosition(p.m_dalpha));
    // The text comes from the slider, not the record, so both agree after the fraction is dropped.
    // The record keeps 12.7 until the slider moves or Store writes 12.
    m_pAlphaText->setText(QString::number(m_pAlpha->value()));
    Show(m_pMinPixels, p.m_iMinimunPixelThread);
    m_pOuter->setChecked(p.m_bExtractOutMost != 0);
    Show(m_pOffset, p.m_dOffsetDis);
    // Despite its name this field is a yes or no flag; the angle itself is in m_ithreadAngle.
    m_pKeepAngle->setChecked(p.m_dResearveAngle != 0);
    Show(m_pAngleLen, p.m_iReserveAngleLen);
    Show(m_pAngle, p.m_ithreadAngle);
}

void CDlgOpencvExtracSetting::Store() {
    PictureRecognitionParameters& p = *m_pPara;
    p.m_dalpha = std::clamp(m_pAlpha->value(), 1, 100);
    p.m_iMinimunPixelThread = ReadInt(m_pMinPixels, p.m_iMinimunPixelThread);
    p.m_bExtractOutMost = m_pOuter->isChecked() ? 1 : 0;
    p.m_dOffsetDis = ReadDouble(m_pOffset, p.m_dOffsetDis);
    p.m_dResearveAngle = m_pKeepAngle->isChecked() ? 1 : 0;
    p.m_iReserveAngleLen = ReadInt(m_pAngleLen, p.m_iReserveAngleLen);
    p.m_ithreadAngle = ReadInt(m_pAngle, p.m_ithreadAngle);
}

// Edge extraction: the smoothing slider steps in halves.
CDlgHalconEdgePara::CDlgHalconEdgePara(PictureRecognitionParameters* para, int previewTarget,
                                       CRecognitionPreviewOwner* owner, QWidget* parent)
    : CRecognitionParaDialog(para, previewTarget, owner, parent) {
    setWindowTitle(Text(2880, "Dialog"));
    m_pAlpha = AddSlider(kSmoothingText, "平滑系数", 1, 100, &m_pAlphaText);
    m_pLow = AddSlider(2881, "低阈值", 1, 255, &m_pLowText);
    m_pHigh = AddSlider(2882, "高阈值", 1, 255, &m_pHighText);
    // Hidden and disabled, the two threshold sliders still take part: Load sets them from the
    // record and Store writes them back, limited to 1 to 255.
    for (QWidget* hidden : {static_cast<QWidget*>(m_pLow), static_cast<QWidget*>(m_pHigh),
                            static_cast<QWidget*>(m_pLowText), static_cast<QWidget*>(m_pHighText)}) {
        hidden->hide();
        hidden->setEnabled(false);
    }
    m_pGap = AddEdit(0, "孔洞长度");
    m_pMinExtent = AddEdit(0, "轮廓最小尺寸");
    m_pClosed = AddCheck(0, "闭环轮廓");
    m_pNoOutMost = AddCheck(0, "不要最外层");
    m_pOuter = AddCheck(0, "提取外层轮廓级别");
    m_pOuterLevel = AddEdit(0, "");
    m_pOffset = AddEdit(0, "轮廓偏置距离(+外-内)");
    m_pShapeOn = AddCheck(0, "指定形状");
    m_pShape = new QComboBox(this);
    m_pShape->addItems({QString::fromUtf8("圆形"), QString::fromUtf8("长方形"), QString::fromUtf8("椭圆形")});
    // No shape is chosen at first; adding items to an empty combo box would otherwise select the
    // first one.
    m_pShape->setCurrentIndex(-1);
    // The combo box has no helper, so the row number is moved on here; Finish needs it for the
    // buttons.
    m_pLayout->addWidget(m_pShape, m_nRow++, 1);
    connect(m_pAlpha, &QSlider::valueChanged, this, [this](int value) {
        m_pAlphaText->setText(QString::number(value));
        if (m_pPara != nullptr) {
            // Dividing by 2.0 keeps the half: position 25 is stored as 12.5, and the whole slider
            // covers 0.5 to 50.
            m_pPara->m_dalpha = std::clamp(value, 1, 100) / 2.0;
        }
    });
    connect(m_pLow, &QSlider::valueChanged, this, [this](int value) {
        m_pLowText->setText(QString::number(value));
        if (m_pPara != nullptr) {
            m_pPara->m_iLowThreadshold = std::clamp(value, 1, 255);
        }
    });
    connect(m_pHigh, &QSlider::valueChanged, this, [this](int value) {
        m_pHighText->setText(QString::number(value));
        if (m_pPara != nullptr) {
            m_pPara->m_iHighThreadshold = std::clamp(value, 1, 255);
        }
    });
    Finish();
}

void CDlgHalconEdgePara::Load() {
    const PictureRecognitionParameters& p = *m_pPara;
    const QSignalBlocker a(m_pAlpha);
    const QSignalBlocker l(m_pLow);
    const QSignalBlocker h(m_pHigh);
    // The inverse of the halving in Store: 12.5 gives position 25, while 80 would give 160 and
    // stops at 100.
    m_pAlpha->setValue(std::clamp(static_cast<int>(2.0 * p.m_dalpha), 1, 100));
    m_pLow->setValue(std::clamp(p.m_iLowThreadshold, 1, 255));
    m_pHigh->setValue(std::clamp(p.m_iHighThreadshold, 1, 255));
    m_pAlphaText->setText(QString::number(m_pAlpha->value()));
    m_pLowText->setText(QString::number(m_pLow->value()));
    m_pHighText->setText(QString::number(m_pHigh->value()));
    Show(m_pGap, p.m_dUnionAdjacentContoursXld_MaxDistAbs);
    Show(m_pMinExtent, p.m_dSelectContoursXld_maximum_extent);
    m_pClosed->setChecked(p.m_bContour_close);
    m_pNoOutMost->setChecked(p.m_bNeedOutMost);
    m_pOuter->setChecked(p.m_bExtractOutMost != 0);
    Show(m_pOuterLevel, p.m_iOutMostContour);
    Show(m_pOffset, p.m_dOffsetDis);
    m_pShapeOn->setChecked(p.m_bSpecifyShape);
    // An index outside the list, such as the -1 that Store writes when nothing is chosen, leaves
    // the current choice as it is.
    if (p.m_iSpecifyShape >= 0 && p.m_iSpecifyShape < m_pShape->count()) {
        m_pShape->setCurrentIndex(p.m_iSpecifyShape);
    }
}

void CDlgHalconEdgePara::Store() {
    PictureRecognitionParameters& p = *m_pPara;
    // Stored whether or not the check box for the shape is ticked; that state is kept apart in
    // m_bSpecifyShape.
    p.m_iSpecifyShape = m_pShape->currentIndex();
    p.m_dalpha = std::clamp(m_pAlpha->value(), 1, 100) / 2.0;
    p.m_iLowThreadshold = std::clamp(m_pLow->value(), 1, 255);
    p.m_iHighThreadshold = std::clamp(m_pHigh->value(), 1, 255);
    p.m_dUnionAdjacentContoursXld_MaxDistAbs = ReadDouble(m_pGap, p.m_dUnionAdjacentContoursXld_MaxDistAbs);
    p.m_dSelectContoursXld_maximum_extent = ReadDouble(m_pMinExtent, p.m_dSelectContoursXld_maximum_extent);
    p.m_bContour_close = m_pClosed->isChecked();
    p.m_bNeedOutMost = m_pNoOutMost->isChecked();
    p.m_bExtractOutMost = m_pOuter->isChecked() ? 1 : 0;
    p.m_iOutMostContour = ReadInt(m_pOuterLevel, p.m_iOutMostContour);
    p.m_dOffsetDis = ReadDouble(m_pOffset, p.m_dOffsetDis);
    p.m_bSpecifyShape = m_pShapeOn->isChecked();
}

// Skeleton extraction: values pass unchanged.
CDlgExtractSkeletonPara::CDlgExtractSkeletonPara(PictureRecognitionParameters* para, int previewTarget,
                                                 CRecognitionPreviewOwner* owner, QWidget* parent)
    : CRecognitionParaDialog(para, previewTarget, owner, parent) {
    static_assert(kSkeletonLabelCount == 8);
    setWindowTitle(Text(kSkeletonCaptionText, "骨架参数设置"));
    m_pLineWidth = AddEdit(kSkeletonLabelText, "最大线宽(像素)");
    m_pContrastMax = AddEdit(kSkeletonLabelText + 1, "最大灰度值对比度");
    m_pContrastMin = AddEdit(kSkeletonLabelText + 2, "最小灰度值对比度");
    m_pLight = AddCheck(kSkeletonLabelText + 3, "亮线条");
    m_pAngles = AddEdit(kSkeletonLabelText + 4, "方向筛选");
    m_pLengthFirst = AddEdit(kSkeletonLabelText + 5, "长度筛选");
    m_pUnion = AddEdit(kSkeletonLabelText + 6, "共线合并长度");
    m_pLengthSecond = AddEdit(kSkeletonLabelText + 7, "最终长度筛选");
    Finish();
}

void CDlgExtractSkeletonPara::Load() {
    const PictureRecognitionParameters& p = *m_pPara;
    Show(m_pLineWidth, p.m_MaxLineWidth);
    Show(m_pContrastMax, p.m_Contrast_max);
    Show(m_pContrastMin, p.m_Contrast_min);
    m_pLight->setChecked(p.m_bLight != 0);
    m_pAngles->setText(QString::fromUtf8(p.m_str_angle_select.GetString()));
    Show(m_pLengthFirst, p.m_length_select_first);
    Show(m_pUnion, p.m_union_length);
    Show(m_pLengthSecond, p.m_select_length_second);
}

void CDlgExtractSkeletonPara::Store() {
    PictureRecognitionParameters& p = *m_pPara;
    p.m_MaxLineWidth = ReadInt(m_pLineWidth, p.m_MaxLineWidth);
    p.m_Contrast_max = ReadInt(m_pContrastMax, p.m_Contrast_max);
    p.m_Contrast_min = ReadInt(m_pContrastMin, p.m_Contrast_min);
    p.m_bLight = m_pLight->isChecked() ? 1 : 0;
    // The angle selection is free text: it goes through as UTF-8 without being parsed, and an
    // empty field is stored as an empty string.
    p.m_str_angle_select = CString(m_pAngles->text().toUtf8().constData());
    p.m_length_select_first = ReadInt(m_pLengthFirst, p.m_length_select_first);
    p.m_union_length = ReadInt(m_pUnion, p.m_union_length);
    p.m_select_length_second = ReadInt(m_pLengthSecond, p.m_select_length_second);
}

// Template matching.
CTemplateSetting::CTemplateSetting(PictureRecognitionParameters* para, int mode,
                                   CRecognitionPreviewOwner* owner, QWidget* parent)
    : CRecognitionParaDialog(para, mode, owner, parent) {
    static_assert(kTemplateLabelCount == 4);
    setWindowTitle(Text(kTemplateCaptionText, "模板参数设置"));
    m_pMinScore = AddEdit(kTemplateLabelText, "最小匹配程度(0-100)%");
    m_pMaxOverlap = AddEdit(kTemplateLabelText + 1, "最大重叠率(0-100)%");
    m_pStartAngle = AddEdit(kTemplateLabelText + 2, "模板旋转起始角度(o)");
    m_pAngleRange = AddEdit(kTemplateLabelText + 3, "模板终止角度范围(o)");
    Finish();
}

void CTemplateSetting::Load() {
    const PictureRecognitionParameters& p = *m_pPara;
    Show(m_pMinScore, p.m_iTemplate_min_score);
    Show(m_pMaxOverlap, p.m_iTemplate_max_overlap);
    Show(m_pStartAngle, p.m_iTemplate_Start_angle);
    Show(m_pAngleRange, p.m_iTemplate_End_angle);
}

// An unreadable entry keeps its old value, so one bad field does not stop the others from being
// stored.
void CTemplateSetting::Store() {
    PictureRecognitionParameters& p = *m_pPara;
    p.m_iTemplate_min_score = ReadInt(m_pMinScore, p.m_iTemplate_min_score);
    p.m_iTemplate_max_overlap = ReadInt(m_pMaxOverlap, p.m_iTemplate_max_overlap);
    p.m_iTemplate_Start_angle = ReadInt(m_pStartAngle, p.m_iTemplate_Start_angle);
    p.m_iTemplate_End_angle = ReadInt(m_pAngleRange, p.m_iTemplate_End_angle);
}
