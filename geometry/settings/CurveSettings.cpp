#include "geometry/settings/CurveSettings.h"

#include <utility>

std::atomic<int> g_bImporting{0};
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
