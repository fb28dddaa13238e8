// Loop extraction from the raw offset contour: the contour is cut at its self-intersections,
// the loops are nested by their position intervals, and the loops at even nesting depth (the
// outer loop and the loops inside a discarded loop) become the offset results.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "geometry/polyline/PolylineRecords.h"

namespace {

// Truncates towards zero: a position is a segment index plus a fraction along that segment, so
// 7.25 gives segment 7, while the far end of segment 7 reads 8.0 and gives 8.
int WholePart(double position) {
    return static_cast<int>(position);
}

// The list holds owning pointers, so each record is deleted before the pointers are dropped.
void DeleteRecords(CPolyline::CIstPtArray& list) {
    for (INT_PTR i = list.GetSize() - 1; i >= 0; --i) {
        delete list[i];
    }
    list.RemoveAll();
}

// Removes the records at the given list indices, highest first.
void DeleteRecordsAt(CPolyline::CIstPtArray& list, std::initializer_list<int> indices) {
    // Each removal shifts the entries behind it down, so descending order keeps the pending
    // indices valid. The indices must be distinct; a repeated one would delete a different record.
    std::vector<int> order(indices);
    std::sort(order.rbegin(), order.rend());
    for (int index : order) {
        delete list[index];
        list.RemoveAt(index);
    }
}

// Sets both links: the tree walks descend through m_children and climb back through m_pParent.
void AddChild(CPolyline::CIstPt* parent, CPolyline::CIstPt* child) {
    child->m_pParent = parent;
    parent->m_children.Add(child);
}

}  // namespace

// Both bounds are inclusive, so an empty list arrives as 0 and -1 and returns at once.
void CPolyline::SortIstPts(CIstPtArray& list, int low, int high) {
    if (low >= high) {
        return;
    }
    // Records here are not yet in a tree, so ordering the pointers equals exchanging contents.
    CIstPt** data = reinterpret_cast<CIstPt**>(list.GetData());
    std::sort(data + low, data + high + 1,
              [](const CIstPt* a, const CIstPt* b) { return a->m_dFirst < b->m_dFirst; });
}

// Each pass carries the largest remaining m_dFirst to the end, so the next pass stops one entry
// earlier. The strict comparison keeps records with equal values in their order.
void CPolyline::BubbleSortIstPts(CIstPtArray& list) {
    const INT_PTR n = list.GetSize();
    for (INT_PTR pass = 0; pass + 1 < n; ++pass) {
        for (INT_PTR i = 0; i + 1 < n - pass; ++i) {
            if (list[i]->m_dFirst > list[i + 1]->m_dFirst) {
                std::swap(list.ElementAt(i), list.ElementAt(i + 1));
            }
        }
    }
}

// Thins out records whose intervals partly overlap, since neither of two such records can hang
// below the other in the tree. Deletion happens when a third record interleaves with one of the
// pair; a pair without one stays.
void CPolyline::RemoveCrossingIstPts(CIstPtArray& list) {
    auto interleave = [&list](int a, int b) { return list[a]->Interleaves(*list[b]); };
    // A third record c that interleaves with 'with' and lies next to one of the pair in the list.
    auto findThird = [&list, &interleave](int i, int j, int with) {
        const int size = static_cast<int>(list.GetSize());
        for (int c = 0; c < size; ++c) {
            if (c == i || c == j || !interleave(with, c)) {
                continue;
            }
            // When i and j are adjacent, c may lie anywhere; otherwise c must adjoin one of them.
            // With i = 2 and j = 5 that leaves 1, 3, 4 and 6.
            if (j - i == 1 || std::abs(j - c) == 1 || std::abs(c - i) == 1) {
                return c;
            }
        }
        return -1;
    };
    int i = 0;
    while (i < static_cast<int>(list.GetSize())) {
        bool deleted = false;
        for (int j = i + 1; j < static_cast<int>(list.GetSize()) && !deleted; ++j) {
            if (!interleave(i, j)) {
                continue;
            }
            int c = findThird(i, j, i);
            if (c >= 0) {
                // If all three interleave with each other, all go. Otherwise i is the one that
                // conflicts with both j and c, and removing those two keeps it.
                if (interleave(c, j)) {
                    DeleteRecordsAt(list, {i, j, c});
                } else {
                    DeleteRecordsAt(list, {j, c});
                }
                deleted = true;
                continue;
            }
            c = findThird(i, j, j);
            if (c >= 0) {
                if (interleave(c, i)) {
                    DeleteRecordsAt(list, {i, j, c});
                } else {
                    DeleteRecordsAt(list, {i, c});
                }
                deleted = true;
            }
        }
        // After a deletion the indices have shifted, so the same i is tested again against the
        // shortened list.
        if (!deleted) {
            ++i;
        }
    }
}

// Walks the tree depth first without recursion: the stack holds one entry per level with the index
// among the siblings and their count. The tree receives copies, so the caller still owns the
// record and deletes it on success.
bool CPolyline::InsertIntoIstPtTree(CIstPt* record, CIstPt* root) {
    CArray<CPos, CPos&> stack;
    CPos start(0, 1);
    stack.Add(start);
    CIstPt* node = root;
    bool inserted = false;
    for (;;) {
        while (node->m_children.GetSize() > 0) {
            CPos entry(0, static_cast<int>(node->m_children.GetSize()));
            stack.Add(entry);
            node = node->m_children[0];
        }
        // A leaf: the record goes below it, or between it and its parent.
        if (record->IsNestedIn(*node)) {
            AddChild(node, new CIstPt(*record));
            inserted = true;
        }
        if (node->m_pParent != nullptr && node->IsNestedIn(*record) && record->IsNestedIn(*node->m_pParent)) {
            // The leaf's contents go into a new child first, because node itself is overwritten
            // next.
            AddChild(node, new CIstPt(*node));
            *node = *record;
            inserted = true;
        }
        while (stack[stack.GetSize() - 1].m_nIndex + 1 == stack[stack.GetSize() - 1].m_nCount) {
            if (stack.GetSize() == 1) {
                return inserted;
            }
            stack.RemoveAt(stack.GetSize() - 1);
            node = node->m_pParent;
            // Inner nodes are tested on the way up, after their subtrees, so the record lands at
            // the deepest node that takes it. For 3 to 4 in a tree 0 to 10, 1 to 8, 5 to 6, the
            // leaf refuses and 1 to 8 accepts.
            if (!inserted && record->IsNestedIn(*node)) {
                AddChild(node, new CIstPt(*record));
                inserted = true;
            }
        }
        CPos& top = stack[stack.GetSize() - 1];
        ++top.m_nIndex;
        // m_pParent is set here: the root's level has a count of 1, so the loop above returns
        // before the root could be asked for a sibling.
        node = node->m_pParent->m_children[top.m_nIndex];
    }
}

// Consumes the list: the tree gets copies, and the list is empty on return.
void CPolyline::BuildIstPtTree(CIstPtArray& list, CIstPt* root) {
    // The outermost records hang below the root, in list order.
    std::vector<bool> outermost(static_cast<std::size_t>(list.GetSize()), true);
    for (INT_PTR i = 0; i < list.GetSize(); ++i) {
        for (INT_PTR j = 0; j < list.GetSize(); ++j) {
            if (i != j && list[i]->IsNestedIn(*list[j])) {
                outermost[static_cast<std::size_t>(i)] = false;
                break;
            }
        }
    }
    {
        CIstPtArray rest;
        for (INT_PTR i = 0; i < list.GetSize(); ++i) {
            if (outermost[static_cast<std::size_t>(i)]) {
                AddChild(root, new CIstPt(*list[i]));
                delete list[i];
            } else {
                rest.Add(list[i]);
            }
        }
        // The list still points at the records deleted above, so it is emptied without touching
        // them before the remaining ones return.
        list.RemoveAll();
        list.Append(rest);
        rest.RemoveAll();
    }
    // The others are offered in list order; one that finds no place stays first and is offered
    // again, so the records behind it are not placed.
    const INT_PTR offers = list.GetSize();
    // The fixed number of offers ends the loop even when the first record is refused each time;
    // whatever is left is freed below.
    for (INT_PTR k = 0; k < offers && list.GetSize() > 0; ++k) {
        if (InsertIntoIstPtTree(list[0], root)) {
            delete list[0];
            list.RemoveAt(0);
        }
    }
    DeleteRecords(list);
}

// Entry i bounds the edge from vertex i to i + 1 of m_pts, the source polyline and not the offset
// contour. With fewer than two vertices the pointer stays null.
void CPolyline::BuildEdgeRects() {
    FreeEdgeRects();
    const INT_PTR n = m_pts.GetSize();
    if (n < 2) {
        return;
    }
    m_pEdgeRects = new CRect3D[static_cast<std::size_t>(n - 1)];
    for (INT_PTR i = 0; i + 1 < n; ++i) {
        const CPoint3D& a = *m_pts[i];
        const CPoint3D& b = *m_pts[i + 1];
        CRect3D& r = m_pEdgeRects[i];
        r.m_dMinX = std::min(a.m_dX, b.m_dX);
        r.m_dMaxX = std::max(a.m_dX, b.m_dX);
        r.m_dMinY = std::min(a.m_dY, b.m_dY);
        r.m_dMaxY = std::max(a.m_dY, b.m_dY);
    }
}

void CPolyline::FreeEdgeRects() {
    delete[] m_pEdgeRects;
    // Resetting the pointer makes a second call harmless, which BuildEdgeRects relies on when it
    // frees first.
    m_pEdgeRects = nullptr;
}

// Appends the resulting loops to m_children. The contour in pts is rotated in place, by the
// intersection search and again here, so vertex indices taken before the call no longer hold
// afterwards.
void CPolyline::ExtractOffsetLoops(CPointArray& pts, bool* crossed) {
    const double d = m_dOffset;
    CIstPtArray istPts;
    FindSelfIntersections(pts, istPts);
    const int sz = static_cast<int>(pts.GetSize());
    if (crossed != nullptr) {
        *crossed = istPts.GetSize() > 0;
    }

    if (istPts.GetSize() == 0) {
        CPolyline* result = new CPolyline();
        for (int k = 0; k < sz; ++k) {
            result->AddVertex(*pts[k]);
        }
        m_children.Add(result);
        return;
    }

    SortIstPts(istPts, 0, static_cast<int>(istPts.GetSize()) - 1);
    // Sorting has made equal m_dFirst values adjacent; the first of each group survives. Going
    // backwards keeps the removal from skipping entries.
    for (INT_PTR i = istPts.GetSize() - 1; i >= 1; --i) {
        if (istPts[i]->m_dFirst == istPts[i - 1]->m_dFirst) {
            delete istPts[i];
            istPts.RemoveAt(i);
        }
    }
    RemoveCrossingIstPts(istPts);
    BuildEdgeRects();

    // The contour restarts at a vertex of a cut edge that lies at least d from the source, so
    // that the outer loop is never one of the inverted pieces.
    int nSafe = 0;
    // If the filtering removed every record, no restart vertex is needed: nSafe stays 0 and the
    // whole contour becomes one loop.
    bool found = istPts.GetSize() == 0;
    const double d2 = d * d;
    for (INT_PTR i = 0; i < istPts.GetSize() && !found; ++i) {
        for (double position : {istPts[i]->m_dFirst, istPts[i]->m_dSecond}) {
            const int a = WholePart(position);
            if (a < 0 || a + 1 >= sz) {
                continue;
            }
            // The 1e-10 lets a vertex at exactly the offset distance count as outside: with d = 2,
            // a squared distance of 4 gives a small positive value and 3.9 a negative one. An edge
            // qualifies when its ends differ in sign.
            const double e0 = SquaredDistanceToEdges(*pts[a]) + 1e-10 - d2;
            const double e1 = SquaredDistanceToEdges(*pts[a + 1]) + 1e-10 - d2;
            if (e0 > 0.0 && e1 < 0.0) {
                nSafe = a;
                found = true;
            } else if (e0 < 0.0 && e1 > 0.0) {
                nSafe = a + 1;
                found = true;
            }
            if (found) {
                break;
            }
        }
    }
    FreeEdgeRects();
    // Without a restart vertex no loop is added, although crossed already reports true.
    if (!found) {
        DeleteRecords(istPts);
        return;
    }

    for (INT_PTR i = 0; i < istPts.GetSize(); ++i) {
        CIstPt& r = *istPts[i];
        auto rebase = [sz, nSafe](double s) {
            // Moves a position to the numbering that starts at nSafe. With sz = 10 and nSafe = 4,
            // 6.25 becomes 2.25, and 1.5 wraps round the 9 segments to 6.5.
            const int w = WholePart(s);
            const double f = s - w;
            return (w < nSafe || w > sz - 1) ? sz + w - nSafe - 1 + f : w - nSafe + f;
        };
        r.m_dFirst = rebase(r.m_dFirst);
        r.m_dSecond = rebase(r.m_dSecond);
        // Wrapping can reverse a pair: 1.5 and 6.25 become 6.5 and 2.25, and the nesting needs the
        // smaller one first.
        if (r.m_dFirst > r.m_dSecond) {
            std::swap(r.m_dFirst, r.m_dSecond);
        }
    }
    RotateClosedList(pts, nSafe);
    // Rebasing changed the order, and siblings enter the tree in list order; the walk below needs
    // them ascending to copy the stretches between them.
    SortIstPts(istPts, 0, static_cast<int>(istPts.GetSize()) - 1);

    // The root stands for the whole contour and ends at sz - 2, because the closing vertex sz - 1
    // repeats vertex 0, which the walk adds itself.
    CIstPt* root = new CIstPt(*pts[0], 0.0, sz - 2);
    BuildIstPtTree(istPts, root);

    // Depth-first walk; the loops at even depth are kept.
    auto appendRange = [&pts, sz](CPolyline* target, int from, int to) {
        for (int k = std::max(from, 0); k <= to && k < sz; ++k) {
            target->AddVertex(*pts[k]);
        }
    };
    CArray<CPos, CPos&> stack;
    CPos start(0, 1);
    stack.Add(start);
    CIstPt* node = root;
    for (;;) {
        const int depth = static_cast<int>(stack.GetSize()) - 1;
        // Skipped loops at odd depth are still descended into, so their children can be kept.
        if (depth % 2 == 0) {
            CPolyline* loop = new CPolyline();
            loop->AddVertex(node->m_pt);
            const INT_PTR children = node->m_children.GetSize();
            if (children == 0) {
                // Takes the vertices strictly after the loop's start: 2.25 to 6.5 gives vertices 3
                // to 6.
                appendRange(loop, WholePart(node->m_dFirst + 1), WholePart(node->m_dSecond));
            } else {
                // Each child's stretch is replaced by its crossing point. A root from 0 to 8 with
                // a child from 2.25 to 6.5 yields vertices 1 and 2, the crossing, then 7 and 8.
                double from = node->m_dFirst;
                for (INT_PTR c = 0; c < children; ++c) {
                    const CIstPt& child = *node->m_children[c];
                    appendRange(loop, WholePart(from + 1), WholePart(child.m_dFirst));
                    loop->AddVertex(child.m_pt);
                    from = child.m_dSecond;
                }
                appendRange(loop, WholePart(from + 1), WholePart(node->m_dSecond));
            }
            // Repeating the start point closes the loop.
            loop->AddVertex(node->m_pt);
            m_children.Add(loop);
        }
        if (node->m_children.GetSize() > 0) {
            CPos entry(0, static_cast<int>(node->m_children.GetSize()));
            stack.Add(entry);
            node = node->m_children[0];
            continue;
        }
        bool done = false;
        // Climbs past every level whose last sibling is finished; reaching the root's own entry
        // ends the walk.
        while (stack[stack.GetSize() - 1].m_nIndex + 1 == stack[stack.GetSize() - 1].m_nCount) {
            if (stack.GetSize() == 1) {
                done = true;
                break;
            }
            stack.RemoveAt(stack.GetSize() - 1);
            node = node->m_pParent;
        }
        if (done) {
            break;
        }
        CPos& top = stack[stack.GetSize() - 1];
        ++top.m_nIndex;
        node = node->m_pParent->m_children[top.m_nIndex];
    }
    stack.RemoveAll();
    delete root;
}
