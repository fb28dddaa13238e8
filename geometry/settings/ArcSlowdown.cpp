/*
 * Keeps one process-wide reader and runs it on each read, giving zeroed bands while none is
 * installed.
 */
#include "geometry/settings/ArcSlowdown.h"

#include <utility>

namespace {

ArcSlowdownReader& Reader() {
    static ArcSlowdownReader reader;
    return reader;
}

}  // namespace

void SetArcSlowdownReader(ArcSlowdownReader reader) {
    Reader() = std::move(reader);
}

ArcSlowdownBands ReadArcSlowdownBands() {
    const ArcSlowdownReader& reader = Reader();
    return reader ? reader() : ArcSlowdownBands{};
}
