/*
 * Hands out machine point settings by value from the installed reader, called anew on each read;
 * without a reader everything is zero.
 */
#include "geometry/settings/MachinePointSettings.h"

#include <utility>

namespace {

MachinePointSettingsReader& Reader() {
    static MachinePointSettingsReader reader;
    return reader;
}

}  // namespace

void SetMachinePointSettingsReader(MachinePointSettingsReader reader) {
    Reader() = std::move(reader);
}

MachinePointSettings ReadMachinePointSettings() {
    const MachinePointSettingsReader& reader = Reader();
    return reader ? reader() : MachinePointSettings{};
}
