#pragma once
// The job steps' test pieces: curves from a few points, a small document link that holds one
// curve group, and path passes that record what they are asked and make one machine point per
// vertex.
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "geometry/curve/CompoundCurve.h"
#include "geometry/curve/CurveGroup.h"
#include "geometry/polyline/Polyline.h"
#include "machine/card/CardDocument.h"
#include "machine/card/RunFlags.h"
#include "machine/card/runs/MachinePathPasses.h"
#include "machine/parameters/MachineParameters.h"

namespace job_test {

using Points = std::vector<std::pair<double, double>>;

// A curve with the vertices given (a closed one repeats its first point), on head `layer`, page 1.
inline std::unique_ptr<CCompoundCurve> MakeCurve(const Points& points, bool closed, int layer = 0) {
    auto curve = std::make_unique<CCompoundCurve>();
    for (const auto& [x, y] : points)
        curve->m_aVertices.Add(new CDot(x, y, 0.0));
    if (closed && !points.empty())
        curve->m_aVertices.Add(new CDot(points.front().first, points.front().second, 0.0));
    curve->m_bClosed = closed ? 1 : 0;
    curve->m_nLayer = layer;
    curve->m_iAuxB = 1;
    curve->m_bReady = 1;
    curve->GetBoundingRect(true);
    return curve;
}

inline std::unique_ptr<CCompoundCurve> MakeSquare(double x, double y, double size, int layer = 0) {
    return MakeCurve({{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}}, true, layer);
}

// A circle as a counter-clockwise polygon of n sides.
inline std::unique_ptr<CCompoundCurve> MakeCircle(double cx, double cy, double r, int layer = 0, int n = 24) {
    Points points;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * 3.14159265358979323846 * i / n;
        points.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    return MakeCurve(points, true, layer);
}

// The document as the card's job steps see it: page 0 and further pages, owning their curves,
// curve types, a part list and records of what the runs asked of it.
class JobDocument : public CCardDocument {
public:
    CCurveGroup group;                                    // page 0
    std::vector<std::unique_ptr<CCurveGroup>> morePages;  // pages 1, 2, ...
    std::vector<double> pageLengths;
    std::vector<std::unique_ptr<CCompoundCurve>> curves;
    bool hasGroup = true;
    bool pendingParts = false;
    int recognitions = 0;
    bool lastQuick = false;
    int currentPage = 0;
    // (page, from) of every ShowPage.
    std::vector<std::pair<int, int>> shown;
    std::vector<CString> curveTypes;
    std::vector<bool> curveTypeEnabled;
    std::vector<CardPart> parts;
    int runStateResets = 0;

    // Empties the document: no curve, one empty page, nothing recorded.
    void Clear() {
        group.RemoveAll();
        morePages.clear();
        pageLengths.clear();
        curves.clear();
        currentPage = 0;
        shown.clear();
    }
    CCompoundCurve* Add(std::unique_ptr<CCompoundCurve> curve) { return AddToPage(0, std::move(curve)); }
    CCompoundCurve* AddToPage(int page, std::unique_ptr<CCompoundCurve> curve) {
        while (page > static_cast<int>(morePages.size()))
            morePages.push_back(std::make_unique<CCurveGroup>());
        CCompoundCurve* raw = curve.get();
        PageAt(page)->m_curves.Add(raw);
        curves.push_back(std::move(curve));
        return raw;
    }

    int ConvertGCodePath() override { return 1; }
    CCurveGroup* GetCurrentCurveGroup() override { return hasGroup ? PageAt(currentPage) : nullptr; }
    std::vector<CCompoundCurve*> GetCurrentCurves() override {
        std::vector<CCompoundCurve*> all;
        for (auto& curve : curves)
            all.push_back(curve.get());
        return all;
    }
    int GetCurveTypeCount() override { return static_cast<int>(curveTypes.size()); }
    CString GetCurveTypeName(int index) override {
        return index >= 0 && index < GetCurveTypeCount() ? curveTypes[static_cast<std::size_t>(index)]
                                                         : CString();
    }
    void RecognizeInnerOuter(const std::vector<CCompoundCurve*>&, bool quick) override {
        ++recognitions;
        lastQuick = quick;
    }
    bool IsOuterContour(CCompoundCurve* curve) override { return curve->m_bOuter != 0; }
    bool HasPendingPartRecords() override { return pendingParts; }
    int GetPageCount() override { return hasGroup ? 1 + static_cast<int>(morePages.size()) : 0; }
    int GetCurrentPageIndex() override { return hasGroup ? currentPage : -1; }
    CCurveGroup* GetPageAt(int index) override { return hasGroup ? PageAt(index) : nullptr; }
    double GetPageLength(int index) override {
        return index >= 0 && index < static_cast<int>(pageLengths.size())
                   ? pageLengths[static_cast<std::size_t>(index)]
                   : 0.0;
    }
    // From the ShowPage of this index on (0 the first), the run's wait ends on a stop before the
    // page is shown; -1 never.
    int missedFrom = -1;
    bool ShowPage(int page, int from) override {
        shown.emplace_back(page, from);
        if (missedFrom >= 0 && static_cast<int>(shown.size()) > missedFrom)
            return false;
        if (page != from && page >= 0 && page < GetPageCount())
            currentPage = page;
        return true;
    }
    bool IsCurveTypeEnabled(int index) override {
        return index >= 0 && index < static_cast<int>(curveTypeEnabled.size()) &&
               curveTypeEnabled[static_cast<std::size_t>(index)];
    }
    int GetPartCount() override { return static_cast<int>(parts.size()); }
    bool GetPart(int index, CardPart& part) override {
        if (index < 0 || index >= GetPartCount())
            return false;
        part = parts[static_cast<std::size_t>(index)];
        return true;
    }
    // The stop flag as each ResetRunState found it: a set one would end its wait for the drawing.
    std::vector<int> stopAtReset;
    void ResetRunState() override {
        ++runStateResets;
        stopAtReset.push_back(g_bStopRequest.load());
    }
    // The job start's jobs: snapshots written (on the card's worker), the manual-order list moved to
    // the end of the current page, the mark points set.
    std::atomic<int> snapshots{0};
    std::vector<CCompoundCurve*> manualOrder;
    int manualOrderEnds = 0;
    std::vector<CPoint3D> markPoints;
    void WriteJobSnapshot() override { ++snapshots; }
    void AppendManualOrderToPage() override {
        ++manualOrderEnds;
        if (CCurveGroup* page = GetCurrentCurveGroup(); page != nullptr)
            for (CCompoundCurve* curve : manualOrder)
                page->m_curves.Add(curve);
        manualOrder.clear();
    }
    void SetMarkPoints(const std::vector<CPoint3D>& points) override { markPoints = points; }
    // The marks the top camera located (machine mm, in the order found).
    std::vector<CPoint3D> locatedMarks;
    std::vector<CPoint3D> GetMarkPoints() override { return markPoints; }
    std::vector<CPoint3D> GetLocatedMarks() override { return locatedMarks; }

private:
    CCurveGroup* PageAt(int index) {
        if (index == 0)
            return &group;
        if (index < 0 || index > static_cast<int>(morePages.size()))
            return nullptr;
        return morePages[static_cast<std::size_t>(index - 1)].get();
    }
};

// Path passes that record the builder's requests and the passes run, and make one machine point
// per input vertex (z the total depth).
class RecordingPasses : public CMachinePathPasses {
public:
    struct Build {
        bool offsetSet = false;
        double offset = 0.0;
        bool contour = false;
        int toolType = 0;
        double depth = 0.0;
        double stepDepth = 0.0;
        double lastDepth = 0.0;
        bool lastDepthOn = false;
        bool singleDepth = false;
        std::size_t polylines = 0;
    };
    std::vector<Build> builds;
    std::vector<std::string> passes;
    bool refuseBuild = false;
    // The knife pass fails for this curve.
    const CCompoundCurve* failKnifeAt = nullptr;
    // Pieces made per split curve.
    int piecesPerCurve = 2;
    // While set, a build after the first one waits until released.
    bool holdAfterFirst = false;
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    std::atomic<int> buildCount{0};
    // With params set: the smooth start and the overcut value of the build's tool type that the
    // card held while each build ran.
    const MachineParameters* params = nullptr;
    std::vector<int> smoothStartSeen;
    std::vector<double> overcutSeen;

    bool BuildToolPath(const ToolPathRequest& request, std::vector<PointSegment*>& points) override {
        if (holdAfterFirst && buildCount > 0) {
            std::unique_lock<std::mutex> lock(mutex);
            released.wait(lock, [this] { return release; });
        }
        ++buildCount;
        {
            std::lock_guard<std::mutex> lock(mutex);
            builds.push_back({request.offsetSet, request.offset, request.contour, request.toolType,
                              request.depth, request.stepDepth, request.lastDepth, request.lastDepthOn,
                              request.singleDepth, request.polylines.size()});
            if (params != nullptr) {
                smoothStartSeen.push_back(params->m_bEnableSmoothStart);
                overcutSeen.push_back(params->m_dOverCutDis[request.toolType]);
            }
        }
        if (refuseBuild)
            return false;
        for (CPolyline* polyline : request.polylines)
            for (int i = 0; i < polyline->GetCount(); ++i) {
                CPoint3D vertex = polyline->GetVertex(i);
                vertex.m_dZ = request.depth;
                points.push_back(new PointSegment(vertex, 1));
            }
        return true;
    }
    bool SegmentPass(CCompoundCurve&) override {
        Record("segment");
        return true;
    }
    bool KnifeMachinePoints(CCompoundCurve& curve, int head) override {
        Record("knife " + std::to_string(head));
        return &curve != failKnifeAt;
    }
    void CornerPass(CCompoundCurve&) override { Record("corner"); }
    void SpeedPass(CCompoundCurve&, std::vector<PointSegment*>&, double, double) override { Record("speed"); }
    double KissCutPass(CCompoundCurve&, double, double carried, bool first, bool last) override {
        Record(std::string("kiss ") + (first ? "first" : "-") + (last ? " last" : ""));
        return carried + 1.0;
    }
    void SplitIntoPieces(CCompoundCurve& curve) override {
        Record("split");
        for (int i = 0; i < piecesPerCurve; ++i)
            curve.RunLists().m_vecSubCurves.push_back(new CCompoundCurve);
    }
    void CarpetPass(CCompoundCurve&, double, bool flag) override { Record(flag ? "carpet 1" : "carpet 0"); }

    void Release() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            release = true;
        }
        released.notify_all();
    }
    int Count(const std::string& pass) {
        std::lock_guard<std::mutex> lock(mutex);
        int n = 0;
        for (const auto& p : passes)
            n += p == pass ? 1 : 0;
        return n;
    }

private:
    void Record(const std::string& pass) {
        std::lock_guard<std::mutex> lock(mutex);
        passes.push_back(pass);
    }
};

}  // namespace job_test
