/*
 * Drives one serial port through a non-blocking descriptor. Open applies the stored settings, and
 * StartListener must follow it, because the listener thread copies the descriptor once at its
 * start. That thread polls the port, posts a notice when the input queue grows past the count in
 * m_nNotified, and leaves the reading to the owner. A read sets that count back to zero and wakes
 * the thread through a pipe. Close first joins the thread, then takes the lock that writes hold,
 * and only then gives up the descriptor.
 */
#include "serial/core/iUart.h"

#include "base/LangFormat.h"
#include "serial/core/CustomBaud.h"
#include "serial/core/UcomBase.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>

namespace {

std::mutex g_linkFolderMutex;
std::string g_linkFolder;

// The baud rates that termios names; 14400 and 56000 have no constant and are set apart.
speed_t SpeedOf(DWORD baud) {
    switch (baud) {
        case 1200:
            return B1200;
        case 2400:
            return B2400;
        case 4800:
            return B4800;
        case 9600:
            return B9600;
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        case 57600:
            return B57600;
        case 115200:
            return B115200;
        case 230400:
            return B230400;
        default:
            // Zero marks a rate outside the table. It is also the value of B0, which means hang
            // up, so Configure must refuse it rather than apply it.
            return 0;
    }
}

using Clock = std::chrono::steady_clock;

// A character device, after following links.
bool IsCharDevice(const std::filesystem::path& path) {
    struct stat info {};
    // A link whose target is gone fails stat and so counts as no device.
    return ::stat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

std::string ReadFirstLine(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    // A file that cannot be opened gives an empty line, so ListDevicePorts keeps a ttyS port whose
    // type is unreadable.
    return line;
}

bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

}  // namespace

void SetSerialLinkFolder(const std::string& folder) {
    std::lock_guard lock(g_linkFolderMutex);
    g_linkFolder = folder;
}

std::string GetSerialLinkFolder() {
    std::lock_guard lock(g_linkFolderMutex);
    return g_linkFolder;
}

iUart::iUart() {
    m_listenerParam.pUart = this;
}

iUart::~iUart() {
    // The listener must be joined here, since destroying a thread that is still joinable ends the
    // program.
    Close();
}

BOOL iUart::SetConfig(const CString& port, const DCB& dcb) {
    // The settings reach the device only at the next Open; a port already open keeps its old ones.
    m_strPort = port;
    m_dcb.BaudRate = dcb.BaudRate;
    m_dcb.ByteSize = dcb.ByteSize;
    m_dcb.Parity = dcb.Parity;
    m_dcb.StopBits = dcb.StopBits;
    return TRUE;
}

bool iUart::Open(bool overlapped) {
    (void)overlapped;
    // Closing also ends a running listener, so it has to be started again after a reopen.
    if (m_hPort >= 0)
        Close();
    // Exclusive like the Windows open without sharing; no controlling terminal; reads return at
    // once with what has arrived.
    const int fd = ::open(m_strPort.GetString(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        TRACE("Open %s Fail\n", m_strPort.GetString());
        return false;
    }
    ::ioctl(fd, TIOCEXCL);
    // Configure works on the member, and Close can release the descriptor on failure only once it
    // is stored.
    m_hPort = fd;
    m_bClosing = false;
    TRACE("open: baud:%d, size:%d, stop:%d, ecc:%d\n", static_cast<int>(m_dcb.BaudRate), m_dcb.ByteSize,
          m_dcb.StopBits, m_dcb.Parity);
    if (!Configure()) {
        TRACE("Com Config fail\n");
        Close();
        return false;
    }
    ::tcflush(fd, TCIOFLUSH);
    serial_icounter_struct counts{};
    m_bLineCounts = ::ioctl(fd, TIOCGICOUNT, &counts) == 0;
    // The result is ignored: this first look only stores the present counts, so errors from before
    // the open do not make the first write fail.
    if (m_bLineCounts)
        HasNewLineErrors();
    return true;
}

bool iUart::Configure() {
    termios tio{};
    if (::tcgetattr(m_hPort, &tio) != 0)
        return false;
    // These two rates go in as B38400 first, to give termios a valid constant, and get their real
    // rate after tcsetattr.
    const bool listedRate = m_dcb.BaudRate == 14400 || m_dcb.BaudRate == 56000;
    const speed_t speed = listedRate ? B38400 : SpeedOf(m_dcb.BaudRate);
    if (speed == 0)
        return false;
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
    // The size is a field of several bits, and cfmakeraw has set CS8. Without clearing it, adding
    // CS7 would still leave CS8.
    tio.c_cflag &= ~CSIZE;
    switch (m_dcb.ByteSize) {
        case 5:
            tio.c_cflag |= CS5;
            break;
        case 6:
            tio.c_cflag |= CS6;
            break;
        case 7:
            tio.c_cflag |= CS7;
            break;
        case 8:
            tio.c_cflag |= CS8;
            break;
        default:
            return false;
    }
    // 1.5 stop bits has no termios form: refused rather than sent with a different frame.
    if (m_dcb.StopBits == ONESTOPBIT)
        tio.c_cflag &= ~CSTOPB;
    else if (m_dcb.StopBits == TWOSTOPBITS)
        tio.c_cflag |= CSTOPB;
    else
        return false;
    // Even parity is PARENB alone and odd adds PARODD, so both bits must start clear. Any other
    // parity code is refused.
    tio.c_cflag &= ~(PARENB | PARODD);
    if (m_dcb.Parity == ODDPARITY)
        tio.c_cflag |= PARENB | PARODD;
    else if (m_dcb.Parity == EVENPARITY)
        tio.c_cflag |= PARENB;
    else if (m_dcb.Parity != NOPARITY)
        return false;
    // CLOCAL ignores the modem status lines, so a device without carrier still works; CREAD turns
    // the receiver on.
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cflag &= ~(CRTSCTS | HUPCL);
    // With software flow control on, the bytes 0x11 and 0x13 would be taken as start and stop
    // signs instead of data.
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    m_requested = tio;
    if (::tcsetattr(m_hPort, TCSANOW, &tio) != 0)
        return false;
    // Must come after tcsetattr, which applies the B38400 placeholder.
    if (listedRate && !SetCustomBaudRate(m_hPort, m_dcb.BaudRate))
        return false;
    // DTR and RTS off as the Windows settings have them; a device that cannot switch them (a
    // pseudo-terminal) leaves them alone.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(m_hPort, TIOCMBIC, &lines);
    return true;
}

void iUart::Close() {
    // Set before the lock is asked for: a write on another thread holds that lock, and this flag
    // makes it stop waiting for buffer space.
    m_bClosing = true;
    // The thread polls the descriptor by number, so it must be gone before the system can give
    // that number to another file.
    StopListener();
    CSemaphoreLock lock(&m_csPort);
    if (m_hPort >= 0) {
        ::close(m_hPort);
        m_hPort = -1;
        TRACE("Close PortHandle\n");
    }
    m_bLineCounts = false;
}

bool iUart::HasNewLineErrors() {
    if (!m_bLineCounts)
        return false;
    serial_icounter_struct counts{};
    if (::ioctl(m_hPort, TIOCGICOUNT, &counts) != 0)
        return false;
    const int now[5] = {counts.frame, counts.overrun, counts.parity, counts.brk, counts.buf_overrun};
    bool grown = false;
    for (int i = 0; i < 5; ++i) {
        // The new count is stored even when it differs, so each change is reported once: parity
        // errors going from 0 to 2 give true, and the next look at 2 gives false.
        grown = grown || now[i] != m_lineErrors[i];
        m_lineErrors[i] = now[i];
    }
    return grown;
}

int iUart::GetWaitingCount() const {
    int waiting = 0;
    if (m_hPort < 0 || ::ioctl(m_hPort, FIONREAD, &waiting) != 0)
        return 0;
    return waiting;
}

// Reads run on the user-interface thread, as does Close, so they need not hold the port lock (and
// never wait for a long write of the owner's worker).
int iUart::ReadOverlapped(CString& text) {
    // Bytes that arrive after this count stay queued for the next read.
    const int waiting = GetWaitingCount();
    if (waiting <= 0)
        return 0;
    std::string bytes(static_cast<std::size_t>(waiting), '\0');
    const ssize_t got = ::read(m_hPort, bytes.data(), bytes.size());
    if (got <= 0) {
        text.Empty();
        return 0;
    }
    bytes.resize(static_cast<std::size_t>(got));
    text = CString(std::move(bytes));
    // What was announced is taken: the next arrival is news again.
    m_nNotified = 0;
    // The count must be zero before the wake, so the thread goes back to waiting for readability
    // at once instead of finishing its 20 ms period.
    WakeListener();
    return static_cast<int>(got);
}

int iUart::WriteOverlapped(const CString& text) {
    CSemaphoreLock lock(&m_csPort);
    // Checked under the lock, because Close may have released the port while this call waited for
    // it.
    if (m_hPort < 0)
        return 0;
    // Line errors since the last look cancel this write and drop the output still queued. The look
    // has stored the new counts, so the next write goes ahead unless more errors came.
    if (HasNewLineErrors()) {
        TRACE("Unblock Write Failed\n");
        ::tcflush(m_hPort, TCOFLUSH);
        return 0;
    }
    const char* data = text.GetString();
    const std::size_t length = static_cast<std::size_t>(text.GetLength());
    // Ten bytes get 500 + 10 * 100 = 1500 ms.
    const Clock::time_point deadline =
        Clock::now() + std::chrono::milliseconds(500) + std::chrono::milliseconds(100) * length;
    std::size_t written = 0;
    while (written < length) {
        // The driver may accept only part of the text; the loop goes on from the first byte not
        // yet taken.
        const ssize_t n = ::write(m_hPort, data + written, length - written);
        if (n > 0) {
            written += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            break;
        const Clock::time_point now = Clock::now();
        if (now >= deadline || m_bClosing)
            break;
        // Short slices, so a close from the user-interface thread never waits for the whole bound.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
        // The remaining time is cut to whole milliseconds, so one is added: with 0.4 ms left, poll
        // waits 1 ms instead of spinning on 0.
        pollfd out{m_hPort, POLLOUT, 0};
        ::poll(&out, 1, static_cast<int>(std::min<long long>(left + 1, 50)));
    }
    return static_cast<int>(written);
}

CString iUart::ReadBlocking() {
    CString text;
    if (m_hPort < 0) {
        TRACE("Read:no connect\n");
        return text;
    }
    // Nothing is waited for here either: an empty queue gives an empty text at once.
    const int waiting = GetWaitingCount();
    if (waiting <= 0) {
        TRACE("Read:no data\n");
        return text;
    }
    std::string bytes(static_cast<std::size_t>(waiting), '\0');
    const ssize_t got = ::read(m_hPort, bytes.data(), bytes.size());
    if (got > 0) {
        bytes.resize(static_cast<std::size_t>(got));
        text = CString(std::move(bytes));
        ::tcflush(m_hPort, TCIFLUSH);
        m_nNotified = 0;
        WakeListener();
    } else {
        TRACE("Read:read failed\n");
    }
    return text;
}

int iUart::WriteBlocking(const CString& text) {
    if (m_hPort < 0)
        return 0;
    const int written = WriteOverlapped(text);
    // A partial write becomes -1, while a port already closed gives 0.
    return written == text.GetLength() ? written : -1;
}

CString RefreshPortsEntry() {
    constexpr int kTextRefreshPorts = 3062;
    return ruviri::FormatLangText(kTextRefreshPorts);
}

std::vector<CString> iUart::ListDevicePorts() {
    namespace fs = std::filesystem;
    // The set drops equal paths and sorts by character, so ttyS10 comes before ttyS2. A device and
    // a link to it are different paths and both stay.
    std::set<std::string> ports;
    std::error_code error;
    // Serial devices with a driver behind them; an 8250 port without a UART reports type 0.
    for (const fs::directory_entry& entry : fs::directory_iterator("/sys/class/tty", error)) {
        const std::string name = entry.path().filename().string();
        const bool uart = StartsWith(name, "ttyS");
        if (!uart && !StartsWith(name, "ttyUSB") && !StartsWith(name, "ttyACM"))
            continue;
        if (!fs::exists(entry.path() / "device", error))
            continue;
        if (uart && ReadFirstLine(entry.path() / "type") == "0")
            continue;
        const fs::path device = fs::path("/dev") / name;
        if (IsCharDevice(device))
            ports.insert(device.string());
    }
    std::vector<fs::path> folders = {"/dev/serial/by-id"};
    const std::string extra = GetSerialLinkFolder();
    if (!extra.empty())
        folders.emplace_back(extra);
    for (const fs::path& folder : folders) {
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
            if (IsCharDevice(entry.path()))
                ports.insert(entry.path().string());
        }
    }
    return std::vector<CString>(ports.begin(), ports.end());
}

std::vector<CString> iUart::ListPorts() {
    std::vector<CString> list = ListDevicePorts();
    list.push_back(RefreshPortsEntry());
    return list;
}

void iUart::SetWindows(QObject* panel, LinkNoticeTarget* notify) {
    m_hPanel = panel;
    m_hNotify = notify;
}

UartListenerParam* iUart::GetListenerParam() {
    // Windows set after this call reach the record only when it is fetched again.
    m_listenerParam.hPanel = m_hPanel;
    m_listenerParam.hNotify = m_hNotify;
    return &m_listenerParam;
}

bool iUart::StartListener(UartListenerParam* param) {
    // An earlier thread must be joined first, since assigning over a joinable thread ends the
    // program.
    StopListener();
    if (::pipe2(m_wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) {
        m_wakePipe[0] = m_wakePipe[1] = -1;
        return false;
    }
    m_bStop = false;
    // Starting from zero makes bytes that already wait count as new, so they are announced.
    m_nNotified = 0;
    try {
        // Only the pointer is captured, so the record must outlive the thread.
        m_rxThread = std::thread([param] { RxListenerThread(param); });
    } catch (const std::system_error&) {
        StopListener();
        return false;
    }
    return true;
}

void iUart::WakeListener() {
    if (m_wakePipe[1] >= 0) {
        const char byte = 1;
        // The result does not matter: the write fails on a full pipe, but then bytes are there to
        // wake the thread anyway.
        [[maybe_unused]] const ssize_t n = ::write(m_wakePipe[1], &byte, 1);
    }
}

void iUart::StopListener() {
    // The flag goes before the wake byte, so the woken thread finds it set. This must not run on
    // the listener thread, which cannot join itself.
    m_bStop = true;
    WakeListener();
    if (m_rxThread.joinable())
        m_rxThread.join();
    for (int& fd : m_wakePipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

unsigned iUart::RxListenerThread(UartListenerParam* param) {
    iUart* uart = param->pUart;
    const int port = uart->m_hPort;
    LinkNoticeTarget* notify = param->hNotify;
    if (port < 0) {
        TRACE("Handle not correct\n");
        return static_cast<unsigned>(-1);
    }
    const int wake = uart->m_wakePipe[0];
    TRACE("Rx Listenner Thread Start\n");
    bool lost = false;
    while (!uart->m_bStop) {
        // While announced bytes wait, the descriptor stays readable: look again on a short period
        // (or when a read wakes the thread) instead of on readability, which would flood notices.
        // Hang-ups and errors are reported whatever events are asked for.
        const bool announced = uart->m_nNotified.load() > 0;
        pollfd fds[2] = {{port, static_cast<short>(announced ? 0 : POLLIN), 0}, {wake, POLLIN, 0}};
        const int ready = ::poll(fds, 2, announced ? 20 : -1);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            lost = true;
            break;
        }
        if (fds[1].revents & POLLIN) {
            char drain[64];
            // Empties the pipe, so several wakes count as one; the non-blocking read ends the loop
            // when nothing is left.
            while (::read(wake, drain, sizeof drain) > 0) {
            }
        }
        // Looked at before the port's state, so a requested stop is not reported as a lost device.
        if (uart->m_bStop)
            break;
        if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            lost = true;
            break;
        }
        int waiting = 0;
        if (::ioctl(port, FIONREAD, &waiting) != 0) {
            lost = true;
            break;
        }
        int noticed = uart->m_nNotified.load();
        // With 0 noticed and 5 waiting, 5 is stored and one notice posted; 5 again posts nothing,
        // 9 posts once more. If a read resets the count meanwhile, the exchange fails, reloads it
        // and compares again.
        while (waiting > noticed) {
            if (uart->m_nNotified.compare_exchange_weak(noticed, waiting)) {
                PostLinkNotice(notify, kNoticeUartData, 0);
                break;
            }
        }
        // A read can empty the queue just before the thread stores its older count, say 5. Without
        // this reset, the next arrival of up to 5 bytes would go unannounced.
        if (waiting == 0 && noticed > 0)
            uart->m_nNotified.compare_exchange_strong(noticed, 0);
    }
    if (lost) {
        // The device went away (adapter unplugged, terminal closed): the panel closes the port and
        // tells the owner; without a panel the owner is told directly.
        TRACE("Rx Listenner Thread: port lost\n");
        // The call is queued to run on the panel's own thread, because closing the port joins this
        // one.
        if (param->hPanel != nullptr)
            QMetaObject::invokeMethod(param->hPanel, "OnPortLost", Qt::QueuedConnection);
        else
            PostLinkNotice(notify, kNoticeUartClosed, 0);
    }
    return static_cast<unsigned>(-1);
}
