// Moving, copying, scaling, rotating, mirroring and offsetting whole compound curves. Each
// transform changes exactly the representations it names; the others stay as they were.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

#include "geometry/curve/CompoundCurve.h"
#include "geometry/math/Matrix3D.h"

namespace {

// The path shift of the rotated outline copy: 2000 mm to the right.
constexpr ClipperLib::cInt kRotatedPathShift = 20000000;
// Orientation and offset paths are cleaned at 0.01 mm.
constexpr double kOrientationCleanDistance = 10000.0;

ClipperLib::cInt Truncated(double value) {
    return static_cast<ClipperLib::cInt>(value);
}

// Truncation to a 32-bit integer; values beyond its range are held at its ends.
std::int32_t Truncated32(double value) {
    constexpr double lowest = std::numeric_limits<std::int32_t>::min();
    constexpr double highest = std::numeric_limits<std::int32_t>::max();
    if (!(value >= lowest)) {
        return std::numeric_limits<std::int32_t>::min();
    }
    if (value > highest) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(value);
}

}  // namespace

void CCompoundCurve::Move(double dx, double dy, double dz) {
    m_bReady = 0;
    for (INT_PTR i = 0; i < m_aVertices.GetSize(); ++i) {
        m_aVertices[i]->Move(dx, dy, 0.0);
    }
    for (INT_PTR i = 0; i < m_aMarks.GetSize(); ++i) {
        m_aMarks[i]->Move(dx, dy, 0.0);
    }
    for (PointSegment* block : m_vecBlocks) {
        if (block != nullptr && block->GetEndPoint() != nullptr) {
            block->GetEndPoint()->Move(dx, dy, 0.0);
        }
    }
    for (ClipperLib::IntPoint& point : m_pathArea) {
        point.X = Truncated(point.X + dx * kCurvePathScale);
        point.Y = Truncated(point.Y + dy * kCurvePathScale);
    }
    // A curve that never had a hover pick keeps no hover dot to move.
    if (m_pRare) {
        m_pRare->m_hoverDot.SetXYZ(m_pRare->m_hoverDot.m_dX + dx, m_pRare->m_hoverDot.m_dY + dy, 0.0);
    }
    m_box.Offset(dx, dy, dz);
    m_boxOriginal.Offset(dx, dy, dz);
    m_iPathState = 0;
    ++m_nChainVersion;
    m_bReady = 1;
}

void CCompoundCurve::CopyMoved(CEntity* target, double dx, double dy, double) {
    auto* copy = dynamic_cast<CCompoundCurve*>(target);
    if (copy == nullptr || copy == this) {
        return;
    }
    for (INT_PTR i = 0; i < m_aVertices.GetSize(); ++i) {
        copy->m_aVertices.Add(new CDot(m_aVertices[i]->m_dX + dx, m_aVertices[i]->m_dY + dy, 0.0));
    }
    for (INT_PTR i = 0; i < m_aMarks.GetSize(); ++i) {
        copy->m_aMarks.Add(new CDot(m_aMarks[i]->m_dX + dx, m_aMarks[i]->m_dY + dy, 0.0));
    }
    copy->m_pathArea = m_pathArea;
    for (ClipperLib::IntPoint& point : copy->m_pathArea) {
        point.X = Truncated(point.X + dx * kCurvePathScale);
        point.Y = Truncated(point.Y + dy * kCurvePathScale);
    }
    copy->m_box.Set(m_box.m_dMinX + dx, m_box.m_dMaxX + dx, m_box.m_dMinY + dy, m_box.m_dMaxY + dy, 0.0, 0.0);
    copy->m_boxOriginal.Set(m_boxOriginal.m_dMinX + dx, m_boxOriginal.m_dMaxX + dx,
                            m_boxOriginal.m_dMinY + dy, m_boxOriginal.m_dMaxY + dy, 0.0, 0.0);
    copy->m_bOuter = m_bOuter;
    copy->m_bCCW = m_bCCW;
    copy->m_bCircle = m_bCircle;
    copy->m_dRadius = m_dRadius;
    copy->m_bClosed = m_bClosed;
    copy->m_pDoc = m_pDoc;
    copy->m_iAuxB = m_iAuxB;
    copy->m_dLength = m_dLength;
    copy->m_dArea = m_dArea;
    if (m_pRare) {
        copy->HoverDot().SetXYZ(m_pRare->m_hoverDot.m_dX + dx, m_pRare->m_hoverDot.m_dY + dy, 0.0);
    }
    if (m_nLayer >= 0) {
        copy->m_nLayer = m_nLayer;
        copy->m_dSpeed1 = m_dSpeed1;
        copy->m_dSpeed2 = m_dSpeed2;
        copy->m_dSpeed3 = m_dSpeed3;
        copy->m_dSpeed4 = m_dSpeed4;
        copy->m_dCutterValue = m_dCutterValue;
        copy->m_iPathParam1 = m_iPathParam1;
        copy->m_iPathParam2 = m_iPathParam2;
        copy->m_iPathParam3 = m_iPathParam3;
        copy->m_iPathParam4 = m_iPathParam4;
    }
    copy->m_bCopyBlocksA = m_bCopyBlocksA;
    copy->m_bCopyBlocksB = m_bCopyBlocksB;
    if (m_bCopyBlocksA != 0 || m_bCopyBlocksB != 0) {
        for (const PointSegment* block : m_vecBlocks) {
            if (block == nullptr) {
                continue;
            }
            auto* moved = new PointSegment(*block);
            if (moved->GetEndPoint() != nullptr) {
                moved->GetEndPoint()->Move(dx, dy, 0.0);
            }
            copy->m_vecBlocks.push_back(moved);
        }
        if (!copy->m_vecBlocks.empty()) {
            copy->m_bBlocksCopied = 1;
        }
    }
    copy->m_iPathState = 0;
}

void CCompoundCurve::Scale(CDot* centre, double factor) {
    if (centre == nullptr) {
        return;
    }
    for (INT_PTR i = 0; i < m_aVertices.GetSize(); ++i) {
        m_aVertices[i]->ScaleAbout(centre, factor);
    }
    for (INT_PTR i = 0; i < m_aMarks.GetSize(); ++i) {
        m_aMarks[i]->ScaleAbout(centre, factor);
    }
    m_dLength *= factor;
    UpdateDirectionMarks();
    const CPoint3D about(centre->m_dX, centre->m_dY, 0.0);
    m_box.ScaleAbout(about, factor);
    m_boxOriginal.ScaleAbout(about, factor);
    m_iPathState = 0;
}

void CCompoundCurve::Rotate(CDot* centre, double angleDegrees) {
    if (centre == nullptr) {
        return;
    }
    const CMatrix3D rotation = MakeRotationMatrix(angleDegrees * std::numbers::pi / 180.0, 3);
    for (INT_PTR i = 0; i < m_aVertices.GetSize(); ++i) {
        CDot* dot = m_aVertices[i];
        const CPoint3D turned =
            CPoint3D(dot->m_dX - centre->m_dX, dot->m_dY - centre->m_dY, 0.0).Transformed(rotation);
        dot->SetXYZ(turned.m_dX + centre->m_dX, turned.m_dY + centre->m_dY, 0.0);
    }
    UpdateDirectionMarks();
    const CPoint3D about(centre->m_dX, centre->m_dY, 0.0);
    m_box.RotateAbout(angleDegrees, about);
    m_iPathState = 0;
    m_boxOriginal.RotateAbout(angleDegrees, about);
}

void CCompoundCurve::MirrorAxis(double a, double b, int type) {
    const bool mirrorX = type == 0 || type == 2;
    const bool mirrorY = type == 1 || type == 2;
    if (!mirrorX && !mirrorY) {
        return;
    }
    m_bReady = 0;
    auto mirrorDot = [&](CDot* dot) {
        if (mirrorX) {
            dot->m_dX = 2.0 * a - dot->m_dX;
        }
        if (mirrorY) {
            dot->m_dY = 2.0 * b - dot->m_dY;
        }
    };
    for (INT_PTR i = 0; i < m_aVertices.GetSize(); ++i) {
        mirrorDot(m_aVertices[i]);
    }
    for (INT_PTR i = 0; i < m_aMarks.GetSize(); ++i) {
        mirrorDot(m_aMarks[i]);
    }
    for (PointSegment* block : m_vecBlocks) {
        if (block == nullptr || block->GetEndPoint() == nullptr) {
            continue;
        }
        CPoint3D* end = block->GetEndPoint();
        if (mirrorX) {
            end->m_dX = 2.0 * a - end->m_dX;
        }
        if (mirrorY) {
            end->m_dY = 2.0 * b - end->m_dY;
        }
    }
    for (ClipperLib::IntPoint& point : m_pathArea) {
        if (mirrorX) {
            point.X = Truncated(2.0 * a * kCurvePathScale - static_cast<double>(point.X));
        }
        if (mirrorY) {
            point.Y = Truncated(2.0 * b * kCurvePathScale - static_cast<double>(point.Y));
        }
    }
    // A mirror in one axis turns the chain's orientation over; Reverse below turns the chain
    // back and flips the direction flag, so the flag is flipped here once more to keep it true
    // to the chain.
    if (type != 2) {
        m_bCCW = m_bCCW != 0 ? 0 : 1;
    }
    Reverse();
    GetBoundingRect(true);
    m_iPathState = 0;
    m_bReady = 1;
}

void CCompoundCurve::RotateAboutOrigin(double angleRadians) {
    CDot origin(0.0, 0.0, 0.0);
    Rotate(&origin, angleRadians * 180.0 / std::numbers::pi);
}

void CCompoundCurve::RotatePath(double angleRadians, int cx, int cy) {
    ClipperLib::Path& rotated = RotatedPath();
    rotated.clear();
    const CMatrix3D rotation = MakeRotationMatrix(angleRadians, 3);
    const auto& m = rotation.m_dElem;
    for (const ClipperLib::IntPoint& point : m_pathArea) {
        const double u = static_cast<double>(point.X - cx);
        const double v = static_cast<double>(point.Y - cy);
        // (u, v, 0, 1) times the matrix, as homogeneous row vector.
        const std::int32_t x = Truncated32(u * m[0][0] + v * m[1][0] + m[3][0]);
        const std::int32_t y = Truncated32(u * m[0][1] + v * m[1][1] + m[3][1]);
        std::int32_t w = Truncated32(u * m[0][3] + v * m[1][3] + m[3][3]);
        if (w == 0) {
            w = 1;
        }
        rotated.emplace_back(static_cast<ClipperLib::cInt>(x / w) + cx + kRotatedPathShift,
                             static_cast<ClipperLib::cInt>(y / w) + cy);
    }
}

void CCompoundCurve::OffsetClosed(double distance) {
    TestClosed();
    if (m_bClosed == 0) {
        return;
    }
    OffsetCurveOutline(this, distance);
    m_bLengthValid = 0;
    GetBoundingRect(true);
    UpdateDirectionMarks();
}

bool BuildOrientationPath(CCompoundCurve* curve, ClipperLib::Path& path) {
    path.clear();
    if (curve == nullptr) {
        return false;
    }
    curve->TestClosed();
    if (curve->m_bClosed == 0) {
        return false;
    }
    const INT_PTR n = curve->m_aVertices.GetSize();
    path.reserve(n > 1 ? static_cast<size_t>(n - 1) : 0);
    for (INT_PTR i = 0; i + 1 < n; ++i) {
        const CDot* dot = curve->m_aVertices[i];
        path.emplace_back(Truncated(dot->m_dX * kOrientationPathScale),
                          Truncated(dot->m_dY * kOrientationPathScale));
    }
    ClipperLib::CleanPolygon(path, kOrientationCleanDistance);
    return true;
}

bool OrientationPathIsCounterClockwise(CCompoundCurve* curve) {
    if (curve == nullptr) {
        return true;
    }
    curve->TestClosed();
    if (curve->m_bClosed == 0) {
        return true;
    }
    const INT_PTR n = curve->m_aVertices.GetSize() - 1;
    // The cleaning keeps nothing of fewer than three points, and an empty path has no area.
    if (n < 3) {
        return true;
    }
    // The raw path's area, summed as the path library sums it, and its perimeter. Each point the
    // cleaning drops (at most n) takes a triangle off the area with one side or height below the
    // clean distance and the other at most half the perimeter, which never grows while points go:
    // the cleaned area lies within n * distance * perimeter / 4 of the raw one. An area clear of
    // that (twice over, and beyond the sum's rounding) has the cleaned path's sign, which is not
    // zero, so the path need not be built and cleaned.
    double sum = 0.0;
    double perimeter = 0.0;
    double largestTerm = 0.0;
    const CDot* last = curve->m_aVertices[n - 1];
    double px = static_cast<double>(Truncated(last->m_dX * kOrientationPathScale));
    double py = static_cast<double>(Truncated(last->m_dY * kOrientationPathScale));
    for (INT_PTR i = 0; i < n; ++i) {
        const CDot* dot = curve->m_aVertices[i];
        const double x = static_cast<double>(Truncated(dot->m_dX * kOrientationPathScale));
        const double y = static_cast<double>(Truncated(dot->m_dY * kOrientationPathScale));
        const double term = (px + x) * (py - y);
        sum += term;
        largestTerm = std::max(largestTerm, std::fabs(term));
        // The plain root of the squares: within a few units in the last place of the careful
        // hypot, far inside the margin's second half, and several times cheaper.
        const double dx = x - px;
        const double dy = y - py;
        perimeter += std::sqrt(dx * dx + dy * dy);
        px = x;
        py = y;
    }
    const double area = -sum * 0.5;
    const double count = static_cast<double>(n);
    const double margin =
        count * kOrientationCleanDistance * perimeter / 2.0 + count * largestTerm * 1e-12 + 1.0;
    if (std::fabs(area) > margin) {
        return area > 0.0;
    }
    ClipperLib::Path path;
    BuildOrientationPath(curve, path);
    return ClipperLib::Area(path) >= 0.0;
}

int OffsetCurveOutline(CCompoundCurve* curve, double distance) {
    ClipperLib::Path path;
    if (!BuildOrientationPath(curve, path)) {
        return 1;
    }
    ClipperLib::ClipperOffset offset(2.0, 0.25);
    offset.AddPath(path, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    ClipperLib::Paths result;
    offset.Execute(result, distance * kOrientationPathScale);
    if (result.empty()) {
        return 1;
    }
    ClipperLib::Path& first = result.front();
    ClipperLib::CleanPolygon(first, kOrientationCleanDistance);
    if (first.empty()) {
        return 1;
    }
    DeleteDots(curve->m_aVertices);
    for (const ClipperLib::IntPoint& point : first) {
        curve->m_aVertices.Add(new CDot(static_cast<double>(point.X) / kOrientationPathScale,
                                        static_cast<double>(point.Y) / kOrientationPathScale, 0.0));
    }
    curve->m_aVertices.Add(new CDot(*curve->m_aVertices[0]));
    curve->m_bClosed = 1;
    return 1;
}
