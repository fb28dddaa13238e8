// The items of a DXF or DWG drawing that the nesting kernel read, made into curves apart from the
// job: chains of touching items of one cutter, depth and router flag, built a batch at a time on
// several threads.
#include "io/import/DxfDwgImport.h"

#include <algorithm>
#include <numbers>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/HeapPages.h"
#include "base/LangFormat.h"
#include "base/LangTable.h"
#include "base/SideBySide.h"
#include "geometry/entities/Arc.h"
#include "geometry/entities/Line.h"
#include "io/import/ImportProgress.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kRouterTool = 8;

// The normalised cutter of an item's cut code, and its router flag.
int NormalisedCutter(int code, int& router, const std::vector<int>& headTools) {
    router = 0;
    if ((code >= 5 || code < 0) && code < 100 && code != 99) {
        code = -1;
    }
    if (code == 99) {
        router = 1;
        for (int head = 0; head < 3 && head < static_cast<int>(headTools.size()); ++head) {
            if (headTools[static_cast<size_t>(head)] == kRouterTool) {
                return head;
            }
        }
    }
    return code;
}

// The item as an arc; null for any other kind.
const ZavaDivedevuz::ArcItem* ArcOf(const ZavaDivedevuz::GeomItem& item) {
    return item.GetType() == ZavaDivedevuz::GeomItem::kArc
               ? dynamic_cast<const ZavaDivedevuz::ArcItem*>(&item)
               : nullptr;
}

// A kernel item (and the same as an arc, ArcOf) as a curve segment, scaled; null for another kind.
// A clockwise arc (negative sweep) becomes a clockwise arc from the item's start through its
// sweep, so a chain keeps running in the drawing's own direction.
CEntity* SegmentOf(const ZavaDivedevuz::GeomItem& item, const ZavaDivedevuz::ArcItem* arc, double s) {
    if (item.GetType() == ZavaDivedevuz::GeomItem::kLine) {
        const auto p = item.GetStartPoint();
        const auto q = item.GetEndPoint();
        return new CLine(p.X() * s, p.Y() * s, q.X() * s, q.Y() * s);
    }
    if (arc == nullptr) {
        return nullptr;
    }
    const auto c = arc->GetCenterPoint();
    const double toDegrees = 360.0 / 2.0 / kPi;
    if (arc->GetSweepAngle() >= 0.0) {
        return new CArc(c.X() * s, c.Y() * s, 0.0, arc->GetRadius() * s, arc->GetStartAngle() * toDegrees,
                        (arc->GetStartAngle() + arc->GetSweepAngle()) * toDegrees);
    }
    auto* segment = new CArc;
    const auto p = arc->GetStartPoint();
    CDot start(p.X() * s, p.Y() * s, 0.0);
    CDot centre(c.X() * s, c.Y() * s, 0.0);
    if (segment->SetByStartCenterSweep(&start, &centre, arc->GetSweepAngle() * toDegrees) == 0) {
        delete segment;
        return nullptr;
    }
    return segment;
}

// Segments the conversion collects before it builds their chains' curves side by side: enough to
// keep the threads busy, few enough that they take only a few megabytes at a time.
constexpr size_t kBatchSegments = 4096;
// Segments built between two returns of the freed pages to the system (a few milliseconds each).
constexpr size_t kReturnPagesSegments = 4 * kBatchSegments;

}  // namespace

DrawingCurves MakeDrawingCurves(ZavaDivedevuz::ImpData& data, const DrawingCurveSettings& settings,
                                const SegmentCurveBuilder& build) {
    const double s = settings.scale;
    // The walks build the curves apart from the document, a batch of ended chains at a time on
    // several threads, so the segments of only one batch exist at a time; the lists change only
    // under the view-drawing lock, after the walks.
    DrawingCurves made;
    std::vector<DrawingCurve>& pending = made.curves;
    std::vector<std::string>& layerNames = made.layerNames;
    std::unordered_map<std::string, int> layerPlaces;
    auto layerPlace = [&](const std::string& name) {
        const auto [place, added] = layerPlaces.try_emplace(name, static_cast<int>(layerNames.size()));
        if (added) {
            layerNames.push_back(name);
        }
        return place->second;
    };
    // The chains before this one have their curves.
    size_t built = 0;
    // The segments of the chains not built yet, and of those built since the freed pages went back.
    size_t waiting = 0;
    size_t builtSinceReturn = 0;
    // The builders' heaps grow by hundreds of megabytes while the walks last: a heap made then
    // gets its room at once instead of a page at a time. (The freed pages still go back below.)
    const HeapGrowthPad heapPad;
    // The builders start with the first batch and last until the walks end.
    ruviri::SideBySideThreads builders;
    auto buildChains = [&](bool all) {
        if (pending.size() == built || (!all && waiting < kBatchSegments)) {
            return;
        }
        builtSinceReturn += waiting;
        waiting = 0;
        // The segments come back to this thread, which made them: freed here, they go back to this
        // thread's heap instead of queueing the builders for it.
        builders.ForEachIndex(built, pending.size(), [&pending, &build](size_t i) {
            DrawingCurve& chain = pending[i];
            chain.curve = build(chain.segments, chain.circle, chain.radius, &chain.segments);
        });
        for (size_t i = built; i < pending.size(); ++i) {
            for (CEntity* segment : pending[i].segments) {
                delete segment;
            }
            pending[i].segments = std::vector<CEntity*>();
        }
        built = pending.size();
        // This thread frees the drawing's items as it turns them into segments, while the curves
        // are made on the builders' threads, whose heaps cannot reuse those pages: kept, they
        // would stay resident beside the whole job.
        if (builtSinceReturn >= kReturnPagesSegments) {
            builtSinceReturn = 0;
            ReturnFreedHeapPages();
        }
    };
    {
        // At most one curve per item: the list never grows during the walks.
        size_t items = 0;
        if (const ZavaDivedevuz::ImpLineArcItemListPtr loose = data.GetImpLineArcItemList()) {
            items += loose->size();
        }
        if (const ZavaDivedevuz::ImpPolyDataListPtr loops = data.GetImpPolyDataList()) {
            items += loops->size();
        }
        pending.reserve(items);
    }
    bool& cancelled = made.cancelled;
    // Both walks in one fraction of the conversion step: the loose items, then the loops.
    const double walkTotal = std::max<double>(1.0, static_cast<double>(pending.capacity()));
    double walked = 0.0;
    if (ZavaDivedevuz::ImpLineArcItemListPtr loose = data.GetImpLineArcItemList()) {
        DrawingCurve current;
        int prevCutter = -1;
        double prevDepth = -1.0;
        int prevRouter = 0;
        int prevLayer = layerPlace(std::string());
        std::string prevLayerName;
        bool prevLayerNamed = false;
        unsigned long prevColour = 0;
        auto finishCurve = [&](bool withDepth) {
            current.cutter = prevCutter;
            current.depth = prevDepth;
            current.withDepth = withDepth;
            current.layer = prevLayer;
            current.colour = prevColour;
            current.router = prevRouter;
            waiting += current.segments.size();
            pending.push_back(std::move(current));
            current = DrawingCurve();
            buildChains(false);
        };
        // Each item goes once it is a segment, so the drawing's items and the curves made of them
        // are never in memory side by side in full.
        for (ZavaDivedevuz::ImpLineArcItemPtr& entry : *loose) {
            if (ImportCancelRequested()) {
                cancelled = true;
                break;
            }
            walked += 1.0;
            SetImportFraction(walked / walkTotal);
            if (!entry || !entry->GetGeomItem()) {
                continue;
            }
            const ZavaDivedevuz::GeomItem& item = *entry->GetGeomItem();
            const ZavaDivedevuz::ArcItem* const arc = ArcOf(item);
            int router = 0;
            const int cutter = NormalisedCutter(entry->GetCutter(), router, settings.headTools);
            const double depth = entry->GetDepth();
            if (item.GetType() == ZavaDivedevuz::GeomItem::kLine ||
                item.GetType() == ZavaDivedevuz::GeomItem::kArc) {
                if (!current.segments.empty()) {
                    const auto p = item.GetStartPoint();
                    CDot start(p.X() * s, p.Y() * s, 0.0);
                    if (!current.segments.back()->GetEndDot()->IsNear(&start) || cutter != prevCutter ||
                        depth != prevDepth || router != prevRouter) {
                        finishCurve(true);
                    }
                }
                if (CEntity* segment = SegmentOf(item, arc, s)) {
                    current.segments.push_back(segment);
                    if (arc != nullptr) {
                        current.circle = arc->IsCircle();
                        current.radius = arc->GetRadius() * s;
                    } else {
                        current.circle = false;
                    }
                }
            }
            prevCutter = cutter;
            prevRouter = router;
            // Most items share their layer with the one before.
            if (!prevLayerNamed || entry->GetLayerName() != prevLayerName) {
                prevLayer = layerPlace(entry->GetLayerName());
                prevLayerName = entry->GetLayerName();
                prevLayerNamed = true;
            }
            prevColour = entry->GetColor();
            prevDepth = depth;
            entry.reset();
        }
        if (!current.segments.empty()) {
            const bool sameDepth = settings.generalDepth != nullptr && prevDepth == *settings.generalDepth;
            finishCurve(!sameDepth);
        }
    }
    if (!cancelled) {
        if (ZavaDivedevuz::ImpPolyDataListPtr loops = data.GetImpPolyDataList()) {
            for (ZavaDivedevuz::ImpPolyDataPtr& loop : *loops) {
                if (ImportCancelRequested()) {
                    cancelled = true;
                    break;
                }
                walked += 1.0;
                SetImportFraction(walked / walkTotal);
                if (!loop) {
                    continue;
                }
                DrawingCurve curve;
                curve.cutter = NormalisedCutter(loop->GetCutter(), curve.router, settings.headTools);
                curve.depth = loop->GetDepth();
                curve.layer = layerPlace(loop->GetLayerName());
                curve.colour = loop->GetColor();
                for (size_t i = 0; i < loop->size(); ++i) {
                    if ((*loop)[i]) {
                        if (CEntity* segment = SegmentOf(*(*loop)[i], ArcOf(*(*loop)[i]), s)) {
                            curve.segments.push_back(segment);
                        }
                    }
                }
                loop.reset();
                if (!curve.segments.empty()) {
                    waiting += curve.segments.size();
                    pending.push_back(std::move(curve));
                    buildChains(false);
                }
            }
        }
    }

    if (!cancelled) {
        buildChains(true);
    }
    return made;
}

CString DescribeLeftOut(const ZavaDivedevuz::ImpData& data) {
    constexpr int kTextOneLeftOut = 9781;
    constexpr int kTextLeftOut = 9782;
    constexpr int kTextKind = 9783;
    constexpr int kTextRest = 9798;
    // The reasons the reader gives, whole or as the end after an entity kind ("ARC of zero length").
    struct Reason {
        const char* what;
        int text;
        bool afterKind;
    };
    static const Reason kReasons[] = {
        {" of zero length", 9784, true},
        {" of radius 0 or below", 9785, true},
        {"CIRCLE of zero size", 9786, false},
        {"ELLIPSE without a usable axis or ratio", 9787, false},
        {"entities of zero size", 9788, false},
        {"entities with coordinates beyond 10,000,000 mm", 9789, false},
        {"inserts of blocks that are not defined", 9790, false},
        {"inserts of blocks that insert themselves", 9791, false},
        {"inserts nested deeper than 16 levels", 9792, false},
        {"splines whose knots do not match their control points", 9793, false},
        {"splines without control or fit points", 9794, false},
        {"in paper space", 9795, false},
        {"mesh polylines", 9796, false},
        {"with coordinates that are not finite numbers", 9797, false},
        {"rest of the drawing beyond 5,000,000 items", kTextRest, false},
    };
    long long total = 0;
    std::string lines;
    for (const auto& [what, count] : data.GetLeftOut()) {
        total += count;
        CString line;
        for (const Reason& reason : kReasons) {
            const std::string_view key = reason.what;
            if (!reason.afterKind && what == key) {
                // The rest beyond the item limit is one part, not a count of entities.
                line = reason.text == kTextRest ? ruviri::FormatLangText(kTextRest, {})
                                                : ruviri::FormatLangText(reason.text, count);
                break;
            }
            if (reason.afterKind && what.size() > key.size() && what.ends_with(key)) {
                line = ruviri::FormatLangText(reason.text, count, what.substr(0, what.size() - key.size()));
                break;
            }
        }
        // Anything else is an entity kind the reader does not take, named as the file names it.
        if (line.IsEmpty())
            line = ruviri::FormatLangText(kTextKind, count, what);
        lines += "\n";
        lines += line.GetString();
    }
    if (total == 0)
        return CString();
    const CString head = ruviri::FormatLangText(total == 1 ? kTextOneLeftOut : kTextLeftOut, total);
    return CString((std::string(head.GetString()) + lines).c_str());
}
