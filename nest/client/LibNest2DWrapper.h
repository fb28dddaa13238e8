#pragma once
// Outline spacing measured with libnest2d's bottom-left placement: how closely copies of a
// selection's outline lie beside each other (the array pitch, with or without every second copy
// turned by 180 degrees), and how far one outline can slide before it meets others. Integer
// geometry in outline units: 1 mm = 10000 units.
#include <vector>

#include "geometry/math/Box3D.h"
#include "nest/client/Libnest2d.h"

class CCompoundCurve;

using PitchItem = libnest2d::_Item<ClipperLib::Polygon>;

// Bottom-left placement with the modes the pitch measures need: left-first (the first move goes
// left, else down), single-move (one move from the item's own translation by the whole free
// distance) and stepped (from the item's own translation, down moves limited to the step cap).
class CPitchPlacer : public libnest2d::placers::_BottomLeftPlacer<ClipperLib::Polygon> {
public:
    struct Config {
        ClipperLib::cInt epsilon = 1;
        bool allowRotations = true;
        bool leftFirst = true;
        bool singleMove = false;
        bool stepped = false;
        ClipperLib::cInt stepCap = 30000;
    };

    // A bin from (0, 0) to (width, height).
    CPitchPlacer(ClipperLib::cInt width, ClipperLib::cInt height);

    Config m_config;

    // Places the item (turned by 90 degrees and tried once more when that fails and rotations are
    // allowed) and keeps it among the packed items; false when it could not be placed. The item
    // must outlive the placer's use of it.
    bool Pack(PitchItem& item);
    size_t PackedCount() const { return getItems().size(); }
    void ClearPacked() { clearItems(); }

private:
    bool TryPlace(PitchItem& item);

    ClipperLib::cInt m_width;
    ClipperLib::cInt m_height;
};

class LibNest2DWrapper {
public:
    // The gap kept between parts, mm (the machine parameter m_dNestGap).
    explicit LibNest2DWrapper(double nestGap) : m_dNestGap(nestGap) {}

    // The pitch (mm) of copies of the curves' outer outlines along x (vertical false) or y; the
    // shift across goes to crossOffset. With rotateSecond the neighbouring copy is turned by 180
    // degrees. 0 when none was found.
    double ComputeArrayPitch(std::vector<CCompoundCurve*> curves, const CBox3D& box, double& crossOffset,
                             bool vertical, bool rotateSecond);
    // The horizontal pitch (mm) of a staggered neighbour that steps down beside the first copy;
    // 0 and crossOffset untouched for vertical or an empty selection.
    double ComputeStaggeredPitch(std::vector<CCompoundCurve*> curves, const CBox3D& box, double& crossOffset,
                                 bool vertical, bool rotateSecond);
    // The free distance (units) of the curve's turned outline toward -x among the left obstacles
    // and toward -y among the down obstacles, the smaller of the two; 99,999,999 for no contact.
    double ComputeSlideDistance(CCompoundCurve* curve, const std::vector<CCompoundCurve*>& leftObstacles,
                                const std::vector<CCompoundCurve*>& downObstacles);

    // The curves' outer outlines grown by half the gap and merged into one closed point list;
    // empty when there is none.
    ClipperLib::Path MergedOutline(const std::vector<CCompoundCurve*>& curves) const;

private:
    double m_dNestGap;
};
