#pragma once
// The working state that a cutting job keeps on each of its curves: the run's selection values
// (state, beam, outline link), the cut order's numbers and nesting links, the machine path with
// its build marks, the process switches that the path preparation reads and the pieces of a split
// curve (the punch holes attached to an outline go into the curve's own punch point lists). The
// motion card's job steps fill it before a run and reset it afterwards; the document sets the
// process values.
#include <atomic>
#include <vector>

#include "geometry/records/PointSegment.h"

class CCompoundCurve;

struct CurveJobState {
    // 3 leaves the curve out of every run; -1 after the job reset.
    int m_iState = -1;
    // 1 puts a curve of head index 1 on the second beam of a dual-beam machine.
    int m_iBeam = 0;
    // The curve whose outline this one follows (not owned); null when none.
    CCompoundCurve* m_pOutline = nullptr;
    // 1 on a "VCUT" head: the cut order never reverses the curve.
    int m_iDirectionLock = 0;
    // 1-based position among the outermost curves of its head; -1 none.
    int m_iCutNumber = -1;
    // While the cut order runs: the enclosing curve and the curves directly inside (not owned).
    CCompoundCurve* m_pEnclosing = nullptr;
    std::vector<CCompoundCurve*> m_vecInner;

    // The machine path: the tool path points that the senders turn into segments (owned).
    std::vector<PointSegment*> m_vecMachinePoints;
    int m_bPathBuilt = 0;
    // Set once the machine points may be read: the preparation's worker sets it while the cutting
    // run polls it.
    std::atomic<int> m_bPathReady{0};
    // A path computed earlier is kept unless its companion asks for a rebuild.
    int m_bPrecomputed = 0;
    int m_bRebuildPrecomputed = 0;

    // Process values of the path preparation besides the curve's own depths, cutter radius,
    // cutting speed, compensation side and carpet switches (m_dSpeed1 to m_dSpeed4,
    // m_dCutterValue, m_iPathParam2, m_bCarpetCorners and m_bCarpetBothTurns).
    int m_bPathOption = 0;
    int m_bInnerContour = 0;  // inverts the outer-contour test

    // Set on a piece of a curve split to avoid overcuts (the pieces are the curve's
    // m_vecSubCurves): its block list already holds its path.
    int m_bPiece = 0;

    CurveJobState() = default;
    CurveJobState(const CurveJobState&) = delete;
    CurveJobState& operator=(const CurveJobState&) = delete;
    ~CurveJobState();

    void ClearMachinePoints();
};
