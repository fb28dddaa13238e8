#pragma once
#include <atomic>
#include <vector>

#include "geometry/math/Point3D.h"
#include "platform/mfc/Mfc.h"

class CCompoundCurve;
class CCurveGroup;
class CEntity;
class CSemaphore;
class PointSegment;

// One part of a part-list job (one milling step of the document) as a cutting run reads it.
struct CardPart {
    // The part's tool path in cutting order; the document keeps owning the points.
    std::vector<PointSegment*> points;
    double speed = 0.0;  // m/min
    // The mill tool that cuts it: its type 0 to 3 and its name.
    int toolIndex = 0;
    CString toolName;
    bool enabled = false;
};

// The document's edits that the card's task routines run, in the order of the routines.
enum class CardDocumentTask {
    CopySelection,
    CopyMirrored,
    Paste,
    FinishDragMove,
    MoveSelection,
    RotateSelection,
    ScaleSelection,
    MirrorSelection,
    ArrayCopies,
    NestParts,
    ArrayParts,
    NestPartsOnSheets,
    RecognizeCameraImage,
};

// The document as the motion card sees it. The card's worker routines run jobs of the one
// document; the card lies below the document, so the document implements this interface and the
// card holds it. Each worker routine answers 0 while the card holds no document, else runs its job
// and answers 1.
class CCardDocument {
public:
    virtual ~CCardDocument() = default;

    // The loaded G-code program's path as the job's curves (a worker thread of the card runs it;
    // the document changes its lists under its view-drawing lock). Always 1.
    virtual int ConvertGCodePath() = 0;

    // --- The document jobs of a cutting run's steps ---------------------------------------------
    // The curve group (page) that a run cuts; null when the document has none.
    virtual CCurveGroup* GetCurrentCurveGroup() = 0;
    // The document's current curve list: the curves that the direction rule of the cut order
    // visits (the document keeps owning them).
    virtual std::vector<CCompoundCurve*> GetCurrentCurves() = 0;
    // The curve type list: the names that a curve's type name is compared with.
    virtual int GetCurveTypeCount() = 0;
    virtual CString GetCurveTypeName(int index) = 0;
    // The inner/outer recognition over the curves (their outer flags); quick: the coarse test.
    virtual void RecognizeInnerOuter(const std::vector<CCompoundCurve*>& curves, bool quick) = 0;
    // True when the curve is an outer contour.
    virtual bool IsOuterContour(CCompoundCurve* curve) = 0;
    // True while the document holds part records of an array or sheet job that are not laid out
    // yet: the job's frame is not final, so a frame trace waits.
    virtual bool HasPendingPartRecords() = 0;

    // --- What the camera's mark correction reaches of the document ------------------------------
    // The document's curve groups (pages) in order; the document keeps owning them.
    virtual std::vector<CCurveGroup*> GetCurveGroups() { return {}; }
    // The block lists of the G-code programs that are in use (the document keeps owning them).
    virtual std::vector<std::vector<PointSegment*>> GetActiveGCodeBlocks() { return {}; }
    // --- The document jobs of the cutting run (a document without pages or parts cuts nothing) ---
    // The pages (curve groups): how many, the index of the current one (-1 none), the curves of
    // page index (null outside), and its length along the feed direction, mm (0 outside).
    virtual int GetPageCount() { return 0; }
    virtual int GetCurrentPageIndex() { return -1; }
    virtual CCurveGroup* GetPageAt(int /*index*/) { return nullptr; }
    virtual double GetPageLength(int /*index*/) { return 0.0; }
    // Makes page `page` current; with from 0 or more the drawing moves along the feed direction by
    // the lengths of the pages between, so the page lies where page `from` lay. Nothing happens
    // when page equals from or lies outside. False when the run was stopped before the page could
    // be shown (it may still be shown later): the document is not yet as the run would read it,
    // and the run stops.
    virtual bool ShowPage(int /*page*/, int /*from*/) { return true; }
    // Whether curves of the curve type are cut by a run that cuts type by type.
    virtual bool IsCurveTypeEnabled(int /*index*/) { return true; }
    // The part list of a part-list job: how many parts, and part index (false outside).
    virtual int GetPartCount() { return 0; }
    virtual bool GetPart(int /*index*/, CardPart& /*part*/) { return false; }
    // Forgets the progress of the last run (the curves' run marks), so that a run that goes on
    // cutting by itself starts afresh on the first page.
    virtual void ResetRunState() {}
    // --- The document jobs of the card's editing workers -------------------------------------
    // Page splitting of the job at the page length (mm). A document without pages does nothing.
    virtual void SplitJobIntoPages(double /*pageLength*/) {}
    // The document's edit that a card's task routine names, run on the calling thread; each reads
    // the parameters its starter stored in the document. A document without edits does nothing.
    // The document starts these edits on its own worker: the card's routines are only a way in
    // for a caller that holds the card.
    virtual void RunCardTask(CardDocumentTask /*task*/) {}
    // --- The document jobs of the job start ------------------------------------------------------
    // Writes the job snapshot "temp.krv" in the program folder (a worker thread of the card runs
    // it while the job starts).
    virtual void WriteJobSnapshot() {}
    // Ends the manual cutting order: every curve still in the manual-order list is taken out and
    // appended to the current page in its manual order (only taken out while there is no current
    // page; the document keeps owning it), and the list is emptied.
    virtual void AppendManualOrderToPage() {}
    // Replaces the mark-point list of the top-camera location by the points (mm).
    virtual void SetMarkPoints(const std::vector<CPoint3D>& /*points*/) {}
    // The mark-point list, and the marks the top camera located on the sheet (machine mm, in the
    // order they were found).
    virtual std::vector<CPoint3D> GetMarkPoints() { return {}; }
    virtual std::vector<CPoint3D> GetLocatedMarks() { return {}; }
    // --- What the edge finding with the distance sensor reaches of the document ---------------
    // The lock under which the document's curve lists and their vertices change while the view
    // and the projection display read them; null for a document that no other thread reads.
    virtual CSemaphore* GetCurveListLock() { return nullptr; }
    // Shifts the main view by (dx, dy) mm, so that a job whose vertices moved by the opposite
    // stays where it was on the screen. Callable from a card's worker thread.
    virtual void ShiftView(double /*dx*/, double /*dy*/) {}
    // A new job curve of the segments (handed over and freed) without a cutter, with the offset
    // outline at the distance when it exceeds 0.01 in size, entered into the current page under
    // the document's own locks and the views redrawn; callable from a card's worker thread. Null
    // when the segments give no curve or the document takes none.
    virtual CCompoundCurve* AddMeasuredCurve(std::vector<CEntity*> segments, double offset, bool circle,
                                             double radius);

protected:
    CCardDocument() = default;
    CCardDocument(const CCardDocument&) = default;
    CCardDocument& operator=(const CCardDocument&) = default;
};

// Set while a page split runs: a second split does not start meanwhile.
inline std::atomic<bool> g_bSplitPagesRunning{false};

// The body of the card's page-split worker: 0 while a split runs or without a document, else the
// split at the page length and 1.
inline int RunSplitPagesTask(CCardDocument* document, double pageLength) {
    if (document == nullptr || g_bSplitPagesRunning.exchange(true)) {
        return 0;
    }
    document->SplitJobIntoPages(pageLength);
    g_bSplitPagesRunning = false;
    return 1;
}

// The body of a card's editing worker: 0 without a document, else the document's edit and 1.
inline int RunDocumentTask(CCardDocument* document, CardDocumentTask task) {
    if (document == nullptr) {
        return 0;
    }
    document->RunCardTask(task);
    return 1;
}
