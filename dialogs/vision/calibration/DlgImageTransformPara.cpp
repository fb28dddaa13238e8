#include "dialogs/vision/calibration/DlgImageTransformPara.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <climits>

#include "platform/mfc/MessageBox.h"

namespace {
// Edit, caption of its group and the value's axis.
struct EditPlace {
    int id;
    int group;
    const char* axis;
};
constexpr const char* kGroups[4] = {"左上", "左下", "右下", "右上"};
constexpr EditPlace kEdits[8] = {{1383, 0, "x"}, {1384, 0, "y"}, {1385, 1, "x"}, {1386, 1, "y"},
                                 {1388, 2, "x"}, {1387, 2, "y"}, {1390, 3, "x"}, {1389, 3, "y"}};
}  // namespace

CDlgImageTransformPara::CDlgImageTransformPara(QWidget* parent) : QDialog(parent) {
    setObjectName("688");
    setWindowTitle(QString::fromUtf8("调整参数"));
    setStyleSheet("QDialog, QLabel, QGroupBox { background: rgb(239, 247, 253); }");
    resize(420, 240);
    for (int g = 0; g < 4; ++g) {
        auto* group = new QGroupBox(QString::fromUtf8(kGroups[g]), this);
        group->setGeometry(10 + (g % 2) * 200, 10 + (g / 2) * 90, 190, 80);
    }
    int inGroup[4] = {0, 0, 0, 0};
    for (const EditPlace& place : kEdits) {
        const int row = inGroup[place.group]++;
        const int left = 24 + (place.group % 2) * 200, top = 34 + (place.group / 2) * 90 + row * 26;
        auto* label = new QLabel(place.axis, this);
        label->setGeometry(left, top, 20, 22);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::number(place.id));
        edit->setGeometry(left + 24, top, 130, 22);
    }
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("1");
    ok->setGeometry(110, 200, 90, 28);
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("2");
    cancel->setGeometry(220, 200, 90, 28);
    connect(ok, &QPushButton::clicked, this, &CDlgImageTransformPara::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

int* CDlgImageTransformPara::Member(int edit) {
    switch (edit) {
        case 1383:
            return &m_iRightTop_x;
        case 1384:
            return &m_iRightTop_y;
        case 1385:
            return &m_iLeftTop_x;
        case 1386:
            return &m_iLeftTop_y;
        case 1388:
            return &m_iLeftBottom_x;
        case 1387:
            return &m_iLeftBottom_y;
        case 1390:
            return &m_iRightBottom_x;
        case 1389:
            return &m_iRightBottom_y;
        default:
            return nullptr;
    }
}

bool CDlgImageTransformPara::UpdateData(bool save) {
    for (const EditPlace& place : kEdits) {
        auto* edit = findChild<QLineEdit*>(QString::number(place.id));
        int* member = Member(place.id);
        if (!save) {
            edit->setText(QString::number(*member));
            continue;
        }
        bool ok = false;
        const long long value = edit->text().trimmed().toLongLong(&ok);
        if (!ok || value < INT_MIN || value > INT_MAX) {
            AfxMessageBox("Please enter an integer.", MB_OK | MB_ICONEXCLAMATION);
            edit->setFocus();
            edit->selectAll();
            return false;
        }
    }
    if (save)
        for (const EditPlace& place : kEdits)
            *Member(place.id) = findChild<QLineEdit*>(QString::number(place.id))->text().trimmed().toInt();
    return true;
}

int CDlgImageTransformPara::DoModal() {
    UpdateData(false);
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CDlgImageTransformPara::accept() {
    if (UpdateData(true))
        QDialog::accept();
}
