#pragma once
// The document: the whole job. It holds the imported entities by kind, the job's compound curves,
// one curve list per cutter, the feed pages, the layer records, the selection, the drawing
// extents, the undo history and the links to the nesting windows. Every subsystem reaches the job
// through it. One document exists per run; the application's document template creates it.
#include <atomic>
#include <boost/shared_ptr.hpp>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/document/ArrayLayout.h"
#include "app/document/CollisionMove.h"
#include "app/document/DocDisplayState.h"
#include "app/document/DragMoveHelper.h"
#include "app/document/LayerRecord.h"
#include "app/document/undo/MyObjCommand.h"
#include "app/document/undo/UndoStack.h"
#include "base/Progress.h"
#include "base/SemaphoreLock.h"
#include "geometry/curve/CompoundCurve.h"
#include "geometry/curve/CurveDocument.h"
#include "geometry/curve/CurveGroup.h"
#include "geometry/curve/CurveList.h"
#include "geometry/entities/Arc.h"
#include "geometry/entities/Ellipse.h"
#include "geometry/entities/LWPolyLine.h"
#include "geometry/entities/Line.h"
#include "geometry/entities/Nurbs.h"
#include "geometry/polyline/DynamicDraw.h"
#include "io/GCodeReader.h"
#include "io/export/NestedSheetExport.h"
#include "machine/card/CardDocument.h"
#include "machine/parameters/IniFile.h"
#include "machine/parameters/MachineParameters.h"
#include "platform/mfc/Document.h"
#include "platform/nestkernel/GeomItem.h"
#include "platform/nestkernel/ImpDataList.h"
#include "platform/win/Thread.h"
#include "toolpath/PathGroup.h"

class CDocViewLink;
class CNewMotionCard;
namespace ruviri {
class CardReleaseSubscription;
}
class CRuviRIDoc;
class CImagePreviewLink;
class CDocTraceLink;
class CTraceDocument;
class QObject;

using CLineArray = CTypedPtrArray<CObArray, CLine*>;
using CArcArray = CTypedPtrArray<CObArray, CArc*>;
using CEllipseArray = CTypedPtrArray<CObArray, CEllipse*>;
using CNurbsArray = CTypedPtrArray<CObArray, CNurbs*>;
using CLWPolyLineArray = CTypedPtrArray<CObArray, CLWPolyLine*>;

// The page lock: page splitting, DeleteContents and the real-time display serialise on it.
extern CSemaphore g_csPageData;
// The view-drawing lock: the view holds it while it draws the curves, DeleteContents while it
// deletes them.
extern CSemaphore g_csViewDraw;
// 0 while a long editing operation or the page splitting runs on a worker thread.
extern std::atomic<unsigned char> g_bDocOpIdle;
// Set by the progress dialog's cancel button; long operations clear it when they start and stop
// between their steps when it is set. Worker threads read it while the user-interface thread
// writes it.
extern std::atomic<int> g_bCancelOperation;
// The array and sheet jobs' progress (0 to 1) and idle flag (0 while a job fills), written by the
// job's worker and read by the view.
extern std::atomic<double> g_dNestProgress;
extern std::atomic<unsigned char> g_bNestIdle;
// Set whenever the layer list changes; the layer panel refills itself and clears it.
extern volatile int g_bCurveTypesChanged;

// Runs the array layout dialog over the selected curves; filled by the dialogs library.
extern std::function<void(CRuviRIDoc&, const std::vector<CCompoundCurve*>&)> g_pfnRunLayoutSetting;
// Shows the image-processing dialog for a picture file; filled by the window layer.
extern std::function<bool(CRuviRIDoc&, const CString&)> g_pfnShowImageProcess;
// A JPG, TIF, PNG or BMP file name (any case).
bool IsImageFileName(const CString& path);

// Entity kinds of the selection lists.
enum EntityKind : int {
    ENTITY_LINE = 1,
    ENTITY_ARC = 2,
    ENTITY_ELLIPSE = 3,
    ENTITY_LWPOLYLINE = 4,
    ENTITY_NURBS = 5,
    ENTITY_COMPOUND_CURVE = 6,
};

class CRuviRIDoc : public CDocument, public CCardDocument, public CCurveDocument {
    DECLARE_DYNCREATE(CRuviRIDoc)

public:
    CRuviRIDoc();
    ~CRuviRIDoc() override;

    // The machine parameters of this document's card, or the defaults while it has none.
    const MachineParameters& MachineParams() const;

    // The motion card that runs this document's jobs, handed in where the card learns of the
    // document; null while the document has none (a scratch or test document), where the card's
    // settings are left alone and the defaults stand in for its parameters.
    // A card that ends while the document lives (ruviri::ReleaseCard) is let go of, whether or
    // not the document is still on the view that handed it the card.
    void SetCard(CNewMotionCard* card) { m_pCard = card; }
    CNewMotionCard* GetCard() const { return m_pCard; }
    // The card's machine parameters, or null while the document has no card.
    MachineParameters* GetCardParameters() const;

    // Document steps.
    void Serialize(CArchive& ar) override;
    // Empties the job. The undo history goes first, before any curve that it names is freed.
    void DeleteContents() override;
    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(const char* pathName) override;
    BOOL OnSaveDocument(const char* pathName) override;
    void AssertValid() const override;
    void Dump(CDumpContext& dc) const override;

    // The document's menu commands that are built so far (ID_UNDO, ID_REDO); TRUE when the
    // identifier is one of them.
    BOOL OnCmdMsg(UINT id);
    void OnUndo();
    void OnRedo();

    // The first view of the class or derived from it; "Can not Locate the View." and null when none.
    CView* GetView(CRuntimeClass* viewClass);
    // The main view's link, found as GetView does (with its message when there is none).
    CDocViewLink* GetMainView();
    // The same without a message: null when the document has no main view.
    CDocViewLink* FindMainView() const;

    // Pages and layers.
    void SetCurrentPage(int from, int to);
    void RebuildPages();
    void AddCurveToCurrentPage(CCompoundCurve* curve);
    void AddCurveToPage(int index, CCompoundCurve* curve);
    void SelectLayer(int layer);
    void RebuildLayers();
    void RegisterCurveLayer(CCompoundCurve* curve);
    void RegisterCurveLayers(const std::vector<CCompoundCurve*>& curves);
    void RebuildLayersAndNotify();

    // The closed curve's outline offset by distance mm (mitred corners); 1.
    int OffsetCurve(CCompoundCurve* curve, double distance);
    // Clipper's orientation of the closed curve's outline; 0 for null or an open curve.
    int IsCurveOrientationPositive(CCompoundCurve* curve);

    // Drawing extents, view fitting and drawing moves.
    void ZoomToDrawing();
    void ZoomToTable();
    void MoveDrawingTo(double x, double y);
    void MoveDrawingBy(double dx, double dy);
    // The extents over the lines, arcs and ellipses that are neither deleted nor merged and the
    // compound curves that are not deleted, stored in the six extents members.
    void RecomputeExtents();

    // Small members.
    CCompoundCurve* GetLastCurve() const;
    // Head 0 to 4 whose current tool is the type; -1 when none.
    int FindHeadOfTool(int toolType) const;
    void PanView(double dx, double dy);
    int AppendCurve(CCompoundCurve* curve);
    static CString GetProgramFolder();
    // Kind 1 line, 2 arc, 3 ellipse, 4 lightweight polyline, 5 NURBS, 6 compound curve; null for
    // an index out of range or another kind.
    CEntity* GetEntityByKind(int kind, int index) const;
    // The partner of dot a (a - 1 for odd a, a + 1 for even a) when it is free, else the first free
    // dot that meets dot a; -1 when there is none.
    static int GetPartnerDot(const CDotArray& dots, const std::vector<bool>& used, int a);
    void RedrawMainView();

    // The curve edits' records (kinds 13 and 17).
    void RecordReplaceRuns(CCompoundCurve* curve, std::vector<int> runStarts, std::vector<int> runEnds,
                           std::vector<std::vector<CDot*>> runs) override;
    void RecordMoveVertex(CCompoundCurve* curve, int index, double dx, double dy) override;
    bool GetLayerEntry(int layerIndex, bool& visible, COLORREF& colour) const override;
    // The one way entity lists become job curves: a new curve of the list's segments (null
    // entries skipped) for the cutter (kept as given; 0 to 4 take the head's process values),
    // entered in the curve list, the current page (the first curve of a page-less document makes
    // one page) and the layer list, with the offset outline when |offset| > 0.01. The entities are
    // freed and the list left empty; null when the list gives no curve of two vertices.
    CCompoundCurve* AddCompoundCurve(std::vector<CEntity*> segments, int cutter, double offset, bool circle,
                                     double radius) override;
    // AddCompoundCurve in two steps, for the import that builds its curves while it walks the drawing
    // and enters them later: the curve of the segments alone (null when none results; the segments
    // are freed either way, or with handBack handed back in it for the caller to free), and the
    // entering of such a curve for the cutter (an import that rebuilds the layer list once at its
    // end has it enter no layer record: registerLayer false). The source says whether the curve is
    // one of a file being imported (see CCompoundCurve::Rebuild).
    static CCompoundCurve* BuildSegmentCurve(std::vector<CEntity*>& segments, double offset, bool circle,
                                             double radius, RebuildSource source,
                                             std::vector<CEntity*>* handBack = nullptr);
    CCompoundCurve* EnterBuiltCurve(CCompoundCurve* curve, int cutter, bool registerLayer = true);
    // The curve that BuildSegmentCurve makes of the lines from each point to the next, with its
    // chain made straight from the points (null for fewer than two points).
    static CCompoundCurve* BuildPointCurve(const std::vector<std::pair<double, double>>& points);
    // The same curve in no list of the document (the caller owns it); m_nLayer is set only for a
    // cutter 0 to 4, and the general step depth comes from the infill settings.
    static CCompoundCurve* MakeCompoundCurve(CRuviRIDoc* doc, std::vector<CEntity*> segments, int cutter,
                                             double offset, bool circle, double radius);

    // Standard shapes, in mm, each with cutter -1 and offset 0. Sizes below 0.1 show text 703
    // and build nothing.
    void AddLineShape(double x, double y, double length, double angleDegrees);
    void AddRectangleShape(double x, double y, double width, double height);
    void AddEllipseShape(double x, double y, double a, double b);
    void AddRingShape(double x, double y, double r1, double r2);
    // (x, y) is the grid's upper-right corner.
    void AddGridShape(double x, double y, double cellWidth, double cellHeight, int columns, int rows);
    // The same shapes with their sizes asked in prompts, placed at the card's reference point.
    void PromptLine();
    void PromptRectangle();
    void PromptEllipse();
    void PromptRing();
    // Starts the control-point curve of the mouse; false when the view is busy.
    bool BeginDynamicShape();

    // Contour hierarchy: depth, outer flag, parent and inner curves (m_aHoles) of the curves that
    // take part; see the source for what tells the five entry points apart.
    void BuildDocContourTree(bool excludeFrame, bool quick, bool tolerant);
    void BuildGroupedContourTree(const std::vector<CCompoundCurve*>& curves, bool quick, bool tolerant);
    void BuildLooseContourTree(const std::vector<CCompoundCurve*>& curves, bool quick, bool tolerant);
    // Stops between pairs when g_bCancelOperation is set; the later passes run on what was found.
    // An analysis that offers no cancel of its own (a job's cut order, a path group's paths) passes
    // cancellable false: a cut-short tree would cut or mill the curves in a wrong order or side.
    void BuildContourTree(const std::vector<CCompoundCurve*>& curves, bool group, bool quick, bool tolerant,
                          bool cancellable = true);
    // Groups of one outer contour each: the outer curve, then every curve whose innermost outer
    // container it is (holes and the islands in them).
    void BuildPartGroups(const std::vector<CCompoundCurve*>& curves,
                         std::vector<std::vector<CCompoundCurve*>>& groups, bool quick, bool tolerant);
    // 1 when the closed curve's outline runs counter-clockwise (or the curve is open); runs the
    // closed test first.
    static int GetCurveOrientation(CCompoundCurve* curve);

    // Part groups for nesting: outer curve, then its live inner curves; appended to groups, 1.
    int CollectUnselectedPartGroups(std::vector<std::vector<CCompoundCurve*>>& groups);
    int CollectSelectedPartGroups(std::vector<std::vector<CCompoundCurve*>>& groups);
    int CollectPartGroups(std::vector<std::vector<CCompoundCurve*>>& groups);

    // The cutting-curve file (".krv").
    // True when one of the first four lines is the header line.
    static bool IsCuttingCurveFile(const CString& path);
    // Reads the whole file into the document. A file that cannot be opened, has no header line
    // or is cut off before "End" is refused: false, error names the file, nothing changes.
    // beforeAdopting runs once the file was read, before its curves enter the job (the open
    // empties the job there).
    bool LoadCuttingCurves(const CString& path, ruviri::IProgressSink* progress, CString* error = nullptr,
                           const std::function<void()>& beforeAdopting = {});
    // The records of a file the caller opened, from its position on; the file stays open. The
    // same refusals as LoadCuttingCurves.
    bool ReadCuttingCurves(CStdioFile& file, ruviri::IProgressSink* progress, CString* error = nullptr);
    // Writes the job: with the header, the material thickness and manual-order lines and the
    // curves of the pages (by layer when m_iCurvesByType is 1); without it, the curve list in
    // order. Replaces the file only once it is complete; false and error when it cannot.
    // With the header the pages are written, or the curve list when there is no page; live curves
    // that no page holds follow. By layer, leftOut counts the live curves whose name matches no
    // layer record. Deleted curves are never written.
    bool WriteCuttingCurves(const CString& path, bool withHeader, CString* error = nullptr,
                            int* leftOut = nullptr);

    // HPGL: "IN;", "SP1;", then every live curve's pen moves at 40 units per mm. False, with the
    // message text in error, when the file cannot be written.
    bool ExportHPGL(const CString& path, bool write, bool unused, CString* error = nullptr);

    // DXF export of the live curves to m_strDxfExportPath; runs on a worker thread, posts the
    // message of a failed write to the main window; always 1.
    int ExportDXF();
    // The same to the path given, which the worker keeps as its own copy.
    int ExportDXFTo(const CString& path);
    // The export's write itself: true when the file was written; a failure is posted as above.
    bool WriteDxfExport(const CString& path);
    // One group per curve name (unnamed curves become "TEMP_NAME_0"), or the whole list as one
    // group when the heads' tool layers are used.
    void GroupCurvesForDXF(std::vector<CCompoundCurve*>& curves,
                           std::vector<std::vector<CCompoundCurve*>>& groups);
    CString GetToolLayerName(const CCompoundCurve* curve) const;
    // 1 when the file was written, 0 when it could not be.
    int WriteDXF(std::string path, const std::vector<std::vector<CCompoundCurve*>>& groups,
                 CString* error = nullptr);
    // One sheet of a nesting result as a DXF R12 file: a layer per part placement (names[i]),
    // each placement's copies (itemCounts[i] items each) as one polyline per contour range of
    // contours[names[i]] (a range of one item as that item), and the material's lines and arcs on
    // the layer "MAT". 1 when written, 0 when the file cannot be written.
    static int WriteNestedSheetDXF(
        std::string path, std::vector<std::vector<boost::shared_ptr<ZavaDivedevuz::GeomItem>>> groups,
        ZavaDivedevuz::GeomItemList material, std::vector<std::string> names, std::vector<int> itemCounts,
        std::map<std::string, std::vector<int>> contours);

    // The image branch of the open command: a JPG, TIF, PNG or BMP file goes to the
    // image-processing dialog through g_pfnShowImageProcess; false for another file or no dialog.
    bool OpenImageFile(const CString& path);
    // The recognition pass of the open image-processing dialog (worker thread): traces its
    // picture and shows the contours in its picture view.
    void RecognizeCameraImage();
    // The document as the image tracer commits to it (m_pTraceDocument of the tracers).
    CTraceDocument* GetTraceLink();
    // Import clean-up. Every curve that leaves the curve list here leaves every page, per-cutter
    // list and selection too and is freed exactly once; the undo history goes first, because its
    // commands may name those curves.
    // Drops every later repetition of a curve and every curve marked deleted, renumbers the list
    // and rebuilds the layer list. Safe on a worker thread: it holds the view-drawing lock.
    void RemoveDuplicateCurves();
    // The import's form: only curves outside kept go (the repetitions of a curve of kept or of an
    // earlier new one, and new curves marked deleted), so the curves that were in the job, the
    // undo steps naming them and their selection stay as they were. An import that rebuilds the
    // layer list once at its end leaves it to that (rebuildLayers false).
    void RemoveImportedDuplicates(const std::unordered_set<CCompoundCurve*>& kept, bool rebuildLayers = true);
    // The union of the curves' boxes in x and y (z 0); the zero box for an empty list.
    static CBox3D GetCurvesExtents(const std::vector<CCompoundCurve*>& curves);
    // Places the groups (m_nLayer 100 + group) side by side along x from 0, 10 mm apart, with
    // their lowest point at y 0; the list comes back in group order with every m_nLayer -1.
    // Curves of no group in range keep their place and go last.
    void LayOutCurveGroups(int groupCount, std::vector<CCompoundCurve*>& curves);
    // "R%d" for an outer circle, "R%d_r%d" with a concentric inner circle; an empty list is
    // filled with the document's curves.
    void NameCircles(std::vector<CCompoundCurve*>& curves, bool buildHierarchy);
    void NameSelectedCircles();
    // Joins open curves of one cutter whose ends lie closer than tol (mm), closes curves whose
    // own ends do, and removes the consumed curves; the survivors of the list, selected.
    // With onlyThese, only the consumed curves of the list are freed (the import's new curves):
    // other curves marked deleted stay for the undo steps that name them.
    std::vector<CCompoundCurve*> StitchCurves(const std::vector<CCompoundCurve*>& curves, double tol,
                                              bool onlyThese = false);
    // Command ID_STITCH "stitch": asks the tolerance (text 701, display unit) and stitches the
    // selected open curves.
    void OnStitch();
    void SaveCurveIndexes();
    // Positions as indexes, and the group ids moved to the curves' new positions.
    void RenumberCurves();
    // Drops repeated lines, merges overlapping collinear ones and chains the rest into new
    // curves of the document. The lines are consumed (chained or freed); the list is emptied.
    void MergeAndChainLines(std::vector<CLine*>& lines);
    // The curves replaced by curves rebuilt from their straight segments.
    void RebuildCurvesFromSegments(const std::vector<CCompoundCurve*>& curves);
    // The loaded G-code path as curves: cutting moves at height 0 become lines, arcs chords of
    // 2 degrees, each plunge starts a curve; then placement, clean-up, hierarchy and pages.
    // Runs on a worker thread; every change of the lists is made under the view-drawing lock.
    // Always 1.
    int ConvertGCodePath() override;
    // The document jobs of the cutting run's steps (the card's document link).
    CCurveGroup* GetCurrentCurveGroup() override;
    std::vector<CCompoundCurve*> GetCurrentCurves() override;
    int GetCurveTypeCount() override;
    CString GetCurveTypeName(int index) override;
    void RecognizeInnerOuter(const std::vector<CCompoundCurve*>& curves, bool quick) override;
    bool IsOuterContour(CCompoundCurve* curve) override;
    bool HasPendingPartRecords() override;
    std::vector<CCurveGroup*> GetCurveGroups() override;
    // What the card's edge finding reaches (DocMeasuredShapes.cpp): the page lock g_csPageData,
    // the view shift and a measured curve entered from the card's worker thread.
    CSemaphore* GetCurveListLock() override;
    void ShiftView(double dx, double dy) override;
    CCompoundCurve* AddMeasuredCurve(std::vector<CEntity*> segments, double offset, bool circle,
                                     double radius) override;
    std::vector<std::vector<PointSegment*>> GetActiveGCodeBlocks() override;
    // The pages, curve types and milling steps (the part list) as the cutting run reads them.
    int GetPageCount() override;
    int GetCurrentPageIndex() override;
    CCurveGroup* GetPageAt(int index) override;
    double GetPageLength(int index) override;
    bool ShowPage(int page, int from) override;
    bool IsCurveTypeEnabled(int index) override;
    int GetPartCount() override;
    bool GetPart(int index, CardPart& part) override;
    void ResetRunState() override;
    // The job start's jobs: the job snapshot (the cutting-curve file "temp.krv" in the program
    // folder without its header lines, written whole or not at all; a failed write is logged), the
    // end of the manual cutting order, and the top camera's mark points.
    void WriteJobSnapshot() override;
    void AppendManualOrderToPage() override;
    void SetMarkPoints(const std::vector<CPoint3D>& points) override;
    std::vector<CPoint3D> GetMarkPoints() override;
    std::vector<CPoint3D> GetLocatedMarks() override;
    // The manual-order list of edit mode 8 (not owning: its curves stay in the job) and the
    // centres of the mark curves that the top-camera location looks for, mm.
    CCurveList m_listManualOrder;
    std::vector<CDot> m_vecMarkPoints;
    // The marks the top camera's vision cut located on the sheet, machine mm, in the order the
    // template search found them; rebuilt by each vision cut that found every mark.
    std::vector<CDot> m_vecLocatedMarks;

    // --- Background operations: the large edits of the selection ------------------------------
    // Each reads the operation members that its starter filled (m_dOpArg1, m_dOpArg2, m_dPasteX,
    // m_dPasteY, m_nMirrorMode, the array members) and posts the wait indicator to the main view
    // where the count asks for it. The results are read by no caller.
    // The selected compound curves copied into the clipboard (the mirrored copy flipped in y about
    // the copied box's centre); 0 when no curve is selected or an interactive operation runs.
    int CopySelectionToClipboard();
    int CopySelectionMirrored();
    // Copies of the clipboard appended to the job (moved to the paste point from 200 curves on),
    // the only curves left selectable, their group entries renamed to the new positions.
    int PasteClipboard();
    // The dragged set moved from the drag start to the release point (m_dOpArg1, m_dOpArg2) as one
    // undoable move, kept on the table.
    int FinishDragMove();
    // One undoable command over m_arrSelObjects: move by (m_dOpArg1, m_dOpArg2), rotate by
    // m_dOpArg1 degrees about the selection's centre, scale by m_dOpArg1, mirror in m_nMirrorMode.
    int MoveSelection();
    int RotateSelection();
    int ScaleSelection();
    int MirrorSelection();
    // Copies of m_arrArraySource in m_nArrayRows x m_dArrayCols cells (plain or staggered), or the
    // grid of cell lines at the table origin; 0 for a 1 x 1 array of copies.
    int MakeArrayCopies();
    // Starts the operation (&CRuviRIDoc::MoveSelection and the like) on this document's operation
    // worker, the one before it waited for first; false, and nothing starts, without an operation.
    // For a move, rotation, scaling, mirror, paste or drag finish the idle flag is cleared here,
    // on the caller's thread, so the view skips the curves before the worker rewrites them.
    bool StartBackgroundOperation(int (CRuviRIDoc::*operation)());
    void WaitForOperationWorker();
    // The edit that a card's task routine names, on the calling thread.
    void RunCardTask(CardDocumentTask task) override;
    // The nesting client view's parts are built on the user-interface thread; 0.
    int BuildNestPartsInBackground();
    // The scribing run's preparation; does nothing, 0.
    int PrepareScribing(int value, double minY, double maxY);
    // The array parameters of MakeArrayCopies: pitches in the display unit, gaps in mm.
    int m_nArrayRows = 1;
    double m_dArrayCols = 1.0;
    double m_dArrayPitchX = 0.0;
    double m_dArrayPitchY = 0.0;
    double m_dArrayGapX = 0.0;
    double m_dArrayGapY = 0.0;
    int m_bArrayNoGap = 0;
    int m_bArrayStagger = 0;
    int m_bArrayGridLines = 0;

    // --- Array layout command ---------------------------------------------------------------
    // Command ID_ARRAY: groups the selected curves (undoable, two or more), runs the layout dialog
    // over them and clears the selection; nothing without a selected compound curve.
    void OnArray();
    // The group command's step: one undoable group record, and the curves' common box as each
    // one's group box. Nothing for fewer than two curves.
    void GroupSelectedCurves(const std::vector<CCompoundCurve*>& curves);
    // The copies of the layout dialog's OK: every cell but the first gets a moved copy of every
    // curve, the copies of a cell grouped and linked as their sources are among themselves. Not
    // recorded for undo. The number of copies; 0 for one column and one row.
    int MakeArrayLayout(const std::vector<CCompoundCurve*>& curves, ArrayLayoutParams params,
                        ruviri::IProgressSink* progress);

    // --- Array nesting ------------------------------------------------------------------------
    // Pairing mode of the array and sheet jobs: 1 turned pair (rotation only), 2 staggered pair
    // (cross only), 3 the best of both (both or neither).
    int PairingMode() const;
    // The steps of the group's array (mm, truncated to four decimals); may turn the group into a
    // pair group (the part, then as many copies) with its box. 0 when no step could be measured.
    int FindArrayPitch(std::vector<CCompoundCurve*>& group, CBox3D& box, int mode, double& stepX,
                       double& stepY, unsigned char& pairFlag, double& extraX, double& extraY);
    // Copies of the group in the sheet's cells (count 0: every cell), then the group's curves
    // leave the job and are freed, the group is emptied, the job renumbered and its page rebuilt.
    void FillArray(std::vector<CCompoundCurve*>& group, const CBox3D& box, unsigned char pairFlag, int count,
                   double sheetLength, double sheetWidth, double stepX, double stepY, double extraX,
                   double extraY, double originX, double originY);
    // The array job on m_vecArrayParts; nothing for an empty list.
    void ArrayParts();
    // The sheet job on m_vecSheetParts (each outer curve with its holes and its m_nQuantity):
    // fills as many sheets as the quantities need, shows the first sheet as the job and writes
    // every sheet as "KRVNest_<n>-<copies>-<curves>.dxf" into the nested-results folder, then the
    // marker "a.io". Nothing for an empty list. The job owns the listed curves and frees each once.
    void NestPartsOnSheets();
    // Program folder + "/Files/NestedResults".
    static CString GetNestedResultsFolder();
    // The empty marker file "a.io" ("a.oi" with outputOnce) in the folder; false when it cannot
    // be written.
    static bool WriteNestMarkerFile(const CString& folder, bool outputOnce);
    // Deletes every file inside the folder and empties its sub-folders, which stay. Nothing
    // outside the folder is touched: an empty path or the root is left alone. Always true.
    static bool DeleteFolderFiles(const CString& folder);

    // --- Feed pages ------------------------------------------------------------------------------
    // Divides the job along x into pages of the length (mm) and rebuilds the pages and the curve
    // list from them: a curve crossing a boundary is cut there (the original is destroyed), or,
    // with m_bNotCutPolyinPage, whole parts are packed into pages. A job that fits into one page
    // stays as it is. Runs on a worker thread, under the view-drawing and page locks; the undo
    // history is emptied before any curve is destroyed.
    void SplitJobIntoPages(double pageLength) override;
    // Whole top-level parts with everything inside them, packed greedily by their left edge.
    // A part wider than the page stops it with text 1049 and changes nothing.
    void DistributeCurvesToPages(double pageLength);

    // Plotter and task files. Nothing enters the job unless the file was read, the reader
    // accepted it (its report shown in one message box and written to the log), the group
    // chooser confirmed and the file gave geometry; otherwise a message says why and false.
    // keepOrder: every polyline in file order, no groups and no chooser.
    // beforeAdding runs once the file was read and its groups chosen, before its curves enter
    // the job.
    bool LoadPlotterFile(const CString& path, bool keepOrder, const std::function<void()>& beforeAdding = {});
    // head -100: no head and no backup; 0 to 2 a head of the camera dialogs. A guard other than
    // -1000 clears the job once the file was read; it then holds the parse result.
    // beforeAdding, when given, runs in place of that clearing.
    bool ImportTaskFile(const CString& path, int head, int& guard,
                        const std::function<void()>& beforeAdding = {});
    // A time-stamped copy in "Pelorin Files" of the program folder, which keeps the newest 500.
    void BackupTaskFile(const CString& extension, const CString& path);
    // 25.400000000102 for an inch drawing, else 1.
    double ImportUnitFactor() const;

    // --- Opening and importing drawings -------------------------------------------------------
    // The open command (ID_OPEN_FILE): the file chooser or the outside picker, a copy in "Machined
    // Files", then OpenDrawingFile.
    void OnFileOpen();
    // Replaces the job by the file's drawing, the reader chosen by the last three characters of
    // the path. The job is emptied only once the file was read; a file that cannot be read leaves
    // it and says why. True when the drawing was read (or its conversion started).
    bool OpenDrawingFile(CString path, CString name);
    // Adds the file's drawing to the job, a DXF or DWG drawing 50 mm right of the job.
    bool ImportDrawingFile(CString path, CString name);
    void CopyToMachinedFiles(const CString& name, const CString& path);
    // Hands the job to the main window's layer panel and refreshes it.
    void AttachLayerPanel();
    // Right of the live curves and level with their bottom; the table origin without any.
    void GetAppendPosition(double& x, double& y);
    // The G-code file through the document's reader, then the conversion worker; false when the
    // file cannot be read or the reader refused it (the operator is shown why).
    // beforeReplace runs once the program was read and accepted, so a refused file leaves the job.
    bool ImportGCodeFile(const CString& path, const std::function<void()>& beforeReplace = {});
    // A PDF, Illustrator, EPS or PostScript file to a DXF file in the temporary folder: true with
    // path naming it; false with the reason in error (empty when there was nothing to convert).
    bool ConvertPdfToDxf(CString& path, CString* error = nullptr);
    static CString ReplaceExtension(const CString& path, const CString& extension);
    // The DXF and DWG import: the drawing read through the kernel, the busy flag, the corner
    // turn, the filter step, scale, rotation and placement (lower-left corner at x, y), then the
    // conversion worker. beforeReplace runs once the drawing's curves are made, before they go in
    // (see ConvertKernelDrawing). True when the
    // worker was started: it then clears m_bBatchLoad itself; otherwise the import did.
    bool ImportDxfDwg(const CString& path, double x, double y,
                      const std::function<void()>& beforeReplace = {});
    // The conversion of m_arrImportData's drawing into curves (the worker's body); 1 when the
    // list held a drawing.
    // beforeHandOver runs on the user-interface thread once the curves are made and before they go
    // into the job (File > Open empties the job there): a cancel before leaves the job as it was.
    int ConvertKernelDrawing(int unit, CString name, int nameAll, std::function<void()> beforeHandOver = {});
    void StartKernelConversion(std::function<void()> beforeHandOver = {});
    // Joins the conversion worker of the last import, if any.
    void WaitForImportWorker();
    // The open (ID_OPEN_CUTTING_CURVE_FILE), save (ID_SAVE_FILE) and plot-file open commands, and the save by
    // extension.
    void OnOpenCuttingCurveFile();
    void OnFileSave();
    bool SaveJobByExtension(const CString& path);
    // A changed job is offered for saving ("Save changes to NAME?"): Yes saves it (false when the
    // save fails or is cancelled), No goes on without, Cancel answers false. TRUE: go on.
    BOOL SaveModified();
    // The job to its job file, or, without one, to a file the operator chooses; true when saved.
    bool SaveJob();
    bool SaveJobWithChooser();
    // Until a DXF export's worker has ended, with its confirmation or its failure told: true when
    // it wrote the file or none runs. The window is drawn meanwhile but takes no input.
    bool WaitForExportToEnd();
    // A save to the path succeeded: the log and the status bar say so; a whole-job save also
    // names the job after the file and clears its changed mark.
    void ConfirmSaved(const CString& path, bool wholeJob);
    // The job's file name, empty for a job that came from no file.
    CString GetJobName() const;
    void SetModifiedFlag(BOOL modified = TRUE) override;
    void SetTitle(const CString& title) override;
    void OnOpenPlotFile();
    // The folder import (ID_IMPORT_FOLDER): every DXF, DWG, PLT and TSK file of the folder, one after
    // another.
    void OnImportFolder();
    // The import command (ID_IMPORT): the file chooser or the outside picker, a copy in "Machined
    // Files", then ImportDrawingFile.
    void OnImport();
    void ImportFolder(const CString& folder);

    // --- Document commands -------------------------------------------------------------------
    // The commands bound to their numbers (DocCommands.h holds the table); TRUE when the number is
    // one of them. The shared steps: the interaction state (0 when no view), the selected entries
    // of one kind in selection order, the refusal box, the log line of a language text, one
    // undoable change through the undo stack, and the refresh of every view.
    BOOL OnDocCommand(UINT id);
    // Whether OnCmdMsg takes the identifier; enabled then tells whether its enabled state lets it
    // run now.
    bool QueryCommand(UINT id, bool& enabled) const;
    int GetEditState() const;
    void SetEditState(int state);
    std::vector<CCompoundCurve*> GetSelectedCurves() const;
    std::vector<CEntity*> GetSelectedEntities() const;
    // Some selection entry has the compound-curve kind.
    bool SelectionHasCurve() const;
    bool IsLiveCurve(const CCompoundCurve* curve) const;
    static void RefuseCommand(const char* message);
    static void LogCommandText(int textId);
    void RecordChange(int action, std::vector<CEntity*> objects, std::vector<EntityInfo> infos);
    void RefreshViews();
    // Selection: reset (Escape, ID_CLEAR_SELECTION), by name (ID_SELECT_BY_NAME) and by colour
    // (ID_SELECT_BY_COLOR), select all (ID_SELECT_ALL), delete (ID_DELETE_SELECTION, ID_DELETE_KEY) and the
    // start-point pick (ID_START_POINT).
    void ClearSelection();
    void OnSelectByName();
    void OnSelectByColor();
    void SelectAll();
    void OnDeleteSelection();
    bool CanDeleteSelection() const;
    void OnStartPoint();
    // The curve lists: combine (ID_COMBINE), discretise (ID_DISCRETIZE), invert (ID_INVERT), inside/outside
    // (ID_INOUT_REVERSE), group (ID_GROUP), ungroup (ID_UNGROUP) and pair (ID_PAIR).
    void OnCombine();
    void OnDiscretize();
    void OnInvert();
    void OnInOutReverse();
    void OnGroup();
    void OnUngroup();
    void OnPair();
    // Cutters: F1 to F3 (ID_ASSIGN_HEAD1, ID_ASSIGN_HEAD2, ID_ASSIGN_HEAD3) through one routine, F4
    // (ID_ASSIGN_HEAD4), F9 (ID_CLEAR_CUTTER), the scoring mode (ID_CLINED_ON, ID_CLINED_OFF) and the
    // creasing mode (ID_CREASE_MINUS, ID_CREASE_ZERO, ID_CREASE_PLUS).
    void OnAssignHead1();
    void OnAssignHead2();
    void OnAssignHead3();
    void AssignHead(int cutter);
    void OnAssignF4();
    void OnClearCutter();
    void OnClinedOn();
    void OnClinedOff();
    void OnCreaseMinus();
    void OnCreaseZero();
    void OnCreasePlus();
    // The scoring (OBJ_SET_CLINED) or creasing (OBJ_SET_CREASE) value of the selected curves whose
    // head carries the tool type, as one record.
    void SetModeOfToolCurves(int tool, int action, int value);
    // Names (ID_CURVE_NAME) and depths (ID_MODIFY_DEPTH) through the one-line prompt; neither is undoable.
    void OnCurveName();
    void OnModifyDepth();
    // Alignment against the first live selected curve (ID_ALIGN_TOP to ID_ALIGN_CENTRE_Y, ID_ALIGN_CENTRES
    // choose the operation by the origin corner); each is one undoable move by group box.
    void AlignTop();
    void AlignBottom();
    void AlignLeft();
    void AlignRight();
    void CenterVertically();
    void CenterHorizontally();
    void CenterBoth();
    void OnAlignTop();
    void OnAlignBottom();
    void OnAlignLeft();
    void OnAlignRight();
    void OnAlignCentreX();
    void OnAlignCentreY();
    void OnAlignCentres();
    // Mirrors the selected live curves about their common centre: mode 0 x, 1 y, 2 both, -1 only
    // the status text. Undoable.
    void MirrorSelectedCurves(int mode);
    // The grade of the selected division pieces (ID_GRADE_A to ID_GRADE_F, A to F); the selection count,
    // 0 when it holds no compound curve. Not undoable.
    int SetSelectedGrade(int grade);
    void OnGradeA();
    void OnGradeB();
    void OnGradeC();
    void OnGradeD();
    void OnGradeE();
    void OnGradeF();
    // Moves the G-code panel's path so its lower-left corner lies at (x, y).
    void MoveGCodePathTo(double x, double y);
    // Offset (ID_OFFSET_CURVES), corner start (ID_START_AT_CORNER), one line (ID_ONE_LINE), infill
    // (ID_INFILL), clear infill (ID_CLEAR_INFILL), rough (ID_MARK_ROUGH), part names (ID_NAME_PARTS) and
    // extend length (ID_EXTEND_LENGTH); none is undoable.
    void OnOffsetCurves();
    void OnStartAtCorner();
    void OnOneLine();
    void OnInfill();
    void OnClearInfill();
    void OnMarkRough();
    void OnNameParts();
    void OnExtendLength();
    // The replacements by soft deletion, each one undoable step: dash lines (ID_DOT_LINE), the circle
    // chain fit (columns when set, else rows) and the bridge at the pick of a curve in vertex
    // editing (called by the view).
    void OnDotLine();
    void FitCircleChains(bool columns);
    void AddBridgeAtPick(CCompoundCurve* curve);
    // Hand-over commands: cut at a point (ID_CUT_DOT), contour analysis (ID_CONTOUR), circle fit
    // (ID_CIRCLE_FIT), the inkjet coder window (ID_PAINTER), the large-machine settings (ID_LARGE_MACHINE),
    // the plot settings (ID_PLOT), the log file (ID_CHECK_LOG_FILE) and the shortcut help (ID_SHORTCUT_HELP);
    // ID_DOC_NOTHING_C does nothing.
    void OnCutDot();
    void OnContour();
    void OnCircleFit();
    void OnPainter();
    void OnLargeMachine();
    // The cutter parameter dialog (ID_CUTTER_PARAMETER): logs text 230 and runs it.
    void OnCutterParameter();
    void OnPlot();
    void OnCheckLogFile();
    void OnShortcutHelp();
    // The nesting task dialog (ID_NEST_TASK, and ID_NEST_TASK_ORIGIN): logs text 67 and hands the unselected
    // parts' groups and the selected parts' groups (the sheets) to the window opener's dialog, which the
    // document keeps in m_pNestDemoDlg from then on.
    void OnNestTask();
    // The nesting client view (ID_NEST_CLIENT_VIEW, Shift+N): the client-view groups go to the window
    // opener's view, which the document keeps in m_pNestClientView; their curves are hidden (m_bHidden), not
    // deleted, so a save keeps them.
    void OnNestClientView();
    // Part groups of the client view: each visible, untaken outer curve without a containing
    // curve and not an area-division piece, followed by its visible inner curves; 1. Stops once
    // more than 100 groups are collected.
    int CollectClientViewGroups(std::vector<std::vector<CCompoundCurve*>>& groups);
    void OnEmptyCommand();
    // The commands whose work is a window of another layer: the machine's infill parameters
    // (ID_INFILL_PARAMETERS, Ctrl+P), the dual-beam parameters (ID_DUAL_BEAM), the engraving or paper-cutting
    // settings by machine (ID_ENGRAVING_MACHINE), the parameter backup (ID_BACKUP_PARAMETERS), the seal part
    // of the selection (ID_CHECK_SEAL_PART), the client view shown again (ID_SHOW_NEST_CLIENT, Alt+N) and the
    // size-mark teeth tool (ID_CODE_TEETH). While a command's window is not in the program, or the
    // document has no card for a window that works on one, its item is greyed, and given anyway the
    // command writes LogUnavailableWindow's line and changes nothing.
    void OnInfillParameters();
    void OnDualBeam();
    void OnEngravingMachine();
    void OnBackupParameters();
    void OnCheckSealPart();
    void OnShowNestClient();
    void OnCodeTeeth();
    bool CanOpenDualBeam() const;
    bool CanOpenEngravingMachine() const;
    bool CanCheckSealPart() const;
    bool CanOpenCodeTeeth() const;
    // The one log line of a command whose window cannot open: it names the missing card of a window
    // that works on one, else the window missing from the program.
    void LogUnavailableWindow(UINT id) const;
    // Head preparation before the cutter assignment.
    void MarkCreaseLines(const std::vector<CCompoundCurve*>& curves);
    void SplitAtLongSegments();
    void StitchSelectedCreaseCurves();
    void StitchAllCreaseCurves();
    void AssignSelectionToHeadDepth(int head);
    // The system password prompt (two tries), the offset of a dot chain through the polyline
    // engine, and the removal of the current seal part's curves from the curve list.
    bool CheckSystemPassword(const CString& password);
    void OffsetDotChain(double distance, const CDotArray& input, CDotArray& output);
    void RemoveCurvesOfPart();

    // --- Transforms, copies, interaction states, stations, placement, job files, parameters ----
    // The transform dialogs (ID_EDIT_MOVE move, ID_EDIT_ROTATE rotate, ID_EDIT_MIRROR mirror, ID_EDIT_OFFSET
    // offset): each copies the selected compound curves into m_arrTransformPreview (owned, never in
    // m_arrCurves) and their sources into m_arrSelCurvesCopy, runs its dialog, and applies the dialog's
    // values to the sources on OK (move, rotate and mirror undoable, offset not).
    void OnEditMove();
    void OnEditRotate();
    void OnEditMirror();
    void OnEditOffset();
    // The dialogs' preview edits of the copies (mm and degrees), each followed by a refresh; the
    // mirror axis code 0 maps x, 1 y, 2 both, about the centre of the copies' common box.
    void MoveTransformPreview(double dx, double dy);
    void RotateTransformPreview(double degrees);
    void MirrorTransformPreview(int axis);
    void OffsetTransformPreview(double distance);
    // The dialogs' Copy: the copies join the job as the new selection, their group lists renamed
    // to the copies; nothing is recorded for undo.
    void AdoptTransformPreview();
    void ClearTransformPreview();
    CCompoundCurveArray m_arrTransformPreview;  // owned
    CDot m_dotRotateCentre;
    // Copy (ID_COPY_CURVES), mirrored copy (ID_COPY_MIRRORED) and paste (ID_PASTE_CURVES) on the clipboard
    // copies (m_arrClipboard, reference m_ptPasteAnchor, box m_rcClipboard); the rotation steps of the
    // placing and moving states (ID_ROTATE_STEP_1, ID_ROTATE_STEP_3, ID_ROTATE_STEP_5, ID_ROTATE_STEP_10,
    // ID_ROTATE_STEP_15 to ID_ROTATE_STEP_90); mirror x (ID_MIRROR_X), y (ID_MIRROR_Y) and both
    // (ID_MIRROR_O).
    void OnCopyCurves();
    void OnCopyMirrored();
    void OnPasteCurves();
    void SetRotateStepOfView(double degrees);
    void OnRotateStep1();
    void OnRotateStep3();
    void OnRotateStep5();
    void OnRotateStep10();
    void OnRotateStep15();
    void OnRotateStep30();
    void OnRotateStep45();
    void OnRotateStep90();
    void OnMirrorX();
    void OnMirrorY();
    void OnMirrorO();
    // The interactive rotation (ID_ROTATE_INTERACTIVE) and drag (ID_DRAG_SELECTION), the move of the
    // selection (the view's ID_DRAG_DROP_SELECTION, also run by the repeat), the repeat of the last operation
    // (Space, ID_REPEAT_LAST), the move to the origin (ID_MOVE_TO_ORIGIN), the picking state (ID_PICK_STATE)
    // and the fit to the extents (ID_FIT_ALL).
    void OnRotateInteractive();
    void OnDragSelection();
    void OnBeginMove();
    void OnRepeatLast();
    void OnMoveToOrigin();
    void OnPickState();
    void OnFitAll();
    // The end of free drawing (menu 490): cancel (ID_DRAW_CANCEL) drops the curve being drawn, end
    // (ID_DRAW_FINISH) keeps it open, close (ID_DRAW_CLOSE) closes it first; the kept curve joins the job
    // without a cutter. Each ends the interaction state.
    void OnDrawCancel();
    void OnDrawEnd();
    void OnDrawClose();
    void FinishFreeDrawing(bool keep, bool close);
    unsigned char m_bMoveCollision = 0;
    // Stations: add (ID_ADD_STATIONS), delete (ID_DELETE_STATIONS), copy station 1's selected curves to every
    // further station (ID_COPY_TO_ALL_STATIONS, not undoable) and put the selection on station 2
    // (ID_SET_STATION2).
    void OnAddStations();
    void OnDeleteStations();
    void OnCopyToAllStations();
    void OnSetStation2();
    // Placement at the station origins by lower-left corner (ID_PLACE_AT_STATION_ORIGINS) or centre
    // (ID_CENTRE_AT_STATION_ORIGINS), and of station 1 with the job's lower-left corner at zero
    // (ID_PLACE_ALL_AT_ZERO); one undoable move each.
    void OnPlaceAtStationOrigins();
    void OnCentreAtStationOrigins();
    void OnPlaceAllAtZero();
    // Adds (dx, dy) to the view's pan offset and redraws it.
    void ShiftViewPan(double dx, double dy);
    // The print sheet (ID_PRINT_SHEET), the template export (ID_EXPORT_TEMPLATE) and the snapshot restore
    // (ID_RESTORE_SNAPSHOT).
    void OnPrintSheet();
    void OnExportTemplate();
    void OnRestoreSnapshot();
    bool CanPrintSheet() const;
    // Writes the live curves to the template file up to the first curve without vertices.
    void WriteTemplateFile(const CString& path);
    // Reads "temp.krv" of the program folder back into the job without emptying it; false, with
    // the reader's error, when the snapshot is missing or cut off (the job unchanged).
    bool RestoreSnapshot(CString* error = nullptr);
    // Parameter windows: system (ID_SYSTEM_PARAMETERS, behind the system password), user
    // (ID_USER_PARAMETERS), machine view (ID_MACHINE_VIEW), the infill with its parameter dialog
    // (ID_INFILL_WITH_PARAMETERS) and the scale (ID_SCALE_SELECTION).
    void OnSystemParameters();
    void OnUserParameters();
    // The system password change (ID_MODIFY_PASSWORD).
    void OnModifyPassword();
    bool CanModifyPassword() const;
    void OnMachineView();
    void OnInfillWithParameters();
    void OnScaleSelection();
    bool CanOpenSystemParameters() const;
    bool CanOpenUserParameters() const;
    bool CanOpenMachineView() const;
    bool CanOpenInfillParameters() const;
    // The projector dialog (ID_PROJECTOR), modeless: greyed until the program has one.
    void OnProjector();
    bool CanOpenProjector() const;
    // The infill of the curves with the machine's infill settings; false (text 710 shown, no
    // path made) when the step of the overlap is below 0.001 mm.
    bool FillCurves(const std::vector<CCompoundCurve*>& curves);
    // The edits the main view's edit modes finish here: the cut of the cut-point curve at its
    // marked point (mode 13: a closed curve then starts and ends there and is open; an open one
    // becomes two curves, the new one after the original in the job, on page 0 and its layer),
    // and the end of the vertex edit (mode 10: mode 0, the edited curve's mark cleared and
    // forgotten, the selection emptied). The layer assignment of a curve is RegisterCurveLayer.
    void CutAtMark(CCompoundCurve* curve);
    void FinishVertexEdit();
    // The division by a line drawn across the curves (the area tool's freehand line): the area
    // curve when one is given, else the selected curves, else every curve of the job; each curve
    // the line divides gives way to its pieces (DivideByPolyline), all in one undoable step, on
    // the current page and the curve's layer. Returns the pieces (the document owns them); none
    // when the line divides nothing.
    std::vector<CCompoundCurve*> DivideCurvesByPolyline(const CPolyline& line, CCompoundCurve* area);
    // The cutting queue of a head's remaining jobs: the head's curves of the current page leave
    // the page, and those not yet cut wait in the manual-order list for the operator's order (edit
    // mode 8), the head keeping that order. kQueueNoHead when the head is not 0 to 2,
    // kQueueNoJob when the page holds no curve of it; else the number of curves queued.
    static constexpr int kQueueNoHead = -1;
    static constexpr int kQueueNoJob = -2;
    int QueueHeadRemainingJobs(int head);

    // The commands' state: the preview copies drawn under g_bShowPreview (owned), the curves the
    // select-all copy keeps, the curves of the start-point pick and the cut, the pending pick of interaction
    // state 2, the pair marks and the box of the last select-all.
    CCompoundCurveArray m_arrPreviewCurves;
    CCompoundCurveArray m_arrSelCurvesCopy;
    CCompoundCurve* m_pStartPointCurve = nullptr;
    CCompoundCurve* m_pCutCurve = nullptr;  // the curve under cut in interaction state 13
    bool m_bPendingPick = false;
    std::vector<CDot> m_vecPairMarks;
    CBox3D m_rcSelBox;
    // Frees the preview copies and clears g_bShowPreview.
    void ClearPreviewCurves();

    // Members, in declaration order.
    std::vector<CCurveGroup*> m_arrPages;  // owned
    CCurveGroup* m_pCurPage = nullptr;
    int m_nCurPage = 0;
    bool m_bPageFlag = false;
    std::vector<LayerRecord*> m_arrLayers;  // owned
    ZavaDivedevuz::ImpDataListPtr m_arrImportData;
    CLineArray m_arrLines;
    CArcArray m_arrArcs;
    CEllipseArray m_arrEllipses;
    CNurbsArray m_arrNurbs;
    CLWPolyLineArray m_arrLWPolyLines;
    CCompoundCurveArray m_arrCurves;
    CCompoundCurveArray m_CutterCurveArray[kCutterCount];
    CArray<int, int> m_arrSelKind;
    CArray<int, int> m_arrSelIndex;
    CLineArray m_LineArray2;
    CArcArray m_ArcArray2;
    CEllipseArray m_EllipseArray2;
    CNurbsArray m_NurbsArray2;
    CLWPolyLineArray m_LWPolyLineArray2;
    CDotArray m_DotArray;
    CUndoStack m_UndoStack{100};
    double m_dMaxX = 50.0;
    double m_dMaxY = 50.0;
    double m_dMaxZ = 50.0;
    double m_dMinX = -50.0;
    double m_dMinY = -50.0;
    double m_dMinZ = -50.0;
    CIniFile m_IniFile;
    CDynamicDraw m_DynamicDraw;
    CGCodeReader m_gcodeReader;
    QObject* m_pNestDemoDlg = nullptr;
    QObject* m_pNestClientView = nullptr;
    // The size-mark teeth tool window (as the opener answered it), kept and deleted like the
    // nesting windows.
    QObject* m_pCodeTeethTool = nullptr;
    // The projector calibration's prompt window while the crosses are cut; its maker clears the
    // pointer when the window goes first.
    QObject* m_pCalibrationPrompt = nullptr;
    CString m_strFileName;
    bool m_bPasswordGiven = false;
    bool m_bImportPending = false;
    int m_nFilterSelection = 0;
    CString m_strFilterText;
    int m_nUnitMode = 0;
    int m_nImportGroupCount = 0;
    CCompoundCurveArray m_arrClipboard;  // owned
    CDot m_ptPasteAnchor;
    CDot m_ptClipboardOrigin;
    CDot m_ptDragStart;
    // The drag that the view starts on a selected curve: the click point the drag commands test
    // (with the pick tolerance g_dPickTolerance), the last point reached and the drag flag.
    CDot m_dotClickPoint;
    CDot m_dotMoveLast;
    unsigned char m_bDragFlag = 0;
    CCompoundCurveArray m_arrSelObjects;
    CDragMoveHelper m_DragMove{this};
    CBox3D m_rcSelection;
    CBox3D m_rcClipboard;
    CCompoundCurve* m_pEditCurve = nullptr;
    double m_dOpArg1 = 0.0;
    double m_dOpArg2 = 0.0;
    double m_dPasteX = 0.0;
    double m_dPasteY = 0.0;
    int m_nMirrorMode = 0;
    CCompoundCurveArray m_arrArraySource;
    std::vector<CCompoundCurve*> m_vecArrayParts;
    std::vector<CCompoundCurve*> m_vecSheetParts;
    CImagePreviewLink* m_pImageProcessDlg = nullptr;  // the open image-processing dialog; not owned
    // Written by the conversion workers, read by the folder import on the user-interface thread.
    std::atomic<bool> m_bBatchLoad{false};
    // Set by the layer panel while it gives a head's curves of the second tool variant their
    // head again through the cutter assignment.
    int m_bSecondTool = 0;
    int m_nCurrentSealPart = 0;
    // The curve the size-mark teeth go on (its m_bCodeTeethTarget set), or null.
    CCompoundCurve* m_pCodeTeethCurve = nullptr;
    // Makes the curve the size-mark target (hit flag cleared, target flag set); the previous
    // target, when still a curve of the job, loses its flag. Null, or a curve that is not the
    // job's, leaves no target.
    void SetCodeTeethTarget(CCompoundCurve* curve);
    CString m_strDxfExportPath;
    std::unique_ptr<CDocTraceLink> m_pTraceLink;
    // The drawing conversion and the DXF export workers.
    std::unique_ptr<ruviri::win::Thread> m_importWorker;
    // Set when the document goes: an import still running then ends as cancelled, and never
    // replaces the job of a document that is being destroyed.
    std::atomic<bool> m_bClosing{false};
    std::unique_ptr<ruviri::win::Thread> m_exportWorker;
    // Receives the export worker's "saved" confirmation on the user-interface thread; a
    // confirmation still queued when the document goes is dropped with it.
    std::unique_ptr<QObject> m_pExportNotice;
    // Whether the last DXF export's worker wrote its file; read once the worker has ended.
    std::atomic<bool> m_bExportWritten{false};
    // Made with the document on the user-interface thread: calls queued there from a card worker
    // (the measured shapes' refresh, the view shift) go to it, and are dropped with the document.
    std::unique_ptr<QObject> m_pWindowCalls;
    // The worker of the large selection edits; joined before the document goes.
    std::unique_ptr<ruviri::win::Thread> m_operationWorker;
    // What the main view draws besides the curves: the G-code program records (under
    // g_csGCodeLock) and the two-point move of the moving set m_arrSelObjects. The move frame is
    // m_rcSelection, the paste frame m_rcClipboard.
    std::vector<GCodeProgramRecord> m_arrGCodePrograms;
    CDot m_ptMoveBase;
    CDot m_ptMoveCurrent;
    unsigned char m_bShowMoveVector = 0;

    // The collision-avoiding move of dragged curves, and the box it needs of the moving curves:
    // the union of the listed curves' extents (z 0), a cleared box for an empty list. Curves
    // whose extents are not finite are left out.
    CCollisionMove m_collision{this};
    CBox3D GetListExtents(const CCompoundCurveArray& curves);

    // Path groups: the job's milling steps, read and changed only under g_csPathGroups
    // (toolpath/PathGroup.h). Their path files and joins are in app/card/PathFiles.h; the generation,
    // PathGroup::GeneratePaths, in app/card/PathGeneration.cpp.
    std::deque<PathGroup> m_dequePathGroups;
    // Frees every group's results and empties the queue, under the lock. The groups name curves,
    // so emptying the job (DeleteContents) empties them too.
    void ClearPathGroups();

    // The curves of the nesting result on show (not owned: the command that shows a nesting
    // result fills and empties the list, under g_csPageData; DeleteContents empties it too). The
    // projection draws them while g_bShowNestResult is set.
    CCompoundCurveArray m_arrNestResultCurves;
    // The two work rectangles (min and max x and y, mm): the first is shown in drawing state 2,
    // the second in drawing state 4 (g_iDrawState). A box without area (as at start) shows nothing.
    // Changed under g_csPageData: the projection reads them on its drawing thread.
    CBox3D m_rcWorkRect[2];

private:
    CNewMotionCard* m_pCard = nullptr;
    std::unique_ptr<ruviri::CardReleaseSubscription> m_pCardRelease;
    // The steps of ConvertKernelDrawing (app/document/DocDxfDwgImport.cpp).
    class KernelConversion;
    // The curve joins the layer record at that index, its cutting values and colour going into the
    // record, or a new record of its own when the index is -1; answers the curve's record index.
    int JoinLayerRecord(CCompoundCurve& curve, int record, const MachineParameters& para);
    // The pair group: the part's curves followed by copies turned by 180 degrees about the origin
    // when asked and moved by (dx, dy); the box becomes the pair's. Dropping frees the copies.
    void BuildPairGroup(std::vector<CCompoundCurve*>& group, CBox3D& box, double dx, double dy, bool turned);
    void DropPairGroup(std::vector<CCompoundCurve*>& group, CBox3D& box, size_t partCount);
    // WM_VIEW_PROGRESS_BEGIN (busy) or WM_VIEW_PROGRESS_END (done) posted to the main view, when there is
    // one.
    void PostWaitIndicator(bool busy);
    void ClearClipboard();
    int CopySelectionInto(bool mirrored);
    int RunSelectionTransform(int kind);
    // Refills the curve list page by page (each curve marked as on a page) and sets each page's
    // feed length: to the next page's left edge, the last page its own width; never negative.
    void RefillCurvesFromPages();
    // Takes every curve of the set out of the curve list, the pages, the per-cutter lists, the
    // selection and the work lists, then frees each once. Empties the undo history first.
    void DiscardCurves(const std::vector<CCompoundCurve*>& gone);
    // The same without freeing: the caller owns the curves afterwards.
    void DetachCurves(const std::vector<CCompoundCurve*>& gone);
    // The new-document step of an open, with the window's title and the log line.
    void ReplaceJobFor(const CString& name);
    // Closed test, document pointer, vertex rebuild and index of every curve after an import.
    void RefreshImportedCurves();
    // The imports of io/ reach the job through it.
    friend class CDocImportTarget;
    // Appends the curves a reader staged and renumbers, outlines and registers every curve, then
    // rebuilds the hierarchy and the pages.
    void AdoptReadCurves(std::vector<std::unique_ptr<CCompoundCurve>>& staged);
    // Into an empty layer list: the layers of a read job file in the file's order, with the colours
    // its header keeps.
    void RestoreReadLayers(const std::vector<std::unique_ptr<CCompoundCurve>>& staged,
                           const std::vector<std::pair<int, COLORREF>>& colours);
    // The ring's two concentric circles as curves of one group with the group box given.
    void AddRingPair(double cx, double cy, double r1, double r2, double minX, double maxX, double minY,
                     double maxY);
    // Drops every reference to the curves that DeleteContents frees: selections, work lists,
    // pages and the pointers of the interaction states.
    void ForgetCurves();
    void DeletePages();
    void DeleteLayers();
    void DeleteEntities();
    // Every line, arc, lightweight polyline, NURBS curve and ellipse, deleted ones included, moved
    // by (dx, dy, 0) with its point list refreshed.
    void MoveEntityLists(double dx, double dy);
    // The curve of a page index, or null.
    CCurveGroup* GetPage(int index) const;
};

// The document the card works on, or null when it has none.
CRuviRIDoc* DocumentOfCard(const CNewMotionCard& card);
