#pragma once
// One milling step of a job: a milling tool, the parameters of its path (contour or pocket,
// depths, offsets, filling pattern), the document's curves it applies to and the motion blocks
// generated for it. The document keeps its groups in a double-ended queue of values; the path
// list, the path files and the main view's marks read them under g_csPathGroups.
//
// Ownership: the group owns its result blocks, but copies of a group share them (copying copies
// the pointers), so the destructor deletes none of them. Blocks are freed only by ClearResults
// and by a regeneration, which first frees the old results. The input curves are the document's.
#include <cstdint>
#include <vector>

#include "base/SemaphoreLock.h"
#include "geometry/records/PointSegment.h"
#include "platform/mfc/Mfc.h"
#include "toolpath/MillToolInfo.h"

class CCompoundCurve;
class CRuviRIDoc;

// The global lock of the path groups: taken by whoever replaces or edits the document's groups
// and by the main view while it draws their marks.
extern CSemaphore g_csPathGroups;

// Path types.
constexpr int kPathTypeContour = 0;
constexpr int kPathTypePocket = 1;

class PathGroup {
public:
    // The tool record's defaults, empty lists and ID text; path parameters and the generated
    // flag start at 0.
    PathGroup() = default;
    PathGroup(const PathGroup&) = default;
    PathGroup& operator=(const PathGroup&) = default;
    // Frees the lists but not the blocks they point to (copies share them).
    ~PathGroup() = default;

    // Deletes every block of both result lists and empties them.
    void ClearResults();
    // Replaces the results by the group's milling passes in cutting order. Defined by the
    // application layer (app/card/PathGeneration.cpp): it needs the document's containment analysis,
    // so the document is passed in.
    void GeneratePaths(CRuviRIDoc& doc);

    // Fields, in the order of the path files and the path parameter dialog.
    CMillToolInfo m_tool;  // m_dPara1 the diameter, m_dPara2 the speed
    int m_iPathType = 0;   // 0 contour, 1 pocket; another value generates nothing
    double m_dTotalDepth = 0.0;
    double m_dStepDepth = 0.0;
    double m_dLastDepth = 0.0;
    int m_iCurrentContourProcess = 0;  // 0 outside the line, 1 on it, 2 inside
    int m_bReverseDir = 0;
    double m_dInfillInclination = 0.0;  // degrees
    int m_iContourLaps = 0;
    int m_iContourType = 0;        // pocket border pass: 0 none, 1 before the filling, 2 after it
    int m_iScanType = 0;           // 0 parallel lines, 1 concentric rings
    int m_iOverlapRate = 0;        // per cent
    int m_bLimitTimes = 0;         // limit the rings to m_iContourLaps
    double m_dLastDepthDis = 0.0;  // side allowance of the final contour pass (0: machine default)
    double m_dToolSpeed = 0.0;     // stored and copied; generation uses the tool's speed
    double m_dCompensation = 0.0;  // added on each side: cutting width = diameter + 2 x this
    std::vector<CCompoundCurve*> m_vecInputCurves;  // the document's; not owned
    CString strinputCurvesIDs;                      // the IDs read from a path file, each followed by a comma
    int m_bGenerated = 0;                     // results were generated; the path list shows it as "enabled"
    std::vector<PointSegment*> m_vecResults;  // owned (shared by copies), in cutting order
    std::vector<PointSegment*> m_vecSecondResults;  // owned likewise; emptied with the results
    // Which group this is: a copy (the edit dialog's) names the group it was taken from, so the
    // edit finds that group again however the list changed meanwhile. Not kept in path files.
    std::uint64_t m_uIdentity = NextIdentity();

private:
    static std::uint64_t NextIdentity();
};
