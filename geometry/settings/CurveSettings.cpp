/*
 * Holds the installed settings reader in a function-local static and calls it on each read; an
 * empty reader yields default-built settings.
 */
#include "geometry/settings/CurveSettings.h"

#include <utility>

int g_bNoDotCleanup = 0;

namespace {

CurveSettingsReader& Reader() {
    static CurveSettingsReader reader;
    return reader;
}

}  // namespace

void SetCurveSettingsReader(CurveSettingsReader reader) {
    Reader() = std::move(reader);
}

CurveSettings ReadCurveSettings() {
    const CurveSettingsReader& reader = Reader();
    return reader ? reader() : CurveSettings{};
}
