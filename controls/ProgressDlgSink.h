#pragma once
#include <QPointer>
#include <memory>

#include "base/Progress.h"
#include "controls/ProgressDlg.h"

// The lower layers' progress interface filled in with the progress dialog.
class CProgressDlgSink final : public ruviri::IProgressSink {
public:
    // Creates the dialog over parent; null when the window cannot be created.
    static std::unique_ptr<CProgressDlgSink> Create(QWidget* parent);
    ~CProgressDlgSink() override;

    void SetWindowText(const char* textUtf8) override;
    void SetRange(int lower, int upper) override;
    int SetPos(int position) override;
    bool CheckCancelButton() override;

    CProgressDlg* Dialog() const { return m_pDialog.data(); }

private:
    CProgressDlgSink();
    QPointer<CProgressDlg> m_pDialog;
};

// Called by the application at start-up: from then on ruviri::CreateProgress opens
// the progress dialog over the window handle it is given (a QWidget*).
void InstallProgressDialog();
