#include "controls/ProgressDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimerEvent>
#include <QWindow>
#include <algorithm>

namespace {
// The dialog's layout in pixels: 222 by 62 dialog units of an 8-point sans font.
constexpr int kDialogWidth = 333;
constexpr int kDialogHeight = 101;
constexpr int kAutoInterval = 100;
}  // namespace

CProgressDlg::CProgressDlg() : QDialog(nullptr) {
    setFixedSize(kDialogWidth, kDialogHeight);
    setModal(false);

    m_Progress = new QProgressBar(this);
    m_Progress->setObjectName("1003");
    m_Progress->setGeometry(10, 32, 312, 23);
    m_Progress->setTextVisible(false);
    m_Progress->setRange(m_nLower, m_nUpper);
    m_Progress->setValue(m_nLower);

    m_pPercent = new QLabel(" 0 %", this);
    m_pPercent->setObjectName("1004");
    m_pPercent->setGeometry(10, 8, 312, 20);
    m_pPercent->setAlignment(Qt::AlignCenter);
    m_pPercent->hide();

    m_pCancel = new QPushButton(tr("Cancel"), this);
    m_pCancel->setObjectName("2");
    m_pCancel->setGeometry(247, 66, 75, 25);
    m_pCancel->setEnabled(false);
    m_pCancel->setAutoDefault(false);
    connect(m_pCancel, &QPushButton::clicked, this, &CProgressDlg::reject);
}

CProgressDlg::~CProgressDlg() {
    if (m_bCreated) {
        DestroyWindow();
    }
}

bool CProgressDlg::Create(QWidget* parent) {
    if (m_bCreated) {
        return false;
    }
    QWidget* owner = parent ? parent->window() : QApplication::activeWindow();
    if (owner == this) {
        owner = nullptr;
    }
    m_pParentWnd = owner;
    m_bParentDisabled = false;
    if (owner && owner->isEnabled()) {
        owner->setEnabled(false);
        m_bParentDisabled = true;
    }
    // Not a child of the owner: the two may be deleted in either order. The window system
    // keeps it above its owner through the transient parent.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    winId();
    if (owner && owner->windowHandle() && windowHandle()) {
        windowHandle()->setTransientParent(owner->windowHandle());
    }

    m_Progress->setRange(m_nLower, m_nUpper);
    m_Progress->setValue(m_nLower);
    UpdatePercent(m_nLower);
    setWindowTitle(QString());
    m_bCancel = false;
    m_bCreated = true;
    show();
    return true;
}

bool CProgressDlg::DestroyWindow() {
    if (!m_bCreated) {
        return false;
    }
    StopAutoProgress();
    if (m_bParentDisabled && m_pParentWnd) {
        m_pParentWnd->setEnabled(true);
    }
    m_bParentDisabled = false;
    hide();
    if (windowHandle()) {
        windowHandle()->setTransientParent(nullptr);
    }
    m_pParentWnd = nullptr;
    m_bCreated = false;
    return true;
}

void CProgressDlg::SetRange(int nLower, int nUpper) {
    m_nLower = nLower;
    m_nUpper = nUpper;
    // The bar takes the whole range: a 16-bit range would show a file longer than 64 KB
    // as full long before its end.
    m_Progress->setRange(std::min(nLower, nUpper), std::max(nLower, nUpper));
}

int CProgressDlg::SetStep(int nStep) {
    const int previous = m_nStep;
    m_nStep = nStep;
    return previous;
}

int CProgressDlg::BarPos() const {
    return m_Progress->value();
}

int CProgressDlg::SetPos(int nPos) {
    const int previous = BarPos();
    m_Progress->setValue(std::clamp(nPos, m_Progress->minimum(), m_Progress->maximum()));
    UpdatePercent(nPos);
    if (isVisible()) {
        m_Progress->repaint();
        m_pPercent->repaint();
    }
    return previous;
}

int CProgressDlg::OffsetPos(int nPos) {
    PumpMessages();
    const int previous = BarPos();
    const long long moved = static_cast<long long>(previous) + nPos;
    m_Progress->setValue(
        static_cast<int>(std::clamp<long long>(moved, m_Progress->minimum(), m_Progress->maximum())));
    UpdatePercent(previous + nPos);
    return previous;
}

int CProgressDlg::StepIt() {
    PumpMessages();
    const int previous = BarPos();
    const int lower = m_Progress->minimum();
    const int upper = m_Progress->maximum();
    long long next = static_cast<long long>(previous) + m_nStep;
    // A stepping bar starts over from the beginning once it passes the end.
    if (upper > lower && (next > upper || next < lower)) {
        const long long span = static_cast<long long>(upper) - lower;
        next = lower + ((next - lower) % span + span) % span;
    }
    m_Progress->setValue(static_cast<int>(std::clamp<long long>(next, lower, upper)));
    UpdatePercent(previous + m_nStep);
    return previous;
}

bool CProgressDlg::CheckCancelButton() {
    PumpMessages();
    const bool result = m_bCancel;
    m_bCancel = false;
    return result;
}

void CProgressDlg::StartAutoProgress() {
    if (m_nLower < m_nUpper) {
        SetRange(0, 100);
        m_nAutoPos = 0;
        if (m_nAutoTimer == 0) {
            m_nAutoTimer = startTimer(kAutoInterval);
        }
    }
}

void CProgressDlg::StopAutoProgress() {
    if (m_nAutoTimer != 0) {
        killTimer(m_nAutoTimer);
        m_nAutoTimer = 0;
    }
}

void CProgressDlg::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_nAutoTimer && m_nAutoTimer != 0) {
        if (m_nLower < m_nUpper) {
            ++m_nAutoPos;
            if (m_nAutoPos < m_nLower || m_nAutoPos > m_nUpper) {
                m_nAutoPos = m_nLower;
            }
            SetPos(m_nAutoPos);
        }
    }
    QDialog::timerEvent(event);
}

QString CProgressDlg::PercentText(int n, int lower, int upper) {
    int percent = 0;
    if (upper > lower) {
        const long long value =
            (static_cast<long long>(n) - lower) * 100 / (static_cast<long long>(upper) - lower);
        // Past the end the bar is full; it never drops back.
        percent = static_cast<int>(std::clamp<long long>(value, 0, 100));
    }
    return QString::asprintf("%d%c", percent, '%');
}

void CProgressDlg::UpdatePercent(int nNewPos) {
    const QString text = PercentText(nNewPos, m_nLower, m_nUpper);
    if (m_pPercent->text() != text) {
        m_pPercent->setText(text);
    }
}

void CProgressDlg::PumpMessages() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void CProgressDlg::reject() {
    m_bCancel = true;
}

void CProgressDlg::accept() {}

void CProgressDlg::closeEvent(QCloseEvent* event) {
    // The window's close box asks to cancel like the Cancel button; the window stays.
    event->ignore();
    m_bCancel = true;
}
