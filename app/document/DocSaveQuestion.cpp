// The job's changed state and the question that guards it: every step that ends or replaces the
// job (closing the window, a new job, opening another) first asks whether to save a changed one.
#include <QCoreApplication>
#include <chrono>
#include <string>
#include <thread>

#include "app/document/DocViewLink.h"
#include "app/document/MainWindowLink.h"
#include "app/document/RuviRIDoc.h"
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

// The name with ".krv" in place of its extension ("part.dxf" gives "part.krv"); a name that
// already ends in ".krv" but was opened as a drawing gives no proposal, as it is that drawing.
CString JobFileNameFor(const CString& name) {
    if (name.IsEmpty()) {
        return name;
    }
    std::string text = name.GetString();
    const size_t dot = text.rfind('.');
    const size_t slash = text.find_last_of("/\\");
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        if (CString(text.substr(dot + 1).c_str()).CompareNoCase("krv") == 0) {
            return CString();
        }
        text.erase(dot);
    }
    return CString((text + ".krv").c_str());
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
            // A DXF save writes on its worker: the job and the window stay until the file is
            // written, or until its failure has been told.
            return SaveJob() && WaitForExportToEnd() ? TRUE : FALSE;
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

bool CRuviRIDoc::WaitForExportToEnd() {
    if (!m_exportWorker) {
        return true;
    }
    while (!m_exportWorker->Finished()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    m_exportWorker->Join();
    // The worker's confirmation or error message, queued to this thread, is shown now.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return m_bExportWritten;
}

bool CRuviRIDoc::SaveJobWithChooser() {
    FileChooserRequest request;
    request.mode = FileChooserMode::Save;
    request.filter = "krv (*.krv)|*.krv|dxf (*.dxf)|*.dxf|plt (*.plt)|*.plt||";
    request.defaultExtension = "krv";
    // Saving a job writes the job file: the proposal is the drawing's name with the job file's
    // extension, so the drawing the job came from is never the proposal.
    request.initialName = JobFileNameFor(m_strFileName);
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
