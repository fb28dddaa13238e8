#pragma once
// Replaces the system password that guards the system parameters. The dialog only checks what is
// typed against the password in force (kept in its stored, hashed form) and that the new one was
// typed twice alike; its opener stores the new one.
#include "dialogs/settings/SettingsDialog.h"

class CRuviRIDoc;
struct MachineParameters;

class CDlgModifyPassword : public CSettingsDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 411;
    static constexpr int kOldEdit = 1697;
    static constexpr int kNewEdit = 1698;
    static constexpr int kRepeatEdit = 1699;
    static constexpr int kTextWrongOld = 483;
    static constexpr int kTextNewDiffers = 482;
    static constexpr int kTextChanged = 481;

    explicit CDlgModifyPassword(QWidget* parent = nullptr);
    ~CDlgModifyPassword() override;

    // The password in force as the parameter set stores it (a hash, or an old file's plain text).
    void SetOldPassword(const CString& stored) { m_strOldPassword = stored; }
    // The new password as typed; empty until OK succeeded.
    const CString& GetNewPassword() const { return m_strNewPassword; }

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    void ClearTexts();

    CString m_strOldPassword;
    CString m_strNewPassword;
    CString m_strTypedOld;
    CString m_strTypedNew;
    CString m_strTypedRepeat;
};

// Runs the dialog over the password in force; after OK stores the new password's hash in the
// parameter set (the next parameter save writes it; an empty new password stays empty, so that
// the system parameters can say that none is set) and clears the document's record that the
// password was given, so that the system parameters ask for it again. True after a change.
bool RunSystemPasswordChange(QWidget* parent, MachineParameters& para, CRuviRIDoc* doc);
