// Plotter files (HPGL text: "PLT", "HPG", "SPL") and task files ("TSK") into compound curves of
// the job. Both are parsed by the plotter polyline list. The import is all or nothing: the file
// is read, parsed and, for plotter files, its groups chosen before anything enters the job, so a
// refusal or a cancel leaves the job exactly as it was.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <fstream>
#include <iterator>
#include <set>

#include "app/ImportGroupChooser.h"
#include "app/document/RuviRIDoc.h"
#include "base/LangFormat.h"
#include "base/Log.h"
#include "base/ProgramFolder.h"
#include "io/PolyLineCore/BinaryPolyLineList.h"
#include "io/PolyLineCore/PolyLineX.h"
#include "io/ReaderReport.h"
#include "machine/card/NewMotionCard.h"

namespace {

constexpr int kTextCannotRead = 1950;
constexpr int kTextNoDrawing = 1951;
constexpr int kTextNoHead = 1952;
constexpr double kInch = 25.400000000102;
constexpr int kMaxBackups = 500;
// The nesting client view (Shift+N) that a plotter import of parts leads to.
constexpr UINT kCommandNestClientView = 33310;

// Keeps the one installed chooser, empty until SetImportGroupChooser fills it.
ImportGroupChooser& Chooser() {
    static ImportGroupChooser chooser;
    return chooser;
}

// One message box and one log line.
void Tell(int textId, const CString& path) {
    CString text;
    text = ruviri::FormatLangText(textId, path.GetString());
    WriteLog(text.GetString());
    AfxMessageBox(text);
}

// Fills bytes with the unchanged content of the file. An empty file counts as read; false means
// that it could not be opened or that the stream broke.
bool ReadBytes(const CString& path, std::string& bytes) {
    std::ifstream in(path.GetString(), std::ios::binary);
    if (!in) {
        return false;
    }
    // In one read where the size is known; a stream without one is read to its end.
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    // tellg gives -1 on a stream that cannot seek, so both that and size 0 take the branch that
    // reads to the end.
    if (size > 0 && in) {
        bytes.resize(static_cast<size_t>(size));
        in.read(bytes.data(), size);
        bytes.resize(static_cast<size_t>(in.gcount()));
        // Done only when the whole size arrived and nothing follows it; a file that grew meanwhile
        // goes on to the append below.
        if (in.gcount() == size && in.peek() == std::char_traits<char>::eof()) {
            return true;
        }
        // A short read or the peek sets the end flags, which would block further reading. The
        // append then continues behind the bytes already held.
        in.clear();
    } else {
        in.clear();
        in.seekg(0, std::ios::beg);
    }
    bytes.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

struct ParsedPolyline {
    // Already divided by the caller's unitsPerMm, so these are job coordinates and not file units.
    std::vector<std::pair<double, double>> points;
    int pen = 0;
    bool mark = false;
};

// Reads and parses the file; false (with the operator told why) when it cannot be read or the
// reader refused it. Polylines of fewer than two points are left out.
bool ParseFile(const CString& path, double unitsPerMm, std::vector<ParsedPolyline>& out, int* result) {
    std::string bytes;
    if (!ReadBytes(path, bytes)) {
        Tell(kTextCannotRead, path);
        return false;
    }
    CBinaryPolyLineList list;
    const int parsed = list.ParseHPGLText(CString(bytes.data(), static_cast<int>(bytes.size())));
    // Handed out before the report is checked, so the caller's variable is set even when the
    // reader refused the file.
    if (result != nullptr) {
        *result = parsed;
    }
    if (!ShowReaderReport(list.GetReport(), path)) {
        return false;
    }
    for (OL_Object* node = list.GetHead(); node != nullptr; node = list.GetNext(node)) {
        const auto* polyline = dynamic_cast<const CPolyLineX*>(node);
        if (polyline == nullptr || polyline->GetPointCount() < 2) {
            continue;
        }
        ParsedPolyline entry;
        entry.points.reserve(static_cast<size_t>(polyline->GetPointCount()));
        entry.pen = polyline->GetPen();
        entry.mark = polyline->IsMark();
        for (int i = 0; i < polyline->GetPointCount(); ++i) {
            const CPoint p = polyline->GetPoint(i);
            entry.points.emplace_back(p.x / unitsPerMm, p.y / unitsPerMm);
        }
        out.push_back(std::move(entry));
    }
    return true;
}

}  // namespace

ImportGroupChooser SetImportGroupChooser(ImportGroupChooser chooser) {
    ImportGroupChooser previous = std::move(Chooser());
    Chooser() = std::move(chooser);
    return previous;
}

// The callers divide their units per millimetre by this, which makes coordinates about 25.4 times
// larger in unit mode 1: 400 plotter units at 40 per mm become 10 in the other modes and about 254
// in that one.
double CRuviRIDoc::ImportUnitFactor() const {
    return m_nUnitMode == 1 ? kInch : 1.0;
}

// Goes over all curves of the job, not just the new ones, so that each m_iIndex matches its
// position in m_arrCurves again. The entries must not be null.
void CRuviRIDoc::RefreshImportedCurves() {
    for (INT_PTR i = 0; i < m_arrCurves.GetSize(); ++i) {
        CCompoundCurve* curve = m_arrCurves[i];
        curve->TestClosed();
        curve->m_pDoc = this;
        curve->Rebuild(0.5);
        curve->m_iIndex = static_cast<int>(i);
    }
}

// Works in two halves. Up to beforeAdding only local lists are filled, and each refusal returns
// from there; after it the curves enter the job, and the layers, contour tree and pages are
// rebuilt. With keepOrder the polylines keep the file's order, no groups are formed, the chooser
// is not asked, the drawing is not moved and the stored options stay as they are.
bool CRuviRIDoc::LoadPlotterFile(const CString& path, bool keepOrder,
                                 const std::function<void()>& beforeAdding) {
    std::vector<ParsedPolyline> polylines;
    if (!ParseFile(path, 40.0 / ImportUnitFactor(), polylines, nullptr)) {
        return false;
    }
    const MachineParameters& para = MachineParams();
    ImportOptions options;
    options.m_bDonotChangeOriginalPos = para.m_bDonotChangeOriginalPos;
    options.m_bAutoGroup = para.m_bAutoGroup;
    options.m_bImportPart = para.m_bImportPart;
    options.m_bImportMirrorPart = para.m_bImportMirrorPart;
    options.m_bNeglectIntersect = para.m_bNeglectIntersect;

    // Each entry: the polyline and the cutter its curve is made for.
    std::vector<std::pair<const std::vector<std::pair<double, double>>*, int>> chosen;
    std::vector<ImportGroup> groups;
    // The polylines the file marks as marks: their curves are the marks the top camera looks for.
    std::set<const std::vector<std::pair<double, double>>*> markPolylines;
    if (keepOrder) {
        for (const ParsedPolyline& p : polylines) {
            // No cutter is chosen in this mode, so -1 goes to EnterBuiltCurve in place of a cutter
            // number.
            chosen.emplace_back(&p.points, -1);
            if (p.mark) {
                markPolylines.insert(&p.points);
            }
        }
    } else {
        // Marks are gathered apart from the pens and appended last, whatever their place in the
        // file. They do not touch previousPen, so a mark between two polylines of one pen does not
        // split the run.
        ImportGroup mark;
        mark.m_nPen = 100;
        mark.m_nColour = 4;
        int previousPen = -1;
        for (const ParsedPolyline& p : polylines) {
            if (p.mark) {
                mark.m_polylines.push_back(p.points);
                continue;
            }
            if (p.pen == previousPen && !groups.empty()) {
                groups.back().m_polylines.push_back(p.points);
            } else {
                // A pen that comes back after another one moves its group to the end, so groups
                // stand in the order of their last use. Pens 1, 2, 1 give the group of pen 2 first
                // (cutter 0) and then pen 1 with both its polylines (cutter 1).
                auto found = std::find_if(groups.begin(), groups.end(),
                                          [&](const ImportGroup& g) { return g.m_nPen == p.pen; });
                if (found != groups.end()) {
                    // Moved out before the erase, which would otherwise destroy the polylines
                    // collected so far.
                    ImportGroup group = std::move(*found);
                    groups.erase(found);
                    group.m_polylines.push_back(p.points);
                    groups.push_back(std::move(group));
                } else {
                    ImportGroup group;
                    group.m_nPen = p.pen;
                    group.m_nColour = 1;
                    group.m_polylines.push_back(p.points);
                    groups.push_back(std::move(group));
                }
            }
            previousPen = p.pen;
        }
        if (!mark.m_polylines.empty()) {
            mark.m_strName = "Mark";
            // Kind 3 is what the selection below tests to put a group's polylines among the marks.
            mark.m_nKind = 3;
            groups.push_back(std::move(mark));
        }
        for (size_t g = 0; g < groups.size(); ++g) {
            // The proposed cutter of a group is its running number.
            groups[g].m_nHead = static_cast<int>(g);
        }
        // The chooser may change both the groups and the options, and everything below uses its
        // answers. Without one the groups go on as proposed.
        if (!groups.empty() && Chooser() && !Chooser()(groups, options)) {
            return false;
        }
        // From here on groups must not change: chosen and markPolylines hold the addresses of the
        // point lists inside it, and with keepOrder of those inside polylines.
        for (const ImportGroup& group : groups) {
            if (!group.m_bImport) {
                continue;
            }
            for (const auto& points : group.m_polylines) {
                chosen.emplace_back(&points, group.m_nHead);
                if (group.m_nKind == 3) {
                    markPolylines.insert(&points);
                }
            }
        }
    }
    if (chosen.empty()) {
        Tell(kTextNoDrawing, path);
        return false;
    }
    // Runs after the last refusal, so whatever the caller does to the job here is never followed
    // by a failed import.
    if (beforeAdding) {
        beforeAdding();
    }
    // Writes the chooser's answers back to the card's parameters, where they are the proposal for
    // the next import.
    if (!keepOrder && g_pMotionCard != nullptr) {
        MachineParameters& stored = g_pMotionCard->m_Para;
        stored.m_bDonotChangeOriginalPos = options.m_bDonotChangeOriginalPos;
        stored.m_bAutoGroup = options.m_bAutoGroup;
        stored.m_bImportPart = options.m_bImportPart;
        stored.m_bImportMirrorPart = options.m_bImportMirrorPart;
        stored.m_bNeglectIntersect = options.m_bNeglectIntersect;
    }

    // Taken only now, so the chooser does not run under these locks. Both are held until the
    // return, and ImportTaskFile takes them in the same order, which keeps the two from blocking
    // each other.
    CSemaphoreLock viewLock(&g_csViewDraw);
    CSemaphoreLock pageLock(&g_csPageData);
    std::vector<CCompoundCurve*> collected;
    for (const auto& [points, head] : chosen) {
        if (CCompoundCurve* curve = EnterBuiltCurve(BuildPointCurve(*points), head)) {
            // Looked up by address and not by content, so an ordinary polyline with the same
            // points as a mark stays unmarked.
            curve->m_bMark = markPolylines.count(points) != 0 ? 1 : 0;
            collected.push_back(curve);
        }
    }
    if (!keepOrder && options.m_bDonotChangeOriginalPos == 0) {
        MoveDrawingTo(para.m_dTableOriginX, para.m_dTableOriginY);
    }
    RefreshImportedCurves();
    RebuildLayersAndNotify();
    RemoveDuplicateCurves();
    // The removal of duplicates may have taken out some collected curves. Their pointers are
    // therefore only compared with the entries of m_arrCurves, never followed, and the survivors
    // come out in the job's order.
    std::vector<CCompoundCurve*> live;
    for (INT_PTR i = 0; i < m_arrCurves.GetSize(); ++i) {
        if (std::find(collected.begin(), collected.end(), m_arrCurves[i]) != collected.end()) {
            live.push_back(m_arrCurves[i]);
        }
    }
    const bool quick = para.m_bRecoInoutPrecisely == 0;
    const bool tolerant = para.m_bIdentifyInoutIntersect != 0;
    // The plain tree serves only when neither grouping nor parts are wanted. With either of them,
    // m_bNeglectIntersect picks the loose tree over the grouped one.
    if (options.m_bAutoGroup == 0 && options.m_bImportPart == 0) {
        BuildContourTree(live, false, quick, tolerant);
    } else if (options.m_bNeglectIntersect != 0) {
        BuildLooseContourTree(live, quick, tolerant);
    } else {
        BuildGroupedContourTree(live, quick, tolerant);
    }
    RebuildPages();
    SetModifiedFlag();
    if (options.m_bImportPart != 0) {
        // The parts go to the nesting client view once the import has returned and the page list
        // is complete; a call still queued when the document goes is dropped with its receiver.
        QMetaObject::invokeMethod(
            m_pWindowCalls.get(), [this] { OnCmdMsg(kCommandNestClientView); }, Qt::QueuedConnection);
    }
    return true;
}

// Replaces the job's content with the task file's curves, all for one cutter. A beforeAdding
// callback takes the place of the clearing, and a guard of -1000 suppresses it. On success guard
// receives the parser's result; a refusal leaves it as it was. A head of -100 skips the backup and
// the removal of duplicates.
bool CRuviRIDoc::ImportTaskFile(const CString& path, int head, int& guard,
                                const std::function<void()>& beforeAdding) {
    std::vector<ParsedPolyline> polylines;
    int reported = 0;
    // The job is cleared only once the file proved readable.
    if (!ParseFile(path, 1000.0 / ImportUnitFactor(), polylines, &reported)) {
        return false;
    }
    const MachineParameters& para = MachineParams();
    auto present = [&](int h) { return para.m_iCurrentTool[h] != -1; };
    int cutter = -1;
    // The range test must precede present(), which uses the number as an array index; -100 would
    // reach outside it. A wanted head without a tool falls back to 0 and then to 1, but never to
    // 2.
    if (head >= 0 && head <= 2 && present(head)) {
        cutter = head;
    } else if (present(0)) {
        cutter = 0;
    } else if (present(1)) {
        cutter = 1;
    }
    if (cutter < 0) {
        Tell(kTextNoHead, path);
        return false;
    }
    if (polylines.empty()) {
        Tell(kTextNoDrawing, path);
        return false;
    }
    if (beforeAdding) {
        beforeAdding();
    } else if (guard != -1000) {
        DeleteContents();
    }
    // Overwritten only after the test for -1000 above has used the incoming value.
    guard = reported;
    if (head != -100) {
        const std::string name = path.GetString();
        const size_t dot = name.rfind('.');
        // The extension goes without its dot, which BackupTaskFile adds itself: "job.tsk" passes
        // "tsk".
        BackupTaskFile(CString(dot == std::string::npos ? "" : name.substr(dot + 1).c_str()), path);
    }

    CSemaphoreLock viewLock(&g_csViewDraw);
    CSemaphoreLock pageLock(&g_csPageData);
    for (const ParsedPolyline& p : polylines) {
        EnterBuiltCurve(BuildPointCurve(p.points), cutter);
    }
    RefreshImportedCurves();
    // Curves that reach beyond the table get m_bUsed 1, which also keeps them out of
    // GetCurrentCurves, and lose their layer before the layers are rebuilt. Touching the edge is
    // allowed: on a table 1500 wide, a box ending at 1500 stays and one ending at 1500.1 does not.
    for (INT_PTR i = 0; i < m_arrCurves.GetSize(); ++i) {
        CCompoundCurve* curve = m_arrCurves[i];
        const CBox3D box = curve->GetBoundingRect(false);
        if (box.m_dMinX < 0.0 || box.m_dMinY < 0.0 || box.m_dMaxX > para.m_dTableSizeX ||
            box.m_dMaxY > para.m_dTableSizeY) {
            curve->m_bUsed = 1;
            curve->m_nLayer = -1;
        }
    }
    RebuildLayersAndNotify();
    if (head != -100) {
        RemoveDuplicateCurves();
    }
    BuildDocContourTree(false, para.m_bRecoInoutPrecisely == 0, false);
    RebuildPages();
    SetModifiedFlag();
    return true;
}

// Keeps a time-stamped copy of the imported file. A failure here is silent and does not stop the
// import.
void CRuviRIDoc::BackupTaskFile(const CString& extension, const CString& path) {
    const QString folder = QString::fromStdString(ruviri::ProgramFolder()) + "/Pelorin Files";
    QDir dir;
    if (!dir.mkpath(folder)) {
        return;
    }
    // Fixed-width fields from year down to second make the order of names the order of time.
    const QString stamp = QDateTime::currentDateTime().toString("yyyyMMddHHmmss");
    const QString target = folder + "/" + stamp + "." + QString::fromStdString(extension.GetString());
    // QFile::copy does not overwrite, so a backup made within the same second has to go first.
    QFile::remove(target);
    QFile::copy(QString::fromStdString(path.GetString()), target);
    // Sorted by name, so that with time-stamp names the oldest backups are the ones that go.
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    // The new copy counts too: with 503 files the loop removes entries 0 to 2 and leaves 500.
    for (qsizetype i = 0; i + kMaxBackups < entries.size(); ++i) {
        QFile::remove(folder + "/" + entries[i]);
    }
}
