#pragma once
// The inkjet coder's side of a link: its command frames, the encoding of the lines it prints, the
// operator's text split into lines, and the print handshake (clear, wait for the coder's single
// acknowledgement byte, then send the print frame once). Plain code below the windows: the coder
// dialog owns one and hands it the link notices; a test drives it over any link.
#include <QObject>
#include <QTimer>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/mfc/String.h"
#include "serial/core/TextBank.h"
#include "serial/core/UcomBase.h"

namespace coder {

// The second byte of a frame.
enum Command : unsigned char {
    kPrintData = 0x11,
    kQuery = 0x12,
    kClear = 0x13,
    kStart = 0x14,
    kStop = 0x15,
};

// The coder's acknowledgement: a received block that is exactly this one byte.
constexpr char kAck = 0x06;

// The hex text of a frame without data: "08  13  00  09".
CString CommandFrameHex(Command command);
// The hex text of a print frame holding the encoded lines and their length.
CString PrintFrameHex(const std::vector<CString>& lines, int width);
// The bytes of a hex frame text, as the link is handed them.
std::string FrameBytes(const CString& hex);

// One line's data bytes at the line width, its byte count added to total. The text is the
// program's UTF-8 and goes to the coder as GBK bytes (a double-byte character takes two
// positions); a character GBK cannot hold is sent as '?' and logged.
std::string EncodeLine(const CString& line, int width, int& total);

// The lines of the operator's text, ';' separating them; typed line breaks stay in a line.
void SplitPrintText(const CString& text, std::vector<CString>& lines);

}  // namespace coder

class CCoderProtocol : public QObject {
    Q_OBJECT
public:
    // How long a handshake waits for the coder's answer before the operator is told.
    static constexpr int kAckTimeoutMs = 3000;

    explicit CCoderProtocol(QObject* parent = nullptr);
    ~CCoderProtocol() override;

    // The current link (not owned); null sends nothing.
    void SetLink(UcomBase* link) { m_pLink = link; }
    UcomBase* Link() const { return m_pLink; }
    // The line width of the print frame that an acknowledgement releases.
    void SetLineWidth(int width) { m_PrinterCharCount = width; }
    int LineWidth() const { return m_PrinterCharCount; }

    // The lines to print. No lines: true, nothing sent. With handshake the lines become the pending
    // ones and the clear frame goes out from a worker; false when the link is not open (the lines
    // stay pending for the next acknowledgement). Without handshake one print frame when the link
    // is open, else false.
    bool SendPrintLines(std::vector<CString> lines, int width, bool handshake);
    bool SendPrintText(const CString& text, int width, bool handshake);
    void SendStart() { SendCommand(coder::kStart); }
    void SendStop() { SendCommand(coder::kStop); }
    void SendClear() { SendCommand(coder::kClear); }
    void SendQuery() { SendCommand(coder::kQuery); }
    // Starts the worker that builds the clear frame and hands it to this object's thread, which
    // sends it when the link is open; the previous worker is joined first.
    bool StartClearThread();

    // One "ONRECEIVE" notice of the current link.
    LRESULT OnReceiveNotice(WPARAM code, LPARAM tag);

    // The received bytes as hex text since the last call, emptied by it.
    CString TakeReceivedText();
    // The most received bytes that wait for the display; more are dropped until it takes them (the
    // first drop of a link and the count at its close are logged).
    static constexpr int kReceivedBankLimit = 64 * 1024;
    unsigned long long DroppedBytes() const { return m_nDroppedBytes; }
    int ReceivedCount() const { return m_rxBank.GetCount(); }

    bool IsLinkUp() const { return m_bLinkUp; }
    bool IsCoderReady() const { return m_bCoderReady; }
    bool IsDataSent() const { return m_bDataSent; }
    const std::vector<CString>& PendingLines() const { return m_pendingLines; }

    // Told once per handshake whose acknowledgement did not come in time (UI thread). Unset, the
    // message box shows the text.
    std::function<void()> onNoAnswer;

signals:
    // The coder-ready flag changed.
    void CoderReadyChanged(bool ready);
    // The link came up (true) or went down (false).
    void LinkUpChanged(bool up);

private:
    void SendCommand(coder::Command command);
    // Sends a frame's hex text through the given bank; serialised with the worker.
    void SendFrame(TextBank& bank, const CString& hex);
    void SetReady(bool ready);
    void OnAckTimeout();
    void JoinWorker();

    UcomBase* m_pLink = nullptr;
    TextBank m_rxBank;
    unsigned long long m_nDroppedBytes = 0;
    TextBank m_txBank;
    std::vector<CString> m_pendingLines;
    bool m_bLinkUp = false;
    bool m_bCoderReady = false;
    bool m_bDataSent = false;
    int m_PrinterCharCount = 0;
    std::mutex m_sendMutex;
    std::thread m_clearWorker;
    QTimer m_ackTimer;
};
