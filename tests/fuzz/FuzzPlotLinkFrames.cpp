// The frames that the plot program sends the plot link over its socket, split into reads as a
// connection may deliver them: the first byte of each piece gives the length of the read that
// follows.
#include <QByteArray>
#include <algorithm>

#include "dialogs/settings/PlotLinkProtocol.h"
#include "tests/fuzz/FuzzTarget.h"

RUVIRI_FUZZ_TARGET(plot_link_frames) {
    QByteArray pending;
    std::size_t at = 0;
    while (at < size) {
        const std::size_t piece = std::min<std::size_t>(1 + data[at] * 16, size - at - 1);
        pending += QByteArray(reinterpret_cast<const char*>(data + at + 1), static_cast<qsizetype>(piece));
        at += 1 + piece;
        for (;;) {
            const qsizetype before = pending.size();
            bool ok = true;
            const std::optional<plotlink::Message> message = plotlink::TakeFrame(pending, ok);
            if (!ok)
                return;  // the connection is closed
            if (!message)
                break;
            // A frame is never larger than allowed, and it is taken whole off the buffer.
            if (message->data.size() > static_cast<qsizetype>(plotlink::kMaxFrameData) ||
                pending.size() != before - plotlink::kFrameHeaderSize - message->data.size())
                __builtin_trap();
        }
    }
}
