#pragma once
// One serial port over POSIX termios: its device path and line settings, opening in raw mode,
// the system's port list, non-blocking reads, writes bounded in time, and the receive listener
// thread that tells the owner when bytes wait. The driver knows nothing of the device protocol.
#include <termios.h>

#include <QObject>
#include <atomic>
#include <thread>
#include <vector>

#include "base/SemaphoreLock.h"
#include "platform/mfc/String.h"
#include "platform/mfc/Types.h"
#include "serial/core/LinkNotice.h"

// The line settings the driver applies, with the codes of the Windows serial interface, so the
// panel's list indices are the codes.
#define ONESTOPBIT 0
#define ONE5STOPBITS 1
#define TWOSTOPBITS 2
#define NOPARITY 0
#define ODDPARITY 1
#define EVENPARITY 2
struct DCB {
    DWORD BaudRate = 115200;
    BYTE ByteSize = 8;
    BYTE Parity = NOPARITY;
    BYTE StopBits = ONESTOPBIT;
};

class iUart;

// What the listener thread is handed: the driver, the panel (told when the device goes away) and
// the notify target.
struct UartListenerParam {
    iUart* pUart = nullptr;
    QObject* hPanel = nullptr;
    LinkNoticeTarget* hNotify = nullptr;
};

// The port list's last entry, in the operator's language; choosing it rebuilds the list. A list
// tells the entry by its place or by a mark of its own, never by its text, which changes with the
// language (and a port is a device path, so no port reads as the entry).
CString RefreshPortsEntry();

// A folder whose device links join the port list (empty: none). Set at start-up, before the
// first list; tests point it at the folder of their pseudo-terminal links.
void SetSerialLinkFolder(const std::string& folder);
std::string GetSerialLinkFolder();

class iUart {
public:
    iUart();
    ~iUart();
    iUart(const iUart&) = delete;
    iUart& operator=(const iUart&) = delete;

    // Stores the device path and the four line settings; returns TRUE.
    BOOL SetConfig(const CString& port, const DCB& dcb);
    // Opens and configures the port (raw, no flow control); false, with the port closed again,
    // when the device cannot be opened or does not take the settings. Both modes open the
    // descriptor non-blocking: the flag only tells which read and write the owner uses.
    bool Open(bool overlapped);
    // Stops the listener (it ends at once) and closes the descriptor.
    void Close();
    bool IsOpen() const { return m_hPort >= 0; }

    // Reads everything that waits, without blocking; 0 (text unchanged) when nothing waits.
    int ReadOverlapped(CString& text);
    // Writes the whole text, waiting at most 100 ms per byte plus 500 ms; the bytes written.
    int WriteOverlapped(const CString& text);
    // The blocking variants of the Windows driver, kept for a port opened without overlapped I/O.
    CString ReadBlocking();
    int WriteBlocking(const CString& text);

    // The system's serial devices and the links of the serial link folder, sorted.
    static std::vector<CString> ListDevicePorts();
    // The device ports, then the refresh entry.
    static std::vector<CString> ListPorts();

    void SetWindows(QObject* panel, LinkNoticeTarget* notify);
    UartListenerParam* GetListenerParam();
    // Starts the listener thread on the record; false when it cannot be started. The thread
    // belongs to the driver, which joins it before it releases the descriptor.
    bool StartListener(UartListenerParam* param);
    // The listener thread routine; returns -1 (all bits set).
    static unsigned RxListenerThread(UartListenerParam* param);

    // The open descriptor (-1 closed), the bytes waiting in the input queue, and the settings.
    int GetDescriptor() const { return m_hPort; }
    int GetWaitingCount() const;
    const CString& GetPortName() const { return m_strPort; }
    const DCB& GetDcb() const { return m_dcb; }
    // The terminal settings the last open asked for (a pseudo-terminal keeps only some of them).
    const termios& GetRequestedSettings() const { return m_requested; }

private:
    bool Configure();
    bool HasNewLineErrors();
    void WakeListener();
    void StopListener();

    int m_hPort = -1;
    DCB m_dcb;
    CString m_strPort;
    termios m_requested{};
    UartListenerParam m_listenerParam;
    QObject* m_hPanel = nullptr;
    LinkNoticeTarget* m_hNotify = nullptr;

    std::thread m_rxThread;
    // The listener's wake-up pipe: a byte wakes it to stop or to look at the queue again.
    int m_wakePipe[2] = {-1, -1};
    std::atomic<bool> m_bStop{false};
    // The waiting count at the last data notice; a read resets it, so the next arrival is new.
    std::atomic<int> m_nNotified{0};
    // Line error counts at the last look (frame, overrun, parity, break), where the driver has them.
    bool m_bLineCounts = false;
    int m_lineErrors[5] = {};
    // Writes may come from the owner's worker thread: the descriptor stays valid while one runs.
    CSemaphore m_csPort;
    std::atomic<bool> m_bClosing{false};
};
