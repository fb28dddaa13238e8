// Which curve lies inside which: depth, outer flag, parent and inner curves of every curve that
// takes part, and for some callers the groups of one outer contour. Every importer ends here, so
// this is a hot path: boxes pre-select the pairs, the point tests run on integer outlines and the
// quick mode stops at the first decisive point.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/point.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <boost/iterator/counting_iterator.hpp>
#include <boost/iterator/transform_iterator.hpp>

#include "app/document/RuviRIDoc.h"
#include "app/layout/BoxGrid.h"
#include "app/layout/OutlineLocator.h"
#include "base/SideBySide.h"

namespace {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

using IndexPoint = bg::model::point<double, 2, bg::cs::cartesian>;
using IndexBox = bg::model::box<IndexPoint>;
using BoxEntry = std::pair<IndexBox, size_t>;
using BoxTree = bgi::rtree<BoxEntry, bgi::rstar<16>>;

// Boxes that only touch must still meet in the index (the box tests count touching as
// overlapping), so the index boxes are a hair larger than the curves' own.
IndexBox ToIndexBox(const CBox3D& box) {
    const double pad = 1e-9 * (1.0 + std::max(std::fabs(box.m_dMaxX), std::fabs(box.m_dMaxY)));
    return IndexBox(IndexPoint(box.m_dMinX - pad, box.m_dMinY - pad),
                    IndexPoint(box.m_dMaxX + pad, box.m_dMaxY + pad));
}

// The same padded box for the grid.
CBoxGrid::Box ToGridBox(const CBox3D& box) {
    const IndexBox padded = ToIndexBox(box);
    return {padded.min_corner().get<0>(), padded.min_corner().get<1>(), padded.max_corner().get<0>(),
            padded.max_corner().get<1>()};
}

// The index entry of work curve i: its own box, or its grown box when a list of those is given.
struct IndexEntryOf {
    const std::vector<CBox3D>* grown = nullptr;
    const std::vector<CCompoundCurve*>* work = nullptr;
    BoxEntry operator()(size_t i) const {
        return BoxEntry(ToIndexBox(grown != nullptr ? (*grown)[i] : (*work)[i]->m_box), i);
    }
};

enum class TreeKind { Document, Grouped, Loose, Plain, PartGroups };

struct TreeOptions {
    TreeKind kind = TreeKind::Plain;
    bool group = false;
    bool quick = false;
    bool tolerant = false;
    bool excludeFrame = false;
    bool cancellable = false;
    bool neglectIntersect = false;
};

ClipperLib::IntPoint ToIntPoint(double x, double y) {
    return ClipperLib::IntPoint(static_cast<ClipperLib::cInt>(x * kCurvePathScale),
                                static_cast<ClipperLib::cInt>(y * kCurvePathScale));
}

// The points of the candidate: its integer outline when closed (no copy), else its vertices
// converted into scratch.
const ClipperLib::Path& CandidatePoints(const CCompoundCurve* curve, ClipperLib::Path& scratch) {
    if (curve->m_bClosed != 0) {
        return curve->m_pathArea;
    }
    scratch.clear();
    scratch.reserve(static_cast<size_t>(curve->m_aVertices.GetSize()));
    for (INT_PTR i = 0; i < curve->m_aVertices.GetSize(); ++i) {
        scratch.push_back(ToIntPoint(curve->m_aVertices[i]->m_dX, curve->m_aVertices[i]->m_dY));
    }
    return scratch;
}

// Clipper answers 0 for every point against a path of fewer than three points; an open curve's
// empty outline therefore contains nothing.
int PointIn(const ClipperLib::IntPoint& point, const ClipperLib::Path& path) {
    if (path.size() < 3) {
        return 0;
    }
    return ClipperLib::PointInPolygon(point, path);
}

// The banded locators of the containers asked about many points during one tree, made on first
// need. What they hold together stays bounded: past the budget the kept ones are dropped and made
// again when asked for.
class LocatorCache {
public:
    const COutlineLocator& For(const CCompoundCurve* container) {
        auto found = m_locators.find(container);
        if (found != m_locators.end()) {
            return *found->second;
        }
        auto locator = std::make_unique<COutlineLocator>(container->m_pathArea);
        if (m_stored + locator->StoredEdges() > kStoredBudget) {
            m_locators.clear();
            m_stored = 0;
        }
        m_stored += locator->StoredEdges();
        return *m_locators.emplace(container, std::move(locator)).first->second;
    }

private:
    static constexpr size_t kStoredBudget = size_t{16} << 20;
    std::unordered_map<const CCompoundCurve*, std::unique_ptr<COutlineLocator>> m_locators;
    size_t m_stored = 0;
};

// Where the points of one candidate lie against one container. Most candidates are decided by
// their first point or two, so the first few go straight to Clipper; a candidate still undecided
// after them against a large outline goes on with the container's locator.
class OutlineQuery {
public:
    OutlineQuery(const CCompoundCurve* container, LocatorCache& cache)
        : m_container(container), m_outline(container->m_pathArea), m_cache(cache) {}

    int operator()(const ClipperLib::IntPoint& point) {
        if (m_locator == nullptr && m_outline.size() >= kLocatorPoints && ++m_asked > kDirectAsks) {
            m_locator = &m_cache.For(m_container);
        }
        return m_locator != nullptr ? m_locator->Locate(point) : PointIn(point, m_outline);
    }

private:
    static constexpr size_t kDirectAsks = 8;
    static constexpr size_t kLocatorPoints = 64;
    const CCompoundCurve* m_container;
    const ClipperLib::Path& m_outline;
    LocatorCache& m_cache;
    const COutlineLocator* m_locator = nullptr;
    size_t m_asked = 0;
};

bool LiesIn(const CCompoundCurve* candidate, const CCompoundCurve* container, const TreeOptions& options,
            LocatorCache& locators) {
    OutlineQuery where(container, locators);
    ClipperLib::Path scratch;
    const ClipperLib::Path& points = CandidatePoints(candidate, scratch);
    if (options.quick) {
        const bool outsideEnds = options.kind == TreeKind::Loose
                                     ? !options.tolerant && !options.neglectIntersect
                                     : !options.tolerant;
        for (const ClipperLib::IntPoint& point : points) {
            const int at = where(point);
            if (at == 1) {
                return true;
            }
            if (at == 0 && outsideEnds) {
                break;
            }
        }
        if (options.kind == TreeKind::Loose && candidate->m_bClosed == 0) {
            const CDotArray& v = candidate->m_aVertices;
            for (INT_PTR k = 1; k < v.GetSize(); ++k) {
                const ClipperLib::IntPoint mid =
                    ToIntPoint((v[k - 1]->m_dX + v[k]->m_dX) / 2.0, (v[k - 1]->m_dY + v[k]->m_dY) / 2.0);
                if (where(mid) == 1) {
                    return true;
                }
            }
        }
        return false;
    }
    for (const ClipperLib::IntPoint& point : points) {
        if (where(point) == 0) {
            return false;
        }
    }
    return true;
}

// Lists of at least this many curves share the per-curve passes out among a few threads.
constexpr size_t kSharedCurves = 2048;

bool NamesEachCurveOnce(const std::vector<CCompoundCurve*>& curves) {
    std::vector<const CCompoundCurve*> sorted;
    sorted.assign(curves.begin(), curves.end());
    std::sort(sorted.begin(), sorted.end());
    return std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
}

void RecordInside(CCompoundCurve* inner, CCompoundCurve* container, const TreeOptions& options) {
    ++inner->m_nDepth;
    container->m_aHoles.push_back(inner);
    if (options.kind == TreeKind::PartGroups) {
        inner->Containers().push_back(container);
    } else {
        inner->m_pParent = container;
    }
}

void RunContourTree(CRuviRIDoc& doc, const std::vector<CCompoundCurve*>& input, const TreeOptions& options,
                    std::vector<std::vector<CCompoundCurve*>>* groupsOut) {
    const bool parts = options.kind == TreeKind::PartGroups;
    auto hasPoints = [parts](const CCompoundCurve* curve) {
        return parts ? !curve->m_pathArea.empty() : curve->m_aVertices.GetSize() > 0;
    };
    // 1. Every curve's orientation (the document's tree takes it of curves without points too),
    // each curve on its own, so a large list shares it out among a few threads; a list that names
    // a curve twice is taken in order on this thread.
    auto orient = [&](size_t i) {
        CCompoundCurve* curve = input[i];
        if (curve != nullptr && (options.kind == TreeKind::Document || hasPoints(curve))) {
            curve->m_bCCW = doc.GetCurveOrientation(curve);
        }
    };
    const bool shared = input.size() >= kSharedCurves && NamesEachCurveOnce(input);
    // A curve that goes into the work list has its box made again (step 2) while its points are
    // still at hand from its orientation: each curve is named once here, so nothing else sees the
    // curve between the two.
    auto inWork = [&](const CCompoundCurve* curve) {
        return curve != nullptr && hasPoints(curve) && curve->m_bUsed == 0;
    };
    // Each work curve's place in the tree starts afresh (step 2), in the shared pass with the curve
    // at hand.
    auto reset = [&options, parts](CCompoundCurve* curve) {
        curve->m_nDepth = 0;
        curve->m_bOuter = options.kind == TreeKind::Document ? 1 : 0;
        curve->m_pParent = nullptr;
        curve->m_aHoles.clear();
        if (parts && curve->RareIfMade() != nullptr) {
            curve->Containers().clear();
        }
    };
    if (shared) {
        ruviri::ForEachIndexSideBySide(0, input.size(), [&](size_t i) {
            orient(i);
            if (inWork(input[i])) {
                if (!parts) {
                    input[i]->GetBoundingRect(true);
                }
                reset(input[i]);
            }
        });
    } else {
        for (size_t i = input.size(); i-- > 0;) {
            orient(i);
        }
    }
    // The work list, in reverse order of the input.
    std::vector<CCompoundCurve*> work;
    work.reserve(input.size());
    for (auto it = input.rbegin(); it != input.rend(); ++it) {
        if (inWork(*it)) {
            work.push_back(*it);
        }
    }
    // 2. Reset (the shared pass made the boxes with the orientations and reset the curves).
    if (!shared) {
        for (CCompoundCurve* curve : work) {
            if (!parts) {
                curve->GetBoundingRect(true);
            }
            reset(curve);
        }
    }
    // 3. The frame around the whole drawing stays out.
    if (options.excludeFrame && !work.empty()) {
        CBox3D all;
        all.Set(9999.0, -9999.0, 9999.0, -9999.0, 0.0, 0.0);
        for (const CCompoundCurve* curve : work) {
            all.m_dMinX = std::min(all.m_dMinX, curve->m_box.m_dMinX);
            all.m_dMaxX = std::max(all.m_dMaxX, curve->m_box.m_dMaxX);
            all.m_dMinY = std::min(all.m_dMinY, curve->m_box.m_dMinY);
            all.m_dMaxY = std::max(all.m_dMaxY, curve->m_box.m_dMaxY);
        }
        auto frame = std::find_if(work.begin(), work.end(),
                                  [&all](const CCompoundCurve* curve) { return curve->m_box.IsSameAs(all); });
        if (frame != work.end()) {
            (*frame)->m_bOuter = 1;
            work.erase(frame);
        }
    }
    // 4. The pair search. A pair can only match when one box overlaps the other's (inflated)
    // box, so box trees hand each curve its few candidates instead of every later curve;
    // the candidates are taken in the same order as a full search would take them, so the
    // results do not depend on the index.
    const size_t count = work.size();
    const bool loose = options.kind == TreeKind::Loose;
    // Without the tolerance a curve's grown box is its own box and the two trees would be the same
    // tree: one tree and one query give the same candidates, and a large import's peak memory is
    // spared the second tree and the copies of the boxes.
    const bool tolerant = options.tolerant;
    std::vector<CBox3D> grown;
    if (tolerant) {
        grown.resize(count);
        for (size_t i = 0; i < count; ++i) {
            grown[i] = work[i]->m_box;
            grown[i].Inflate(0.2);
        }
    }
    auto grownBox = [&](size_t i) -> const CBox3D& { return tolerant ? grown[i] : work[i]->m_box; };
    // The trees read their entries straight from the boxes, so no list of entries is kept beside them.
    auto tree = [&](bool ofGrown) {
        const IndexEntryOf entryOf{ofGrown && tolerant ? &grown : nullptr, &work};
        return BoxTree(boost::make_transform_iterator(boost::counting_iterator<size_t>(0), entryOf),
                       boost::make_transform_iterator(boost::counting_iterator<size_t>(count), entryOf));
    };
    // A long list of curves finds its pairs through grids of cells, which give the same candidates
    // in a fraction of the trees' time; where a grid would not pay, the trees are built.
    CBoxGrid rawGrid;
    CBoxGrid grownGrid;
    bool gridded = false;
    if (count >= kSharedCurves) {
        auto gridBoxes = [&](bool ofGrown) {
            std::vector<CBoxGrid::Box> boxes(count);
            for (size_t i = 0; i < count; ++i) {
                boxes[i] = ToGridBox(ofGrown ? grownBox(i) : work[i]->m_box);
            }
            return boxes;
        };
        gridded = rawGrid.Build(gridBoxes(false)) && (!tolerant || grownGrid.Build(gridBoxes(true)));
    }
    const BoxTree rawTree = gridded ? BoxTree() : tree(false);
    const BoxTree grownTree = tolerant && !gridded ? tree(true) : BoxTree();
    std::vector<BoxEntry> found;
    std::vector<size_t> candidates;
    LocatorCache locators;
    bool cancelled = false;
    for (size_t i = 0; i + 1 < count && !cancelled; ++i) {
        if (options.cancellable && g_bCancelOperation.load() != 0) {
            break;
        }
        candidates.clear();
        if (gridded) {
            // The grids hold the boxes the trees would be asked with, so a curve without candidates
            // is not visited.
            if (tolerant) {
                grownGrid.Query(rawGrid.BoxAt(i), candidates);
            }
            rawGrid.Query(tolerant ? grownGrid.BoxAt(i) : rawGrid.BoxAt(i), candidates);
            candidates.erase(
                std::remove_if(candidates.begin(), candidates.end(), [i](size_t j) { return j <= i; }),
                candidates.end());
        } else {
            found.clear();
            if (tolerant) {
                grownTree.query(bgi::intersects(ToIndexBox(work[i]->m_box)), std::back_inserter(found));
            }
            rawTree.query(bgi::intersects(ToIndexBox(grownBox(i))), std::back_inserter(found));
            for (const BoxEntry& entry : found) {
                if (entry.second > i) {
                    candidates.push_back(entry.second);
                }
            }
        }
        std::sort(candidates.begin(), candidates.end());
        candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
        for (size_t j : candidates) {
            if (options.cancellable && g_bCancelOperation.load() != 0) {
                cancelled = true;
                break;
            }
            CCompoundCurve* a = work[i];
            CCompoundCurve* b = work[j];
            const CBox3D& boxA = grownBox(i);
            const CBox3D& boxB = grownBox(j);
            if (a->m_box.IsWithin(boxB) || (loose && a->m_bClosed == 0 && a->m_box.Overlaps(boxB))) {
                if (LiesIn(a, b, options, locators)) {
                    RecordInside(a, b, options);
                }
            } else if (b->m_box.IsWithin(boxA) || (loose && b->m_bClosed == 0 && a->m_box.Overlaps(boxB))) {
                if (LiesIn(b, a, options, locators)) {
                    RecordInside(b, a, options);
                }
            }
        }
    }
    // 5. Groups of one outer contour: every curve found anywhere inside it.
    if (options.group) {
        for (CCompoundCurve* root : work) {
            if (root->m_aHoles.empty() || root->m_pParent != nullptr) {
                continue;
            }
            std::vector<int> indexes{root->m_iIndex};
            for (const CCompoundCurve* inner : root->m_aHoles) {
                indexes.push_back(inner->m_iIndex);
            }
            for (CCompoundCurve* member : root->m_aHoles) {
                member->m_aiBoxLock.RemoveAll();
                for (int index : indexes) {
                    if (index != member->m_iIndex) {
                        member->m_aiBoxLock.Add(index);
                    }
                }
                member->m_boxOriginal.Set(root->m_boxOriginal.m_dMinX, root->m_boxOriginal.m_dMaxX,
                                          root->m_boxOriginal.m_dMinY, root->m_boxOriginal.m_dMaxY, 0.0, 0.0);
            }
            root->m_aiBoxLock.RemoveAll();
            for (size_t k = 1; k < indexes.size(); ++k) {
                root->m_aiBoxLock.Add(indexes[k]);
            }
        }
    }
    // 6. Outer flags; for all but the part groups, each inner list keeping only the curves whose
    // parent it is (step 8) in the same walk, as nothing between reads the flags.
    auto keepOwnInner = [](CCompoundCurve* curve) {
        auto& inner = curve->m_aHoles;
        inner.erase(std::remove_if(inner.begin(), inner.end(),
                                   [curve](const CCompoundCurve* each) { return each->m_pParent != curve; }),
                    inner.end());
    };
    for (CCompoundCurve* curve : work) {
        curve->m_bOuter = curve->m_nDepth % 2 == 0 ? 1 : 0;
        if (!parts) {
            keepOwnInner(curve);
        }
    }
    // 7. The innermost outer container is a part curve's parent: an island in a hole belongs to
    // the plate around the hole, not to the hole.
    if (parts) {
        for (CCompoundCurve* curve : work) {
            CCompoundCurve* parent = nullptr;
            const std::vector<CCompoundCurve*>& containers = curve->GetContainers();
            for (auto it = containers.rbegin(); it != containers.rend(); ++it) {
                CCompoundCurve* container = *it;
                if (container->m_bOuter != 1) {
                    continue;
                }
                if (parent == nullptr || container->m_box.IsInside(parent->m_box)) {
                    parent = container;
                }
            }
            curve->m_pParent = parent;
        }
    }
    // 8. Each inner list keeps only the curves whose parent it is.
    if (parts) {
        for (CCompoundCurve* curve : work) {
            keepOwnInner(curve);
        }
    }
    // 9. The part groups.
    if (groupsOut != nullptr) {
        groupsOut->clear();
        for (CCompoundCurve* curve : work) {
            if (curve->m_pParent != nullptr) {
                continue;
            }
            std::vector<CCompoundCurve*> group{curve};
            group.insert(group.end(), curve->m_aHoles.begin(), curve->m_aHoles.end());
            groupsOut->push_back(std::move(group));
        }
    }
}

std::vector<CCompoundCurve*> ToVector(const CCompoundCurveArray& curves) {
    std::vector<CCompoundCurve*> list;
    list.reserve(static_cast<size_t>(curves.GetSize()));
    for (INT_PTR i = 0; i < curves.GetSize(); ++i) {
        list.push_back(curves[i]);
    }
    return list;
}

}  // namespace

int CRuviRIDoc::GetCurveOrientation(CCompoundCurve* curve) {
    return OrientationPathIsCounterClockwise(curve) ? 1 : 0;
}

void CRuviRIDoc::BuildDocContourTree(bool excludeFrame, bool quick, bool tolerant) {
    TreeOptions options;
    options.kind = TreeKind::Document;
    options.excludeFrame = excludeFrame;
    options.quick = quick;
    options.tolerant = tolerant;
    RunContourTree(*this, ToVector(m_arrCurves), options, nullptr);
}

void CRuviRIDoc::BuildGroupedContourTree(const std::vector<CCompoundCurve*>& curves, bool quick,
                                         bool tolerant) {
    TreeOptions options;
    options.kind = TreeKind::Grouped;
    options.group = true;
    options.quick = quick;
    options.tolerant = tolerant;
    RunContourTree(*this, curves, options, nullptr);
}

void CRuviRIDoc::BuildLooseContourTree(const std::vector<CCompoundCurve*>& curves, bool quick,
                                       bool tolerant) {
    TreeOptions options;
    options.kind = TreeKind::Loose;
    options.group = true;
    options.quick = quick;
    options.tolerant = tolerant;
    options.neglectIntersect = MachineParams().m_bNeglectIntersect != 0;
    RunContourTree(*this, curves, options, nullptr);
}

void CRuviRIDoc::BuildContourTree(const std::vector<CCompoundCurve*>& curves, bool group, bool quick,
                                  bool tolerant, bool cancellable) {
    TreeOptions options;
    options.kind = TreeKind::Plain;
    options.group = group;
    options.quick = quick;
    options.tolerant = tolerant;
    options.cancellable = cancellable;
    RunContourTree(*this, curves, options, nullptr);
}

void CRuviRIDoc::BuildPartGroups(const std::vector<CCompoundCurve*>& curves,
                                 std::vector<std::vector<CCompoundCurve*>>& groups, bool quick,
                                 bool tolerant) {
    TreeOptions options;
    options.kind = TreeKind::PartGroups;
    options.quick = quick;
    options.tolerant = tolerant;
    RunContourTree(*this, curves, options, &groups);
}
