#pragma once
// The job as the drawing imports see it: the machine's import settings, and the steps by which the
// curves of a read drawing enter the job. The job, its locks and its windows lie above the readers,
// so the document implements this and hands it to each import it runs.
#include <functional>
#include <utility>
#include <vector>

#include "geometry/curve/CompoundCurve.h"
#include "io/import/ImportGroupChooser.h"
#include "platform/mfc/Mfc.h"

// The machine parameters an import reads.
struct ImportSettings {
    // Placement, grouping, parts, mirrored parts and intersections, as the machine keeps them.
    ImportOptions options;
    // The drawing goes to the table origin unless the placement option keeps it where it was.
    double tableOriginX = 0.0;
    double tableOriginY = 0.0;
    // A task file's curve outside the table is marked deleted.
    double tableSizeX = 0.0;
    double tableSizeY = 0.0;
    // The contour hierarchy: inner and outer contours recognised precisely, and intersecting
    // contours told apart.
    bool preciseContours = false;
    bool tolerantContours = false;
    // The tool type of each head, -1 where the head is not fitted.
    std::vector<int> headTools;
    // Millimetres per drawing unit: 25.400000000102 for an inch drawing, else 1.
    double unitFactor = 1.0;
    // The machine parameters of the importing document's card, handed to the group chooser; null
    // when it holds none.
    MachineParameters* para = nullptr;
};

class IImportTarget {
public:
    virtual ~IImportTarget() = default;

    virtual ImportSettings Settings() const = 0;
    // The options the operator chose for this import become the machine's.
    virtual void StoreImportOptions(const ImportOptions& options) = 0;

    // Runs the steps under the locks the view draws with and the pages are built under: the job
    // changes only there.
    virtual void HandOver(const std::function<void()>& steps) = 0;
    // A new curve of the segments (which are freed either way) for the cutter, entered in the job;
    // null when they give no curve.
    virtual CCompoundCurve* AddSegmentCurve(std::vector<CEntity*> segments, int cutter) = 0;
    // The same for the lines from each point to the next.
    virtual CCompoundCurve* AddPointCurve(const std::vector<std::pair<double, double>>& points,
                                          int cutter) = 0;
    // The job's curves in list order.
    virtual std::vector<CCompoundCurve*> Curves() const = 0;
    // Moves the whole drawing so that its lower-left corner lies at (x, y).
    virtual void MoveDrawingTo(double x, double y) = 0;
    // Closed test, owner, vertex rebuild and index of every curve after curves were added.
    virtual void RefreshImportedCurves() = 0;
    // The layer list built anew from the curves; notify tells the layer panel too.
    virtual void RebuildLayers(bool notify) = 0;
    // A curve that an earlier live curve repeats is marked deleted.
    virtual void RemoveDuplicateCurves() = 0;
    // The contour hierarchy over the curves: plain (group: in part groups), loose (intersections
    // neglected) or grouped by outer contour; over the whole job.
    virtual void BuildContourTree(const std::vector<CCompoundCurve*>& curves, bool group, bool quick,
                                  bool tolerant) = 0;
    virtual void BuildLooseContourTree(const std::vector<CCompoundCurve*>& curves, bool quick,
                                       bool tolerant) = 0;
    virtual void BuildGroupedContourTree(const std::vector<CCompoundCurve*>& curves, bool quick,
                                         bool tolerant) = 0;
    virtual void BuildJobContourTree(bool quick) = 0;
    virtual void RebuildPages() = 0;
    virtual void SetModified() = 0;

    // Empties the job, for a file that replaces it.
    virtual void ClearJob() = 0;
    // A time-stamped copy of the task file the job was read from.
    virtual void BackupTaskFile(const CString& extension, const CString& path) = 0;
    // The imported parts go to the nesting view once the import has returned.
    virtual void ShowPartsForNesting() = 0;
    // A text for the main window's message line, shown on the window's thread.
    virtual void PostText(const CString& text) = 0;
};
