/*
 * Builds the coder's frames as hex text and runs the print handshake over the current link. Every
 * frame is composed as text first and turned into bytes by a TextBank just before sending. A
 * handshake print stores its lines and sends a clear frame; the acknowledgement seen in
 * OnReceiveNotice then sends the stored lines. The m_bDataSent flag links the two halves, so one
 * handshake releases one print frame, and m_ackTimer reports a missing answer.
 */
#include "serial/core/CoderProtocol.h"

#include <algorithm>

#include "base/LangTable.h"
#include "base/Log.h"
#include "platform/mfc/MessageBox.h"
#include "platform/mfc/TextCodec.h"

namespace coder {
namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

// Two upper-case hex digits and two blanks, the layout of every byte of a frame text.
void AppendHexByte(std::string& out, unsigned char byte) {
    out.push_back(kDigits[byte >> 4]);
    out.push_back(kDigits[byte & 0x0F]);
    out.append("  ");
}

// The three bytes every frame opens with; kClear gives "08  13  00  " with the trailing blanks, so
// the closing "09" can follow directly.
void AppendFrameHead(std::string& out, Command command) {
    AppendHexByte(out, 0x08);
    AppendHexByte(out, command);
    AppendHexByte(out, 0x00);
}

}  // namespace

CString CommandFrameHex(Command command) {
    std::string out;
    AppendFrameHead(out, command);
    out.append("09");
    return CString(std::move(out));
}

// The lines are encoded before the head is written because their total byte count, CR LF and
// padding included, precedes the data.
CString PrintFrameHex(const std::vector<CString>& lines, int width) {
    int total = 0;
    std::string data;
    for (const CString& line : lines)
        data += EncodeLine(line, width, total);
    std::string out;
    AppendFrameHead(out, kPrintData);
    const auto length = static_cast<std::uint32_t>(total);
    // Four length bytes, lowest first: 300 data bytes (0x12C) are written as 2C 01 00 00.
    for (int shift = 0; shift < 32; shift += 8)
        AppendHexByte(out, static_cast<unsigned char>((length >> shift) & 0xFF));
    for (const char ch : data)
        AppendHexByte(out, static_cast<unsigned char>(ch));
    out.append("09");
    return CString(std::move(out));
}

std::string FrameBytes(const CString& hex) {
    TextBank bank;
    bank.SetText(hex, true);
    return bank.GetText().str();
}

std::string EncodeLine(const CString& line, int width, int& total) {
    const std::string bytes = ruviri::EncodeGbk(line.str());
    // A '?' byte never occurs inside a double-byte GBK character, so more of them than the
    // operator typed means that characters were replaced.
    if (std::count(bytes.begin(), bytes.end(), '?') > std::count(line.str().begin(), line.str().end(), '?')) {
        const std::string note = "Inkjet coder: characters without a GBK form sent as '?': " + line.str();
        WriteLog(note.c_str());
    }
    std::string out;
    // Without a positive width the line is neither wrapped nor padded.
    if (width <= 0) {
        out = bytes + "\r\n";
    } else {
        // Columns count bytes, not characters. At width 5, "ABC" becomes "ABC", two blanks and CR
        // LF, which adds 7 to total; "ABCDE" becomes two rows and adds 14. The column is back at 0
        // whenever it reaches the width, so the padding below is never negative.
        int column = 0;
        for (const char ch : bytes) {
            out.push_back(ch);
            if (++column == width) {
                out.append("\r\n");
                column = 0;
            }
        }
        // A text that filled its last line exactly still gets one line of blanks.
        out.append(static_cast<std::size_t>(width - column), ' ');
        out.append("\r\n");
    }
    total += static_cast<int>(out.size());
    return out;
}

void SplitPrintText(const CString& text, std::vector<CString>& lines) {
    lines.clear();
    CString rest = text;
    rest.Trim();
    if (rest.IsEmpty())
        return;
    std::string body = rest.str();
    if (body.find(';') == std::string::npos) {
        lines.push_back(rest);
        return;
    }
    const std::size_t first = body.find_first_not_of(';');
    body = first == std::string::npos ? std::string() : body.substr(first);
    // The added separator closes the last piece, so the loop needs no case for it: "A;;B" becomes
    // "A;;B;" and yields A and B. Empty pieces are dropped, and a text of separators alone yields
    // no lines.
    body.push_back(';');
    std::size_t start = 0;
    for (std::size_t at = body.find(';'); at != std::string::npos; at = body.find(';', start)) {
        CString piece(body.substr(start, at - start));
        piece.Trim();
        if (!piece.IsEmpty())
            lines.push_back(piece);
        start = at + 1;
    }
}

}  // namespace coder

namespace {
// "喷码机无应答", shown when a handshake is not answered.
constexpr int kTextCoderNoAnswer = 9400;
}  // namespace

CCoderProtocol::CCoderProtocol(QObject* parent) : QObject(parent) {
    m_ackTimer.setSingleShot(true);
    // A coarse timer may fire up to 5 % early: the coder is given its whole answer time.
    m_ackTimer.setTimerType(Qt::PreciseTimer);
    m_ackTimer.setInterval(kAckTimeoutMs);
    connect(&m_ackTimer, &QTimer::timeout, this, &CCoderProtocol::OnAckTimeout);
}

CCoderProtocol::~CCoderProtocol() {
    // The worker uses this object, and destroying a std::thread that is still joinable would end
    // the program. The join cannot deadlock, since the worker only queues a call and never waits
    // for this thread.
    JoinWorker();
}

void CCoderProtocol::JoinWorker() {
    if (m_clearWorker.joinable())
        m_clearWorker.join();
}

void CCoderProtocol::SendFrame(TextBank& bank, const CString& hex) {
    // The lock covers filling the bank as well as sending. Callers check beforehand that the link
    // exists and is open.
    std::lock_guard<std::mutex> lock(m_sendMutex);
    bank.SetText(hex, true);
    m_pLink->Send(bank.GetText());
}

void CCoderProtocol::SendCommand(coder::Command command) {
    if (m_pLink != nullptr && m_pLink->IsOpen() == 1)
        SendFrame(m_txBank, coder::CommandFrameHex(command));
}

// In the handshake case the width is not used: the acknowledgement prints with the width from
// SetLineWidth.
bool CCoderProtocol::SendPrintLines(std::vector<CString> lines, int width, bool handshake) {
    if (lines.empty())
        return true;
    if (handshake) {
        // Reopens the gate, so that the next acknowledgement releases the new lines.
        m_bDataSent = false;
        m_pendingLines = std::move(lines);
        // A print that cannot reach the coder is not reported as sent; the lines wait for the
        // next acknowledgement all the same.
        if (m_pLink == nullptr || m_pLink->IsOpen() != 1)
            return false;
        m_ackTimer.start();
        return StartClearThread();
    }
    if (m_pLink == nullptr || m_pLink->IsOpen() != 1)
        return false;
    SendFrame(m_txBank, coder::PrintFrameHex(lines, width));
    return true;
}

bool CCoderProtocol::SendPrintText(const CString& text, int width, bool handshake) {
    return SendPrintLines({text}, width, handshake);
}

bool CCoderProtocol::StartClearThread() {
    // Assigning to a std::thread that is still joinable would end the program.
    JoinWorker();
    try {
        m_clearWorker = std::thread([this] {
            // Its own bank: the UI thread may be sending through m_txBank meanwhile.
            TextBank bank;
            bank.SetText(coder::CommandFrameHex(coder::kClear), true);
            // The TCP link's socket belongs to the UI thread: the frame is handed over to it.
            const CString frame = bank.GetText();
            QMetaObject::invokeMethod(
                this,
                [this, frame] {
                    // Checked when the call runs, because the link may have been closed or
                    // replaced since it was queued.
                    if (m_pLink == nullptr || m_pLink->IsOpen() != 1)
                        return;
                    std::lock_guard<std::mutex> lock(m_sendMutex);
                    m_pLink->Send(frame);
                },
                Qt::QueuedConnection);
        });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void CCoderProtocol::SetReady(bool ready) {
    if (m_bCoderReady == ready)
        return;
    // Set before the signal, so that a slot asking IsCoderReady sees the new state.
    m_bCoderReady = ready;
    emit CoderReadyChanged(ready);
}

void CCoderProtocol::OnAckTimeout() {
    // m_bDataSent stays false after a timeout, so a late acknowledgement still prints the pending
    // lines.
    if (m_bDataSent)
        return;
    WriteLog("Inkjet coder: no acknowledgement of the print request within 3 s; the lines stay pending");
    if (onNoAnswer)
        onNoAnswer();
    else
        AfxMessageBox(GetLangText(kTextCoderNoAnswer), MB_OK);
}

LRESULT CCoderProtocol::OnReceiveNotice(WPARAM code, LPARAM tag) {
    TRACE("Main MSG:%x,%x\n", static_cast<unsigned>(code), static_cast<unsigned>(tag));
    // The event is in the low 16 bits: 1 link up, 2 link down, 3 data received. The whole code
    // still goes to Receive.
    const WPARAM event = code & 0xFFFF;
    if (event == 3) {
        if (m_pLink == nullptr)
            return 0;
        CString data;
        CString from;
        const int size = m_pLink->Receive(data, from, code, tag);
        TRACE("RecSize:%d\n", size);
        if (size <= 0)
            return 0;
        // What waits for the display is bounded: bytes beyond it are dropped (and logged), the
        // acknowledgement is still seen.
        if (m_rxBank.GetCount() + data.GetLength() <= kReceivedBankLimit) {
            m_rxBank.AppendText(data, true);
        } else {
            if (m_nDroppedBytes == 0)
                WriteLog("error - the coder sends more than its window shows: received bytes are dropped");
            m_nDroppedBytes += static_cast<unsigned long long>(data.GetLength());
        }
        const bool ack = data.GetLength() == 1 && data.str()[0] == coder::kAck;
        if (ack && !m_bCoderReady)
            SetReady(true);
        if (ack && !m_bDataSent) {
            // Set before sending, so that a further acknowledgement does not print the lines
            // again. They are passed as a copy and remain in m_pendingLines; if there are none,
            // nothing is sent.
            m_bDataSent = true;
            m_ackTimer.stop();
            SendPrintLines(m_pendingLines, m_PrinterCharCount, false);
        }
    } else if (event == 1) {
        if (!m_bLinkUp) {
            m_bLinkUp = true;
            SetReady(false);
            // The coder's answer to this clear marks it ready, and also releases lines that are
            // still pending.
            SendClear();
            emit LinkUpChanged(true);
        }
    } else if (event == 2) {
        if (m_bLinkUp) {
            m_bLinkUp = false;
            SetReady(false);
            if (m_nDroppedBytes != 0) {
                WriteLog(("The coder's window dropped " + std::to_string(m_nDroppedBytes) +
                          " received bytes while the link was up")
                             .c_str());
                m_nDroppedBytes = 0;
            }
            emit LinkUpChanged(false);
        }
    }
    return 0;
}

CString CCoderProtocol::TakeReceivedText() {
    CString text = m_rxBank.GetText();
    // Emptying the bank makes room for new bytes; the dropped count is kept until the link goes
    // down.
    m_rxBank.SetText(CString(), false);
    return text;
}
