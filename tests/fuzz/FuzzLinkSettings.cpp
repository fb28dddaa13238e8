// The stored link settings "netConfig" and "BDSE" of the application profile, a file anyone may
// edit: whatever they hold, the panels get values within their fields.
#include <string>

#include "serial/core/LinkSettings.h"
#include "tests/fuzz/FuzzTarget.h"

RUVIRI_FUZZ_TARGET(link_settings) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    bool ok = false;
    const NetConfig config = ParseNetConfig(text, &ok);
    if (config.protocol < 0 || config.protocol > 2 || config.destinationPort < 0 ||
        config.destinationPort > 65535 || config.localPort < 0 || config.localPort > 65535)
        __builtin_trap();
    if (ok) {
        bool again = false;
        const NetConfig back = ParseNetConfig(FormatNetConfig(config), &again);
        if (!again || back.address != config.address || back.protocol != config.protocol ||
            back.destinationPort != config.destinationPort || back.localPort != config.localPort)
            __builtin_trap();
    }
    const std::array<int, 4> indices = ParseBdse(text);
    for (std::size_t i = 0; i < indices.size(); ++i) {
        if (indices[i] < 0 || indices[i] >= kSerialListSizes[i])
            __builtin_trap();
    }
    if (ParseBdse(FormatBdse(indices)) != indices)
        __builtin_trap();
}
