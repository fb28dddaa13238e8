#include "nest/client/LibNest2DWrapper.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>

#include "geometry/curve/CompoundCurve.h"
#include "nest/client/SlidePlacer.h"
#include "slic3r/ClipperUtils.h"

namespace {

constexpr double kUnitsPerMm = 10000.0;
constexpr double kPi = 3.14159265358979323846;
// The stepped placement's epsilon: 0.5 mm.
constexpr ClipperLib::cInt kSteppedEpsilon = 5000;
// Every placement ends after this many moves; a real one needs a handful.
constexpr int kMaxMoves = 100000;

ClipperLib::cInt ToUnits(double mm) {
    return static_cast<ClipperLib::cInt>(std::trunc(mm * kUnitsPerMm));
}

double X(const PitchItem& item) {
    return static_cast<double>(item.translation().X);
}

double Y(const PitchItem& item) {
    return static_cast<double>(item.translation().Y);
}

// The box's width and height in units; false when either is not a positive finite number, which
// would give no bin to place in.
bool BoxSize(const CBox3D& box, ClipperLib::cInt& w, ClipperLib::cInt& h) {
    const double width = box.m_dMaxX - box.m_dMinX;
    const double height = box.m_dMaxY - box.m_dMinY;
    if (!(width > 0.0) || !(height > 0.0) || !std::isfinite(width) || !std::isfinite(height) || width > 1e7 ||
        height > 1e7) {
        return false;
    }
    w = ToUnits(width);
    h = ToUnits(height);
    return w > 0 && h > 0;
}

std::vector<PitchItem> ItemsOf(const std::vector<CCompoundCurve*>& curves) {
    std::vector<PitchItem> items;
    for (const CCompoundCurve* curve : curves) {
        if (curve == nullptr) {
            continue;
        }
        if (std::optional<PitchItem> item = MakeOutlineItem(curve->GetRotatedPath())) {
            items.push_back(std::move(*item));
        }
    }
    return items;
}

// What both pitch measures start from: the bin size of the box and three copies of the group's
// outline; nothing when the box gives no bin or the outline is no polygon. The outline is only
// merged once the box is known to be good.
struct PitchSetup {
    ClipperLib::cInt w;
    ClipperLib::cInt h;
    PitchItem first;
    PitchItem second;
    PitchItem third;
};

template <class MakeOutline>
std::optional<PitchSetup> SetUpPitch(const CBox3D& box, MakeOutline makeOutline) {
    ClipperLib::cInt w = 0;
    ClipperLib::cInt h = 0;
    if (!BoxSize(box, w, h)) {
        return std::nullopt;
    }
    const std::optional<PitchItem> shape = MakeOutlineItem(makeOutline());
    if (!shape) {
        return std::nullopt;
    }
    return PitchSetup{w, h, *shape, *shape, *shape};
}

}  // namespace

CPitchPlacer::CPitchPlacer(ClipperLib::cInt width, ClipperLib::cInt height)
    : _BottomLeftPlacer(BinType(width, height, {width / 2, height / 2})), m_width(width), m_height(height) {}

bool CPitchPlacer::TryPlace(PitchItem& item) {
    const Config& c = m_config;
    if (!c.singleMove && !c.stepped) {
        setInitialPosition(item);
    }
    const ClipperLib::cInt eps = c.stepped ? kSteppedEpsilon : c.epsilon;
    bool placed = false;
    if (c.singleMove) {
        const ClipperLib::cInt d = c.leftFirst ? availableSpaceLeft(item) : availableSpaceDown(item);
        placed = d > eps;
        if (placed) {
            item.translate(c.leftFirst ? ClipperLib::IntPoint(-d, 0) : ClipperLib::IntPoint(0, -d));
        }
    } else {
        bool left = c.leftFirst;
        ClipperLib::cInt d = left ? availableSpaceLeft(item) : availableSpaceDown(item);
        bool canMove = d > eps;
        placed = canMove;
        for (int moves = 0; canMove && moves < kMaxMoves; ++moves) {
            if (left) {
                item.translate({-d + eps, 0});
                d = availableSpaceDown(item);
            } else {
                const ClipperLib::cInt step = c.stepped ? std::min(d, c.stepCap) : d;
                item.translate({0, -step + eps});
                d = availableSpaceLeft(item);
            }
            left = !left;
            canMove = d > eps;
        }
    }
    if (placed) {
        for (const ClipperLib::IntPoint& v : item.transformedShape().Contour) {
            placed = placed && v.X < m_width && v.Y < m_height;
        }
    }
    return placed;
}

bool CPitchPlacer::Pack(PitchItem& item) {
    bool placed = TryPlace(item);
    if (!placed && m_config.allowRotations) {
        item.rotate(libnest2d::Degrees(90));
        placed = TryPlace(item);
    }
    if (placed) {
        ItemGroup one{item};
        preload(one);
    }
    return placed;
}

ClipperLib::Path LibNest2DWrapper::MergedOutline(const std::vector<CCompoundCurve*>& curves) const {
    ClipperLib::cInt halfGap = static_cast<ClipperLib::cInt>(std::trunc(m_dNestGap * kUnitsPerMm / 2.0));
    if (halfGap == 0) {
        halfGap = 10000;
    }
    ClipperLib::Paths outlines;
    for (const CCompoundCurve* curve : curves) {
        if (curve != nullptr && curve->m_pParent == nullptr && !curve->m_pathArea.empty()) {
            outlines.push_back(curve->m_pathArea);
        }
    }
    ClipperLib::Path merged;
    if (outlines.empty()) {
        return merged;
    }
    ClipperLib::ClipperOffset offsetter(2.0, 0.25);
    offsetter.MiterLimit = 20.0;
    offsetter.ArcTolerance = 20.0;
    offsetter.AddPaths(outlines, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    ClipperLib::Paths grown;
    offsetter.Execute(grown, static_cast<double>(halfGap) * 1.1);
    Slic3r::InflateClipperPaths(grown);
    ClipperLib::Clipper clipper;
    clipper.AddPaths(grown, ClipperLib::ptSubject, true);
    ClipperLib::Paths united;
    clipper.Execute(ClipperLib::ctUnion, united, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    ClipperLib::CleanPolygons(united, 20.0);
    for (const ClipperLib::Path& path : united) {
        merged.insert(merged.end(), path.begin(), path.end());
    }
    return merged;
}

double LibNest2DWrapper::ComputeArrayPitch(std::vector<CCompoundCurve*> curves, const CBox3D& box,
                                           double& crossOffset, bool vertical, bool rotateSecond) {
    std::optional<PitchSetup> setup = SetUpPitch(box, [&] { return MergedOutline(curves); });
    if (!setup) {
        return 0.0;
    }
    const ClipperLib::cInt w = setup->w;
    const ClipperLib::cInt h = setup->h;
    PitchItem& it1 = setup->first;
    PitchItem& it2 = setup->second;
    PitchItem& it3 = setup->third;
    CPitchPlacer placer(10 * w, 10 * h);
    if (vertical) {
        if (rotateSecond) {
            it2.rotate(libnest2d::Radians(kPi));
        }
        placer.Pack(it1);
        placer.Pack(it2);
        if (placer.PackedCount() != 2) {
            return 0.0;
        }
        crossOffset = (X(it2) - X(it1)) / kUnitsPerMm;
        return std::fabs(Y(it1) - Y(it2)) / kUnitsPerMm;
    }
    if (rotateSecond) {
        it3.rotate(libnest2d::Radians(kPi));
    }
    placer.Pack(it1);
    placer.Pack(it2);
    placer.m_config.leftFirst = false;
    placer.Pack(it3);
    double pitch = 0.0;
    if (placer.PackedCount() == 3) {
        pitch = std::fabs(X(it1) - X(it3)) / kUnitsPerMm;
        crossOffset = (Y(it3) - Y(it1)) / kUnitsPerMm;
    }
    placer.ClearPacked();
    for (PitchItem* item : {&it1, &it2, &it3}) {
        item->translation({0, 0});
    }
    placer.m_config.leftFirst = true;
    placer.Pack(it1);
    placer.Pack(it2);
    placer.m_config.singleMove = true;
    it3.translation({4 * w, it2.translation().Y});
    placer.Pack(it3);
    if (placer.PackedCount() == 3) {
        const double other = std::fabs(X(it1) - X(it3)) / kUnitsPerMm;
        if (other > pitch) {
            pitch = other;
        }
    }
    return pitch;
}

double LibNest2DWrapper::ComputeStaggeredPitch(std::vector<CCompoundCurve*> curves, const CBox3D& box,
                                               double& crossOffset, bool vertical, bool rotateSecond) {
    if (vertical || curves.empty()) {
        return 0.0;
    }
    std::optional<PitchSetup> setup = SetUpPitch(box, [&] { return MergedOutline(curves); });
    if (!setup) {
        return 0.0;
    }
    const ClipperLib::cInt w = setup->w;
    const ClipperLib::cInt h = setup->h;
    PitchItem& it1 = setup->first;
    PitchItem& it2 = setup->second;
    PitchItem& it3 = setup->third;
    if (rotateSecond) {
        it3.rotate(libnest2d::Radians(kPi));
    }
    CPitchPlacer placer(10 * w, 10 * h);
    placer.Pack(it1);
    placer.Pack(it2);
    placer.m_config.stepped = true;
    it3.translation({4 * w, it2.translation().Y});
    placer.Pack(it3);
    if (placer.PackedCount() != 3) {
        return 0.0;
    }
    crossOffset = (Y(it3) - Y(it1)) / kUnitsPerMm;
    return std::fabs(X(it3) - X(it1)) / kUnitsPerMm;
}

double LibNest2DWrapper::ComputeSlideDistance(CCompoundCurve* curve,
                                              const std::vector<CCompoundCurve*>& leftObstacles,
                                              const std::vector<CCompoundCurve*>& downObstacles) {
    if (curve == nullptr) {
        return 0.0;
    }
    std::optional<PitchItem> item = MakeOutlineItem(curve->GetRotatedPath());
    if (!item) {
        return 0.0;
    }
    CPitchPlacer placer(10, 10);
    auto freeDistance = [&](const std::vector<CCompoundCurve*>& obstacles, bool left) {
        std::vector<PitchItem> items = ItemsOf(obstacles);
        placer.ClearPacked();
        CPitchPlacer::ItemGroup packed(items.begin(), items.end());
        placer.preload(packed);
        const double d =
            static_cast<double>(left ? placer.availableSpaceLeft(*item) : placer.availableSpaceDown(*item));
        placer.ClearPacked();
        return d < 0.0 ? kNoContactDistance : d;
    };
    return std::min(freeDistance(leftObstacles, true), freeDistance(downObstacles, false));
}
