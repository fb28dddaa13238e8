#pragma once
// The clean-up every drawing import runs on its curves: duplicates, the layout of imported groups,
// the names of circles and rings, the stitching of open curves and the chaining of loose lines.
// These work on the curves they are given; the job's lists, selection and locks are the
// document's.
#include <functional>
#include <vector>

#include "geometry/curve/CompoundCurve.h"
#include "geometry/entities/Line.h"

class ImportCleanup {
public:
    // For each curve, 1 when an earlier live curve (one not marked deleted) is the same.
    static std::vector<char> FindDuplicates(const std::vector<CCompoundCurve*>& curves);
    // The curves' extents in x and y (null entries skipped); all zero for none.
    static CBox3D Extents(const std::vector<CCompoundCurve*>& curves);
    // The curves of groups 100 to 100 + groupCount - 1 (their layer) side by side from the origin,
    // 10 mm apart; the curves come back group by group, then the rest, all without a cutter.
    static void LayOutGroups(int groupCount, std::vector<CCompoundCurve*>& curves);
    // An outer circle is named "R<radius>", with a concentric circular hole "R<radius>_r<radius>";
    // the contour hierarchy must be current.
    static void NameCircles(const std::vector<CCompoundCurve*>& curves);
    // Joins the open curves of one layer whose ends lie within tol, closes the curves whose own ends
    // do; a consumed curve is marked deleted. The curves that remain are finished (direction,
    // box, start, fill) and selected, and returned.
    static std::vector<CCompoundCurve*> Stitch(const std::vector<CCompoundCurve*>& curves, double tol);
    // Drops the lines that repeat or lie on another, then chains the rest end to end (onlyParallel:
    // only parallel lines join) and hands each chain to addChain, which owns its lines.
    static void MergeAndChainLines(std::vector<CLine*>& lines, bool onlyParallel,
                                   const std::function<void(std::vector<CEntity*>)>& addChain);

private:
    // One pass of the stitch's joining at one tolerance.
    static void JoinEnds(const std::vector<CCompoundCurve*>& curves, double tol);
};
