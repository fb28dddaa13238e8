// Skeleton tracing of line drawings, the loop linking of traced strokes, the punch circles and the
// commit of the traced curves to the document.
#include <algorithm>
#include <cmath>
#include <opencv2/imgcodecs.hpp>
#include <string>

#include "base/Log.h"
#include "geometry/curve/CompoundCurve.h"
#include "geometry/entities/KrvCtrlCurve.h"
#include "geometry/entities/Line.h"
#include "machine/parameters/IniFile.h"
#include "platform/halcon/Halcon.h"
#include "platform/halcon/PictureFormat.h"
#include "vision/halcon/FolderFiles.h"
#include "vision/halcon/MatConversion.h"
#include "vision/recognition/ImageTrace.h"
#include "vision/recognition/RecognitionParaFile.h"
#include "vision/recognition/TraceDocument.h"
#include "vision/recognition/TraceEndPoint.h"

using namespace ruviri::halcon;

namespace {

// Ends closer than this (strictly) belong to one junction of the branch marking.
constexpr double kBranchClusterDistance = 6.0;
// Squared distance under which two vertices are one point of the loop linking.
constexpr double kSamePoint = 1e-16;
// The skeleton contours: shortest branch kept, smoothing window, polygon tolerance.
constexpr int kSkeletonMinLength = 4;
constexpr int kSmoothPoints = 15;
constexpr double kPolygonTolerance = 2.0;

// The comparison is in the plane only, z is ignored. The limit is on the squared distance, so
// 1e-16 stands for a gap of 1e-8 and in practice just repeated or copied vertices match.
bool Coincide(const CPoint3D& a, const CPoint3D& b) {
    const double dx = a.m_dX - b.m_dX;
    const double dy = a.m_dY - b.m_dY;
    return dx * dx + dy * dy <= kSamePoint;
}

}  // namespace

// The length is tested first, so the character at 0 is not read from an empty text.
bool IsSingleChar(const CString& text, char c) {
    return text.GetLength() == 1 && text[0] == c;
}

// Hands out a pointer to the tracer's own m_image, which the next call overwrites; the caller must
// not delete it. The former picture is released before anything is checked, so after a failure it
// is gone too and the answer is nullptr.
cv::Mat* CImageTrace::LoadImage() {
    m_image.release();
    const std::string path = m_strImagePath.GetString();
    if (!path.empty() && !ruviri::IsReadablePictureFile(path)) {
        WriteLog(("Image tracer: \"" + path +
                  "\" is not a JPEG, PNG, BMP or TIFF picture of at most 134217728 pixels.")
                     .c_str());
    } else if (!path.empty()) {
        try {
            // imread reports most failures by an empty matrix instead of an exception, which is
            // why the emptiness test below is needed besides the catch.
            m_image = cv::imread(path, cv::IMREAD_COLOR);
        } catch (const cv::Exception& error) {
            WriteLog(("Image tracer: " + path + " cannot be read: " + error.what()).c_str());
            m_image.release();
        }
    }
    if (m_image.empty()) {
        WriteLog(("Image tracer: no picture could be read from \"" + path + "\".").c_str());
        return nullptr;
    }
    return &m_image;
}

// Appends deep copies, so the sources stay with the caller. Vertices are flattened to z 0 and
// m_bPunch is carried over, because the commit to the document chooses the curve's argument by it.
void CImageTrace::AddPolylines(const std::vector<CPolyline*>& polylines) {
    for (const CPolyline* source : polylines) {
        if (source == nullptr) {
            continue;
        }
        auto* copy = new CPolyline();
        for (INT_PTR i = 0; i < source->m_pts.GetSize(); ++i) {
            copy->AddVertexXYZ(source->m_pts[i]->m_dX, source->m_pts[i]->m_dY, 0.0);
        }
        copy->m_bPunch = source->m_bPunch;
        m_vecPolylines.push_back(copy);
    }
}

// Unlike AddPolylines this sets no punch flag. A curve without points still yields an empty
// polyline, which AddCurvesToDocument later passes over.
void CImageTrace::AddPolylinesFromList(const std::vector<CKrvCtrlCurve*>& curves) {
    for (const CKrvCtrlCurve* curve : curves) {
        if (curve == nullptr) {
            continue;
        }
        auto* polyline = new CPolyline();
        for (const CPoint3D& p : curve->m_vecCurve) {
            polyline->AddVertexXYZ(p.m_dX, p.m_dY, 0.0);
        }
        m_vecPolylines.push_back(polyline);
    }
}

void CImageTrace::AddPolylinesFromBezierCurves(const std::vector<CKrvBezierCurves*>& chains) {
    // The list may be the tracer's own Bezier list: walk a copy.
    const std::vector<CKrvBezierCurves*> copy = chains;
    for (const CKrvBezierCurves* chain : copy) {
        if (chain == nullptr) {
            continue;
        }
        auto* polyline = new CPolyline();
        for (const CPoint3D& p : chain->m_vecPoints) {
            polyline->AddVertexXYZ(p.m_dX, p.m_dY, 0.0);
        }
        m_vecPolylines.push_back(polyline);
    }
}

void CImageTrace::AddPointListsAsPolylines(const std::vector<CKrvBezierCurves*>& shapes) {
    // The second list's shapes are point sets of the same kind as the Bezier chains.
    AddPolylinesFromBezierCurves(shapes);
}

// Approximates each punch point by 12 chords through 13 vertices; k = 3, for example, gives 90
// degrees and the vertex (x, y + r). The scale acts on the radius alone, the centres are taken as
// they are. Without machine parameters the radius is 0 and the vertices all fall on the centre.
// The new circles belong to the caller.
std::vector<CPolyline*> CImageTrace::BuildPunchCircles(double scale) {
    std::vector<CPolyline*> circles;
    const MachineParameters* machine = m_pMachinePara;
    const double r = (machine != nullptr ? machine->m_dLocationPtRadius : 0.0) * scale;
    for (const CPoint3D* centre : m_vecPunchPoints) {
        if (centre == nullptr) {
            continue;
        }
        auto* circle = new CPolyline();
        for (int k = 0; k <= 12; ++k) {
            const double angle = 2.0 * M_PI * (k % 12) / 12.0;  // the last vertex repeats the first exactly
            circle->AddVertexXYZ(centre->m_dX + r * std::cos(angle), centre->m_dY + r * std::sin(angle), 0.0);
        }
        circle->m_bPunch = true;
        circles.push_back(circle);
    }
    return circles;
}

// Moves the traced polylines into the document: scale, empty the document, add the curves, then
// classify them. The early returns come before the first change, so an empty trace list or a
// missing document leaves the existing contents alone.
void CImageTrace::AddCurvesToDocument(double scale) {
    if (m_vecPolylines.empty() || m_pTraceDocument == nullptr) {
        return;
    }
    // A factor that is not a finite number would leave every curve without a position: the
    // traced polylines are kept and the document is not touched.
    if (!std::isfinite(scale)) {
        WriteLog("Image tracer: the traced curves are not committed, their scale is not a number.");
        return;
    }
    if (scale != 1.0) {
        // The tracer's own vertices are scaled in place. That is possible because the polylines
        // are deleted at the end of this commit and cannot be scaled a second time.
        for (CPolyline* polyline : m_vecPolylines) {
            if (polyline == nullptr) {
                continue;
            }
            for (INT_PTR i = 0; i < polyline->m_pts.GetSize(); ++i) {
                polyline->m_pts[i]->m_dX *= scale;
                polyline->m_pts[i]->m_dY *= scale;
            }
        }
    }
    CTraceDocument& doc = *m_pTraceDocument;
    doc.DeleteContents();
    // Read after the deletion and before the first addition, so that the loop further down reaches
    // the curves added here, whatever count the emptied document reports.
    const int first = doc.GetCurveCount();
    for (CPolyline* polyline : m_vecPolylines) {
        if (polyline == nullptr || polyline->GetCount() < 2) {
            continue;
        }
        std::vector<CEntity*> lines;
        // n vertices give n - 1 lines, and no line from the last vertex back to the first is
        // added. A closed outline must therefore already repeat its first vertex at the end.
        for (INT_PTR k = 0; k + 1 < polyline->m_pts.GetSize(); ++k) {
            const CPoint3D* a = polyline->m_pts[k];
            const CPoint3D* b = polyline->m_pts[k + 1];
            lines.push_back(new CLine(a->m_dX, a->m_dY, b->m_dX, b->m_dY));
        }
        doc.SetImporting(true);
        doc.AddCompoundCurve(std::move(lines), polyline->m_bPunch ? 3 : -1, 0.0);
        doc.SetImporting(false);
    }
    // The lines were built from coordinate values, so the polylines are no longer needed once they
    // are all added.
    DeletePolylines(m_vecPolylines);

    std::vector<CCompoundCurve*> added;
    for (int k = first; k < doc.GetCurveCount(); ++k) {
        CCompoundCurve* curve = doc.GetCurve(k);
        if (curve == nullptr) {
            continue;
        }
        curve->GetBoundingRect(true);
        curve->m_bUsed = 0;
        added.push_back(curve);
    }
    doc.RecomputeExtents();
    doc.ResetCurveGroups();
    const MachineParameters* machine = m_pMachinePara;
    // Without machine parameters this is false, so the classification is called with true as its
    // second argument.
    const bool notCutOutOfBound = machine != nullptr && machine->m_bNotCutOutofBound != 0;
    doc.ClassifyContainment(added, !notCutOutOfBound, true, false);
}

void CImageTrace::LoadRecognitionPara() {
    LoadPictureRecognitionPara(m_RecognitionPara, RecognitionParaPath());
    // The marker decides whether the loaded values count: if it differs from kFileWriteOkMarker
    // after the load, the whole set is replaced by defaults.
    if (m_RecognitionPara.m_iFileWriteOKVar != kFileWriteOkMarker) {
        SetRecognitionDefaults(m_RecognitionPara);
    }
}

void CImageTrace::SaveRecognitionPara() {
    SaveRecognitionParaFile(m_RecognitionPara);
}

// Traces the centre lines of dark strokes and replaces the current polylines with them. An empty
// image leaves the old list as it is, whereas an empty crop or a failed operator still replaces
// it, with nothing.
void CImageTrace::TraceSkeleton(cv::Mat image, const PictureRecognitionParameters& para) {
    if (image.empty()) {
        return;
    }
    std::vector<CPolyline*> traced;
    try {
        const HObject picture = MatToHObject(image);
        HTuple width;
        HTuple height;
        GetImageSize(picture, &width, &height);
        const int w = width.I();
        const int h = height.I();
        const int cropTop = static_cast<int>(para.m_dCrop_top);
        const int cropHeight = static_cast<int>(para.m_dCrop_height);
        const int cropLeft = static_cast<int>(para.m_dCrop_Left);
        const int cropWidth = static_cast<int>(para.m_dCrop_width);
        // The crop's top is measured upward from the picture's bottom edge, while rows count
        // downward. With h = 1000, a top of 800 and a height of 300, row1 is 200 and row2 is 500.
        // The clamping keeps both inside 0 to h and row2 never above row1.
        const int row1 = std::clamp(h - cropTop, 0, h);
        const int row2 = std::clamp(row1 + cropHeight, row1, h);
        const int col1 = std::clamp(cropLeft, 0, w);
        const int col2 = std::clamp(col1 + cropWidth, col1, w);
        // A negative size is an empty crop (the clamping alone would leave one row or column).
        const bool emptyCrop = cropHeight < 0 || cropWidth < 0 || row1 >= h || col1 >= w;
        int n = 0;
        HObject polygons;
        if (!emptyCrop) {
            HObject rectangle;
            HObject reduced;
            HObject region;
            HObject skeleton;
            HObject contours;
            HObject smoothed;
            gen_rectangle1(&rectangle, row1, col1, row2, col2);
            ReduceDomain(picture, rectangle, &reduced);
            // Keeps the grey values from 0 up to the threshold, so the drawing must be darker than
            // its ground.
            Threshold(reduced, &region, 0, para.m_thread_value);
            Skeleton(region, &skeleton);
            GenContoursSkeletonXld(skeleton, &contours, kSkeletonMinLength, "filter");
            SmoothContoursXld(contours, &smoothed, kSmoothPoints);
            GenPolygonsXld(smoothed, &polygons, "ramer", kPolygonTolerance);
            HTuple count;
            CountObj(polygons, &count);
            n = count.I();
        }
        if (m_progress) {
            m_progress(0, n);
        }
        // Halcon numbers the objects of a tuple from 1, so d runs from 1 to n inclusive.
        for (int d = 1; d <= n; ++d) {
            if (m_progress) {
                m_progress(d, n);
            }
            HObject polygon;
            HTuple rows;
            HTuple columns;
            SelectObj(polygons, &polygon, d);
            GetPolygonXld(polygon, &rows, &columns);
            auto* polyline = new CPolyline();
            for (Hlong k = 0; k < rows.Length(); ++k) {
                // Columns become x and rows are turned over so that y points up: row 0 lands at y
                // = h.
                polyline->AddVertexXYZ(columns[k].D(), h - rows[k].D(), 0.0);
            }
            polyline->IsClosed();
            traced.push_back(polyline);
        }
        // Must run before the replacement below, which drops polylines of fewer than two vertices:
        // a single-vertex polyline still counts as two ends in the marking.
        MarkBranches(traced);
        if (m_progress) {
            m_progress(n, n);
        }
    } catch (const HException& error) {
        WriteLog((std::string("Image tracer: skeleton tracing failed: ") + error.what()).c_str());
        // The replacement below walks this list again, so it relies on DeletePolylines leaving no
        // deleted pointers in it.
        DeletePolylines(traced);
    }
    ReplaceTracedPolylines(m_vecPolylines, std::move(traced));
}

// Takes ownership of the fresh polylines: each is either moved into the list or deleted for having
// fewer than two vertices. The old ones are deleted first, so the two lists must not share a
// polyline.
void ReplaceTracedPolylines(std::vector<CPolyline*>& list, std::vector<CPolyline*> fresh) {
    DeletePolylines(list);
    for (CPolyline* polyline : fresh) {
        if (polyline != nullptr && polyline->GetCount() < 2) {
            delete polyline;
        } else if (polyline != nullptr) {
            list.push_back(polyline);
        }
    }
}

// Gathers the ends of all polylines into clusters and sets m_bCentreMark by how many ends meet.
// The clusters refer to polylines by position, so the vector must not change before the marks are
// set. Marks are set here but not cleared.
void CImageTrace::MarkBranches(std::vector<CPolyline*>& polylines) {
    std::vector<TraceEndPoint> clusters;
    for (int i = static_cast<int>(polylines.size()) - 1; i >= 0; --i) {
        CPolyline* polyline = polylines[static_cast<std::size_t>(i)];
        if (polyline == nullptr) {
            continue;
        }
        polyline->m_bUsed = false;
        if (polyline->GetCount() == 0) {
            continue;
        }
        clusters.emplace_back(*polyline->GetFirstVertex(), i, true);
        clusters.emplace_back(*polyline->GetLastVertex(), i, false);
    }
    MergeTraceEndPoints(clusters, kBranchClusterDistance);
    for (const TraceEndPoint& cluster : clusters) {
        const std::size_t ends = cluster.m_vecIndices.size();
        for (std::size_t a = 0; a < ends; ++a) {
            CPolyline* polyline = polylines[static_cast<std::size_t>(cluster.m_vecIndices[a])];
            // A polyline is marked at a free end (one entry), at a crowded junction (four or
            // more), or when both its ends fall in the same cluster. With the indices 4, 7, 4
            // polyline 4 is marked and 7 is not; with 4, 7, 9 none is.
            bool mark = ends == 1 || ends > 3;
            for (std::size_t b = 0; b < ends && !mark; ++b) {
                mark = b != a && cluster.m_vecIndices[b] == cluster.m_vecIndices[a];
            }
            if (mark) {
                polyline->m_bCentreMark = true;
            }
        }
    }
}

// Repairs the junctions first, then chains the strokes, so the curves are fitted to the joined
// strokes. The backward walk leaves the kept polylines in reverse order.
void CImageTrace::RefineSkeleton() {
    if (m_vecPolylines.empty()) {
        return;
    }
    RepairJunctions(m_vecPolylines);
    ChainPolylines(m_vecPolylines, true, 0.01);
    std::vector<CPolyline*> kept;
    for (auto it = m_vecPolylines.rbegin(); it != m_vecPolylines.rend(); ++it) {
        CPolyline* polyline = *it;
        if (polyline == nullptr) {
            continue;
        }
        // Both conditions must hold, so a short stroke of two or more vertices is kept whatever
        // its length.
        if (polyline->GetCount() < 2 && polyline->GetLength() < 10.0) {
            delete polyline;
        } else {
            kept.push_back(polyline);
        }
    }
    // The pointers now live in kept or have been deleted. Clearing the member here means it holds
    // no freed pointer while the curves are fitted.
    m_vecPolylines.clear();
    FitBezierCurves(kept, true);
    m_vecPolylines = std::move(kept);
}

// Walks each stroke once in each direction, joining pieces end to start until a chain closes or
// finds no continuation. Three strokes forming a lone triangle thus give two loops, one each way
// round, and a lone open stroke gives two polylines, itself and its reverse.
void CImageTrace::LinkIntoLoops() {
    if (m_vecPolylines.empty()) {
        return;
    }
    struct Piece {
        CPolyline* polyline;
        int group;
        int use;
    };
    std::vector<CPolyline*> reversed;
    std::vector<Piece> work;
    for (std::size_t i = 0; i < m_vecPolylines.size(); ++i) {
        CPolyline* polyline = m_vecPolylines[i];
        // Skipped polylines get no piece and so vanish with the old list; the walk needs a first
        // and a last vertex on every piece.
        if (polyline == nullptr || polyline->GetCount() == 0) {
            continue;
        }
        auto* back = new CPolyline();
        for (INT_PTR k = polyline->m_pts.GetSize() - 1; k >= 0; --k) {
            back->AddVertex(*polyline->m_pts[k]);
        }
        reversed.push_back(back);
        // The stroke and its reverse share a group number, which keeps the walk from turning
        // straight back along the stroke it has just followed.
        work.push_back({polyline, static_cast<int>(i), 1});
        work.push_back({back, static_cast<int>(i), 1});
    }
    std::vector<std::vector<CPolyline*>> chains;
    std::vector<CPolyline*> chain;
    std::size_t current = 0;
    int currentGroup = -1;
    while (true) {
        if (chain.empty()) {
            // Used pieces are erased only between chains, because current and the candidates are
            // positions in work that an erasure would shift. Each start and each extension uses up
            // one piece, so the loop ends.
            std::erase_if(work, [](const Piece& p) { return p.use <= 0; });
            if (work.empty()) {
                break;
            }
            current = 0;
            work[0].use = 0;
            currentGroup = work[0].group;
            chain.push_back(work[0].polyline);
        }
        const CPoint3D end = *chain.back()->GetLastVertex();
        std::size_t candidates[2] = {0, 0};
        int found = 0;
        // Stops at the first two matches in list order, so further strokes leaving the same point
        // are not considered at this step.
        for (std::size_t k = 0; k < work.size() && found < 2; ++k) {
            if (k != current && work[k].group != currentGroup && work[k].use > 0 &&
                Coincide(*work[k].polyline->GetFirstVertex(), end)) {
                candidates[found++] = k;
            }
        }
        if (found == 0) {
            chains.push_back(std::move(chain));
            chain.clear();
            continue;
        }
        std::size_t taken = candidates[0];
        if (found == 2) {
            const CPoint3D b0 = work[candidates[0]].polyline->GetVertex(1);
            const CPoint3D b1 = work[candidates[1]].polyline->GetVertex(1);
            // The sign tells on which side the two branches lie to each other, whatever their
            // order in the list. With the end at (0, 0) and branches towards (1, 0) and (0, 1), s
            // is 1 in that order and -1 in the other, and the branch towards (1, 0) is taken both
            // times. When s is 0 the second candidate wins. The direction of arrival plays no
            // part.
            const double s =
                (end.m_dX - b1.m_dX) * (b0.m_dY - b1.m_dY) - (end.m_dY - b1.m_dY) * (b0.m_dX - b1.m_dX);
            taken = s > 0 ? candidates[0] : candidates[1];
        }
        chain.push_back(work[taken].polyline);
        work[taken].use -= 1;
        currentGroup = work[taken].group;
        current = taken;
        // Tested only after a piece has been added. A stroke that is closed by itself is therefore
        // first tried for a continuation and becomes a chain of its own when none is found.
        if (Coincide(*chain.front()->GetFirstVertex(), *chain.back()->GetLastVertex())) {
            chains.push_back(std::move(chain));
            // A moved-from vector has no guaranteed contents; the clear makes it surely empty,
            // which is what starts the next chain.
            chain.clear();
        }
    }
    std::vector<CPolyline*> linked;
    for (const std::vector<CPolyline*>& pieces : chains) {
        auto* polyline = new CPolyline();
        for (const CPolyline* piece : pieces) {
            // Every vertex of each piece is passed on, so the point where two pieces join is given
            // twice.
            for (INT_PTR k = 0; k < piece->m_pts.GetSize(); ++k) {
                polyline->AddVertex(*piece->m_pts[k]);
            }
        }
        polyline->IsClosed();
        linked.push_back(polyline);
    }
    // The chains point into both lists, so these may be deleted only now that the vertices have
    // been added to the new polylines.
    DeletePolylines(reversed);
    DeletePolylines(m_vecPolylines);
    m_vecPolylines = std::move(linked);
}
