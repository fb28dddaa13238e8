#include "controls/ProgressDlgSink.h"

#include <QString>

namespace {
std::unique_ptr<ruviri::IProgressSink> CreateDialogSink(void* parent) {
    return CProgressDlgSink::Create(static_cast<QWidget*>(parent));
}
}  // namespace

CProgressDlgSink::CProgressDlgSink() : m_pDialog(new CProgressDlg()) {}

// The dialog's destructor closes its window and enables the owner again.
CProgressDlgSink::~CProgressDlgSink() {
    delete m_pDialog.data();
}

std::unique_ptr<CProgressDlgSink> CProgressDlgSink::Create(QWidget* parent) {
    std::unique_ptr<CProgressDlgSink> sink(new CProgressDlgSink());
    if (!sink->m_pDialog->Create(parent)) {
        return nullptr;
    }
    return sink;
}

void CProgressDlgSink::SetWindowText(const char* textUtf8) {
    if (m_pDialog) {
        m_pDialog->SetWindowText(QString::fromUtf8(textUtf8 ? textUtf8 : ""));
    }
}

void CProgressDlgSink::SetRange(int lower, int upper) {
    if (m_pDialog) {
        m_pDialog->SetRange(lower, upper);
    }
}

int CProgressDlgSink::SetPos(int position) {
    return m_pDialog ? m_pDialog->SetPos(position) : 0;
}

bool CProgressDlgSink::CheckCancelButton() {
    return m_pDialog && m_pDialog->CheckCancelButton();
}

void InstallProgressDialog() {
    ruviri::SetProgressFactory(&CreateDialogSink);
}
