// The job's changed state and the question that guards it: every step that ends or replaces the
// job (closing the window, a new job, opening another) first asks whether to save a changed one.
#include <string>

#include "app/document/DocViewLink.h"
#include "app/document/MainWindowLink.h"
#include "app/document/RuviRIDoc.h"
#include "app/operator/FileChooser.h"
#include "app/operator/FileChooser.h"
#include "base/LangFormat.h"
#include "base/LangTable.h"
#include "base/Log.h"
#include "io/import/DrawingImport.h"
#include "platform/mfc/MessageBox.h"

namespace {

constexpr int kTextSaveChanges = 3170;
constexpr int kTextSaved = 3171;
constexpr int kTextUntitled = 3172;
constexpr int kStatusPaneMessage = 1;

void TellMainWindow() {
    if (IMainWindowLink* frame = GetMainWindowLink()) {
        frame->JobStateChanged();
    }
}

}  // namespace

void CRuviRIDoc::SetModifiedFlag(BOOL modified) {
    const bool changed = (IsModified() != FALSE) != (modified != FALSE);
    CDocument::SetModifiedFlag(modified);
    if (changed) {
        TellMainWindow();
    }
}

void CRuviRIDoc::SetTitle(const CString& title) {
    CDocument::SetTitle(title);
    TellMainWindow();
}

CString CRuviRIDoc::GetJobName() const {
    return m_strFileName;
}

BOOL CRuviRIDoc::SaveModified() {
    if (!IsModified()) {
        return TRUE;
    }
    const CString name = m_strFileName.IsEmpty() ? GetLangText(kTextUntitled) : m_strFileName;
    switch (AfxMessageBox(ruviri::FormatLangText(kTextSaveChanges, name), MB_YESNOCANCEL | MB_ICONQUESTION)) {
        case IDYES:
            return SaveJob() ? TRUE : FALSE;
        case IDNO:
            return TRUE;
        default:
            return FALSE;
    }
}

bool CRuviRIDoc::SaveJob() {
    // A job read from or saved to a job file goes back there; any other asks where to.
    if (FileExtensionOf(GetPathName()) == "KRV") {
        return SaveJobByExtension(GetPathName());
    }
    return SaveJobWithChooser();
}

bool CRuviRIDoc::SaveJobWithChooser() {
    FileChooserRequest request;
    request.mode = FileChooserMode::Save;
    request.filter = "krv (*.krv)|*.krv|dxf (*.dxf)|*.dxf|plt (*.plt)|*.plt||";
    request.defaultExtension = "krv";
    request.initialName = m_strFileName;
    request.options = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    const std::optional<CString> path = ChooseFile(request);
    if (!path || path->IsEmpty()) {
        return false;
    }
    return SaveJobByExtension(*path);
}

void CRuviRIDoc::ConfirmSaved(const CString& path, bool wholeJob) {
    const CString name = FileNameOf(path);
    if (wholeJob) {
        // The job is now this file: the title names it and a later save goes back to it.
        CDocument::SetPathName(path);
        m_strFileName = name;
        CDocument::SetModifiedFlag(FALSE);
        TellMainWindow();
    }
    const CString text = ruviri::FormatLangText(kTextSaved, name);
    WriteLog(text.GetString());
    if (CDocViewLink* view = FindMainView()) {
        view->SetStatusPaneText(kStatusPaneMessage, text);
    }
}
