// The file commands besides open and save: the print sheet of the job, the template export and
// the restore of the job snapshot that the cutting start writes.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "app/document/DocCommands.h"
#include "app/document/MainWindowLink.h"
#include "app/document/RuviRIDoc.h"
#include "app/operator/FileChooser.h"
#include "base/LangFormat.h"
#include "base/LangTable.h"
#include "base/Log.h"
#include "base/ProgramFolder.h"
#include "geometry/polyline/Polyline.h"
#include "platform/mfc/AtomicFile.h"
#include "platform/mfc/MessageBox.h"
#include "platform/mfc/Time.h"

namespace {

constexpr int kTextPrintLog = 11;
// "cannot write %s: %s", the file and the reason.
constexpr int kTextTemplateNotWritten = 1845;
constexpr int kTextRestoreLog = 13;

}  // namespace

bool CRuviRIDoc::CanPrintSheet() const {
    return OpenerHasWindow(IWindowOpener::Window::InformationSheet);
}

// Gathers every curve of the job plus the common box of the unused-up ones, and passes both with a
// time-based file name to the sheet window. An empty job is refused first, so the box loop has at
// least one curve to visit.
void CRuviRIDoc::OnPrintSheet() {
    LogCommandText(kTextPrintLog);
    if (m_arrCurves.IsEmpty()) {
        AfxMessageBox("No curve to print", MB_OK);
        return;
    }
    // The limits start inverted so that the first box replaces them: with a box from 10 to 50 in
    // X, min(9999999, 10) gives 10 and max(-9999999, 50) gives 50.
    double minX = 9999999.0;
    double minY = 9999999.0;
    double maxX = -9999999.0;
    double maxY = -9999999.0;
    std::vector<CCompoundCurve*> curves;
    for (INT_PTR i = 0; i < m_arrCurves.GetSize(); ++i) {
        CCompoundCurve* curve = m_arrCurves[i];
        // The curve joins the list before the m_bUsed test, so the sheet receives used curves too,
        // while the box leaves them out.
        curves.push_back(curve);
        if (curve->m_bUsed != 0) {
            continue;
        }
        const CBox3D box = curve->GetBoundingRect(false);
        minX = std::min(minX, box.m_dMinX);
        maxX = std::max(maxX, box.m_dMaxX);
        minY = std::min(minY, box.m_dMinY);
        maxY = std::max(maxY, box.m_dMaxY);
    }
    const CTime now = CTime::GetCurrentTime();
    CString name;
    // The fields are not zero-padded: hour 9, minute 7 and second 2 end the name in "972.dxf".
    name.Format("%d%d%d%d%d%d.dxf", now.GetYear(), now.GetMonth(), now.GetDay(), now.GetHour(),
                now.GetMinute(), now.GetSecond());
    if (IWindowOpener* opener = GetWindowOpener()) {
        opener->RunInformationSheet(MachineParams(), minX, maxX, minY, maxY, curves, name);
    }
}

// Copies the curves into temporary polylines, writes them in one go and reports a failure itself,
// in the log and in a message; the caller gets no result.
void CRuviRIDoc::WriteTemplateFile(const CString& path) {
    std::vector<CPolyline*> polylines;
    for (INT_PTR i = 0; i < m_arrCurves.GetSize(); ++i) {
        const CCompoundCurve* curve = m_arrCurves[i];
        if (curve->m_bUsed != 0) {
            continue;
        }
        // A curve without vertices ends the file: what came before it is kept.
        if (curve->m_aVertices.IsEmpty()) {
            break;
        }
        // Owned by this function through the raw pointers in the list, so any new exit between
        // here and the delete loop must free them.
        auto* polyline = new CPolyline();
        for (INT_PTR v = 0; v < curve->m_aVertices.GetSize(); ++v) {
            const CDot* dot = curve->m_aVertices[v];
            polyline->AddVertexXYZ(dot->m_dX, dot->m_dY, dot->m_dZ);
        }
        polylines.push_back(polyline);
    }
    // The template writer leaves a file alone for an empty list; the export still creates it.
    const ruviri::AtomicWriteResult result =
        polylines.empty() ? ruviri::WriteFileAtomically(path.GetString(), std::string_view())
                          : CPolyline::SaveTemplateCuttingCurves(path, polylines);
    // The write is over by now, so the copies are freed before the result is examined, on success
    // and failure alike.
    for (CPolyline* polyline : polylines) {
        delete polyline;
    }
    if (!result) {
        const CString text =
            ruviri::FormatLangText(kTextTemplateNotWritten, path, CString(result.error.c_str()));
        WriteLog(text.GetString());
        AfxMessageBox(text);
    }
}

void CRuviRIDoc::OnExportTemplate() {
    FileChooserRequest request;
    request.mode = FileChooserMode::Save;
    request.filter =
        "\xE6\xA8\xA1\xE6\x9D\xBF\xE5\x88\x87\xE5\x89\xB2\xE6\x96\x87\xE4\xBB\xB6 (*.abc)|*.abc||";
    request.defaultExtension = "abc";
    request.options = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    const std::optional<CString> chosen = ChooseFile(request);
    if (!chosen) {
        return;
    }
    std::string path = chosen->GetString();
    // A path under three characters is taken whole, because size() - 3 would wrap round and substr
    // would throw.
    std::string ending = path.size() >= 3 ? path.substr(path.size() - 3) : path;
    // Upper case makes "abc" and "Abc" pass alike. The unsigned char parameter matters because
    // std::toupper is undefined for the negative values that non-ASCII path bytes can have as
    // plain char.
    std::transform(ending.begin(), ending.end(), ending.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (ending != "ABC") {
        return;
    }
    // The path goes on as chosen; only the copied ending was upper-cased.
    WriteTemplateFile(*chosen);
}

// Shows no message itself: the outcome is the return value, and the caller decides what to do with
// the error text.
bool CRuviRIDoc::RestoreSnapshot(CString* error) {
    const std::string path = ruviri::ProgramFolder() + "/temp.krv";
    return LoadCuttingCurves(path.c_str(), nullptr, error);
}

void CRuviRIDoc::OnRestoreSnapshot() {
    LogCommandText(kTextRestoreLog);
    CString error;
    if (!RestoreSnapshot(&error)) {
        WriteLog(CString("error - ") + error);
        AfxMessageBox(error, MB_OK);
        return;
    }
    // Reached only after a successful load; the restored job then counts as changed.
    SetModifiedFlag();
    RefreshViews();
}
