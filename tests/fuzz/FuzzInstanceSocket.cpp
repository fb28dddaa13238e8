// The requests that reach the running instance over its socket, split into reads as a connection
// may deliver them: the first byte of each piece gives the length of the read that follows.
#include <QByteArray>
#include <algorithm>

#include "app/SingleInstance.h"
#include "tests/fuzz/FuzzTarget.h"

RUVIRI_FUZZ_TARGET(instance_socket) {
    QByteArray pending;
    QByteArray reply;
    std::size_t at = 0;
    int closes = 0;
    while (at < size) {
        const std::size_t piece = std::min<std::size_t>(1 + data[at] * 64, size - at - 1);
        pending += QByteArray(reinterpret_cast<const char*>(data + at + 1), static_cast<qsizetype>(piece));
        at += 1 + piece;
        const qint64 used = CSingleInstance::TakeRequests(
            pending, [&closes] { return ++closes % 2 == 1; },
            [](const QByteArray& block) {
                // A block is never longer than its line allows.
                if (block.size() > CSingleInstance::kMaxCopyDataBytes + 32)
                    __builtin_trap();
            },
            reply);
        if (used < 0)
            return;  // the connection is dropped
        if (used > pending.size())
            __builtin_trap();
        pending.remove(0, used);
    }
}
