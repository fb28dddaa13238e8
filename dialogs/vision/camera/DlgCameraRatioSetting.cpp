/*
 * Runs the two-height measurement. Detect copies the camera window's m_dMarkRadius into the value
 * of one row, and Set turns both rows and the real size into a slope and an intercept, writes them
 * to the camera record and has the camera window update its ratio and save. The edits and the
 * members mirror each other through TakeControls and ShowMembers, so a handler reads the edits
 * before it changes or uses a member. Controls are looked up by object name, which is their id as
 * decimal text.
 */
#include "dialogs/vision/camera/DlgCameraRatioSetting.h"

#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

#include "base/LangTable.h"
#include "machine/card/NewMotionCard.h"
#include "platform/mfc/MessageBox.h"
#include "vision/camera/CameraRunFlags.h"
#include "dialogs/vision/camera/DialogCamera.h"

namespace {

constexpr int kTextNoMark = 961;

QString LangOr(int number, const char* fallback) {
    return LangQ(number, fallback);
}

}  // namespace

CDlgCameraRatioSetting::CDlgCameraRatioSetting(CNewMotionCard& card, CDialogCamera* camera, QWidget* parent)
    : QDialog(parent), m_card(card), m_pCamera(camera) {
    setObjectName("650");
    resize(420, 300);
    const auto place = [this](QWidget* w, int id, int x, int y, int width, int height) {
        return PlaceCameraControl(this, w, id, x, y, width, height);
    };
    place(new QLabel("高度值"), 1861, 100, 10, 110, 22);
    place(new QLabel("识别值"), 1862, 220, 10, 110, 22);
    place(new QLabel("高度1"), 1859, 10, 40, 80, 22);
    place(new QLineEdit, 1383, 100, 40, 110, 24);
    place(new QLineEdit, 1384, 220, 40, 110, 24);
    place(new QPushButton("检测"), 1987, 340, 40, 70, 24);
    place(new QLabel("高度2"), 1860, 10, 74, 80, 22);
    place(new QLineEdit, 1385, 100, 74, 110, 24);
    place(new QLineEdit, 1386, 220, 74, 110, 24);
    place(new QPushButton("检测"), 1988, 340, 74, 70, 24);
    place(new QLabel("实际尺寸"), 1863, 10, 110, 80, 22);
    place(new QLineEdit, 1387, 100, 110, 110, 24);
    place(new QLabel("radius"), 1854, 10, 144, 80, 22);
    place(new QLineEdit, 1568, 100, 144, 110, 24);
    place(new QPushButton("设定"), 1661, 220, 110, 110, 24);
    // Button 1489 stays hidden and disabled, yet it is created and connected like the others, so
    // the lookup by name further down finds it.
    auto* capture = new QPushButton("拍照");
    place(capture, 1489, 220, 144, 110, 24);
    capture->setVisible(false);
    capture->setEnabled(false);
    place(new QPushButton("OK"), 1, 200, 250, 100, 28);
    place(new QPushButton("Cancel"), 2, 310, 250, 100, 28);

    setWindowTitle(LangOr(1151, "Set ratio"));
    const struct {
        int control, text;
        const char* fallback;
    } texts[] = {{1859, 1152, "高度1"},  {1860, 1153, "高度2"},    {1861, 1154, "高度值"},
                 {1862, 1155, "识别值"}, {1863, 1157, "实际尺寸"}, {1987, 1156, "检测"},
                 {1988, 1156, "检测"},   {1854, 182, "radius"},    {1661, 1158, "设定"},
                 {1, 228, "OK"},         {2, 229, "Cancel"}};
    // The table mixes labels and buttons, so each control is looked up as a plain widget and then
    // cast; an id that is neither is passed over.
    for (const auto& t : texts) {
        QWidget* w = findChild<QWidget*>(QString::number(t.control));
        if (auto* label = qobject_cast<QLabel*>(w))
            label->setText(LangOr(t.text, t.fallback));
        else if (auto* button = qobject_cast<QPushButton*>(w))
            button->setText(LangOr(t.text, t.fallback));
    }

    connect(findChild<QPushButton*>("1987"), &QPushButton::clicked, this, [this] { OnDetect(1); });
    connect(findChild<QPushButton*>("1988"), &QPushButton::clicked, this, [this] { OnDetect(2); });
    connect(findChild<QPushButton*>("1661"), &QPushButton::clicked, this, [this] { OnSet(); });
    connect(findChild<QPushButton*>("1489"), &QPushButton::clicked, this, [this] {
        if (m_pCamera != nullptr)
            m_pCamera->SaveTestImage();
        AfxMessageBox("done");
    });
    connect(findChild<QPushButton*>("1"), &QPushButton::clicked, this, [this] { accept(); });
    connect(findChild<QPushButton*>("2"), &QPushButton::clicked, this, [this] { reject(); });
    // QLineEdit has no signal for the bare loss of focus, so the dialog watches edit 1568 through
    // eventFilter.
    Edit(1568)->installEventFilter(this);
    ShowMembers();
}

QLineEdit* CDlgCameraRatioSetting::Edit(int id) const {
    return findChild<QLineEdit*>(QString::number(id));
}

// Text that is not a number leaves its member as it was, so a half-typed field does not turn into
// 0. The radius is cut to a whole number: 12.7 becomes 12.
void CDlgCameraRatioSetting::TakeControls() {
    const auto real = [this](int id, double fallback) {
        bool ok = false;
        const double v = Edit(id)->text().toDouble(&ok);
        return ok ? v : fallback;
    };
    m_dHeight1 = real(1383, m_dHeight1);
    m_dValue1 = real(1384, m_dValue1);
    m_dHeight2 = real(1385, m_dHeight2);
    m_dValue2 = real(1386, m_dValue2);
    m_dRealSize = real(1387, m_dRealSize);
    m_iRadius = static_cast<int>(real(1568, m_iRadius));
}

// QString::number writes six significant digits by default, so 12.345678 appears as 12.3457, and
// the next TakeControls reads that shorter value back.
void CDlgCameraRatioSetting::ShowMembers() {
    Edit(1383)->setText(QString::number(m_dHeight1));
    Edit(1384)->setText(QString::number(m_dValue1));
    Edit(1385)->setText(QString::number(m_dHeight2));
    Edit(1386)->setText(QString::number(m_dValue2));
    Edit(1387)->setText(QString::number(m_dRealSize));
    Edit(1568)->setText(QString::number(m_iRadius));
}

// Row 1 fills m_dValue1, another row m_dValue2. In two-mark mode the value already present in
// m_dMarkRadius is taken; otherwise ComputeMoveOffsets has to succeed first. A missing mark shows
// a message and leaves members and edits alone.
void CDlgCameraRatioSetting::OnDetect(int row) {
    if (m_pCamera == nullptr)
        return;
    // A radius of zero stands for "no mark"; the tiny bound is a zero test on a floating value.
    const auto noMark = [this] { return std::fabs(m_pCamera->m_dMarkRadius.load()) < 1e-20; };
    if (m_bTwoMarkMode) {
        if (noMark()) {
            AfxMessageBox(GetLangText(kTextNoMark).GetString());
            return;
        }
    } else {
        double x = 0, y = 0;
        if (!m_pCamera->ComputeMoveOffsets(x, y, false, true) || noMark()) {
            AfxMessageBox(GetLangText(kTextNoMark).GetString());
            return;
        }
    }
    // Heights typed since the last read must reach the members first, because ShowMembers rewrites
    // every edit and would otherwise put the old numbers back.
    TakeControls();
    (row == 1 ? m_dValue1 : m_dValue2) = m_pCamera->m_dMarkRadius.load();
    ShowMembers();
}

// With heights 0 and 10, values 100 and 80 and a real size of 20, r1 is 0.2 and r2 is 0.25, so a =
// 0.05 / 10 = 0.005 and b = 0.2; height 4 then gives 0.22. The validity test also keeps the
// divisions below from meeting a zero: both values are positive and the heights differ.
bool CDlgCameraRatioSetting::OnSet() {
    TakeControls();
    const bool valid = m_dHeight1 >= 0 && m_dHeight2 >= 0 && m_dValue1 > 0 && m_dValue2 > 0 &&
                       m_dRealSize > 0 && m_dHeight1 != m_dHeight2;
    if (valid && m_pCamera != nullptr) {
        const double r1 = m_dRealSize / m_dValue1;
        const double r2 = m_dRealSize / m_dValue2;
        const double a = (r2 - r1) / (m_dHeight2 - m_dHeight1);
        const double b = r1 - a * m_dHeight1;
        m_pCamera->m_cameraData.m_a = a;
        m_pCamera->m_cameraData.m_b = b;
        // The line is evaluated for the present set-up: material thickness and m_dbinThickness
        // together make the height handed to UpdateRatio.
        const double height = m_card.m_Para.m_dMaterialThickness + m_card.m_Para.m_dbinThickness;
        m_pCamera->UpdateRatio(a, b, height);
        m_pCamera->SaveCameraPara();
    }
    AfxMessageBox(valid ? "Sucess" : "Failed");
    if (m_pCamera != nullptr) {
        m_pCamera->show();
        m_pCamera->raise();
    }
    return valid;
}

// TakeControls reads all six edits, so leaving the radius field also brings the other typed values
// into the members.
void CDlgCameraRatioSetting::OnRadiusEdited() {
    TakeControls();
    if (m_pCamera != nullptr)
        m_pCamera->m_dRadius = m_iRadius;
}

void CDlgCameraRatioSetting::accept() {
    // Both ways out clear the global flag; unlike reject, this one leaves the third axis where it
    // is.
    g_bTwoMarkMode = 0;
    QDialog::accept();
}

void CDlgCameraRatioSetting::reject() {
    // Cancel and closing put the gear machine's third axis back, which the camera window moved
    // to the camera's height before showing this dialog.
    if (m_card.m_Para.m_bIsGearMachine)
        m_card.MoveAxis3To(0);
    g_bTwoMarkMode = 0;
    QDialog::reject();
}

void CDlgCameraRatioSetting::showEvent(QShowEvent* event) {
    // Worked out anew at each showing, since the dialog object outlives a hide and the card's
    // parameters may differ by then. OnDetect branches on it.
    m_bTwoMarkMode = !CDialogCamera::UsesVideoDevice(m_card.m_Para);
    QDialog::showEvent(event);
}

bool CDlgCameraRatioSetting::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit(1568) && event->type() == QEvent::FocusOut)
        OnRadiusEdited();
    // The event goes on to the base class, so the edit still gets its own focus handling.
    return QDialog::eventFilter(watched, event);
}

void CDlgCameraRatioSetting::paintEvent(QPaintEvent* event) {
    PaintCameraBackground(*this);
    QDialog::paintEvent(event);
}

// camera must not be null, as its card is taken from it. It is the parent too, so Qt deletes the
// dialog along with the camera window.
QDialog* CreateCameraRatioDialog(CDialogCamera* camera) {
    return new CDlgCameraRatioSetting(camera->Card(), camera, camera);
}
