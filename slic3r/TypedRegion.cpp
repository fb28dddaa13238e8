#include "slic3r/TypedRegion.h"

namespace Slic3r {

namespace {

bool Any(RegionKind kind, std::uint16_t mask) {
    return (static_cast<std::uint16_t>(kind) & mask) != 0;
}

}  // namespace

bool TypedRegion::HasKind(KindTest test) const {
    switch (test) {
        case KindTest::Mask27:
            return Any(kind, 27);
        case KindTest::Mask1Or2:
            return Any(kind, 1) || Any(kind, 2);
        case KindTest::Mask4:
            return Any(kind, 4);
        case KindTest::Mask1:
            return Any(kind, 1);
        case KindTest::Mask2:
            return Any(kind, 2);
        case KindTest::Mask16:
            return Any(kind, 16);
    }
    return false;
}

}  // namespace Slic3r
