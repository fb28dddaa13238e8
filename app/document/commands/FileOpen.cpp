// Opening and importing every drawing kind, the PDF conversion, the open, save and plot-file
// commands, and the folder import with the outside file chooser.
//
// An open replaces the job only once the file was read: each reader is handed the step that
// empties the job and titles the window, and runs it after it has read the file (and, for DXF
// and DWG, after the filter step was confirmed). A file that cannot be read therefore leaves the
// job as it was.
#include <unistd.h>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/document/DocViewLink.h"
#include "app/document/ImportState.h"
#include "app/document/MainWindowLink.h"
#include "app/document/RuviRIDoc.h"
#include "app/operator/FileChooser.h"
#include "app/operator/FileCommands.h"
#include "app/operator/WaitCursor.h"
#include "base/LangTable.h"
#include "base/Log.h"
#include "base/Progress.h"
#include "io/ReaderReport.h"
#include "io/import/DrawingImport.h"
#include "machine/card/NewMotionCard.h"
#include "machine/parameters/GlobalFunctions.h"
#include "platform/pdfconv/PdfConverter.h"

namespace {

constexpr int kTextTitle = 1;
constexpr int kTextCannotOpen = 702;
constexpr int kTextFolderTitle = 1081;
constexpr int kTextImportFolder = 1210;
constexpr int kTextOpenLog = 1282;
constexpr int kTextImportLog = 1283;
constexpr int kTextPdfFailed = 2295;
constexpr int kTextSaveFailed = 2296;
constexpr int kTextCurvesLeftOut = 2297;
constexpr int kTextExportRunning = 2298;
constexpr int kTextNotSaved = 2299;
constexpr int kTextUnknownExtension = 2300;
constexpr int kTextNoExtension = 2301;
constexpr int kTextKindsThatOpen = 2302;
constexpr int kTextPdfLeftOut = 2304;

constexpr const char* kLoadingText = "Loading File data...";
// The file dialogs' filters; the type names are language texts.
constexpr int kTextAllSupported = 2853;
constexpr int kTextKrvFiles = 2854;
constexpr int kTextDxfFiles = 2855;
constexpr int kTextPltFiles = 2856;
constexpr int kTextHpgFiles = 2857;
constexpr int kTextAllFiles = 2858;

// The dialog also lists the other names the open takes (.hpgl, .ngc, ...), so that such files can
// be picked and not only typed.
CString OpenFilter() {
    return GetLangText(kTextAllSupported) +
           "(*.plt *.tsk *.spl *.hpg *.dxf *.dwg  *.pdf *.ai *.eps *.ps *.krv *.jpg *.bmp *.tif *.png *.nc "
           "*.gcode *.hpgl *.hgl *.ngc *.tap "
           "*.cnc)|*.plt;*.tsk;*.spl;*.hpg;*.dxf;*.dwg;*.ai;*.AI;*.pdf;*.eps;"
           "*.krv;*.jpg;*.tif;*bmp;*.ps;*.png;*.nc;*.gcode;*.hpgl;*.hgl;*.ngc;*.tap;*.cnc||";
}
CString KrvFilter() {
    return GetLangText(kTextKrvFiles) + "(*.krv)|*.krv||";
}
// The order of the types is the order of the save formats.
CString SaveFilter() {
    return GetLangText(kTextDxfFiles) + " (*.dxf) | *.DXF|" + GetLangText(kTextKrvFiles) +
           " (*.krv) | *.KRV|" + GetLangText(kTextPltFiles) + " (*.plt)|*.plt;||";
}
CString PlotFilter() {
    return GetLangText(kTextPltFiles) + " (*.plt) | *.plt|" + GetLangText(kTextHpgFiles) +
           " (*.hpg) | *.hpg|" + GetLangText(kTextAllFiles) + " (*.*) | *.*||";
}
constexpr const char* kFileProgram = "KRVFilePro.exe";

// The folder import's waits, in milliseconds.
constexpr int kBatchStep = 200;
constexpr int kAfterExtraction = 100;

FolderChooser& FolderBrowser() {
    static FolderChooser chooser;
    return chooser;
}

GCodePanelLoader& PanelLoader() {
    static GCodePanelLoader loader;
    return loader;
}

enum class FileKind { kNone, kImage, kGCode, kPlotter, kTask, kCuttingCurves, kVector, kDrawing };

// By the whole extension, case-blind, with the names other programs commonly give each kind
// beside the three-letter ones: ".hpgl" or ".ngc" files come from plotter drivers and CAM
// programs as often as ".plt" and ".nc".
FileKind KindOf(const CString& path) {
    static const std::vector<std::pair<FileKind, std::vector<std::string>>> kinds = {
        {FileKind::kImage, {"JPG", "JPEG", "TIF", "TIFF", "PNG", "BMP"}},
        {FileKind::kGCode, {"GCODE", "NC", "NGC", "TAP", "CNC", "TXT"}},
        {FileKind::kPlotter, {"PLT", "HPGL", "HPG", "HGL", "SPL"}},
        {FileKind::kTask, {"TSK"}},
        {FileKind::kCuttingCurves, {"KRV"}},
        {FileKind::kVector, {"PDF", "AI", "EPS", "PS"}},
        {FileKind::kDrawing, {"DXF", "DWG"}},
    };
    const std::string extension = FileExtensionOf(path);
    for (const auto& [kind, names] : kinds) {
        if (std::find(names.begin(), names.end(), extension) != names.end()) {
            return kind;
        }
    }
    return FileKind::kNone;
}

bool CanOpenForReading(const CString& path) {
    std::error_code error;
    if (std::filesystem::is_directory(path.GetString(), error)) {
        return false;
    }
    std::ifstream in(path.GetString(), std::ios::binary);
    return static_cast<bool>(in);
}

CString Filled(int textId, const std::string& value) {
    std::string text = GetLangText(textId).GetString();
    const size_t at = text.find("%s");
    if (at == std::string::npos) {
        text += " " + value;
    } else {
        text.replace(at, 2, value);
    }
    return CString(text.c_str());
}

void Tell(const CString& text) {
    WriteLog(text.GetString());
    AfxMessageBox(text);
}

// Names the extension that no reader takes, as the file name writes it, and the kinds that open.
CString UnknownKindText(const CString& path) {
    const std::string name = FileNameOf(path).GetString();
    const size_t dot = name.rfind('.');
    const CString first = dot == std::string::npos ? Filled(kTextNoExtension, name)
                                                   : Filled(kTextUnknownExtension, name.substr(dot));
    return first + " " + GetLangText(kTextKindsThatOpen);
}

void RemoveFile(const CString& path) {
    if (!path.IsEmpty()) {
        std::remove(path.GetString());
    }
}

// Waits the time while the user-interface thread keeps its events going.
void Pause(int milliseconds) {
    if (QCoreApplication::instance() != nullptr && QThread::currentThread() == qApp->thread()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, milliseconds);
    }
    QThread::msleep(static_cast<unsigned long>(milliseconds));
}

std::string LowerCase(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

}  // namespace

FolderChooser SetFolderChooser(FolderChooser chooser) {
    FolderChooser previous = std::move(FolderBrowser());
    FolderBrowser() = std::move(chooser);
    return previous;
}

namespace {

// The open or save dialog with its default extension and filter, hiding the read-only box and
// asking before overwriting; empty when cancelled.
CString AskForFile(FileChooserMode mode, const char* extension, const CString& filter) {
    FileChooserRequest request;
    request.mode = mode;
    request.defaultExtension = extension;
    request.filter = filter;
    request.options = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    const std::optional<CString> chosen = ChooseFile(request);
    return chosen ? *chosen : CString();
}

}  // namespace

GCodePanelLoader SetGCodePanelLoader(GCodePanelLoader loader) {
    GCodePanelLoader previous = std::move(PanelLoader());
    PanelLoader() = std::move(loader);
    return previous;
}

// ---- the outside file chooser and folder listing ------------------------------------------------

int ListFilesInFolder(const CString& folder, CStringArray& list) {
    std::error_code error;
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.GetString(), error)) {
        std::error_code kindError;
        if (entry.is_directory(kindError)) {
            continue;
        }
        const std::string path = std::string(folder.GetString()) + "/" + entry.path().filename().string();
        list.Add(CString(path.c_str()));
        ++count;
    }
    return count;
}

void RunFileProgram() {
    QString program = QCoreApplication::instance() != nullptr
                          ? QCoreApplication::applicationDirPath() + "/" + QString(kFileProgram)
                          : QString();
    if (program.isEmpty() || !QFileInfo(program).isExecutable()) {
        program = QStandardPaths::findExecutable(kFileProgram);
    }
    if (program.isEmpty()) {
        return;
    }
    QProcess process;
    process.setProgram(program);
    process.setArguments({});
    process.start();
    if (process.waitForStarted()) {
        process.waitForFinished(-1);
    }
}

CString ReadLastPath() {
    const std::string file = std::string(CRuviRIDoc::GetProgramFolder().GetString()) + "/last_path.txt";
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return CString();
    }
    std::string line;
    std::getline(in, line);
    in.close();
    std::remove(file.c_str());
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) {
        line.pop_back();
    }
    return CString(line.c_str());
}

// ---- small operations of the open --------------------------------------------------------------

CString CRuviRIDoc::ReplaceExtension(const CString& path, const CString& extension) {
    std::string text = path.GetString();
    std::string ext = extension.GetString();
    if (!ext.empty() && ext[0] != '.') {
        ext = "." + ext;
    }
    const size_t slash = text.find_last_of("/\\");
    const size_t dot = text.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        text.erase(dot);
    }
    return CString((text + ext).c_str());
}

void CRuviRIDoc::CopyToMachinedFiles(const CString& name, const CString& path) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(GetProgramFolder().GetString()) / "Machined Files";
    std::error_code error;
    fs::create_directories(folder, error);
    const fs::path copy = folder / name.GetString();
    if (fs::equivalent(path.GetString(), copy, error)) {
        return;
    }
    fs::copy_file(path.GetString(), copy, fs::copy_options::overwrite_existing, error);
    if (error) {
        return;
    }
    const fs::perms perms = fs::status(copy, error).permissions();
    if (error) {
        return;
    }
    if ((perms & fs::perms::owner_write) == fs::perms::none) {
        fs::permissions(copy, fs::perms::owner_write, fs::perm_options::add, error);
        if (error) {
            return;
        }
    }
    fs::last_write_time(copy, fs::file_time_type::clock::now(), error);
}

void CRuviRIDoc::AttachLayerPanel() {
    if (IMainWindowLink* frame = GetMainWindowLink()) {
        frame->RefreshLayerPanel();
    }
}

void CRuviRIDoc::GetAppendPosition(double& x, double& y) {
    x = -999999.0;
    y = 999999.0;
    bool any = false;
    for (INT_PTR i = 0; i < m_arrCurves.GetSize(); ++i) {
        CCompoundCurve* curve = m_arrCurves[i];
        if (curve->m_bUsed != 0) {
            continue;
        }
        const CBox3D box = curve->GetBoundingRect(false);
        x = std::max(x, box.m_dMaxX);
        y = std::min(y, box.m_dMinY);
        any = true;
    }
    if (!any) {
        const MachineParameters& para = MachineParams();
        x = para.m_dTableOriginX;
        y = para.m_dTableOriginY;
    }
}

bool CRuviRIDoc::ConvertPdfToDxf(CString& path, CString* error) {
    ruviri::pdfconv::SetOption(ruviri::pdfconv::kOptionOptionsFile, "pdf2xxx.ini");
    if (path.IsEmpty()) {
        return false;
    }
    std::error_code code;
    const std::filesystem::file_status status = std::filesystem::status(path.GetString(), code);
    if (code || !std::filesystem::exists(status) || std::filesystem::is_directory(status)) {
        return false;
    }
    // The converted drawing goes to a file of its own in the temporary folder, never beside the
    // source, where it could overwrite the operator's own DXF of the same name.
    std::filesystem::path folder = std::filesystem::temp_directory_path(code);
    if (code) {
        folder = "/tmp";
    }
    std::string pattern = (folder / "ruviri-pdf-XXXXXX.dxf").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int fd = mkstemps(buffer.data(), 4);
    if (fd < 0) {
        if (error != nullptr) {
            *error = Filled(kTextPdfFailed, std::string(FileNameOf(path).GetString()) +
                                                ": no file can be made in the temporary folder");
        }
        return false;
    }
    close(fd);
    const std::string output(buffer.data());
    std::string message;
    if (ruviri::pdfconv::ConvertFile(path.GetString(), output, ruviri::pdfconv::kFormatDxf, 0, &message) !=
        0) {
        std::remove(output.c_str());
        if (error != nullptr) {
            *error = Filled(kTextPdfFailed, std::string(FileNameOf(path).GetString()) + ": " + message);
        }
        return false;
    }
    // What the conversion left out (text) is said before the drawing comes in.
    if (!message.empty()) {
        Tell(Filled(kTextPdfLeftOut, std::string(FileNameOf(path).GetString()) + ": " + message));
    }
    path = output.c_str();
    return true;
}

bool CRuviRIDoc::ImportGCodeFile(const CString& path, const std::function<void()>& beforeReplace) {
    std::ifstream in(path.GetString(), std::ios::binary);
    if (!in) {
        return false;
    }
    WaitForImportWorker();
    m_gcodeReader.Reset(CPoint3D(0.0, 0.0, 0.0));
    std::vector<CString> lines;
    std::string line;
    while (std::getline(in, line)) {
        lines.emplace_back(line.c_str());
    }
    // The reader stops at the first line it refuses; the operator is told which and why, and the
    // job stays as it was.
    if (!ShowReaderReport(m_gcodeReader.ReadProgram(lines), FileNameOf(path))) {
        m_gcodeReader.Reset(CPoint3D(0.0, 0.0, 0.0));
        return false;
    }
    if (beforeReplace) {
        beforeReplace();
    }
    // The curves are made under the caller's import flag, which ends with them.
    m_importWorker = std::make_unique<ruviri::win::Thread>([this] {
        ConvertGCodePath();
        SetImportingCurves(false);
    });
    return true;
}

// ---- open and import ----------------------------------------------------------------------------

void CRuviRIDoc::OnFileOpen() {
    CString path;
    CString name;
    if (MachineParams().m_bOpenKoreaFile != 0) {
        RunFileProgram();
        path = ReadLastPath();
        if (path.IsEmpty()) {
            return;
        }
        name = FileNameOf(path);
    } else {
        path = AskForFile(FileChooserMode::Open, "KRV support file", OpenFilter());
        if (path.IsEmpty()) {
            return;
        }
        name = FileNameOf(path);
        CopyToMachinedFiles(name, path);
    }
    CWaitCursor wait;
    m_bBatchLoad = false;
    OpenDrawingFile(path, name);
}

void CRuviRIDoc::ReplaceJobFor(const CString& name) {
    // Emptying the job resets the job's switches; the import that replaces it goes on making its
    // curves under its flag.
    {
        const ImportingFlagKept importing;
        OnNewDocument();
    }
    m_strFileName = name;
    // The main frame shows the document's title.
    SetTitle(GetLangText(kTextTitle) + "-[" + name + "]");
    WriteLog((GetLangText(kTextOpenLog) + "-" + name).GetString());
    if (IMainWindowLink* frame = GetMainWindowLink()) {
        frame->JobReplaced();
    }
}

bool CRuviRIDoc::OpenDrawingFile(CString path, CString name) {
    bool workerStarted = false;
    auto done = [&](bool result) {
        if (!workerStarted) {
            m_bBatchLoad = false;
        }
        return result;
    };
    CWaitCursor wait;
    if (!CanOpenForReading(path)) {
        wait.End();
        AfxMessageBox(GetLangText(kTextCannotOpen));
        return done(false);
    }
    // The file replaces the job: a changed one is offered for saving first.
    wait.End();
    if (!SaveModified()) {
        return done(false);
    }
    const std::function<void()> replace = [this, name] { ReplaceJobFor(name); };
    const bool picker = MachineParams().m_bOpenKoreaFile != 0;
    FileKind kind = KindOf(path);
    switch (kind) {
        case FileKind::kImage:
            replace();
            return done(OpenImageFile(path));
        case FileKind::kGCode:
            // Without a G-code panel in this window the program is converted into curves, as
            // the setting asks for: clearing the job and loading nowhere would lose both.
            if (MachineParams().m_bGcodeTransfer2Curve != 0 || !PanelLoader()) {
                if (MachineParams().m_bGcodeTransfer2Curve == 0) {
                    WriteLog("G-code program opened as curves: no G-code panel to load it into");
                }
                SetImportingCurves(true);
                workerStarted = ImportGCodeFile(path, replace);
                // The conversion's worker clears the flag once it has made the curves.
                if (!workerStarted) {
                    SetImportingCurves(false);
                }
                return done(workerStarted);
            }
            // The job goes only once the panel has taken the program: a program the reader
            // refuses leaves the job as it was, beside the panel's message.
            if (!PanelLoader()(path)) {
                return done(false);
            }
            replace();
            return done(true);
        case FileKind::kPlotter: {
            SetImportingCurves(true);
            const bool read = LoadPlotterFile(path, false, replace);
            SetImportingCurves(false);
            return done(read);
        }
        case FileKind::kTask: {
            int guard = 0;
            return done(ImportTaskFile(path, -100, guard, replace));
        }
        case FileKind::kCuttingCurves:
            if (IsCuttingCurveFile(path)) {
                std::unique_ptr<ruviri::IProgressSink> progress = ruviri::CreateProgress(nullptr);
                if (progress) {
                    progress->SetWindowText(kLoadingText);
                }
                CString error;
                const bool read = LoadCuttingCurves(path, progress.get(), &error, replace);
                progress.reset();
                if (!read && !error.IsEmpty()) {
                    Tell(error);
                }
                if (read) {
                    // The job is that file as saved: unchanged, and saved back there.
                    CDocument::SetPathName(path);
                    SetModifiedFlag(FALSE);
                }
                return done(read);
            }
            kind = FileKind::kDrawing;
            break;
        case FileKind::kNone:
            wait.End();
            Tell(UnknownKindText(path));
            return done(false);
        default:
            break;
    }
    CString converted;
    if (kind == FileKind::kVector) {
        CString error;
        const CString source = path;
        if (!ConvertPdfToDxf(path, &error)) {
            if (!error.IsEmpty()) {
                wait.End();
                Tell(error);
            }
            return done(false);
        }
        converted = path;
        if (picker) {
            RemoveFile(source);
        }
    }
    const MachineParameters& para = MachineParams();
    workerStarted = ImportDxfDwg(path, para.m_dTableOriginX, para.m_dTableOriginY, replace);
    RemoveFile(converted);
    if (picker) {
        RemoveFile(path);
    }
    return done(workerStarted);
}

bool CRuviRIDoc::ImportDrawingFile(CString path, CString name) {
    bool workerStarted = false;
    auto done = [&](bool result) {
        if (!workerStarted) {
            m_bBatchLoad = false;
        }
        return result;
    };
    WriteLog((GetLangText(kTextImportLog) + "-" + name).GetString());
    CWaitCursor wait;
    if (!CanOpenForReading(path)) {
        wait.End();
        AfxMessageBox(GetLangText(kTextCannotOpen));
        return done(false);
    }
    const bool picker = MachineParams().m_bOpenKoreaFile != 0;
    const FileKind kind = KindOf(path);
    if (kind == FileKind::kNone) {
        wait.End();
        Tell(UnknownKindText(path));
        return done(false);
    }
    if (kind == FileKind::kImage || kind == FileKind::kGCode) {
        return done(false);
    }
    std::unique_ptr<ruviri::IProgressSink> progress = ruviri::CreateProgress(nullptr);
    if (progress) {
        progress->SetWindowText(kLoadingText);
    }
    switch (kind) {
        case FileKind::kPlotter:
            return done(LoadPlotterFile(path, false));
        case FileKind::kTask: {
            int guard = -1000;
            return done(ImportTaskFile(path, -100, guard));
        }
        case FileKind::kCuttingCurves: {
            CString error;
            const bool read = LoadCuttingCurves(path, progress.get(), &error);
            progress.reset();
            if (!read && !error.IsEmpty()) {
                Tell(error);
            }
            return done(read);
        }
        default:
            break;
    }
    CString converted;
    if (kind == FileKind::kVector) {
        CString error;
        if (!ConvertPdfToDxf(path, &error)) {
            progress.reset();
            if (!error.IsEmpty()) {
                Tell(error);
            }
            return done(false);
        }
        converted = path;
    }
    double x = 0.0;
    double y = 0.0;
    GetAppendPosition(x, y);
    x += 50.0;
    progress.reset();
    workerStarted = ImportDxfDwg(path, x, y);
    RemoveFile(converted);
    if (picker) {
        RemoveFile(path);
    }
    if (IMainWindowLink* frame = GetMainWindowLink()) {
        frame->RefreshFileTree();
    }
    return done(workerStarted);
}

// ---- the job file of the open and save commands -------------------------------------------------

BOOL CRuviRIDoc::OnOpenDocument(const char* pathName) {
    const CString path(pathName != nullptr ? pathName : "");
    // A picture is traced in the image-processing dialog instead of being read as a job.
    if (IsImageFileName(path) && g_pfnShowImageProcess) {
        return OpenImageFile(path) ? TRUE : FALSE;
    }
    CString error;
    const bool read = LoadCuttingCurves(path, nullptr, &error, [this] {
        DeleteContents();
        ResetJobGlobals();
        if (CDocViewLink* view = FindMainView()) {
            view->ResetEditModes();
        }
    });
    if (!read) {
        m_strLastError = error;
        return FALSE;
    }
    RecomputeExtents();
    SetPathName(path);
    SetModifiedFlag(FALSE);
    UpdateAllViews(nullptr);
    return TRUE;
}

BOOL CRuviRIDoc::OnSaveDocument(const char* pathName) {
    CString error;
    int leftOut = 0;
    if (pathName == nullptr || !WriteCuttingCurves(pathName, true, &error, &leftOut)) {
        m_strLastError = error;
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CRuviRIDoc::OnOpenCuttingCurveFile() {
    const CString path = AskForFile(FileChooserMode::Open, "KRV", KrvFilter());
    if (path.IsEmpty() || !SaveModified()) {
        return;
    }
    if (!OnOpenDocument(path.GetString())) {
        Tell(m_strLastError.IsEmpty() ? CString(GetLangText(kTextCannotOpen)) : m_strLastError);
        return;
    }
    m_strFileName = FileNameOf(path);
    SetModifiedFlag(FALSE);
    if (IMainWindowLink* frame = GetMainWindowLink()) {
        frame->JobReplaced();
    }
}

bool CRuviRIDoc::SaveJobByExtension(const CString& path) {
    std::string extension = path.GetString();
    const size_t dot = extension.rfind('.');
    const size_t slash = extension.find_last_of("/\\");
    extension = dot == std::string::npos || (slash != std::string::npos && dot < slash)
                    ? std::string()
                    : extension.substr(dot + 1);
    if (extension.size() > 3) {
        extension = extension.substr(extension.size() - 3);
    }
    for (char& c : extension) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    if (extension == "KRV") {
        CWaitCursor wait;
        CString error;
        int leftOut = 0;
        if (!WriteCuttingCurves(path, true, &error, &leftOut)) {
            wait.End();
            Tell(Filled(kTextSaveFailed, error.GetString()));
            return false;
        }
        if (leftOut > 0) {
            wait.End();
            Tell(Filled(kTextCurvesLeftOut, std::to_string(leftOut)));
        }
        ConfirmSaved(path, true);
        return true;
    }
    if (extension == "PLT") {
        CString error;
        if (!ExportHPGL(path, true, true, &error)) {
            Tell(Filled(kTextSaveFailed, error.GetString()));
            return false;
        }
        ConfirmSaved(path, false);
        return true;
    }
    if (extension == "DXF") {
        if (m_exportWorker && !m_exportWorker->Finished()) {
            Tell(GetLangText(kTextExportRunning));
            return false;
        }
        if (m_exportWorker) {
            m_exportWorker->Join();
        }
        m_strDxfExportPath = path;
        // The worker keeps its own copy of the path: a later save cannot change it under it.
        const CString target = path;
        // "Saved" is said once the worker has written the file, not when it starts: a write
        // that fails says so instead (the worker posts the error).
        if (!m_pExportNotice) {
            m_pExportNotice = std::make_unique<QObject>();
        }
        QObject* notice = m_pExportNotice.get();
        m_bExportWritten = false;
        m_exportWorker = std::make_unique<ruviri::win::Thread>([this, target, notice] {
            const bool written = WriteDxfExport(target);
            m_bExportWritten = written;
            if (written) {
                QMetaObject::invokeMethod(
                    notice, [this, target] { ConfirmSaved(target, false); }, Qt::QueuedConnection);
            }
        });
        return true;
    }
    Tell(Filled(kTextNotSaved, FileNameOf(path).GetString()));
    return false;
}

void CRuviRIDoc::OnFileSave() {
    const CString path = AskForFile(FileChooserMode::Save, "PLT", SaveFilter());
    if (path.IsEmpty()) {
        return;
    }
    SaveJobByExtension(path);
}

void CRuviRIDoc::OnOpenPlotFile() {
    const CString path = AskForFile(FileChooserMode::Open, "PLT", PlotFilter());
    if (path.IsEmpty() || !SaveModified()) {
        return;
    }
    // The job is emptied only once the file was read.
    if (!LoadPlotterFile(path, false, [this] { OnNewDocument(); })) {
        m_bBatchLoad = false;
    }
}

// ---- folder import ------------------------------------------------------------------------------

void CRuviRIDoc::OnImportFolder() {
    WriteLog(GetLangText(kTextImportFolder).GetString());
    const std::optional<CString> folder =
        FolderBrowser() ? FolderBrowser()(GetLangText(kTextFolderTitle)) : std::optional<CString>();
    if (!folder || folder->IsEmpty()) {
        return;
    }
    ImportFolder(*folder);
}

void CRuviRIDoc::ImportFolder(const CString& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder.GetString(), error)) {
        const std::string name = entry.path().filename().string();
        if (!name.empty() && name[0] != '.' && name.find('.') != std::string::npos) {
            names.push_back(name);
        }
    }
    if (error) {
        return;
    }
    // The listing in name order, as the file system of the original lists a folder.
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return LowerCase(a) < LowerCase(b); });
    m_bBatchLoad = false;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        const std::string tail = LowerCase(name.size() >= 4 ? name.substr(name.size() - 4) : name);
        if (tail != ".dxf" && tail != ".dwg" && tail != ".plt" && tail != ".tsk") {
            continue;
        }
        Pause(kBatchStep);
        while (m_bBatchLoad) {
            Pause(kBatchStep);
        }
        m_bBatchLoad = true;
        const CString path((std::string(folder.GetString()) + "/" + name).c_str());
        if (g_bDwgExtracting != 0) {
            while (g_bDwgExtracting != 0) {
                Pause(kAfterExtraction);
            }
            Pause(kAfterExtraction);
        }
        if (i == 0) {
            OpenDrawingFile(path, CString(name.c_str()));
        } else {
            ImportDrawingFile(path, CString(name.c_str()));
        }
    }
}
