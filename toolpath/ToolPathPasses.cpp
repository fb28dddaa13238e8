// Depth passes: every ordered path cut in passes from the material top down to the depth, with
// an optional sloped entry and an overlap past the closing point of closed paths.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "base/LangTable.h"
#include "geometry/polyline/Polyline.h"
#include "platform/mfc/MessageBox.h"
#include "toolpath/ToolPathSet.h"
#include "toolpath/ToolPathSettings.h"

namespace {

constexpr int kTextDepthAboveMaterial = 419;
// A last depth this small counts as none.
constexpr double kNoLastDepth = 1e-20;
// A remainder above this gets a pass of its own (mm).
constexpr double kPassRemainder = 0.01;
// Below this angle (degrees) the ramp is simply this long (mm).
constexpr double kRampMinAngle = 0.1;
constexpr double kRampDefaultLength = 10.0;

double Connect(const ToolPathSettings& settings, int tool) {
    return tool >= 0 && tool < kToolPathToolCount ? settings.m_dConnectCompensationValueX[tool] : 0.0;
}

bool IsDrillPoint(const CPolyline& path) {
    if (path.GetCount() != 3) {
        return false;
    }
    const CPoint3D& a = *path.m_pts[0];
    for (int k = 1; k < 3; ++k) {
        const CPoint3D& b = *path.m_pts[k];
        if (a.m_dX != b.m_dX || a.m_dY != b.m_dY || a.m_dZ != b.m_dZ) {
            return false;
        }
    }
    return true;
}

double EdgeLength(const CPoint3D& a, const CPoint3D& b) {
    return std::hypot(b.m_dX - a.m_dX, b.m_dY - a.m_dY);
}

}  // namespace

bool GeneratePassBlocks(ToolPathSet& set, int tool, std::vector<PointSegment*>& blocks, double depth,
                        double step, double lastDepth, bool lastDepthOn) {
    const ToolPathSettings settings = ReadToolPathSettings();
    const double top = settings.m_dMaterialThickness;
    if (depth > top) {
        ShowToolPathMessage(GetLangText(kTextDepthAboveMaterial).GetString(), MB_OK | MB_ICONERROR);
        return false;
    }
    for (PointSegment* block : blocks) {
        delete block;
    }
    blocks.clear();

    if (std::fabs(lastDepth) < kNoLastDepth) {
        lastDepthOn = false;
    }
    const double remaining = lastDepthOn ? depth - lastDepth : depth;
    if (step == 0.0) {
        step = depth;
    }
    int n = step != 0.0 ? static_cast<int>(remaining / step) : 0;
    if (remaining - step * n > kPassRemainder) {
        ++n;
    }
    const double overlap = Connect(settings, tool);
    if (std::fabs(overlap) > 0.0) {
        ExtendClosedPaths(set, overlap, false);
        ExtendClosedPaths(set, overlap, true);
    }
    const int copies = static_cast<int>(set.pathCopies.size());
    for (int k = 0; k < static_cast<int>(set.paths.size()); ++k) {
        if (k < copies) {
            for (int i = 1; i <= n - 1; ++i) {
                AddPathBlocks(set, tool, step, set.pathCopies, blocks, top - step * i, false, i == 1, k,
                              false);
            }
        }
        if (lastDepthOn) {
            if (k < copies && n > 0) {
                AddPathBlocks(set, tool, remaining - (n - 1) * step, set.pathCopies, blocks, top - remaining,
                              false, n == 1, k, false);
            }
            AddPathBlocks(set, tool, lastDepth, set.paths, blocks, top - depth, true, n == 0, k, false);
        } else {
            AddPathBlocks(set, tool, remaining - (n - 1) * step, set.paths, blocks, top - depth, n != 1,
                          n == 1, k, false);
        }
    }
    ClearPaths(set);
    return true;
}

void AddPathBlocks(ToolPathSet& set, int tool, double descent, std::vector<CPolyline*>& list,
                   std::vector<PointSegment*>& blocks, double z, bool finalPass, bool rapidStart, int index,
                   bool keepOrder) {
    const ToolPathSettings settings = ReadToolPathSettings();
    bool ramp = settings.m_bEnableSmoothStart != 0;
    double rampLength = std::fabs(settings.m_dSmoothStartValue) < kRampMinAngle
                            ? kRampDefaultLength
                            : descent / std::tan(settings.m_dSmoothStartValue * std::numbers::pi / 180.0);
    rampLength = std::min(rampLength, settings.m_dSmoothStartLength);
    if (rampLength == 0.0 || static_cast<int>(Connect(settings, tool)) != 0) {
        ramp = false;
    }
    if (index < 0 || index >= static_cast<int>(list.size()) || list[index] == nullptr) {
        return;
    }
    CPolyline& path = *list[index];
    const int n = path.GetCount();
    const double length = path.GetLength();
    const bool closed = path.IsClosed();
    bool backward = false;
    if (!closed || length < rampLength) {
        ramp = false;
        backward = !keepOrder;
    }
    const bool drill = IsDrillPoint(path);

    double h = z;
    double travelled = 0.0;
    bool rampRan = false;
    int rampLastVertex = -1;
    CPoint3D rampEnd;
    for (int step = 0; step < n; ++step) {
        const int k = backward ? n - 1 - step : step;
        CPoint3D& vertex = *path.m_pts[k];
        if (ramp) {
            if (step == 0) {
                h = z + descent;
            } else {
                const int previous = backward ? k + 1 : k - 1;
                const CPoint3D& from = *path.m_pts[previous];
                const double edge = EdgeLength(from, vertex);
                if (travelled + edge >= rampLength) {
                    // The ramp reaches the pass height inside this edge.
                    const double t = edge > 0.0 ? (rampLength - travelled) / edge : 1.0;
                    rampEnd = CPoint3D(from.m_dX + t * (vertex.m_dX - from.m_dX),
                                       from.m_dY + t * (vertex.m_dY - from.m_dY), z);
                    blocks.push_back(MakeLinearBlock(set, rampEnd, false, finalPass));
                    h = z;
                    ramp = false;
                    rampRan = true;
                    rampLastVertex = previous;
                } else {
                    h -= edge / rampLength * descent;
                }
                travelled += edge;
            }
        }
        vertex.m_dZ = h;
        const bool rapid = k == 0 && (rapidStart || drill);
        blocks.push_back(MakeLinearBlock(set, vertex, rapid, finalPass));
    }
    if (rampRan && finalPass) {
        for (int k = 0; k <= rampLastVertex; ++k) {
            CPoint3D again = *path.m_pts[k];
            again.m_dZ = h;
            blocks.push_back(MakeLinearBlock(set, again, false, finalPass));
        }
        blocks.push_back(MakeLinearBlock(set, rampEnd, false, finalPass));
    }
}

void ExtendClosedPaths(ToolPathSet& set, double length, bool fromPaths) {
    if (length <= 0.0) {
        return;
    }
    const double largeAngle = ReadToolPathSettings().m_dLargeAngle * std::numbers::pi / 180.0;
    std::vector<CPolyline*>& list = fromPaths ? set.paths : set.pathCopies;
    for (CPolyline* path : list) {
        if (path == nullptr || !path->IsClosed()) {
            continue;
        }
        const int n = path->GetCount();
        if (n < 2) {
            continue;
        }
        if (fromPaths && n > 3) {
            // A sharp closing corner is not run over.
            const CPoint3D& a = *path->m_pts[n - 2];
            const CPoint3D& b = *path->m_pts[0];
            const CPoint3D& c = *path->m_pts[1];
            const double ux = b.m_dX - a.m_dX;
            const double uy = b.m_dY - a.m_dY;
            const double vx = c.m_dX - b.m_dX;
            const double vy = c.m_dY - b.m_dY;
            const double lengths = std::hypot(ux, uy) * std::hypot(vx, vy);
            const double angle =
                lengths > 0.0 ? std::acos(std::clamp((ux * vx + uy * vy) / lengths, -1.0, 1.0)) : 0.0;
            if (angle > largeAngle) {
                continue;
            }
        }
        std::vector<CPoint3D> extra;
        double walked = 0.0;
        for (int k = 1; k < n; ++k) {
            const CPoint3D& from = *path->m_pts[k - 1];
            const CPoint3D& to = *path->m_pts[k];
            const double edge = EdgeLength(from, to);
            if (walked + edge >= length) {
                const double t = edge > 0.0 ? (length - walked) / edge : 1.0;
                extra.emplace_back(from.m_dX + t * (to.m_dX - from.m_dX),
                                   from.m_dY + t * (to.m_dY - from.m_dY), 0.0);
                for (const CPoint3D& p : extra) {
                    path->AddVertex(p);
                }
                break;
            }
            walked += edge;
            extra.push_back(to);
        }
    }
}
