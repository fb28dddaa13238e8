// Path files: the group entries over the library files' keyword-block scheme, saving and
// loading with the job's curves, and the join of the loaded groups to the loaded curves.
#include "app/card/PathFiles.h"

#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "app/operator/FileChooser.h"
#include "base/LangTable.h"
#include "base/Progress.h"
#include "machine/parameters/GlobalFunctions.h"
#include "machine/parameters/LibraryBlocks.h"
#include "platform/mfc/AtomicFile.h"

namespace {

constexpr int kNotPathFileText = 2220;
constexpr int kNoCurveSectionText = 2221;
constexpr int kCurvesCutOffText = 2222;
constexpr int kCannotOpenText = 2223;
constexpr int kCannotWriteText = 2224;

constexpr int kPathFilesText = 2865;

CString Filter() {
    return GetLangText(kPathFilesText) + " (*.lip)|*.lip||";
}
constexpr const char* kExtension = ".lip";
constexpr const char* kBeginKeyword = "PATHINFOBEGIN";
constexpr const char* kEndKeyword = "PATHINFOEND";
constexpr const char* kCurvesLine = "KRV_Cutting_Curves_File";
constexpr const char* kCurvesEnd = "End";
constexpr const char* kIdsKey = "strinputCurvesIDs:";
constexpr const char* kLoadingTitle = "Loading File data...";

// One numeric field of an entry: its key and where it lives in the group.
struct EntryField {
    const char* key;
    std::variant<int*, double*> value;
};

// The numeric fields in the order they are written and tried; the one table of the reader and
// the writer. "Name:" comes before them and "strinputCurvesIDs:" after them.
std::vector<EntryField> EntryFields(PathGroup& g) {
    return {
        {"m_iType:", &g.m_tool.m_iType},
        {"m_dPara1:", &g.m_tool.m_dPara1},
        {"m_dPara2:", &g.m_tool.m_dPara2},
        {"m_dPara3:", &g.m_tool.m_dPara3},
        {"m_dPara4:", &g.m_tool.m_dPara4},
        {"m_dPara5:", &g.m_tool.m_dPara5},
        {"m_iPathType:", &g.m_iPathType},
        {"m_dTotalDepth:", &g.m_dTotalDepth},
        {"m_dStepDepth:", &g.m_dStepDepth},
        {"m_dLastDepth:", &g.m_dLastDepth},
        {"m_iCurrentContourProcess:", &g.m_iCurrentContourProcess},
        {"m_bReverseDir:", &g.m_bReverseDir},
        {"m_dInfillInclination:", &g.m_dInfillInclination},
        {"m_dToolSpeed:", &g.m_dToolSpeed},
        {"m_dCompensation:", &g.m_dCompensation},
        {"m_iContourLaps:", &g.m_iContourLaps},
        {"m_iContourType:", &g.m_iContourType},
        {"m_iScanType:", &g.m_iScanType},
        {"m_iOverlapRate:", &g.m_iOverlapRate},
        {"m_bLimitTimes:", &g.m_bLimitTimes},
        {"m_dLastDepthDis:", &g.m_dLastDepthDis},
    };
}

// The English text of a message for a language file that does not have its line yet: a refusal
// must still name the file.
const char* EnglishText(int textId) {
    switch (textId) {
        case kNotPathFileText:
            return "The path file %s cannot be loaded: it is not a path file (no \"FILESTART\" line).";
        case kNoCurveSectionText:
            return "The path file %s cannot be loaded: it holds no job curves (no "
                   "\"KRV_Cutting_Curves_File\" "
                   "line).";
        case kCurvesCutOffText:
            return "The path file %s cannot be loaded: its curve section is cut off before \"End\".";
        case kCannotOpenText:
            return "The path file %s cannot be opened.";
        default:
            return "The path file %s cannot be written: %s";
    }
}

// The language text with each %s filled in order; the table's text is never a printf format.
CString Filled(int textId, const std::vector<std::string>& values) {
    std::string text = GetLangText(textId).GetString();
    if (text.find("%s") == std::string::npos) {
        text = EnglishText(textId);
    }
    size_t from = 0;
    for (const std::string& value : values) {
        const size_t at = text.find("%s", from);
        if (at == std::string::npos) {
            break;
        }
        text.replace(at, 2, value);
        from = at + value.size();
    }
    return CString(text.c_str());
}

bool EndsWithExtension(const CString& path) {
    if (path.GetLength() < 4) {
        return false;
    }
    return path.Right(4).CompareNoCase(kExtension) == 0;
}

}  // namespace

int WritePathGroup(const PathGroup& group, CStdioFile& file) {
    using namespace ruviri::library_blocks;
    // The table takes the fields' addresses; writing reads them only.
    std::vector<EntryField> fields = EntryFields(const_cast<PathGroup&>(group));
    CString text = CString(kBeginKeyword) + "\n";
    text += "Name:" + OneLine(group.m_tool.m_strName) + "\n";
    for (const EntryField& field : fields) {
        CString value;
        if (const auto* intValue = std::get_if<int*>(&field.value)) {
            value.Format("%d", **intValue);
        } else {
            value.Format("%f", *std::get<double*>(field.value));
        }
        text += CString(field.key) + value + " \n";
    }
    text += kIdsKey;
    for (const CCompoundCurve* curve : group.m_vecInputCurves) {
        CString id;
        id.Format("%d,", curve->m_iIndex);
        text += id;
    }
    text += "\n";
    text += CString(kEndKeyword) + "\n";
    WriteText(file, text);
    return 1;
}

int ReadPathGroup(PathGroup& group, CStdioFile& file) {
    using namespace ruviri::library_blocks;
    ruviri::LibraryBlockRead why = ruviri::LibraryBlockRead::FileEnd;
    if (!FindBlock(file, kBeginKeyword, kEndKeyword, why)) {
        return 0;
    }
    const std::vector<EntryField> fields = EntryFields(group);
    CString line;
    while (NextBlockLine(file, line)) {
        if (TakeName(line, group.m_tool.m_strName)) {
            continue;
        }
        bool taken = false;
        for (const EntryField& field : fields) {
            if (const auto* intValue = std::get_if<int*>(&field.value)) {
                taken = TakeInt(line, field.key, **intValue);
            } else {
                taken = TakeDouble(line, field.key, *std::get<double*>(field.value));
            }
            if (taken) {
                break;
            }
        }
        if (taken) {
            continue;
        }
        if (GetTaggedText(line, kIdsKey, group.strinputCurvesIDs)) {
            continue;
        }
        if (IsBlockEnd(line, kEndKeyword)) {
            return 1;
        }
    }
    return 0;
}

bool SavePathFile(CRuviRIDoc& doc, const CPathGroupArray& groups) {
    FileChooserRequest request;
    request.mode = FileChooserMode::Save;
    request.filter = Filter();
    // An existing file is not demanded: a save dialog names the file to be made.
    request.options = OFN_HIDEREADONLY;
    const std::optional<CString> chosen = ChooseFile(request);
    if (!chosen || chosen->IsEmpty()) {
        return false;
    }
    CString path = *chosen;
    // Appending to a name that has the extension already would write beside the file the
    // operator chose to replace.
    if (!EndsWithExtension(path)) {
        path += kExtension;
    }

    // The file joins curves by their ID texts; the live job keeps its own (a seal part keeps its
    // part name there), so they are put back after the write.
    std::vector<CString> savedIds;
    savedIds.reserve(static_cast<size_t>(doc.m_arrCurves.GetSize()));
    for (INT_PTR i = 0; i < doc.m_arrCurves.GetSize(); ++i) {
        savedIds.push_back(doc.m_arrCurves[i]->m_strLayer);
    }
    const ruviri::AtomicWriteResult result =
        ruviri::WriteFileAtomically(path.GetString(), [&](CStdioFile& file) {
            ruviri::WriteLibraryStart(file);
            for (INT_PTR i = 0; i < groups.GetSize(); ++i) {
                WritePathGroup(groups[i], file);
            }
            ruviri::WriteLibraryEnd(file);
            file.WriteString(CString(kCurvesLine) + "\n");
            for (INT_PTR i = 0; i < doc.m_arrCurves.GetSize(); ++i) {
                CCompoundCurve* curve = doc.m_arrCurves[i];
                curve->m_strLayer.Format("%d", curve->m_iIndex);
                curve->WriteTextRecord(&file, 0, 0);
            }
            file.WriteString(CString(kCurvesEnd) + "\n");
            return true;
        });
    for (INT_PTR i = 0; i < doc.m_arrCurves.GetSize() && static_cast<size_t>(i) < savedIds.size(); ++i) {
        doc.m_arrCurves[i]->m_strLayer = savedIds[static_cast<size_t>(i)];
    }
    if (!result) {
        AfxMessageBox(Filled(kCannotWriteText, {path.GetString(), result.error}).GetString(),
                      MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}

bool CheckPathFile(const CString& path, CString& error) {
    CStdioFile file;
    if (!file.Open(path.GetString(), CFile::modeRead | CFile::shareDenyNone)) {
        error = Filled(kCannotOpenText, {path.GetString()});
        return false;
    }
    bool started = false;
    bool curves = false;
    CString line;
    while (file.ReadString(line)) {
        CString text = line;
        text.Trim();
        if (!started) {
            CString upper = text;
            upper.MakeUpper();
            started = upper.Find("FILESTART") >= 0;
            continue;
        }
        if (!curves) {
            // Compared as the curve reader compares it.
            curves = line == kCurvesLine;
            continue;
        }
        if (text == kCurvesEnd) {
            return true;
        }
    }
    const int textId = !started ? kNotPathFileText : !curves ? kNoCurveSectionText : kCurvesCutOffText;
    error = Filled(textId, {path.GetString()});
    return false;
}

int LoadPathFile(CRuviRIDoc& doc, CPathGroupArray& groups) {
    FileChooserRequest request;
    request.mode = FileChooserMode::Open;
    request.filter = Filter();
    request.options = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST;
    const std::optional<CString> chosen = ChooseFile(request);
    if (!chosen) {
        return 0;
    }
    const CString path = *chosen;
    groups.RemoveAll();

    // Loading empties the job first; a file that would then be refused must not get that far.
    CString error;
    if (!CheckPathFile(path, error)) {
        AfxMessageBox(error.GetString(), MB_OK | MB_ICONERROR);
        return 0;
    }

    CStdioFile file;
    if (!file.Open(path.GetString(), CFile::modeRead | CFile::shareDenyNone)) {
        AfxMessageBox(Filled(kCannotOpenText, {path.GetString()}).GetString(), MB_OK | MB_ICONERROR);
        return 0;
    }
    doc.DeleteContents();
    {
        std::unique_ptr<ruviri::IProgressSink> progress = ruviri::CreateProgress(nullptr);
        progress->SetWindowText(kLoadingTitle);
        CString readError;
        if (!doc.ReadCuttingCurves(file, progress.get(), &readError)) {
            AfxMessageBox(readError.GetString(), MB_OK | MB_ICONERROR);
        }
    }
    file.Close();

    // The job is replaced from here on: the groups read, even none, are the job's.
    if (file.Open(path.GetString(), CFile::modeRead | CFile::shareDenyNone)) {
        for (;;) {
            PathGroup group;
            if (ReadPathGroup(group, file) != 1) {
                break;
            }
            groups.Add(group);
        }
        file.Close();
    }
    return 1;
}

void JoinPathGroupCurves(CRuviRIDoc& doc, PathGroup& group) {
    CStringArray pieces;
    SplitString(group.strinputCurvesIDs, ',', pieces);
    for (INT_PTR k = 0; k < pieces.GetSize(); ++k) {
        const CString& piece = pieces[k];
        if (piece.IsEmpty()) {
            continue;
        }
        for (INT_PTR i = 0; i < doc.m_arrCurves.GetSize(); ++i) {
            if (doc.m_arrCurves[i]->m_strLayer == piece) {
                group.m_vecInputCurves.push_back(doc.m_arrCurves[i]);
                break;
            }
        }
    }
}

void AdoptLoadedPathGroups(CRuviRIDoc& doc, const CPathGroupArray& groups) {
    CSemaphoreLock lock(&g_csPathGroups);
    doc.ClearPathGroups();
    for (INT_PTR i = 0; i < groups.GetSize(); ++i) {
        doc.m_dequePathGroups.push_back(groups[i]);
    }
    for (PathGroup& group : doc.m_dequePathGroups) {
        JoinPathGroupCurves(doc, group);
        group.GeneratePaths(doc);
    }
}

void CRuviRIDoc::ClearPathGroups() {
    CSemaphoreLock lock(&g_csPathGroups);
    for (PathGroup& group : m_dequePathGroups) {
        group.ClearResults();
    }
    m_dequePathGroups.clear();
}
