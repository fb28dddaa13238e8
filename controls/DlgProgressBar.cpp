/*
 * Polls the caller's functions from a timer in the dialog's own thread, so a worker need not touch
 * a widget, but what they read must be fit for reading while it works. Showing the dialog starts
 * the timer and hiding it stops the timer. Cancelling only passes the request on; the owner ends
 * the dialog.
 */
#include "controls/DlgProgressBar.h"

#include <QLabel>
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
    m_pText = new QLabel(this);
    m_pText->setObjectName("phase");
    m_pText->hide();
    layout->addWidget(m_pText);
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
    // QProgressBar ignores a value outside its range, so without the clamp 101 would leave the bar
    // where it stood.
    if (m_source)
        m_pProgress->setValue(std::clamp(m_source(), 0, 100));
    const QString text = m_text ? m_text() : QString();
    if (text != m_pText->text())
        m_pText->setText(text);
    m_pText->setVisible(!text.isEmpty());
    m_pCancel->setEnabled(!m_cancelable || m_cancelable());
    if (m_tick)
        m_tick();
}

void CDlgProgressBar::showEvent(QShowEvent* event) {
    // The dialog is made with its owner, before the language texts may have been read: its
    // button takes the text of the language in use each time it shows.
    m_pCancel->setText(QString::fromUtf8(GetLangText(229).GetString()));
    QDialog::showEvent(event);
    // Ticks at once, so the dialog does not open with the values of its last run.
    Tick();
    m_pTimer->start();
}

void CDlgProgressBar::hideEvent(QHideEvent* event) {
    m_pTimer->stop();
    QDialog::hideEvent(event);
}

// Leaves out QDialog::reject, so neither Esc nor the window's close button hides the dialog. The
// owner has to use hide, accept or done, since close ends up here too.
void CDlgProgressBar::reject() {
    if (m_cancel && m_pCancel->isEnabled())
        m_cancel();
}
