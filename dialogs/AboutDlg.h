#pragma once
// The About box: the product line, two links to the maker (web site and mail) and the copyright
// line, in the operator's language, with an OK button.
#include <QDialog>

#include "platform/mfc/Types.h"

class QLabel;
class QPushButton;

class CAboutDlg : public QDialog {
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    // Opens the dialog modally and returns IDOK or IDCANCEL.
    int DoModal();

    // The maker's addresses behind the two links.
    static constexpr const char* kWebAddress = "https://ruviri.example/";
    static constexpr const char* kMailAddress = "mailto:support@ruviri.example";

    // The language texts of the controls, by control number.
    static constexpr int kProductText = 712;    // 1174
    static constexpr int kWebText = 713;        // 3, link to the web address
    static constexpr int kMailText = 714;       // 4, link to the mail address
    static constexpr int kCopyrightText = 715;  // 0
    static constexpr int kOkText = 228;         // 1 (IDOK)
    static constexpr int kCaptionText = 1780;

protected:
    virtual BOOL OnInitDialog();

private:
    QLabel* m_pProduct = nullptr;
    QLabel* m_pWebLink = nullptr;
    QLabel* m_pMailLink = nullptr;
    QLabel* m_pCopyright = nullptr;
    QPushButton* m_pOk = nullptr;
};

namespace ruviri {
// Lets the application's About command (CRuviRIApp::OnCmdMsg) open this dialog.
void InstallAboutBox();
}  // namespace ruviri
