#include "dialogs/vision/calibration/DlgCirFit.h"

#include <QPushButton>
#include <QRadioButton>

#include "base/LangTable.h"
#include "machine/card/NewMotionCard.h"

namespace {
QString LangOr(int number, const char* fallback) {
    const CString text = GetLangText(number);
    return text.IsEmpty() ? QString::fromUtf8(fallback) : QString::fromUtf8(text.GetString());
}
}  // namespace

CDlgCirFit::CDlgCirFit(CNewMotionCard* card, QWidget* parent) : QDialog(parent), m_pCard(card) {
    setObjectName("795");
    setWindowTitle(LangOr(1547, "circle  fit"));
    resize(280, 140);
    auto* x = new QRadioButton(LangOr(2460, "x方向融合"), this);
    auto* y = new QRadioButton(LangOr(2461, "y方向融合"), this);
    x->setObjectName("1054");
    y->setObjectName("1055");
    x->setGeometry(20, 16, 240, 24);
    y->setGeometry(20, 48, 240, 24);
    auto* ok = new QPushButton(LangOr(228, "OK"), this);
    auto* cancel = new QPushButton(LangOr(229, "Cancel"), this);
    ok->setObjectName("1");
    cancel->setObjectName("2");
    ok->setGeometry(40, 92, 90, 28);
    cancel->setGeometry(150, 92, 90, 28);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_iDirection = m_pCard != nullptr ? m_pCard->m_Para.m_iCircleFitDir : 0;
    (m_iDirection == 1 ? y : x)->setChecked(true);
}

void CDlgCirFit::accept() {
    auto* y = findChild<QRadioButton*>("1055");
    m_iDirection = y != nullptr && y->isChecked() ? 1 : 0;
    if (m_pCard != nullptr)
        m_pCard->m_Para.m_iCircleFitDir = m_iDirection;
    QDialog::accept();
}

bool RunCircleFitDialog(int& direction, CNewMotionCard* card, QWidget* parent) {
    CDlgCirFit dialog(card, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    direction = dialog.m_iDirection;
    return true;
}
