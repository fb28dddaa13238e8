/*
 * A 100 ms timer writes the card's position, shifted by the head offset, into edits 1385 and 1386,
 * and accept parses those same edits into the camera record and saves it. The edit text is thus
 * the only link between the live position and the stored point. The old point is read from the
 * record once, at construction.
 */
#include "dialogs/vision/camera/DlgComfirmFirstPtCoord.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimerEvent>

#include "base/LangTable.h"
#include "geometry/records/MachinePosition.h"
#include "machine/card/NewMotionCard.h"
#include "dialogs/vision/camera/DialogCamera.h"

namespace {

constexpr int kCameraHead = 3;

QString LangOr(int number, const char* fallback) {
    return LangQ(number, fallback);
}

}  // namespace

CDlgComfirmFirstPtCoord::CDlgComfirmFirstPtCoord(CNewMotionCard& card, CDialogCamera* camera, QWidget* parent)
    : QDialog(parent), m_card(card), m_pCamera(camera) {
    setObjectName("672");
    resize(460, 250);
    const auto place = [this](QWidget* w, int id, int x, int y, int width, int height) {
        return PlaceCameraControl(this, w, id, x, y, width, height);
    };
    auto* hint = new QLabel(
        QString::fromUtf8("确定已经正常送料，将红光移动到第一个定位点的中心位置，然后点击确定退出当前窗口"));
    hint->setWordWrap(true);
    place(hint, 1859, 10, 10, 440, 44);
    place(new QGroupBox("原先位置"), 0, 10, 60, 215, 110);
    place(new QGroupBox("当前位置"), 0, 235, 60, 215, 110);
    place(new QLabel("X"), 1861, 20, 90, 30, 22);
    place(new QLineEdit, 1383, 50, 90, 160, 24);
    place(new QLabel("Y"), 1860, 20, 124, 30, 22);
    place(new QLineEdit, 1384, 50, 124, 160, 24);
    place(new QLabel("X"), 0, 245, 90, 30, 22);
    place(new QLineEdit, 1385, 275, 90, 160, 24);
    place(new QLabel("Y"), 0, 245, 124, 30, 22);
    place(new QLineEdit, 1386, 275, 124, 160, 24);
    // The stored point is for comparison, so its edits take no input; accept reads the other pair.
    Edit(1383)->setEnabled(false);
    Edit(1384)->setEnabled(false);
    place(new QPushButton("送料"), 1489, 10, 200, 100, 28);
    place(new QPushButton("OK"), 1, 240, 200, 100, 28);
    place(new QPushButton("Cancel"), 2, 350, 200, 100, 28);

    if (m_pCamera != nullptr) {
        Edit(1383)->setText(QString::asprintf("%.3f", m_pCamera->m_cameraData.m_dFirstPt_X));
        Edit(1384)->setText(QString::asprintf("%.3f", m_pCamera->m_cameraData.m_dFirstPt_Y));
    }
    setWindowTitle(LangOr(1274, "First point"));
    // The label's own text serves as the fallback. The temporary byte array behind constData lives
    // until the end of this statement, so the pointer holds for the whole call.
    hint->setText(LangOr(1275, hint->text().toUtf8().constData()));
    findChild<QLabel*>("1861")->setText(LangOr(1277, "X"));
    findChild<QLabel*>("1860")->setText(LangOr(1276, "Y"));
    findChild<QPushButton*>("1489")->setText(LangOr(174, "送料"));
    findChild<QPushButton*>("1")->setText(LangOr(753, "OK"));
    findChild<QPushButton*>("2")->setText(LangOr(754, "Cancel"));

    connect(findChild<QPushButton*>("1489"), &QPushButton::clicked, this,
            [this] { m_card.FeedMaterial(0, 0); });
    connect(findChild<QPushButton*>("1"), &QPushButton::clicked, this, [this] { accept(); });
    connect(findChild<QPushButton*>("2"), &QPushButton::clicked, this, [this] { reject(); });
    // Started last, when the edits that RefreshPosition writes exist. The id is kept so that
    // timerEvent can tell this timer from others.
    m_iTimer = startTimer(100);
}

QLineEdit* CDlgComfirmFirstPtCoord::Edit(int id) const {
    return findChild<QLineEdit*>(QString::number(id));
}

// UpdatePositions has to come before g_ptMachinePos is read, or the display would lag behind the
// machine. ApplyHeadOffset then changes the local point in place and leaves the global position as
// it is.
void CDlgComfirmFirstPtCoord::RefreshPosition() {
    m_card.UpdatePositions();
    CPoint3D point(g_ptMachinePos.m_dX, g_ptMachinePos.m_dY, 0.0);
    m_card.ApplyHeadOffset(kCameraHead, point, 0);
    Edit(1385)->setText(QString::asprintf("%.3f", point.m_dX));
    Edit(1386)->setText(QString::asprintf("%.3f", point.m_dY));
    ++m_nRefreshes;
}

void CDlgComfirmFirstPtCoord::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_iTimer)
        RefreshPosition();
    QDialog::timerEvent(event);
}

// Each coordinate is checked by itself, so a readable X is stored even when Y is not. The edits
// carry three decimals, so a position of 12.34567 is stored as 12.346.
void CDlgComfirmFirstPtCoord::accept() {
    if (m_pCamera != nullptr) {
        bool okX = false, okY = false;
        const double x = Edit(1385)->text().toDouble(&okX);
        const double y = Edit(1386)->text().toDouble(&okY);
        // A value the operator typed that is no number keeps the stored coordinate.
        if (okX)
            m_pCamera->m_cameraData.m_dFirstPt_X = x;
        if (okY)
            m_pCamera->m_cameraData.m_dFirstPt_Y = y;
        m_pCamera->SaveCameraPara();
    }
    QDialog::accept();
}

void CDlgComfirmFirstPtCoord::paintEvent(QPaintEvent* event) {
    PaintCameraBackground(*this);
    QDialog::paintEvent(event);
}

// camera must not be null. exec runs its own event loop, so the position keeps refreshing until
// the dialog closes.
void RunFirstPointDialog(CDialogCamera* camera) {
    CDlgComfirmFirstPtCoord dialog(camera->Card(), camera, camera);
    dialog.exec();
}
