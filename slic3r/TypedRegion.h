#pragma once
// A region with holes and a set of kind bits.
#include <cstdint>

#include "slic3r/ExPolygon.h"

namespace Slic3r {

// Kind bits; their meaning belongs to whoever sets them.
enum class RegionKind : std::uint16_t {};

constexpr RegionKind operator|(RegionKind a, RegionKind b) {
    return static_cast<RegionKind>(static_cast<std::uint16_t>(a) | static_cast<std::uint16_t>(b));
}
constexpr RegionKind operator&(RegionKind a, RegionKind b) {
    return static_cast<RegionKind>(static_cast<std::uint16_t>(a) & static_cast<std::uint16_t>(b));
}

// The six tests on the kind bits.
enum class KindTest {
    Mask27,    // any of the bits 1, 2, 8, 16
    Mask1Or2,  // the mask-1 or the mask-2 test
    Mask4,
    Mask1,
    Mask2,
    Mask16,
};

class TypedRegion {
public:
    RegionKind kind{};
    ExPolygon region;

    TypedRegion() = default;
    TypedRegion(RegionKind kind_, ExPolygon region_) : kind(kind_), region(std::move(region_)) {}

    // The contour, then the holes.
    operator Polygons() const { return static_cast<Polygons>(region); }
    double area() const { return region.area(); }
    bool HasKind(KindTest test) const;
};

}  // namespace Slic3r
