#include "dialogs/vision/calibration/DlgReverseCapture.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "base/ProgramFolder.h"
#include "controls/BitmapButton.h"
#include "controls/LangQ.h"
#include "controls/PictureEx.h"
#include "geometry/records/MachinePosition.h"
#include "machine/card/NewMotionCard.h"
#include "platform/mfc/MessageBox.h"
#include "view/RuviRIView.h"
#include "dialogs/vision/camera/DialogCamera.h"

namespace {

constexpr int kTextTargetOffTable = 1555;
constexpr int kTextBadLength = 1556;
constexpr int kTextBadCounts = 1557;
constexpr int kTextNotANumber = 9120;
constexpr int kTextNoCameraWindow = 9121;
// The camera head's fast speed for the move to the corner.
constexpr double kFastRatioMode = 5.0;
constexpr double kLeastCaptureLength = 10.0;
// The light pointer: the reference of the stored corner positions.
constexpr int kReferenceHead = 4;

void Tell(int number) {
    AfxMessageBox(GetLangText(number).GetString(), MB_OK | MB_ICONINFORMATION);
}

QString Number(double value) {
    return QString::number(value, 'g', 10);
}

bool ReadNumber(const QLineEdit* edit, double& value) {
    bool ok = false;
    const double read = edit->text().trimmed().toDouble(&ok);
    if (ok)
        value = read;
    return ok;
}

QWidget* Place(QWidget* dialog, QWidget* control, int id, int x, int y, int width, int height) {
    return PlaceCameraControl(dialog, control, id, x, y, width, height);
}

void SetText(QWidget* dialog, int id, int number) {
    QWidget* control = dialog->findChild<QWidget*>(QString::number(id));
    if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(LangQ(number, label->text().toUtf8().constData()));
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(LangQ(number, button->text().toUtf8().constData()));
}

}  // namespace

QString ReversePicturePath(const QString& name) {
    return QString::fromStdString(ruviri::ProgramFolder()) + "/Pictures/" + name;
}

// --- Edge-capture settings ----------------------------------------------------------------------

CDlgReverseCapturePara::CDlgReverseCapturePara(CNewMotionCard& card, QWidget* parent)
    : QDialog(parent), m_card(card) {
    setObjectName("801");
    setWindowTitle(QString::fromUtf8("反面寻边参数"));
    resize(560, 330);
    struct Row {
        int label, edit;
        const char* text;
    };
    static const Row rows[] = {
        {1747, 1383, "x方向寻边长度"},   {1748, 1384, "x方向寻边数量"}, {1749, 1385, "y方向寻边长度"},
        {1750, 1386, "y方向寻边数量"},   {1751, 1387, "翻边避让距离"},  {1752, 1388, "x方向距离（lx）"},
        {1753, 1389, "y方向距离（ly）"},
    };
    int y = 14;
    for (const Row& row : rows) {
        Place(this, new QLabel(QString::fromUtf8(row.text)), row.label, 12, y, 150, 24);
        Place(this, new QLineEdit, row.edit, 166, y, 100, 24);
        y += row.edit == 1387 ? 66 : 32;
    }
    auto* direct = new QCheckBox(QString::fromUtf8("启用反面直接寻边功能"));
    Place(this, direct, 1183, 12, 236, 250, 24);
    direct->setVisible(false);
    direct->setEnabled(false);
    Edit(1386)->setEnabled(false);
    m_pPicture = new CBitmapButton;
    Place(this, m_pPicture, 1490, 290, 14, 260, 200);
    Place(this, new QPushButton(QString::fromUtf8("设置角点位置")), 1489, 290, 230, 140, 28);
    Place(this, new QPushButton("OK"), 1, 340, 290, 100, 28);
    Place(this, new QPushButton("Cancel"), 2, 450, 290, 100, 28);

    // Initialisation: the values of the machine parameter record, the picture, the texts.
    const MachineParameters& p = m_card.m_Para;
    m_dReverseCaptureUnitLen_X = p.m_dReverseCaptureUnitLen_X;
    m_dReverseCaptureCount_X = p.m_dReverseCaptureCount_X;
    m_dReverseCaptureUnitLen_Y = p.m_dReverseCaptureUnitLen_Y;
    m_dReverseCaptureCount_Y = p.m_dReverseCaptureCount_Y;
    m_dReverCaptureAvoidDis = p.m_dReverCaptureAvoidDis;
    m_bEnableReverCaptureDirFun = p.m_bEnableReverCaptureDirFun;
    m_dReverseCaptureDirDis_X = p.m_dReverseCaptureDirDis_X;
    m_dReverseCaptureDirDis_Y = p.m_dReverseCaptureDirDis_Y;
    const QPixmap sketch(ReversePicturePath("803.png"));
    if (!sketch.isNull() && m_pPicture->LoadBitmaps(sketch))
        m_pPicture->SizeToContent();
    setWindowTitle(LangQ(1562, "反面寻边参数"));
    const int texts[][2] = {{1747, 1563}, {1748, 1564}, {1749, 1565}, {1750, 1566},
                            {1751, 1567}, {1183, 1568}, {1752, 1569}, {1753, 1570},
                            {1489, 1571}, {1, 362},     {2, 365}};
    for (const auto& text : texts)
        SetText(this, text[0], text[1]);
    FillControls();

    connect(Edit(1384), &QLineEdit::textEdited, this, [this] { OnCountXChanged(); });
    connect(findChild<QPushButton*>("1489"), &QPushButton::clicked, this, [this] { OnSetCornerPositions(); });
    connect(findChild<QPushButton*>("1"), &QPushButton::clicked, this, [this] { accept(); });
    connect(findChild<QPushButton*>("2"), &QPushButton::clicked, this, [this] { reject(); });
}

QLineEdit* CDlgReverseCapturePara::Edit(int id) const {
    return findChild<QLineEdit*>(QString::number(id));
}

bool CDlgReverseCapturePara::ReadControls() {
    bool ok = ReadNumber(Edit(1383), m_dReverseCaptureUnitLen_X);
    ok = ReadNumber(Edit(1384), m_dReverseCaptureCount_X) && ok;
    ok = ReadNumber(Edit(1385), m_dReverseCaptureUnitLen_Y) && ok;
    ok = ReadNumber(Edit(1386), m_dReverseCaptureCount_Y) && ok;
    ok = ReadNumber(Edit(1387), m_dReverCaptureAvoidDis) && ok;
    ok = ReadNumber(Edit(1388), m_dReverseCaptureDirDis_X) && ok;
    ok = ReadNumber(Edit(1389), m_dReverseCaptureDirDis_Y) && ok;
    m_bEnableReverCaptureDirFun = findChild<QCheckBox*>("1183")->isChecked() ? 1 : 0;
    return ok;
}

void CDlgReverseCapturePara::FillControls() {
    Edit(1383)->setText(Number(m_dReverseCaptureUnitLen_X));
    Edit(1384)->setText(Number(m_dReverseCaptureCount_X));
    Edit(1385)->setText(Number(m_dReverseCaptureUnitLen_Y));
    Edit(1386)->setText(Number(m_dReverseCaptureCount_Y));
    Edit(1387)->setText(Number(m_dReverCaptureAvoidDis));
    Edit(1388)->setText(Number(m_dReverseCaptureDirDis_X));
    Edit(1389)->setText(Number(m_dReverseCaptureDirDis_Y));
    findChild<QCheckBox*>("1183")->setChecked(m_bEnableReverCaptureDirFun != 0);
}

void CDlgReverseCapturePara::OnCountXChanged() {
    double count = 0;
    if (!ReadNumber(Edit(1384), count))
        return;
    // Only the Y count is rewritten: the field being typed in keeps its text and its cursor.
    if (count == 1.0)
        m_dReverseCaptureCount_Y = 2;
    else if (count == 2.0)
        m_dReverseCaptureCount_Y = 1;
    else
        return;
    m_dReverseCaptureCount_X = count;
    Edit(1386)->setText(Number(m_dReverseCaptureCount_Y));
}

void CDlgReverseCapturePara::OnSetCornerPositions() {
    if (g_pCameraDlg == nullptr) {
        Tell(kTextNoCameraWindow);
        return;
    }
    CDlgGetFirstCapturePt dialog(m_card, g_pCameraDlg, this);
    dialog.exec();
}

void CDlgReverseCapturePara::accept() {
    if (!ReadControls()) {
        Tell(kTextNotANumber);
        return;
    }
    const bool countsFit = (m_dReverseCaptureCount_X == 2.0 && m_dReverseCaptureCount_Y == 1.0) ||
                           (m_dReverseCaptureCount_X == 1.0 && m_dReverseCaptureCount_Y == 2.0);
    if (!countsFit) {
        Tell(kTextBadCounts);
        return;
    }
    MachineParameters& p = m_card.m_Para;
    const auto within = [](double value, double high) {
        return value >= kLeastCaptureLength && value <= high;
    };
    if (!within(m_dReverseCaptureUnitLen_X, p.m_dTableSizeX) ||
        !within(m_dReverseCaptureUnitLen_Y, p.m_dTableSizeY) ||
        !(m_dReverCaptureAvoidDis >= 0.0 && m_dReverCaptureAvoidDis <= p.m_dTableSizeX)) {
        Tell(kTextBadLength);
        return;
    }
    p.m_dReverseCaptureUnitLen_X = m_dReverseCaptureUnitLen_X;
    p.m_dReverseCaptureCount_X = m_dReverseCaptureCount_X;
    p.m_dReverseCaptureUnitLen_Y = m_dReverseCaptureUnitLen_Y;
    p.m_dReverseCaptureCount_Y = m_dReverseCaptureCount_Y;
    p.m_dReverCaptureAvoidDis = m_dReverCaptureAvoidDis;
    p.m_bEnableReverCaptureDirFun = m_bEnableReverCaptureDirFun;
    p.m_dReverseCaptureDirDis_X = m_dReverseCaptureDirDis_X;
    p.m_dReverseCaptureDirDis_Y = m_dReverseCaptureDirDis_Y;
    m_card.SaveParameters();
    QDialog::accept();
}

void CDlgReverseCapturePara::paintEvent(QPaintEvent* event) {
    PaintCameraBackground(*this);
    QDialog::paintEvent(event);
}

// --- Corner positions ---------------------------------------------------------------------------

CDlgGetFirstCapturePt::CDlgGetFirstCapturePt(CNewMotionCard& card, CDialogCamera* camera, QWidget* parent)
    : QDialog(parent), m_card(card), m_pCamera(camera) {
    setObjectName("799");
    resize(460, 170);
    Place(this, new QLabel(QString::fromUtf8("正面角点")), 1747, 12, 14, 126, 24);
    Place(this, new QLineEdit, 1383, 142, 14, 100, 24);
    Place(this, new QLineEdit, 1384, 248, 14, 100, 24);
    Place(this, new QPushButton(QString::fromUtf8("获取")), 1489, 354, 12, 96, 28);
    Place(this, new QLabel(QString::fromUtf8("反面角点")), 1748, 12, 56, 126, 24);
    Place(this, new QLineEdit, 1385, 142, 56, 100, 24);
    Place(this, new QLineEdit, 1386, 248, 56, 100, 24);
    Place(this, new QPushButton(QString::fromUtf8("获取")), 1490, 354, 54, 96, 28);
    Place(this, new QPushButton("OK"), 1, 242, 126, 100, 28);
    Place(this, new QPushButton("Cancel"), 2, 350, 126, 100, 28);
    if (m_pCamera != nullptr) {
        const CameraData& data = m_pCamera->m_cameraData;
        m_dCaptureFirstPt_X = data.m_dCaptureFirstPt_X;
        m_dCaptureFirstPt_Y = data.m_dCaptureFirstPt_Y;
        m_dCaptureReverseFirstPt_X = data.m_dCaptureReverseFirstPt_X;
        m_dCaptureReverseFirstPt_Y = data.m_dCaptureReverseFirstPt_Y;
    }
    FillControls();
    setWindowTitle(LangQ(1572, "角点位置"));
    const int texts[][2] = {{1747, 1573}, {1748, 1574}, {1489, 1575}, {1490, 1575}, {1, 753}, {2, 754}};
    for (const auto& text : texts)
        SetText(this, text[0], text[1]);
    connect(findChild<QPushButton*>("1489"), &QPushButton::clicked, this, [this] { TakePosition(false); });
    connect(findChild<QPushButton*>("1490"), &QPushButton::clicked, this, [this] { TakePosition(true); });
    connect(findChild<QPushButton*>("1"), &QPushButton::clicked, this, [this] { accept(); });
    connect(findChild<QPushButton*>("2"), &QPushButton::clicked, this, [this] { reject(); });
}

QLineEdit* CDlgGetFirstCapturePt::Edit(int id) const {
    return findChild<QLineEdit*>(QString::number(id));
}

bool CDlgGetFirstCapturePt::ReadControls() {
    bool ok = ReadNumber(Edit(1383), m_dCaptureFirstPt_X);
    ok = ReadNumber(Edit(1384), m_dCaptureFirstPt_Y) && ok;
    ok = ReadNumber(Edit(1385), m_dCaptureReverseFirstPt_X) && ok;
    ok = ReadNumber(Edit(1386), m_dCaptureReverseFirstPt_Y) && ok;
    return ok;
}

void CDlgGetFirstCapturePt::FillControls() {
    Edit(1383)->setText(QString::asprintf("%.3f", m_dCaptureFirstPt_X));
    Edit(1384)->setText(QString::asprintf("%.3f", m_dCaptureFirstPt_Y));
    Edit(1385)->setText(QString::asprintf("%.3f", m_dCaptureReverseFirstPt_X));
    Edit(1386)->setText(QString::asprintf("%.3f", m_dCaptureReverseFirstPt_Y));
}

void CDlgGetFirstCapturePt::TakePosition(bool reverse) {
    // What was typed into the other pair stays: only a field without a number keeps its value.
    ReadControls();
    m_card.UpdatePositions();
    (reverse ? m_dCaptureReverseFirstPt_X : m_dCaptureFirstPt_X) = g_ptMachinePos.m_dX;
    (reverse ? m_dCaptureReverseFirstPt_Y : m_dCaptureFirstPt_Y) = g_ptMachinePos.m_dY;
    FillControls();
}

void CDlgGetFirstCapturePt::accept() {
    if (!ReadControls()) {
        Tell(kTextNotANumber);
        return;
    }
    if (m_pCamera != nullptr) {
        CameraData& data = m_pCamera->m_cameraData;
        data.m_dCaptureFirstPt_X = m_dCaptureFirstPt_X;
        data.m_dCaptureFirstPt_Y = m_dCaptureFirstPt_Y;
        data.m_dCaptureReverseFirstPt_X = m_dCaptureReverseFirstPt_X;
        data.m_dCaptureReverseFirstPt_Y = m_dCaptureReverseFirstPt_Y;
        m_pCamera->SaveCameraPara();
    }
    QDialog::accept();
}

void CDlgGetFirstCapturePt::paintEvent(QPaintEvent* event) {
    PaintCameraBackground(*this);
    QDialog::paintEvent(event);
}

// --- The run's capture window -------------------------------------------------------------------

CDlgReverseCpature::CDlgReverseCpature(QWidget* parent) : QDialog(parent) {
    setObjectName("793");
    setWindowTitle("Revese cut");
    resize(420, 380);
    m_pPicture = new CPictureEx;
    Place(this, m_pPicture, 1747, 10, 10, 400, 300);
    auto* hidden = new CBitmapButton;
    Place(this, hidden, 1490, 0, 0, 1, 1);
    hidden->setVisible(false);
    Place(this, new QPushButton(QString::fromUtf8("移动到目标点")), 1489, 10, 330, 130, 30);
    Place(this, new QPushButton(QString::fromUtf8("确定")), 1, 200, 330, 100, 30);
    Place(this, new QPushButton(QString::fromUtf8("取消")), 2, 310, 330, 100, 30);
    setWindowTitle(LangQ(1559, "Revese cut"));
    const int texts[][2] = {{1489, 1558}, {1, 1560}, {2, 1561}};
    for (const auto& text : texts)
        SetText(this, text[0], text[1]);
    connect(findChild<QPushButton*>("1489"), &QPushButton::clicked, this, [this] { OnMoveToTarget(); });
    connect(findChild<QPushButton*>("1"), &QPushButton::clicked, this, [this] { accept(); });
    connect(findChild<QPushButton*>("2"), &QPushButton::clicked, this, [this] { reject(); });
}

void CDlgReverseCpature::SetSide(int side) {
    const QString name = side != 0 ? "808" : "809";
    if (m_pPicture->Load(ReversePicturePath(name)))
        m_pPicture->Draw();
    m_iSide = side;
}

void CDlgReverseCpature::OnMoveToTarget() {
    CDialogCamera* camera = g_pCameraDlg;
    if (camera == nullptr) {
        Tell(kTextNoCameraWindow);
        return;
    }
    CNewMotionCard& card = camera->Card();
    const CameraData& data = camera->m_cameraData;
    const double x = m_iSide == 0 ? data.m_dCaptureFirstPt_X : data.m_dCaptureReverseFirstPt_X;
    const double y = m_iSide == 0 ? data.m_dCaptureFirstPt_Y : data.m_dCaptureReverseFirstPt_Y;
    const MachineParameters& p = card.m_Para;
    if (x < 0 || x > p.m_dTableSizeX || y < 0 || y > p.m_dTableSizeY) {
        Tell(kTextTargetOffTable);
        return;
    }
    camera->CalcRatio(kFastRatioMode);
    card.MoveToPoint(1, kReferenceHead, 0, CPoint3D(x, y, 0.0), 2);
}

void CDlgReverseCpature::accept() {
    m_bConfirmed = true;
    QDialog::accept();
}

void CDlgReverseCpature::reject() {
    m_bCancelled = true;
    QDialog::reject();
}

void CDlgReverseCpature::closeEvent(QCloseEvent* event) {
    m_bCancelled = true;
    QDialog::closeEvent(event);
}

void CDlgReverseCpature::paintEvent(QPaintEvent* event) {
    PaintCameraBackground(*this);
    QDialog::paintEvent(event);
}

void RunReverseCaptureParaDialog(QWidget* parent, CNewMotionCard& card) {
    CDlgReverseCapturePara dialog(card, parent);
    dialog.exec();
}

CDlgReverseCpature* ReverseCaptureWindow() {
    return qobject_cast<CDlgReverseCpature*>(g_pDlgReverseCapture);
}
