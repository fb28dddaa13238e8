// What an inkjet coder answers: blocks of bytes as the link delivers them (each block a length
// byte and up to that many bytes). Only a block that is exactly the acknowledgement byte may ready
// the coder and release the pending print, and then only once.
#include <string>
#include <vector>

#include "serial/core/CoderProtocol.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

class BlockLink : public UcomBase {
public:
    int Send(const CString& data) override {
        sent.push_back(data.str());
        return data.GetLength();
    }
    int Receive(CString& data, CString& from, WPARAM, LPARAM) override {
        from = "";
        data = CString(block);
        return static_cast<int>(block.size());
    }
    int IsOpen() override { return open ? 1 : 0; }

    bool open = false;
    std::string block;
    std::vector<std::string> sent;
};

}  // namespace

RUVIRI_FUZZ_TARGET(coder_answers) {
    BlockLink link;
    CCoderProtocol protocol;
    protocol.SetLink(&link);
    protocol.SetLineWidth(4);
    // A print request made while the link was down: its lines wait for the acknowledgement.
    if (protocol.SendPrintLines({"AB"}, 4, true))
        __builtin_trap();
    link.open = true;
    protocol.OnReceiveNotice(kNoticeUartOpened, 0);
    bool acknowledged = false;
    for (std::size_t at = 0; at < size;) {
        const std::size_t length = std::min<std::size_t>(data[at], size - at - 1);
        link.block.assign(reinterpret_cast<const char*>(data) + at + 1, length);
        at += 1 + length;
        acknowledged = acknowledged || link.block == std::string(1, coder::kAck);
        protocol.OnReceiveNotice(kNoticeUartData, 0);
    }
    if (protocol.IsCoderReady() != acknowledged)
        __builtin_trap();
    // The clear frame of the link, then the print frame once and only after an acknowledgement.
    const std::size_t expected = acknowledged ? 2 : 1;
    if (link.sent.size() != expected ||
        link.sent[0] != coder::FrameBytes(coder::CommandFrameHex(coder::kClear)))
        __builtin_trap();
    if (acknowledged && link.sent[1] != coder::FrameBytes(coder::PrintFrameHex({"AB"}, 4)))
        __builtin_trap();
    protocol.TakeReceivedText();
}
