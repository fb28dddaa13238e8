#pragma once
// How the plot link talks to the outside plot program "Plot/Zerna.exe" on this platform, where the
// window messages between processes of the other platform do not exist.
//
// Transport: the plot program listens on a local socket (QLocalServer) named after its own process
// id, "ruviri-plot-<pid>", in the user's runtime folder (QStandardPaths::RuntimeLocation, private
// to the user); the link connects to it once it has found the program's window. Both sides write
// frames on that one connection:
//
//   bytes 0-3   message (little-endian int32): kMessageCopyData (74, the copy-data message) or
//               kMessageAttach (2028)
//   bytes 4-7   size of the data that follows (little-endian uint32), at most kMaxFrameData
//   bytes 8-    the data
//
// Link to plot program:
//   - a command: kMessageCopyData with the 12-byte command record: code (int32, kCommandStart 100
//     start or continue, kCommandPause 101, kCommandCancel 102, kCommandReset 103), then two int32
//     zeros, all little-endian;
//   - after every attach: kMessageAttach with no data.
// Plot program to link:
//   - its status: kMessageCopyData with a status block: X (double, bytes 0-7, mm), Y (double,
//     bytes 8-15, mm), bytes 16-23 unused, link state (int32, bytes 24-27: 0 connected and idle,
//     1 connected and working, -1 not connected). The link hands every block to the main window's
//     copy-data handler, which refuses blocks shorter than kStatusBlockSize.
//
// A frame with another message is skipped; a frame announcing more than kMaxFrameData bytes ends
// the connection.
#include <QByteArray>
#include <QStandardPaths>
#include <QString>
#include <QtEndian>
#include <cstdint>
#include <cstring>
#include <optional>

namespace plotlink {

constexpr std::int32_t kMessageCopyData = 74;
constexpr std::int32_t kMessageAttach = 2028;

constexpr std::int32_t kCommandStart = 100;
constexpr std::int32_t kCommandPause = 101;
constexpr std::int32_t kCommandCancel = 102;
constexpr std::int32_t kCommandReset = 103;

constexpr int kCommandRecordSize = 12;
constexpr int kStatusBlockSize = 28;
constexpr int kFrameHeaderSize = 8;
constexpr std::uint32_t kMaxFrameData = 4096;

// The socket name of the plot program with that process id.
inline QString SocketName(qint64 processId) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!folder.isEmpty() && !folder.endsWith('/'))
        folder += '/';
    return folder + QStringLiteral("ruviri-plot-%1").arg(processId);
}

inline QByteArray Frame(std::int32_t message, const QByteArray& data = {}) {
    QByteArray frame(kFrameHeaderSize, '\0');
    qToLittleEndian<std::int32_t>(message, frame.data());
    qToLittleEndian<std::uint32_t>(static_cast<std::uint32_t>(data.size()), frame.data() + 4);
    return frame + data;
}

inline QByteArray CommandRecord(std::int32_t code) {
    QByteArray record(kCommandRecordSize, '\0');
    qToLittleEndian<std::int32_t>(code, record.data());
    return record;
}

inline QByteArray StatusBlock(double x, double y, std::int32_t state) {
    QByteArray block(kStatusBlockSize, '\0');
    // The doubles as the machine holds them: both sides run on the same machine.
    std::memcpy(block.data(), &x, sizeof x);
    std::memcpy(block.data() + 8, &y, sizeof y);
    qToLittleEndian<std::int32_t>(state, block.data() + 24);
    return block;
}

struct Message {
    std::int32_t message = 0;
    QByteArray data;
};

// Takes the first whole frame off the front of the buffer. Nothing while the frame is not whole;
// ok is false (and the connection is to be ended) for a frame larger than allowed.
inline std::optional<Message> TakeFrame(QByteArray& buffer, bool& ok) {
    ok = true;
    if (buffer.size() < kFrameHeaderSize)
        return std::nullopt;
    const auto size = qFromLittleEndian<std::uint32_t>(buffer.constData() + 4);
    if (size > kMaxFrameData) {
        ok = false;
        return std::nullopt;
    }
    if (buffer.size() < kFrameHeaderSize + static_cast<qsizetype>(size))
        return std::nullopt;
    Message m;
    m.message = qFromLittleEndian<std::int32_t>(buffer.constData());
    m.data = buffer.mid(kFrameHeaderSize, size);
    buffer.remove(0, kFrameHeaderSize + size);
    return m;
}

}  // namespace plotlink
