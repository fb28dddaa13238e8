#pragma once
// The chained curve that nearly every job consists of. It is built from a transient list of
// line and arc segment entities, which it discretises into one chain of owned vertex dots; from
// then on the vertex chain is the curve's geometry. Beside it the curve keeps a four-dot
// direction arrow, an integer outline, cached box, length and area (each with a
// validity flag), its cutting attributes in the CEntity base (m_nLayer is the cutter head),
// machine blocks and cutting points.
//
// Threads: destruction and the start-point rule run inside the global critical section; every
// other operation runs on the user-interface thread, and readers on other threads rely on
// m_bReady, which an operation clears while it rebuilds the chain and sets when the chain and
// its derived lists are consistent again.
#include <polyclipping/clipper.hpp>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "geometry/curve/CurveDocument.h"
#include "geometry/curve/CurveDrawContext.h"
#include "geometry/curve/CurveJobState.h"
#include "geometry/entities/Entity.h"
#include "geometry/math/Point3D.h"
#include "geometry/records/CodeTeethPick.h"
#include "geometry/records/CuttingPointStruct.h"
#include "geometry/records/PointSegment.h"
#include "geometry/records/SealPartPara.h"
#include "geometry/settings/CodeTeethPara.h"
#include "platform/mfc/Mfc.h"
#include "platform/nestkernel/GeomItem.h"

class CPolyline;

using CEntityArray = CTypedPtrArray<CObArray, CEntity*>;

// Integer coordinates of the curve's own outline: millimetres times this, truncated toward zero.
constexpr double kCurvePathScale = 10000.0;
// Integer coordinates of the document's orientation and offset paths.
constexpr double kOrientationPathScale = 1000000.0;

// What a rebuild makes: a curve of the job, or a curve of a file or a traced image being turned
// into curves (whose tiny segments the small-segment filter may drop).
enum class RebuildSource { kJob, kImport };

class CCompoundCurve : public CEntity {
    DECLARE_SERIAL(CCompoundCurve)

public:
    // Index of the lowest point, left by GetBoundingRect.
    int m_iLowestIndex = 0;
    // The chosen start point of a closed curve (owned): a vertex when m_bStartReset is 1, else a
    // point inside the segment that ends at vertex m_iStartIndex.
    CDot* m_pStartDot = nullptr;
    int m_iStartIndex = 0;
    char m_bStartReset = 1;
    // The view's hover pick: the vertex that ends the segment holding the snapped point (the point
    // itself is HoverDot()), and whether it is valid.
    int m_iHoverIndex = 0;
    char m_bHoverValid = 0;
    // The run lists of the smooth-run analysis and the further dot runs are in RunLists().
    char m_bReady = 0;
    double m_dFactor = 1.0;
    CDotArray m_aVertices;                // the vertex chain; owned; a closed chain repeats its first vertex
    CEntityArray m_aSegments;             // the segments the chain is built from; not owned (DeleteSegments)
    CDotArray m_aMarks;                   // the four dots of the direction arrow; owned
    CCuttingPointArray m_aCuttingPoints;  // owned records
    // While empty, every box refresh also copies the box into m_boxOriginal.
    CArray<int, int> m_aiBoxLock;
    double m_dArea = 0.0;    // mm^2, valid while m_bAreaValid
    double m_dLength = 0.0;  // mm of the vertex chain, valid while m_bLengthValid
    int m_bPicked = 0;       // the picked curve of its curve list
    int m_bAreaValid = 0;
    int m_bClosed = 0;
    // 1 when the closed chain runs counter-clockwise (y up) or the curve is open; flipped by
    // Reverse.
    int m_bCCW = 1;
    // The owning document, once it adopts the curve; the curve's own edits record themselves there.
    CCurveDocument* m_pDoc = nullptr;
    CDot m_centerDot;  // centre of m_box
    int m_nDepth = 0;  // number of closed curves that enclose this one
    int m_bLengthValid = 0;
    char m_bBlocksCopied = 0;                // a moved copy that received machine blocks
    int m_nNumber = 0;                       // shown beside the curve when a curve list draws numbers
    std::vector<PointSegment*> m_vecBlocks;  // machine blocks; owned
    // When either is set, CopyMoved copies the machine blocks.
    char m_bCopyBlocksA = 0;
    char m_bCopyBlocksB = 0;
    // A full circle of that radius (set by the document when it builds a circle).
    char m_bCircle = 0;
    double m_dRadius = 0.0;
    CBox3D m_boxOriginal;
    // A curve of a seal part made by the seal part dialog and that part's number (-1 none); the
    // parameters the part was made from are SealPartPara(). The copy constructor copies the two.
    char m_bSealPart = 0;
    int m_iSealPartNo = -1;
    // The creasing mode of a curve for a creasing tool: -1, 0 or 1.
    int m_nCreaseMode = 0;
    // The origin the curve moves with: 1 the table origin, k >= 2 further origin k.
    int m_iOriginNo = 1;
    // What the document's commands keep on a curve: the compound-curve commands' own selection
    // mark (the base m_bSelected is the drawn one), the start point being chosen, the rough-cut
    // mark, and the path settings the cutter assignment copies in (repeat count, path mode,
    // crease value of a router, a mode value that clearing the cutter resets, and a count that
    // every cutter assignment resets).
    int m_bCurveSelected = 0;
    int m_bChoosingStart = 0;
    unsigned char m_bRough = 0;
    // The curve waiting for its cut point (interaction state 13), and the curve whose vertices
    // are being edited, on which a pick leaves a bridge.
    int m_bCutMark = 0;
    unsigned char m_bVertexEdit = 0;
    // A mark of the top-camera location: the job start looks for the camera's marks at the centres
    // of these curves.
    unsigned char m_bMark = 0;
    // The curve the size-mark teeth tool works on (the document's m_pCodeTeethCurve); not stored.
    bool m_bCodeTeethTarget = false;
    // A piece of the area division that is still running: Confirm keeps it, Cancel deletes it.
    char m_bTemporary = 0;
    // Whether the infill tool path (InfillPaths()) was made and is shown, and the value it was made
    // with.
    unsigned char m_bInfillDone = 0;
    unsigned char m_bInfillShown = 0;
    double m_dInfillParam = 0.0;
    int m_nCurveCount = 0;
    int m_nCurveMode = 0;
    int m_nCreaseValue = 0;
    int m_nAuxMode = 0;
    int m_nAssignCount = 0;
    // The closed chain as used for the area, in kCurvePathScale units (its rotated copy is
    // RotatedPath()).
    ClipperLib::Path m_pathArea;

    // Containment, filled by the contour hierarchy: the outer curve a hole belongs to and the
    // holes directly inside this curve (neither owned).
    CCompoundCurve* m_pParent = nullptr;
    std::vector<CCompoundCurve*> m_aHoles;
    // The scratch flag of the part collection, the member flag of a grouped shape, and the curve's
    // index before a renumbering (the curves that the part grouping found to contain this one are
    // Containers()).
    int m_bGrouped = 0;
    int m_bInGroup = 0;
    int m_nOldIndex = 0;
    // The copies of the part that the sheet job places, on the part's outer curve.
    int m_nQuantity = 1;
    // A piece that region cutting took off the sheet, and its area class 0 to 5, drawn as "A" to
    // "F" (-1 none).
    char m_bRegion = 0;
    int m_iRegion = -1;
    int m_iLabel = -1;  // label number drawn at the centre, -1 none
    // The shaded fill's display list (0 none; the view's context owns it) and the chain version it
    // was compiled from. Every change of the vertex chain bumps m_nChainVersion.
    unsigned int m_nFillList = 0;
    unsigned int m_nFillVersion = 0;
    unsigned int m_nChainVersion = 1;
    // Vertex picking: the picked vertex (-1 none); the view's pick position and the picked
    // vertex's position when a drag began are PickPoint() and DragOrigin().
    int m_iPickedVertex = -1;
    // The drawing owner: the view that draws the curve (not owned; null while no view draws it).
    CurveDrawContext* m_pView = nullptr;
    // Code teeth: CodeTeeth(), Picks(), PendingTeeth() and PendingTeethRuns().
    // What a cutting job keeps on the curve between its steps (the card's job steps), in a part made
    // on first use, as an imported drawing's curves need none until a job runs on them; two threads
    // that make it at once get the same part.
    CurveJobState& Job();
    // The state when the part was made, else that of a curve no job step has touched.
    const CurveJobState& GetJob() const;

    // The members few curves use, in one part made on first use (an imported drawing's curves never
    // need them): the hover dot (moves with the curve), the pick position and drag origin of vertex
    // picking, the code teeth (the curve's copy of the tool's parameters, the picks made so far, and
    // while AddCodeTeeth runs the pending tooth outlines, owned dots, with the first and
    // one-past-last vertex index each replaces), the seal part's parameters, and two lists no step
    // fills (not owned); and the offset outline (owned dots), the infill tool path made for the
    // curve (owned blocks), the area path turned for the nesting moves, and every curve the part
    // grouping found to contain this one (not owned).
    struct RarePart {
        CDot m_hoverDot;
        CPoint3D m_pickPoint;
        CPoint3D m_dragOrigin;
        CodeTeethPara m_codeTeeth;
        std::vector<CodeTeethPick> m_vecPicks;
        std::vector<std::vector<CDot*>> m_vecWorkB;
        std::vector<int> m_avecWork2[2];
        CSealPartPara m_sealPartPara;
        CDotArray m_aDotsB;
        CEntityArray m_aSegmentsB;
        CDotArray m_aDotsC;
        std::vector<PointSegment*> m_vecInfillPaths;
        ClipperLib::Path m_pathRotated;
        std::vector<CCompoundCurve*> m_arrContainers;
    };
    // The part, made on first use.
    RarePart& Rare();
    // The part when it was made, else null: for readers that must not make it.
    const RarePart* RareIfMade() const { return m_pRare.get(); }
    CDot& HoverDot() { return Rare().m_hoverDot; }
    CPoint3D& PickPoint() { return Rare().m_pickPoint; }
    CPoint3D& DragOrigin() { return Rare().m_dragOrigin; }
    CodeTeethPara& CodeTeeth() { return Rare().m_codeTeeth; }
    std::vector<CodeTeethPick>& Picks() { return Rare().m_vecPicks; }
    std::vector<std::vector<CDot*>>& PendingTeeth() { return Rare().m_vecWorkB; }
    std::vector<int>* PendingTeethRuns() { return Rare().m_avecWork2; }
    CSealPartPara& SealPartPara() { return Rare().m_sealPartPara; }
    // The writers make the part; the readers (Get...) read an empty list while it was not made.
    CDotArray& OffsetOutline() { return Rare().m_aDotsC; }
    const CDotArray& GetOffsetOutline() const;
    std::vector<PointSegment*>& InfillPaths() { return Rare().m_vecInfillPaths; }
    const std::vector<PointSegment*>& GetInfillPaths() const;
    ClipperLib::Path& RotatedPath() { return Rare().m_pathRotated; }
    const ClipperLib::Path& GetRotatedPath() const;
    std::vector<CCompoundCurve*>& Containers() { return Rare().m_arrContainers; }
    const std::vector<CCompoundCurve*>& GetContainers() const;

    // What the cutting runs keep on a few curves of a job, in one part made by the first writer (no
    // curve of an imported drawing needs it): the two punch point lists that the run's punch
    // preparation fills (owned dots); the inkjet text and the stretches found for it (owned lists of
    // owned dots, each with its text); the pieces of the last overcut split (owned; the cutting run
    // only borrows them) and, while a split in deferred order runs, its back-cuts (owned; empty
    // outside the split); the curves that shorten a carpet corner loop where the loop would cross
    // them (not owned); the run lists of the smooth-run analysis (first index, last index, kind per
    // stretch) and further runs of owned dots.
    struct RunPart {
        CDotArray m_aPunchDots[2];
        CString m_strPrintText;
        std::vector<std::vector<CDot*>> m_vecPrintPositions;
        std::vector<CString> m_aPrintTexts;
        std::vector<CCompoundCurve*> m_vecSubCurves;
        std::vector<CCompoundCurve*> m_vecDeferredBackCuts;
        std::vector<CCompoundCurve*> m_vecObstacles;
        CArray<int, int> m_aiWork1;
        CArray<int, int> m_aiWork2;
        CArray<int, int> m_aiWork3;
        std::vector<std::vector<CDot*>> m_vecDotRuns;
    };
    // The part, made on first use; two threads that make it at once get the same part.
    RunPart& RunLists();
    // The part when it was made, else null: for readers and for clearing, which must not make it.
    RunPart* RunListsIfMade() { return m_pRunPart.load(std::memory_order_acquire); }
    const RunPart* RunListsIfMade() const { return m_pRunPart.load(std::memory_order_acquire); }
    // The pieces of the last split, empty when the part was never made.
    const std::vector<CCompoundCurve*>& SubCurves() const;

    CCompoundCurve();
    // Default values except the inclined flag, the circle flag and radius and the seal part flag
    // and number, which come from other; no vertices, segments, blocks or measures are copied (CopyMoved
    // fills a copy).
    CCompoundCurve(const CCompoundCurve& other);
    CCompoundCurve& operator=(const CCompoundCurve&) = delete;
    ~CCompoundCurve() override;

    // A curve writes and reads nothing of its own in an archive; its persistent form is its text
    // record.
    void Serialize(CArchive& ar) override;

    // Frees what the curve owns and empties its lists, under the global lock.
    void FreeContents();
    // Frees every cutting point with its dot and empties the list.
    void ClearCuttingPoints();
    // Frees the infill path, last block first, and clears the three infill marks.
    void ClearInfill();
    // A new default cutting point appended to m_aCuttingPoints, which owns it.
    CuttingPointStruct* AddCuttingPoint();

    // Maintenance and queries.

    // The full rebuild from the segment list at the chord step (the document uses 0.5 mm). Only a
    // curve made while a file or a traced image is turned into curves runs the small-segment
    // filter, and only when the machine parameters switch it on: the caller says which it makes.
    void Rebuild(double step, RebuildSource source = RebuildSource::kJob);
    // The vertex chain from the segments; the old chain stays when the segments give fewer
    // than two points. True when the new chain is one that another backtrack removal would
    // leave exactly as it is.
    using CEntity::Discretize;
    bool Discretize(double step);
    void DeleteSegments();
    void TestClosed();
    CBox3D GetBoundingRect(bool refresh);
    double GetLength();
    // Adds the chain length to the accumulator; returns the vertex count minus 1 (0 when empty).
    int SumLength(double& accumulator) const;
    double GetArea();
    void UpdateCenter();
    CDot* GetFirstDot() const;
    CDot* GetLastDot() const;
    bool Reverse();
    void UpdateDirectionMarks();
    // Tells the drawing that the chain changed (m_nChainVersion); the floats it draws are made from
    // the chain when it draws, as GetDrawCoords gives them.
    void BuildDrawBuffers();
    // x, y, z of every vertex as floats, in chain order, in place of what out held. No copy is kept
    // with the curve: a large job holds millions of vertices.
    void GetDrawCoords(std::vector<float>& out) const;
    void ResetStart();
    void StartAtBoxCorner();
    void StartAtDot(const CDot* point);
    void StartAtIndex();
    void ApplyStartRule();
    void StartAtLongEdge();
    void ApplyDirectionRule();
    void ReverseIfEndAngleLarge();
    bool IsSameCurve(CCompoundCurve* other);
    // The point at distance length along the chain and the edge normal there, (-dy, dx) of the
    // edge vector when side is set, (dy, -dx) when not; false (nothing written) beyond the end.
    bool PointAtLength(double length, bool side, double& x, double& y, double& nx, double& ny) const;
    bool IsNearCorner(double x, double y, double r) const;
    bool IsCounterClockwiseOrOpen();
    void BuildAreaPath();
    ClipperLib::Path GetIntegerPath() const;
    bool DetectCircle();

    // Transforms and entity overrides.

    void Move(double dx, double dy, double dz) override;
    void CopyMoved(CEntity* target, double dx, double dy, double dz) override;
    void Scale(CDot* centre, double factor) override;
    // The angle is in degrees, counter-clockwise for a positive angle.
    void Rotate(CDot* centre, double angleDegrees) override;
    // Mirrors x about x = a (type 0), y about y = b (type 1) or both (type 2).
    void MirrorAxis(double a, double b, int type);
    void RotateAboutOrigin(double angleRadians);
    // A copy of the area path rotated about (cx, cy) (path units) and shifted 2000 mm in +x.
    void RotatePath(double angleRadians, int cx, int cy);
    void OffsetClosed(double distance);
    int IsPointOn(double x, double y) override;
    using CEntity::HitTest;
    int HitTest(double x, double y, std::intptr_t unused) override;
    int Intersect(CEntity* other, int whichEnd, double* x, double* y) override;
    int IsPrimitiveCurve(std::intptr_t a, std::intptr_t b, std::intptr_t c) override;

    // Line and arc items for the nesting kernel, fitted from the chain within the tolerance and
    // appended to the list; always 1.
    int ToGeomItems(ZavaDivedevuz::GeomItemListPtr list, double tolerance);
    // The same walking counter-clockwise: backward from the last vertex when m_bCCW is 0.
    int ToGeomItemsInCutDirection(ZavaDivedevuz::GeomItemListPtr list, double tolerance);

    // Point-list simplification and clean-up.

    static bool SimplifyDots(CDotArray& list, int method, int n, double tolerance, double tolerance2);
    // Drops near-duplicates and points that lie on the way between their neighbours. True when
    // the chain it leaves is one that another run would leave exactly as it is (false when that
    // is not known).
    static bool RemoveBacktracks(CDotArray& list);
    // Collapses short segments at corners (the machine's small distance and large angle).
    int CollapseShortSegments(CDotArray& list);
    int CollapseOwnShortSegments(double length);
    // Replaces a very short segment between two much longer ones by one point.
    static int CollapseShortKinks(CDotArray& list);
    int SmoothBySpline(double unused);
    // Points spaced `spacing` apart along the list, as new dots that the caller owns.
    static std::vector<CDot*>& ResampleDots(std::vector<CDot*>& out, const CDotArray& list, double spacing);

    // Point and segment geometry.

    // Snaps p to the box centre (snapCentre), a vertex or a segment within tol; fills out and the
    // hover state.
    bool HoverPick(const CDot* p, double tol, CDot* out, bool snapCentre);
    void PickStartPoint(const CDot* p, double tol);
    void PickStartPointAtCorner(const CDot* p);
    // Inside or on the boundary of the area path.
    bool ContainsPoint(double x, double y) const;
    bool HitTest(const CDot* p, double tol);
    bool FitsInArea(double width, double height) const;
    bool OverlapsArea(double width, double height) const;
    void NearestVertexAsStart(const CDot* p);
    // Proposes a start vertex where the adjacent edges differ strongly in length (-1 none).
    void FindStartCorner(const CDot* p);
    static bool IsLeftTurn(const CDot* a, const CDot* b, const CDot* c);
    // Signed turn at b in radians, [-pi, pi], positive to the left.
    static double TurnAngle(const CDot* a, const CDot* b, const CDot* c);
    // Turn and interior angle at b, signed by the curve's direction and outer flag.
    double CornerTurn(const CDot* a, const CDot* b, const CDot* c) const;
    double CornerInterior(const CDot* a, const CDot* b, const CDot* c) const;
    void CornerHeight(const CDot* a, const CDot* b, const CDot* c, double& height, double& turn) const;

    // Drawing.

    // The picture (GL_RENDER) or the pick names (GL_SELECT, the name m_iIndex around the curve).
    void Draw(int renderMode) override;
    // The shaded fill with the holes, in the view's shaded display mode.
    void DrawFilled(int unused);
    // Marks the chain as changed, so the fill is compiled again and the measures recomputed.
    void ChainChanged();

    // End edits, vertex picking and region cutting.

    void ExtendEnd(double length);
    void ExtendStart(double length);
    void TrimEnd(double length);
    // Picks the vertex at PickPoint() within the tolerance: 1 picked, -1 an edge pick refused,
    // 0 none. Records nothing: the view records the drag when the button is released.
    int PickVertex(double tolerance, bool allowEdgePicks);
    bool MovePickedVertexToPick();
    bool DragPickedVertex(double dx, double dy);
    // The first crossing of the chain with the segment from the entity's start to its end dot.
    bool IntersectSegment(CEntity* segment, double& x, double& y);
    // Cuts the outline out of the remaining area: the overlap becomes a new region curve of the
    // document, the rest the view's remaining area. Always 1.
    int CutRegion(const ClipperLib::Paths& area, CPolyline* outline);

    // Code teeth.

    // Adds the code of CodeTeeth() at the pick as one undoable edit, or changes nothing.
    void AddCodeTeeth(const CodeTeethPick& pick);
    bool AddTooth10(const CodeTeethPick& pick, int index);
    bool AddTooth5(const CodeTeethPick& pick, int index);
    bool AddTooth1(const CodeTeethPick& pick, int index);
    bool AddToothHalf(const CodeTeethPick& pick, int index);
    // The point at the distance along the chain from the pick, the normal on the teeth's side
    // there (degrees) and the vertex that ends its segment; false past the last vertex.
    bool GetPointAtDistance(const CodeTeethPick& pick, double distance, CDot& point, double& normalDegrees,
                            int& segmentIndex) const;
    bool FindVertexBefore(int index, const CDot& base, double radius, int& found) const;
    bool FindVertexAfter(int index, const CDot& base, double radius, int& found) const;
    // Fillets the interior corners of the list (owned dots, rewritten in place).
    void RoundListCorners(double radius, std::vector<CDot*>& list) const;

    // Corner rounding. Corner type: 0 clockwise corners only, 1 anticlockwise only, 2 all.

    void RoundPointCorners(CDotArray& chain, double radius, double thresholdDegrees, int type) const;
    void RoundCorners(double radius, double thresholdDegrees, int type);
    void SoftenSmallCorners();

    // Offset outline, print stretch and trimming.

    void BuildOffsetOutline(double distance);
    // A straight stretch of the given length along the contour, inset for a closed outer contour;
    // out (new dots, the caller's) stays empty when there is none.
    void FindPrintStretch(std::vector<CDot*>& out, double length, double inset);
    // Cuts the other curve down to its part between its first two crossings with this curve.
    void TrimBetweenCrossings(CCompoundCurve* other);

    // Smooth runs: stretches of many short edges and small turns (a curved outline drawn as a
    // polygon) against stretches of ordinary corners.

    // Refills m_aiWork1, m_aiWork2, m_aiWork3 of RunLists() with consecutive stretches covering the
    // points: kind 1 ordinary, kind 2 a smooth run.
    void BuildRunLists(const CDotArray& points);
    // Appends the first and last point index of every smooth run of at least three steps.
    void FindSmoothRuns(const CDotArray& points, CArray<int, int>& starts, CArray<int, int>& ends);

    // Machine-block services for the cutting runs (all on m_vecBlocks or a block list passed in).

    // For tool type 1 on an upright blade: the blocks back over the path to its start.
    void AppendReturnPass();
    // Corner mark (m_nUser) and vertex mark of the block end points from the smooth runs.
    // Returns 1.
    int MarkBlockCorners();
    // Held while a curve's block list is read for drawing and while a worker (the machine path
    // preparation of a run) puts a new list in its place, so the frame never walks freed blocks.
    static std::mutex& BlockListMutex();
    // Corner factor 1 / (2 sin(t / 2)) of the interior block end points turning more than 60
    // degrees. Returns 1.
    int SetBlockCornerFactors();
    // Bend slow-down of the interior blocks from the circle through each block and its
    // neighbours; cutting speed a, bend speed ratio b. False for an empty list.
    bool SetArcSpeedFactors(std::vector<PointSegment*>& blocks, double a, double b);
    // Rebuilds the blocks for a blade trailing the rotation axis by e mm, swivelling round the
    // corners from m_dLargeAngle on; returns the direction (degrees) of the last segment.
    double ApplyBladeOffset(std::vector<PointSegment*>& blocks, double e, double startAngle,
                            bool noFirstSwivel);
    // Replaces the cutting points by punch points every 10 mm, or one at the box centre. Returns 1.
    int BuildPunchPoints(int head, double spacing, bool atCentre);
    // A two-vertex curve's stroke, left to right and extended, as two new dots (the caller's).
    void BuildTapeSegment(std::vector<CDot*>& out, double startExtension, double endExtension);

    // Machine points of a blade head: the run's walk over m_aCuttingPoints turns them into motion.

    // Whether the machine points were made (the punch points and the inkjet text's stretches are in
    // RunLists()).
    int m_bMachinePointsMade = 0;
    // The path state carried from run to run while the blade records are made (BladePoints.h).
    struct BladePathState;

    // Replaces the cutting points by the head's machine points, made from the tool path in
    // m_vecBlocks (run tables and corner marks applied). A head index of 5 or more stands for the
    // index - 4. Always 1; an empty block list leaves the points as they were.
    int BuildMachinePoints(int head);
    // The blade records of the straight run or the smooth run from vertex first to vertex last of
    // the working chain, appended to the cutting points.
    void BuildStraightRunPoints(const CDotArray& chain, int first, int last, BladePathState& state);
    void BuildSmoothRunPoints(const CDotArray& chain, int first, int last, BladePathState& state);
    // The speed factor in (0, 1] of a bend of the radius (mm), stored in the record and returned;
    // minRatio is the minimal value already divided by the head's cutting speed.
    static double GetArcSpeedFactor(CuttingPointStruct* record, double radius, double maxLen, double refR,
                                    double minRatio, double speed, double arcK);
    // Every cutting point's speed factor from the circles through consecutive points.
    void SetCuttingPointSpeedFactors(double maxLen, double refR, double minRatio, double speed, double arcK);
    // Frees the print stretches with their dots and texts.
    void ClearPrintPositions();

    // Overcut avoidance at cut-in corners and the corner loops of carpet heads.

    // The pieces of the last split, its deferred back-cuts and the obstacles of the carpet corner
    // loops are in RunLists().
    // A carpet head treats this curve's corners; the second switch also treats corners turning
    // the other way.
    bool m_bCarpetCorners = false;
    bool m_bCarpetBothTurns = false;

    // Splits the closed tool path in m_vecBlocks (run tables and corner marks applied) into
    // pieces that stop short of every cut-in corner, each followed by a back-cut from the corner,
    // into m_vecSubCurves of RunLists(). An open curve or an empty block list leaves no pieces.
    // Always 1.
    int SplitForAvoidOverCut();
    // Deletes the pieces of the last split and empties the list.
    void FreeSubCurves();
    // A speed factor for a short segment at a corner of angleDegrees; no step of the system calls
    // it. Always 1.
    static int SetShortSegmentSpeedFactor(CuttingPointStruct* record, double angleDegrees, double length,
                                          double unused, double divisor, double lengthLimit, double scale,
                                          double base);
    // The cutting points of a carpet head from the tool path in m_vecBlocks: corner loops along
    // the outer bisector at the sharp corners, overcuts at the ends of a closed curve. toolSize is
    // the blade's size (mm); bothTurns treats corners turning against the positive sense too.
    void BuildCarpetCuttingPoints(double toolSize, bool bothTurns);
    // The first crossing of the curve's chain with the line, as IntersectSegment finds it; false
    // for a missing curve or line.
    static bool IntersectObstacle(CCompoundCurve* curve, CEntity* line, double& x, double& y);

    // Text record, HPGL and DXF output.

    // The record under the next number of the program's running record counter.
    void WriteTextRecord(CStdioFile* file, int unused1, int unused2);
    // The record under the given number and layer index (in place of m_iLayer): the job file
    // numbers its records from 1 and its layers from 0, so a job saved again unchanged gives the
    // same bytes.
    void WriteNumberedTextRecord(CStdioFile* file, int number, int layerIndex);
    void WriteHpgl(CStdioFile* file, int write, int unused);
    void WriteDxfPolyline(CStdioFile* file, int write, int unused);
    static void WriteHpglMoves(CStdioFile* file, const CDotArray& points);
    static void WriteDxfVertices(CStdioFile* file, const CDotArray& points);

private:
    std::unique_ptr<RarePart> m_pRare;
    std::atomic<RunPart*> m_pRunPart{nullptr};
    std::atomic<CurveJobState*> m_pJob{nullptr};

    bool AddTooth(const CodeTeethPick& pick, int index, int shape);
    void DiscardPendingTeeth();
    void FinishEndEdit();
    void DrawExtraOutlines();
    void DrawMarksAndTexts(double red, double green, double blue);
    void PrintAt(double x, double y, const CString& text) const;
    unsigned int FillSignature() const;
    void FreeVertices();
    void FreeMarks();
    // Rotates the closed chain to start at vertex k (the old closing duplicate leaves it).
    void MoveStartTo(int k);
    // Clears the start choice and rebuilds the arrow after a start move.
    void FinishStartMove();
    void SetStartDot(double x, double y, const CDot* copyOf);
    int CollapseShortSegmentsWith(CDotArray& list, double length, double largeAngleDegrees);
    int AppendGeomItems(ZavaDivedevuz::GeomItemListPtr& list, double tolerance, bool backward);
    // The vertex chain for the writers: rebuilt from the segments at 1 mm when empty; false when
    // nothing is left to write.
    bool EnsureChainForOutput();
};

// The document's integer path of a closed curve for orientation and offsets: closure re-tested,
// vertices 0 to n-2 in kOrientationPathScale units (truncated), cleaned at 10000 units. An open
// curve gives false and an empty path.
bool BuildOrientationPath(CCompoundCurve* curve, ClipperLib::Path& path);
// Whether that path of a closed curve runs counter-clockwise (area >= 0, an empty path
// included); true for an open curve. The path is built and cleaned only when its area lies too
// close to zero for the cleaning to keep its sign.
bool OrientationPathIsCounterClockwise(CCompoundCurve* curve);
// The document's offset of a closed curve: its orientation path offset by distance with mitred
// corners; the first result path replaces the vertex chain (closed again). Returns 1.
int OffsetCurveOutline(CCompoundCurve* curve, double distance);
