#pragma once
// The one-line prompt: a small modal window that shows a prompt and one edit line, with the prompt
// as its caption and OK and Cancel below. Enter or OK accepts the text (IDOK), Esc or Cancel
// cancels (IDCANCEL). In password mode the typed characters show as stars and the prompt is the
// language table's password prompt.
#include <QDialog>

#include "platform/mfc/String.h"

class QDialogButtonBox;
class QLabel;
class QLineEdit;

class CFileOptMsgbox : public QDialog {
    Q_OBJECT

public:
    explicit CFileOptMsgbox(QWidget* parent = nullptr);

    // Stored until the dialog opens; the label shows it then.
    void SetPrompt(const CString& prompt);
    void SetPasswordMode();
    // The text the entry holds when the dialog opens.
    void SetInitialText(const CString& text) { m_strResult = text; }
    CString GetResult() const { return m_strResult; }

    // Opens the dialog modally and returns IDOK or IDCANCEL.
    int DoModal();

    // Password prompt of the language table.
    static constexpr int kPasswordPromptText = 420;
    static constexpr int kTextOk = 753;
    static constexpr int kTextCancel = 754;

protected:
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    // Moves the edit line's text into the result (save) or the result into the edit line.
    virtual void DoDataExchange(bool save);

private:
    // Places the controls as the dialog's template does, widened where the prompt needs it.
    void LayOut();

    CString m_strResult;
    CString m_strPrompt;
    BOOL m_bPasswordMode = FALSE;
    QLabel* m_pPrompt = nullptr;
    QLineEdit* m_pEdit = nullptr;
    QDialogButtonBox* m_pButtons = nullptr;
};

namespace ruviri {
// Routes the prompts of the document code (PromptForText) to this dialog; a prompt asked on a
// worker thread is shown on the user-interface thread while the worker waits.
void InstallFileOptPrompt();
}  // namespace ruviri
