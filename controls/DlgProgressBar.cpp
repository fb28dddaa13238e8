#include "controls/DlgProgressBar.h"

#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "base/LangTable.h"

CDlgProgressBar::CDlgProgressBar(QWidget* parent) : QDialog(parent) {
    setObjectName("674");
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    m_pProgress = new QProgressBar(this);
    m_pProgress->setObjectName("1581");
    m_pProgress->setRange(0, 100);
    m_pProgress->setValue(0);
    m_pProgress->setTextVisible(true);
    m_pProgress->setMinimumWidth(300);
    layout->addWidget(m_pProgress);
    m_pCancel = new QPushButton(QString::fromUtf8(GetLangText(229).GetString()), this);
    m_pCancel->setObjectName("1489");
    m_pCancel->setAutoDefault(false);
    layout->addWidget(m_pCancel, 0, Qt::AlignRight);
    connect(m_pCancel, &QPushButton::clicked, this, [this] {
        if (m_cancel)
            m_cancel();
    });
    m_pTimer = new QTimer(this);
    m_pTimer->setInterval(kTickMs);
    connect(m_pTimer, &QTimer::timeout, this, &CDlgProgressBar::Tick);
}

int CDlgProgressBar::Percent() const {
    return m_pProgress->value();
}

void CDlgProgressBar::Tick() {
    if (m_source)
        m_pProgress->setValue(std::clamp(m_source(), 0, 100));
    if (m_tick)
        m_tick();
}

void CDlgProgressBar::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Tick();
    m_pTimer->start();
}

void CDlgProgressBar::hideEvent(QHideEvent* event) {
    m_pTimer->stop();
    QDialog::hideEvent(event);
}

void CDlgProgressBar::reject() {
    if (m_cancel)
        m_cancel();
}
