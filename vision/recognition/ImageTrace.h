#pragma once
// The image tracer: one held picture, the curves traced from it (polylines in picture pixels with
// y up, Bezier chains, punch points) and its own recognition parameters. Its operations turn a
// picture into closed outlines, clean traced centre lines up into smooth cutting curves, and lay
// punch points out over a picture.
#include <functional>
#include <opencv2/core.hpp>
#include <vector>

#include "geometry/entities/KrvBezierCurves.h"
#include "geometry/math/Point3D.h"
#include "geometry/polyline/Polyline.h"
#include "machine/parameters/MachineParameters.h"
#include "machine/parameters/PictureRecognitionParameters.h"
#include "platform/mfc/Mfc.h"

class CRuviRIDoc;
class CKrvCtrlCurve;
class CTraceDocument;

class CImageTrace {
public:
    CImageTrace() = default;
    explicit CImageTrace(CRuviRIDoc* document) : m_pDocument(document) {}
    ~CImageTrace();
    CImageTrace(const CImageTrace&) = delete;
    CImageTrace& operator=(const CImageTrace&) = delete;

    CString m_strImagePath;                       // the file of the held picture
    CRuviRIDoc* m_pDocument = nullptr;            // not owned
    cv::Mat m_image;                              // held picture; empty when there is none
    std::vector<CPolyline*> m_vecPolylines;       // owned
    std::vector<CKrvBezierCurves*> m_vecBeziers;  // owned
    std::vector<CPoint3D*> m_vecPunchPoints;      // owned; picture pixels
    PictureRecognitionParameters m_RecognitionPara;
    // The machine parameter set the punch sizes and the table bound are read from, handed in by
    // the window that makes the tracer (the card's set); null: no parameters, so the punch circles
    // have no radius and curves outside the table are not singled out.
    const MachineParameters* m_pMachinePara = nullptr;

    // Holds a deep copy of the picture; an empty one leaves no picture.
    void SetImageFromMat(cv::Mat image);
    // The held picture, or null.
    cv::Mat* GetImage() { return m_image.empty() ? nullptr : &m_image; }
    void SetImagePath(const CString& path) { m_strImagePath = path; }
    CString GetImagePath() const { return m_strImagePath; }

    // A copy of the polyline list; the polylines stay the tracer's.
    std::vector<CPolyline*> GetPolylines() const { return m_vecPolylines; }
    // Deletes every traced polyline and Bezier chain.
    void ClearCurves();

    // Traces the picture (the held one without an argument) into closed outlines of its dark
    // shapes, in picture pixels with y up, replacing the polyline list. Without a picture or a
    // record, or when nothing is traced, the list keeps what it held.
    void TraceImage(const PictureRecognitionParameters* para, const cv::Mat* image = nullptr);

    // The skeleton clean-up of the polyline list: junction repair, chaining (junction stop on,
    // tolerance 0.01), and Bezier fitting of every polyline of more than two vertices into the
    // Bezier list. The argument is not used.
    void OptimizeSkeletonCurves(int = 0);
    // Deletes loose pieces and loops of the centre lines and makes the ends that meet coincide.
    void RepairJunctions(std::vector<CPolyline*>& polylines);
    // Joins polylines whose ends touch (closer than the tolerance) into longer ones.
    void ChainPolylines(std::vector<CPolyline*>& polylines, bool junctionStop, double tolerance);
    // Fits every polyline of more than two vertices with cubic Bezier segments through its
    // vertices: replace mode moves it into the Bezier list, else its vertices become the samples.
    void FitBezierCurves(std::vector<CPolyline*>& polylines, bool replace);

    // Replaces the punch points by four corner points per column of the given pitch; the count of
    // columns, 0 for an empty picture, a pitch below 1 or more than 1000 columns.
    int LayoutPunchPoints(cv::Mat image, int pitch, int margin, int overhang);
    // A copy of the picture on a white canvas with the punch circles drawn in black, y up; an
    // empty picture when there are no punch points or the canvas would be too large.
    cv::Mat DrawPunchMarks(cv::Mat image, const std::vector<CPolyline*>& polylines, double pixelsPerMm);

    // Skeleton tracing and committing the traced curves to the document.
    // The document the traced curves go to; not owned. The document fills it at start-up.
    CTraceDocument* m_pTraceDocument = nullptr;
    // Called with (position, end) while polygons are transferred; the window layer shows progress.
    std::function<void(int, int)> m_progress;

    // Loads the file at the image path in colour; null when it cannot be read (no picture held).
    cv::Mat* LoadImage();
    // Appends copies of the polylines (x, y; z 0) with their punch flags.
    void AddPolylines(const std::vector<CPolyline*>& polylines);
    // Appends one polyline per control curve of its sampled points.
    void AddPolylinesFromList(const std::vector<CKrvCtrlCurve*>& curves);
    // Appends one polyline per point-list shape of the picture control's second list (its points,
    // z 0): the shapes that the picture output sends beside the first list's.
    void AddPointListsAsPolylines(const std::vector<CKrvBezierCurves*>& shapes);
    // Appends one polyline per Bezier chain of its sampled points.
    void AddPolylinesFromBezierCurves(const std::vector<CKrvBezierCurves*>& chains);
    // Circles of 13 vertices (radius m_dLocationPtRadius x scale) around the punch points, punch
    // flag set; the caller owns them.
    std::vector<CPolyline*> BuildPunchCircles(double scale);
    // Replaces the document's curves by the traced polylines scaled by the factor; nothing when
    // there are no traced polylines or no document.
    void AddCurvesToDocument(double scale);
    // The program's recognition parameter file into the private record; an incompletely written
    // file gives the threshold 100.
    void LoadRecognitionPara();
    void SaveRecognitionPara();
    // Replaces the traced polylines by the skeleton polylines of the picture's dark strokes
    // (grey value up to m_thread_value) inside the crop rectangle, in pixels with y up.
    void TraceSkeleton(cv::Mat image, const PictureRecognitionParameters& para);
    // Snaps and joins the skeleton polylines and moves the longer ones into Bezier chains.
    void RefineSkeleton();
    // Re-links the traced polylines into chains around the faces of the stroke network.
    void LinkIntoLoops();
    // Sets the branch marks (m_bCentreMark) of free ends, self-closing branches and crowded
    // junctions; clears the joined flags (m_bUsed).
    void MarkBranches(std::vector<CPolyline*>& polylines);
    // Edge contours: the sub-pixel outlines of the bright shapes (grey at least m_thread_value) in the
    // crop rectangle of the picture (y up from the bottom edge), merged, filtered by length, closure,
    // size and nesting, optionally replaced by fitted circles, rectangles or ellipses, and left in the
    // polyline list (picture pixels, y up): open outlines first, then the closed ones offset by minus
    // m_dOffsetDis. skipSelections leaves out the closure and size selections. An empty picture, or
    // any failure of the vision operators (logged), leaves the list as it was; nothing is thrown.
    void ExtractLinesAndCircles(cv::Mat image, const PictureRecognitionParameters* para, bool skipSelections);

private:
    void DeletePunchPoints();
};

// True when the text is exactly the one character.
bool IsSingleChar(const CString& text, char c);

// Deletes the list's polylines and takes the fresh ones over, except those of fewer than two
// vertices (a polygon of one point traces no stroke), which are deleted.
void ReplaceTracedPolylines(std::vector<CPolyline*>& list, std::vector<CPolyline*> fresh);

// Deletes the polylines of a list and empties it.
void DeletePolylines(std::vector<CPolyline*>& polylines);
