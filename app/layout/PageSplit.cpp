// Splitting the job into feed pages: cutting the curves at the page boundaries, or packing whole
// parts into pages.
#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

#include "app/document/DocViewLink.h"
#include "app/document/ImportState.h"
#include "app/document/RuviRIDoc.h"
#include "base/LangTable.h"
#include "base/Log.h"
#include "platform/mfc/MessageBox.h"

namespace {

// The page boundaries B[0] ... B[n] of page length L from the job's smallest x.
std::vector<double> PageBoundaries(double minX, double length, int pages) {
    // Each boundary is computed from minX directly, so rounding errors don't add up from page to
    // page. With minX 10, length 100 and 3 pages the result is 10, 110, 210, 310: one more entry
    // than there are pages.
    std::vector<double> bounds;
    bounds.reserve(static_cast<size_t>(pages) + 1);
    for (int d = 0; d <= pages; ++d) {
        bounds.push_back(minX + d * length);
    }
    return bounds;
}

// The first page whose right boundary is at or right of x; 0 when none.
int PageIndexOf(const std::vector<double>& bounds, double x) {
    // A point exactly on a boundary counts for the page to its left. With bounds 0, 100, 200, x =
    // 100 gives page 0 and x = 100.5 gives page 1.
    const int pages = static_cast<int>(bounds.size()) - 1;
    for (int k = 0; k < pages; ++k) {
        if (bounds[k + 1] >= x) {
            return k;
        }
    }
    return 0;
}

// The first page whose right boundary lies strictly right of x; -1 when none.
int StrictPageIndexOf(const std::vector<double>& bounds, double x) {
    // Here a point exactly on a boundary counts for the page to its right: with bounds 0, 100,
    // 200, x = 100 gives page 1. x = 200 gives -1, which callers must handle before they index a
    // page.
    const int pages = static_cast<int>(bounds.size()) - 1;
    for (int k = 0; k < pages; ++k) {
        if (bounds[k + 1] > x) {
            return k;
        }
    }
    return -1;
}

// A piece of a cut curve: the original's attributes (cutter, layer, name, process values), none
// of its geometry.
CCompoundCurve* NewPiece(const CCompoundCurve& original) {
    auto* piece = new CCompoundCurve(original);
    piece->m_nLayer = original.m_nLayer;
    piece->m_iLayer = original.m_iLayer;
    piece->m_dSpeed1 = original.m_dSpeed1;
    piece->m_dSpeed2 = original.m_dSpeed2;
    piece->m_dSpeed3 = original.m_dSpeed3;
    piece->m_dSpeed4 = original.m_dSpeed4;
    piece->m_dCutterValue = original.m_dCutterValue;
    piece->m_iPathParam1 = original.m_iPathParam1;
    piece->m_iPathParam2 = original.m_iPathParam2;
    piece->m_iPathParam3 = original.m_iPathParam3;
    piece->m_iPathParam4 = original.m_iPathParam4;
    return piece;
}

// The curve and every live curve inside it (holes and the islands in them), each once.
void PutWithInner(CCurveGroup* page, CCompoundCurve* curve, std::unordered_set<CCompoundCurve*>& placed) {
    // A deleted curve ends the descent, so live curves inside it are not reached from here. The
    // insert into the set also ends the recursion if a curve is listed as a hole more than once.
    if (curve == nullptr || curve->m_bUsed != 0 || !placed.insert(curve).second) {
        return;
    }
    page->m_curves.Add(curve);
    for (CCompoundCurve* inner : curve->m_aHoles) {
        PutWithInner(page, inner, placed);
    }
}

}  // namespace

// Makes the page contents the document's curve list, in page order. A curve that is on no page
// drops out of the list without being freed, so callers must have noted such curves beforehand.
void CRuviRIDoc::RefillCurvesFromPages() {
    m_arrCurves.RemoveAll();
    for (CCurveGroup* page : m_arrPages) {
        for (int i = 0; i < page->GetCount(); ++i) {
            CCompoundCurve* curve = page->GetAt(i);
            curve->m_iAuxB = 1;
            m_arrCurves.Add(curve);
        }
    }
    const int count = static_cast<int>(m_arrPages.size());
    std::vector<double> starts(count);
    std::vector<double> ends(count);
    for (int k = 0; k < count; ++k) {
        starts[k] = m_arrPages[k]->GetMinBound();
        ends[k] = m_arrPages[k]->GetMaxBound();
    }
    for (int k = 0; k < count; ++k) {
        // A page extends to the start of the next one, so gaps between pages count; the last page
        // has only its own width. Starts 0, 120, 250 and a last end of 310 give 120, 130 and 60.
        const double length = k < count - 1 ? starts[k + 1] - starts[k] : ends[k] - starts[k];
        // A page that starts left of its predecessor would give the predecessor a negative length;
        // that becomes 0.
        m_arrPages[k]->m_dExtent = std::max(0.0, length);
    }
    m_pCurPage = m_arrPages.empty() ? nullptr : m_arrPages.front();
    m_nCurPage = 0;
}

// Cuts the curves that cross a page boundary into open pieces, sorts all live curves into pages
// and rebuilds the curve list from them. New pieces carry only segments until they are rebuilt;
// the originals are marked deleted and freed at the end.
void CRuviRIDoc::SplitJobIntoPages(double pageLength) {
    WriteLog(GetLangText(96));
    MarkDocOperationRunning();
    // Whole-part packing takes over completely here, including setting the operation back to idle
    // on each of its exits.
    if (MachineParams().m_bNotCutPolyinPage != 0) {
        DistributeCurvesToPages(pageLength);
        return;
    }
    if (m_arrCurves.GetSize() == 0) {
        MarkDocOperationIdle();
        return;
    }
    // If every curve is deleted these start values remain, the length comes out negative and the
    // page length check below returns without touching the job.
    double minX = 9999999999.0;
    double maxX = -99999999999.0;
    for (INT_PTR i = 0; i < m_arrCurves.GetSize(); ++i) {
        const CCompoundCurve* curve = m_arrCurves[i];
        if (curve->m_bUsed == 0) {
            minX = std::min(minX, curve->m_box.m_dMinX);
            maxX = std::max(maxX, curve->m_box.m_dMaxX);
        }
    }
    const double length = maxX - minX;
    // A page length that is no number or not positive would make no pages or endless ones.
    if (!(pageLength > 0.0) || !std::isfinite(length) || pageLength >= length) {
        MarkDocOperationIdle();
        return;
    }
    // A remainder needs a page of its own: length 250 at page length 100 gives 2, then 3 pages;
    // length 300 stays at 3.
    int pages = static_cast<int>(length / pageLength);
    if (length - pages * pageLength > 0.0) {
        ++pages;
    }
    pages = std::max(pages, 1);
    CDocViewLink* view = FindMainView();
    if (view != nullptr) {
        view->PostBusy(true);
    }
    // Commands of the undo history name curves that this split destroys.
    m_UndoStack.Clear();
    std::vector<CCompoundCurve*> gone;
    {
        // The view-drawing lock first, as DeleteContents takes them.
        CSemaphoreLock viewLock(&g_csViewDraw);
        CSemaphoreLock pageLock(&g_csPageData);
        const std::vector<double> bounds = PageBoundaries(minX, pageLength, pages);
        DeletePages();
        for (int k = 0; k < pages; ++k) {
            m_arrPages.push_back(new CCurveGroup);
        }

        // Pieces are appended while the loop runs, so the old size limits it to the original
        // curves. Removing a piece further down doesn't shift these, because pieces lie behind
        // them.
        const INT_PTR oldCount = m_arrCurves.GetSize();
        for (INT_PTR j = 0; j < oldCount; ++j) {
            CCompoundCurve* curve = m_arrCurves[j];
            if (curve->m_bUsed != 0) {
                continue;
            }
            // A curve whose box lies within one page stays as it is, also when its right edge
            // touches the boundary.
            if (PageIndexOf(bounds, curve->m_box.m_dMinX) == PageIndexOf(bounds, curve->m_box.m_dMaxX)) {
                continue;
            }
            curve->m_bUsed = 1;
            CCompoundCurve* piece = NewPiece(*curve);
            // The position of the first piece is kept for joining it to the last piece when a
            // closed curve has been cut.
            const INT_PTR first = m_arrCurves.Add(piece);
            const INT_PTR vertices = curve->m_aVertices.GetSize();
            for (INT_PTR i = 0; i + 1 < vertices; ++i) {
                const CDot* from = curve->m_aVertices[i];
                const CDot* to = curve->m_aVertices[i + 1];
                const int a = PageIndexOf(bounds, from->m_dX);
                const int b = PageIndexOf(bounds, to->m_dX);
                if (a == b) {
                    piece->m_aSegments.Add(new CLine(from->m_dX, from->m_dY, to->m_dX, to->m_dY));
                    continue;
                }
                const int m = std::abs(a - b);
                std::vector<CDot> points;
                points.emplace_back(*from);
                CLine edge(from->m_dX, from->m_dY, to->m_dX, to->m_dY);
                for (int k = 0; k < m; ++k) {
                    // Boundaries are taken in the direction of travel. With bounds 0, 100, 200,
                    // 300, an edge from x = 50 to 250 (a = 0, b = 2) meets 100, then 200; from 250
                    // to 50 it meets 200, then 100.
                    const double x = to->m_dX > from->m_dX ? bounds[a + k + 1] : bounds[a - k];
                    CLine boundary(x, 0.0, x, 100.0);
                    CDot crossing(x, from->m_dY, 0.0);
                    // The ends lie on different pages, so their x differ and the edge is never
                    // parallel to the vertical boundary.
                    edge.IntersectLines(&crossing, &boundary);
                    points.push_back(crossing);
                }
                points.emplace_back(*to);
                // m crossings make m + 1 segments, and each crossing ends one piece and starts
                // another. The last segment stays in the newest piece, which the following edges
                // continue.
                for (int l = 0; l <= m; ++l) {
                    piece->m_aSegments.Add(
                        new CLine(points[l].m_dX, points[l].m_dY, points[l + 1].m_dX, points[l + 1].m_dY));
                    if (l < m) {
                        piece = NewPiece(*curve);
                        m_arrCurves.Add(piece);
                    }
                }
            }
            // Example with a boundary at 100: the square (50,0), (150,0), (150,50), (50,50),
            // (50,0) is first cut into three pieces, the first and third both left of 100. Joining
            // them leaves one piece on each side.
            if (curve->m_bClosed != 0 && vertices >= 2) {
                const int a = PageIndexOf(bounds, curve->m_aVertices[0]->m_dX);
                int b = StrictPageIndexOf(bounds, curve->m_aVertices[vertices - 2]->m_dX);
                if (b < 0) {
                    b = 0;
                }
                CCompoundCurve* head = m_arrCurves[first];
                // The seam lies inside one page: the first piece continues the last one.
                if (a == b && head != piece) {
                    m_arrCurves.RemoveAt(first);
                    for (INT_PTR s = 0; s < head->m_aSegments.GetSize(); ++s) {
                        piece->m_aSegments.Add(head->m_aSegments[s]);
                    }
                    // The segments now belong to the last piece, so the head must give them up
                    // before it is deleted.
                    head->m_aSegments.RemoveAll();
                    delete head;
                }
            }
        }

        for (INT_PTR i = 0; i < m_arrCurves.GetSize(); ++i) {
            CCompoundCurve* curve = m_arrCurves[i];
            if (curve->m_bUsed != 0) {
                gone.push_back(curve);
                continue;
            }
            // The middle of the first edge decides the page, since an end of a cut piece may lie
            // on a boundary that two pages share. A first segment from 100 to 150 has its middle
            // at 125, clearly in the page that begins at 100.
            double midX = 0.0;
            bool fromSegments = false;
            if (curve->m_aVertices.GetSize() >= 2) {
                midX = (curve->m_aVertices[0]->m_dX + curve->m_aVertices[1]->m_dX) / 2.0;
            } else if (curve->m_aSegments.GetSize() > 0) {
                const CEntity* segment = curve->m_aSegments[0];
                midX = (segment->m_pStartDot->m_dX + segment->m_pEndDot->m_dX) / 2.0;
                fromSegments = true;
            } else {
                // A curve with neither vertices nor segments has no position and leaves the job.
                gone.push_back(curve);
                continue;
            }
            int k = StrictPageIndexOf(bounds, midX);
            // A curve at the job's right edge (mid x on the last boundary) would fall out of
            // every page and be lost; it belongs to the last page.
            if (k < 0) {
                k = pages - 1;
            }
            m_arrPages[k]->m_curves.Add(curve);
            if (fromSegments) {
                // This must run while the piece still has its segments, as they are deleted
                // further down.
                curve->Rebuild(0.5, CurrentRebuildSource());
            }
        }
        // The destroyed curves leave the list here; DiscardCurves below frees each once.
        RefillCurvesFromPages();
        RebuildLayers();
        // The list now follows page order, so the stored positions have to be assigned anew.
        for (INT_PTR i = 0; i < m_arrCurves.GetSize(); ++i) {
            CCompoundCurve* curve = m_arrCurves[i];
            curve->m_bUsed = 0;
            curve->m_pDoc = this;
            curve->m_iIndex = static_cast<int>(i);
            curve->DeleteSegments();
        }
        m_arrSelKind.RemoveAll();
        m_arrSelIndex.RemoveAll();
        DiscardCurves(gone);
        MarkDocOperationIdle();
    }
    // The view is notified only after both locks are released. The early returns above come before
    // the busy message, so every busy message gets its counterpart.
    if (view != nullptr) {
        view->PostBusy(false);
        view->PostRefillPageList();
    }
}

// Packs whole parts into pages without cutting: outer curves are taken from left to right and
// bring their inner curves along. A page covers one page length from the left edge of its first
// part, so pages don't lie on a fixed grid.
void CRuviRIDoc::DistributeCurvesToPages(double pageLength) {
    if (m_arrCurves.GetSize() == 0) {
        MarkDocOperationIdle();
        return;
    }
    for (INT_PTR i = 0; i < m_arrCurves.GetSize(); ++i) {
        const CCompoundCurve* curve = m_arrCurves[i];
        // A length that is no number fits no part either.
        if (curve->m_bUsed == 0 && !(pageLength >= curve->m_box.m_dMaxX - curve->m_box.m_dMinX)) {
            // One part wider than a page refuses the whole job, before any page is deleted. A part
            // exactly as wide as the page passes and can open a page.
            AfxMessageBox(GetLangText(1049));
            MarkDocOperationIdle();
            return;
        }
    }
    CDocViewLink* view = FindMainView();
    if (view != nullptr) {
        view->PostBusy(true);
    }
    std::vector<CCompoundCurve*> gone;
    {
        // Both locks are taken in the same order as in SplitJobIntoPages; the opposite order in
        // another thread could deadlock.
        CSemaphoreLock viewLock(&g_csViewDraw);
        CSemaphoreLock pageLock(&g_csPageData);
        DeletePages();
        BuildDocContourTree(false, MachineParams().m_bRecoInoutPrecisely == 0, false);
        std::vector<CCompoundCurve*> waiting;
        for (INT_PTR i = 0; i < m_arrCurves.GetSize(); ++i) {
            CCompoundCurve* curve = m_arrCurves[i];
            // Only curves without a parent are queued; the others follow their container through
            // PutWithInner.
            if (curve->m_bUsed == 0 && curve->m_pParent == nullptr) {
                waiting.push_back(curve);
            }
        }
        // The packing below relies on this order: once a part starts at or beyond the page end, so
        // do all after it. Parts with equal left edges keep their document order.
        std::stable_sort(waiting.begin(), waiting.end(),
                         [](const CCompoundCurve* a, const CCompoundCurve* b) {
                             return a->m_box.m_dMinX < b->m_box.m_dMinX;
                         });
        std::unordered_set<CCompoundCurve*> placed;
        CCurveGroup* page = nullptr;
        double pageEnd = 0.0;
        size_t i = 0;
        // Example with page length 100 and parts 0-40, 30-110, 50-90, 120-180: the first page
        // takes 0-40 and 50-90 and skips 30-110. The second opens at 30 and takes 30-110. 120-180
        // crosses its end at 130 and is left for the page added after the loop.
        while (i < waiting.size()) {
            CCompoundCurve* curve = waiting[i];
            if (page == nullptr) {
                page = new CCurveGroup;
                m_arrPages.push_back(page);
                pageEnd = curve->m_box.m_dMinX + pageLength;
                PutWithInner(page, curve, placed);
                waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(i));
            } else if (curve->m_box.m_dMinX >= pageEnd) {
                // The part is not consumed. The search restarts at the front, so the leftmost
                // skipped part opens the next page; each page takes at least one part, so the loop
                // ends.
                page = nullptr;
                i = 0;
            } else if (pageEnd > curve->m_box.m_dMaxX) {
                PutWithInner(page, curve, placed);
                waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                ++i;
            }
        }
        if (!waiting.empty()) {
            page = new CCurveGroup;
            m_arrPages.push_back(page);
            for (CCompoundCurve* curve : waiting) {
                PutWithInner(page, curve, placed);
            }
        }
        // A live curve that no part took (its container is deleted) stays in the job on the last
        // page; a deleted one leaves the job and is freed below.
        for (INT_PTR n = 0; n < m_arrCurves.GetSize(); ++n) {
            CCompoundCurve* curve = m_arrCurves[n];
            if (curve->m_bUsed != 0) {
                gone.push_back(curve);
            } else if (placed.count(curve) == 0) {
                // No page exists yet when every live curve sits inside a deleted one, because
                // nothing was queued then.
                if (m_arrPages.empty()) {
                    m_arrPages.push_back(new CCurveGroup);
                }
                PutWithInner(m_arrPages.back(), curve, placed);
            }
        }
        RefillCurvesFromPages();
        for (INT_PTR n = 0; n < m_arrCurves.GetSize(); ++n) {
            CCompoundCurve* curve = m_arrCurves[n];
            curve->m_bUsed = 0;
            curve->m_pDoc = this;
            curve->m_iIndex = static_cast<int>(n);
        }
        m_arrSelKind.RemoveAll();
        m_arrSelIndex.RemoveAll();
        DiscardCurves(gone);
        MarkDocOperationIdle();
    }
    if (view != nullptr) {
        view->PostBusy(false);
        view->PostRefillPageList();
    }
}
