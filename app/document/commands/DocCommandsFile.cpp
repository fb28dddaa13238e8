// The file command of the document that adds to the job instead of replacing it: the import of a
// drawing (ID_IMPORT, Ctrl+I).
#include <optional>

#include "app/document/RuviRIDoc.h"
#include "app/operator/FileChooser.h"
#include "app/operator/FileCommands.h"
#include "app/operator/WaitCursor.h"
#include "io/import/DrawingImport.h"

namespace {

constexpr const char* kImportFilter =
    "All Support File(*.plt *.tsk *.hpg *.dxf  *.pdf *.ai *.eps *.krv *.jpg *.bmp *.tif "
    "*.png)|*.plt;*.tsk;*.hpg;"
    "*.dxf;*.ai;*.AI;*.pdf;*.eps;*.krv;*.jpg;*.tif;*bmp;*.png||";

}  // namespace

void CRuviRIDoc::OnImport() {
    CString path;
    CString name;
    if (MachineParams().m_bOpenKoreaFile) {
        // The outside file program takes the dialog's place and leaves its choice behind.
        RunFileProgram();
        path = ReadLastPath();
        if (path.IsEmpty()) {
            return;
        }
        name = FileNameOf(path);
    } else {
        FileChooserRequest request;
        request.mode = FileChooserMode::Open;
        request.filter = kImportFilter;
        request.defaultExtension = "PLT";
        request.options = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
        const std::optional<CString> chosen = ChooseFile(request);
        if (!chosen || chosen->IsEmpty()) {
            return;
        }
        path = *chosen;
        name = FileNameOf(path);
    }
    CWaitCursor wait;
    CopyToMachinedFiles(name, path);
    m_bBatchLoad = false;
    ImportDrawingFile(path, name);
}
