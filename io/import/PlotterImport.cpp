// Plotter files (HPGL text: "PLT", "HPG", "SPL") and task files ("TSK") into compound curves of
// the job. Both are parsed by the plotter polyline list. The import is all or nothing: the file
// is read, parsed and, for plotter files, its groups chosen before anything enters the job, so a
// refusal or a cancel leaves the job exactly as it was.
#include "io/import/PlotterImport.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>

#include "base/LangFormat.h"
#include "base/Log.h"
#include "io/PolyLineCore/BinaryPolyLineList.h"
#include "io/PolyLineCore/PolyLineX.h"
#include "io/ReaderReport.h"

namespace {

// Turns the polylines of a parsed plotter or task file into curves of an import target. Both entry
// points go through ParseFile, which scales the integer plotter coordinates and hands back plain
// point lists. LoadPlotterFile then arranges these by pen and offers them to the installed
// chooser, while ImportTaskFile settles on one fitted head for them all. The target is changed
// only after the last refusal, first through the callback or clearing and then inside HandOver,
// where curves are added before layers, contour tree and pages are rebuilt in that order.
constexpr int kTextCannotRead = 1950;
constexpr int kTextNoDrawing = 1951;
constexpr int kTextNoHead = 1952;

// A function-local static is built on first use, so a chooser can be installed even during the
// start-up of other static objects.
ImportGroupChooser& Chooser() {
    static ImportGroupChooser chooser;
    return chooser;
}

// One message box and one log line.
void Tell(int textId, const CString& path) {
    CString text;
    text = ruviri::FormatLangText(textId, path.GetString());
    // Logged first because the message box blocks until the operator closes it.
    WriteLog(text.GetString());
    AfxMessageBox(text);
}

// Replaces nothing on a failed open. An empty file counts as read and yields no bytes; it is left
// to the callers to find that there is no drawing.
bool ReadBytes(const CString& path, std::string& bytes) {
    std::ifstream in(path.GetString(), std::ios::binary);
    if (!in) {
        return false;
    }
    // In one read where the size is known; a stream without one is read to its end.
    in.seekg(0, std::ios::end);
    // tellg gives -1 when the seek failed, so the size test below also sends streams that cannot
    // seek to the fallback.
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size > 0 && in) {
        bytes.resize(static_cast<size_t>(size));
        in.read(bytes.data(), size);
        bytes.resize(static_cast<size_t>(in.gcount()));
        // The peek catches a file that holds more than its measured size; only an exact match ends
        // here.
        if (in.gcount() == size && in.peek() == std::char_traits<char>::eof()) {
            return true;
        }
        // The bytes read so far stay and the remainder is appended behind them.
        in.clear();
    } else {
        in.clear();
        in.seekg(0, std::ios::beg);
    }
    bytes.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// One polyline detached from the parser's list, with its points already in drawing units, so it
// outlives that list.
struct ParsedPolyline {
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
    // Set before the report is judged, so the caller gets the parse result even when the file is
    // refused.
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
            // With a unit factor of 1, a plotter file has 40 units per drawing unit and x = 4000
            // becomes 100; a factor of 2 makes the divisor 20 and the result 200.
            entry.points.emplace_back(p.x / unitsPerMm, p.y / unitsPerMm);
        }
        out.push_back(std::move(entry));
    }
    return true;
}

}  // namespace

// Returns the replaced chooser so the caller can put it back. With an empty chooser installed, the
// groups are imported as they were built.
ImportGroupChooser SetImportGroupChooser(ImportGroupChooser chooser) {
    ImportGroupChooser previous = std::move(Chooser());
    Chooser() = std::move(chooser);
    return previous;
}

bool PlotterImport::LoadPlotterFile(const CString& path, bool keepOrder,
                                    const std::function<void()>& beforeAdding, IImportTarget& target) {
    const ImportSettings settings = target.Settings();
    std::vector<ParsedPolyline> polylines;
    if (!ParseFile(path, 40.0 / settings.unitFactor, polylines, nullptr)) {
        return false;
    }
    ImportOptions options = settings.options;

    // Each entry: the polyline and the cutter its curve is made for.
    std::vector<std::pair<const std::vector<std::pair<double, double>>*, int>> chosen;
    // Declared outside the branch because chosen keeps pointers into its point lists until the
    // curves are made.
    std::vector<ImportGroup> groups;
    // The polylines the file marks as marks: their curves are the marks the top camera looks for.
    std::set<const std::vector<std::pair<double, double>>*> markPolylines;
    if (keepOrder) {
        for (const ParsedPolyline& p : polylines) {
            chosen.emplace_back(&p.points, -1);
            if (p.mark) {
                markPolylines.insert(&p.points);
            }
        }
    } else {
        ImportGroup mark;
        mark.m_nPen = 100;
        mark.m_nColour = 4;
        int previousPen = -1;
        for (const ParsedPolyline& p : polylines) {
            if (p.mark) {
                mark.m_polylines.push_back(p.points);
                continue;
            }
            // The last group is the one of previousPen. The emptiness test covers a first polyline
            // whose pen is -1, the starting value of previousPen.
            if (p.pen == previousPen && !groups.empty()) {
                groups.back().m_polylines.push_back(p.points);
            } else {
                auto found = std::find_if(groups.begin(), groups.end(),
                                          [&](const ImportGroup& g) { return g.m_nPen == p.pen; });
                if (found != groups.end()) {
                    // Moving a returning pen's group to the end orders groups by last use: pens 1,
                    // 2, 1 give pen 2 first and then pen 1 with both its polylines. The group is
                    // moved out before the erase, which invalidates found.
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
            // Marks skip this line, so a mark between two polylines of one pen does not split the
            // run.
            previousPen = p.pen;
        }
        // Added last, so the marks get the highest proposed number: two pen groups take 0 and 1,
        // the marks 2.
        if (!mark.m_polylines.empty()) {
            mark.m_strName = "Mark";
            mark.m_nKind = 3;
            groups.push_back(std::move(mark));
        }
        for (size_t g = 0; g < groups.size(); ++g) {
            // The proposed cutter of a group is its running number.
            groups[g].m_nHead = static_cast<int>(g);
        }
        // Without groups the chooser is not asked, and the empty selection is reported below. A
        // cancel returns without a message.
        if (!groups.empty() && Chooser() && !Chooser()(groups, options, settings.para)) {
            return false;
        }
        // Import flag, head and kind are read only now, after the chooser has run. From here on
        // groups must not change, or the stored pointers would dangle.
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
    // Reached by a file without usable polylines as well as by a choice that leaves out every
    // group.
    if (chosen.empty()) {
        Tell(kTextNoDrawing, path);
        return false;
    }
    if (beforeAdding) {
        beforeAdding();
    }
    // In file order no chooser saw the options, so there is nothing new to store.
    if (!keepOrder) {
        target.StoreImportOptions(options);
    }

    target.HandOver([&] {
        std::vector<CCompoundCurve*> collected;
        for (const auto& [points, head] : chosen) {
            if (CCompoundCurve* curve = target.AddPointCurve(*points, head)) {
                curve->m_bMark = markPolylines.count(points) != 0 ? 1 : 0;
                collected.push_back(curve);
            }
        }
        if (!keepOrder && options.m_bDonotChangeOriginalPos == 0) {
            target.MoveDrawingTo(settings.tableOriginX, settings.tableOriginY);
        }
        target.RefreshImportedCurves();
        target.RebuildLayers(true);
        target.RemoveDuplicateCurves();
        // Removing duplicates may have taken away some collected curves. Their pointers are
        // therefore only compared with the target's present curves, not followed.
        std::vector<CCompoundCurve*> live;
        for (CCompoundCurve* curve : target.Curves()) {
            if (std::find(collected.begin(), collected.end(), curve) != collected.end()) {
                live.push_back(curve);
            }
        }
        const bool quick = !settings.preciseContours;
        const bool tolerant = settings.tolerantContours;
        // The intersection option counts only when auto grouping or part import is on; with both
        // off, the plain tree is built whatever it says.
        if (options.m_bAutoGroup == 0 && options.m_bImportPart == 0) {
            target.BuildContourTree(live, false, quick, tolerant);
        } else if (options.m_bNeglectIntersect != 0) {
            target.BuildLooseContourTree(live, quick, tolerant);
        } else {
            target.BuildGroupedContourTree(live, quick, tolerant);
        }
        target.RebuildPages();
        target.SetModified();
        if (options.m_bImportPart != 0) {
            target.ShowPartsForNesting();
        }
    });
    return true;
}

bool PlotterImport::ImportTaskFile(const CString& path, int head, int& guard,
                                   const std::function<void()>& beforeAdding, IImportTarget& target) {
    const ImportSettings settings = target.Settings();
    std::vector<ParsedPolyline> polylines;
    int reported = 0;
    // The job is cleared only once the file proved readable.
    if (!ParseFile(path, 1000.0 / settings.unitFactor, polylines, &reported)) {
        return false;
    }
    // Checks only the upper bound, so h must not be negative.
    auto present = [&](int h) {
        return h < static_cast<int>(settings.headTools.size()) &&
               settings.headTools[static_cast<size_t>(h)] != -1;
    };
    int cutter = -1;
    // With head tools {-1, 5, 7}, a request for head 2 gets 2, while 0 or -100 falls back to 1.
    // Head 2 is used only when asked for by number.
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
        target.ClearJob();
    }
    // Overwritten only after its old value decided on the clearing; a refused import leaves it
    // untouched.
    guard = reported;
    if (head != -100) {
        const std::string name = path.GetString();
        const size_t dot = name.rfind('.');
        // "plate.v2.tsk" gives "tsk", and a name without a dot gives an empty extension. The
        // substring lives until the end of the full expression, long enough for the CString to be
        // built from it.
        target.BackupTaskFile(CString(dot == std::string::npos ? "" : name.substr(dot + 1).c_str()), path);
    }

    target.HandOver([&] {
        for (const ParsedPolyline& p : polylines) {
            target.AddPointCurve(p.points, cutter);
        }
        target.RefreshImportedCurves();
        // Goes through every curve of the target, including those that were there before this
        // import.
        for (CCompoundCurve* curve : target.Curves()) {
            const CBox3D box = curve->GetBoundingRect(false);
            // There is no tolerance, but the border belongs to the table: at a width of 1300, a
            // right edge of 1300.0 stays and 1300.1 is out.
            if (box.m_dMinX < 0.0 || box.m_dMinY < 0.0 || box.m_dMaxX > settings.tableSizeX ||
                box.m_dMaxY > settings.tableSizeY) {
                curve->m_bUsed = 1;
                curve->m_nLayer = -1;
            }
        }
        target.RebuildLayers(true);
        // Head -100 keeps duplicate curves.
        if (head != -100) {
            target.RemoveDuplicateCurves();
        }
        target.BuildJobContourTree(!settings.preciseContours);
        target.RebuildPages();
        target.SetModified();
    });
    return true;
}
